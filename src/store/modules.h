#pragma once
// Parts of the program in modules of their own (libtallowick-NAME.so), loaded on first use so
// that the libraries they link are never mapped in a run that does not need them.
#include <QFunctionPointer>
#include <QString>
#include <QStringList>

namespace tw {

/// Where modules are looked for, in order: lib/tallowick/modules under the program's folder (the
/// build), then ../lib/tallowick/modules from it (installed).
QStringList module_folders();

/// The function `function` of module `module`, the module loaded the first time. Null when
/// either is missing; `problem` then says why.
QFunctionPointer module_function(const QString& module, const char* function,
                                 QString* problem = nullptr);

}  // namespace tw

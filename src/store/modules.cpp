#include "store/modules.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace tw {

QStringList module_folders() {
    // The running program itself, with or without an application object (tools, tests).
    const QString program =
        QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2);
    return {program + QStringLiteral("/lib/tallowick/modules"),
            QDir::cleanPath(program + QStringLiteral("/../lib/tallowick/modules"))};
}

QFunctionPointer module_function(const QString& module, const char* function, QString* problem) {
    const QString file = QStringLiteral("libtallowick-%1.so").arg(module);
    for (const QString& folder : module_folders()) {
        const QString path = folder + u'/' + file;
        if (!QFileInfo::exists(path)) continue;
        // Loaded once and kept: QLibrary counts the loads of one file.
        QLibrary library(path);
        if (!library.load()) {
            if (problem) *problem = library.errorString();
            return nullptr;
        }
        QFunctionPointer f = library.resolve(function);
        if (!f && problem)
            *problem = QStringLiteral("%1 has no %2").arg(path, QLatin1String(function));
        return f;
    }
    if (problem)
        *problem = QStringLiteral("%1 is in none of %2").arg(file, module_folders().join(u", "));
    return nullptr;
}

}  // namespace tw

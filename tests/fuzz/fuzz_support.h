#pragma once
// What the fuzz programs share: a failed property stops the run, and a run directory in
// memory where the system has one, since every input writes a file.
#include <QDir>
#include <QString>
#include <QTemporaryDir>

namespace fuzz {

inline void check(bool holds) {
    if (!holds) __builtin_trap();
}

inline QTemporaryDir& run_directory() {
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/tallowick-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/tallowick-fuzz-XXXXXX"));
    return dir;
}

}  // namespace fuzz

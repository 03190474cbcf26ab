#pragma once
// Runs one crash worker to its end or its kill, its output and errors kept in files of the run
// directory.
#include <QString>
#include <QStringList>

namespace tw::crash {

struct WorkerOutcome {
    bool killed = false;
    int exit_code = -1;
    long long calls = 0;  // printed by a worker that got to the end
    QString errors;
    /// The step the worker named last before it ended ("start-up" before the first).
    QString last_step() const;
};

WorkerOutcome run_worker(const QString& program, const QStringList& arguments, const QString& dir);

}  // namespace tw::crash

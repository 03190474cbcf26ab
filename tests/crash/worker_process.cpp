/*
 * Runs a program with its standard output and errors sent to two files in the given directory,
 * waits for it to end, and turns the wait status and both files into a WorkerOutcome. With files
 * there is nothing to read while the child runs, and what it wrote before a kill can still be read
 * afterwards.
 */
#include "worker_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <vector>

extern char** environ;

namespace tw::crash {

QString WorkerOutcome::last_step() const {
    // The worker names each step before it takes it.
    const QStringList steps = errors.split(u'\n', Qt::SkipEmptyParts);
    return steps.isEmpty() ? QStringLiteral("start-up") : steps.last();
}

WorkerOutcome run_worker(const QString& program, const QStringList& arguments, const QString& dir) {
    const QByteArray out = QDir(dir).filePath(QStringLiteral("worker.out")).toLocal8Bit();
    const QByteArray err = QDir(dir).filePath(QStringLiteral("worker.err")).toLocal8Bit();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&files, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // The pointers in argv lead into these byte arrays, so texts is filled completely before the
    // first pointer is taken and has to outlive posix_spawn.
    std::vector<QByteArray> texts{program.toLocal8Bit()};
    for (const QString& a : arguments) texts.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& t : texts) argv.push_back(t.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    WorkerOutcome o;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        o.errors = QStringLiteral("cannot start ") + program;
        return o;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Only SIGKILL counts as the kill. After another signal, such as SIGSEGV, killed stays false
    // and exit_code stays -1, which differs from a normal exit.
    o.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) o.exit_code = WEXITSTATUS(status);
    QFile o_file(QString::fromLocal8Bit(out)), e_file(QString::fromLocal8Bit(err));
    if (o_file.open(QIODevice::ReadOnly)) o.calls = o_file.readAll().trimmed().toLongLong();
    if (e_file.open(QIODevice::ReadOnly)) o.errors = QString::fromUtf8(e_file.readAll());
    return o;
}

}  // namespace tw::crash

// Kills a worker at random writes of the program's multi-row operations, again and again on
// the same data file, and checks after each kill that every operation was stored whole or not
// at all. TALLOWICK_CRASH_KILLS sets the number of kills (50 by default), TALLOWICK_CRASH_SEED
// replays a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <map>
#include <random>

#include "books/app_state.h"
#include "invariants.h"
#include "operations.h"
#include "store/settings.h"
#include "temp_home.h"

extern char** environ;

namespace tw {
namespace {

struct Outcome {
    bool killed = false;
    int exit_code = -1;
    long long calls = 0;  // printed by a worker that got to the end
    QString errors;
};

Outcome run_worker(const QString& dir, std::uint32_t seed, long long kill_at) {
    const QByteArray out = QDir(dir).filePath(QStringLiteral("worker.out")).toLocal8Bit();
    const QByteArray err = QDir(dir).filePath(QStringLiteral("worker.err")).toLocal8Bit();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&files, 2, err.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const QByteArray program = CRASH_WORKER;
    const QByteArray run_dir = dir.toLocal8Bit();
    const QByteArray seed_text = QByteArray::number(seed);
    const QByteArray kill_text = QByteArray::number(kill_at);
    char* argv[] = {const_cast<char*>(program.constData()), const_cast<char*>(run_dir.constData()),
                    const_cast<char*>(seed_text.constData()),
                    const_cast<char*>(kill_text.constData()), nullptr};
    pid_t pid = 0;
    Outcome o;
    const int spawned = posix_spawn(&pid, argv[0], &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        o.errors = QStringLiteral("cannot start ") + QString::fromLocal8Bit(program);
        return o;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    o.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (WIFEXITED(status)) o.exit_code = WEXITSTATUS(status);
    QFile o_file(QString::fromLocal8Bit(out)), e_file(QString::fromLocal8Bit(err));
    if (o_file.open(QIODevice::ReadOnly)) o.calls = o_file.readAll().trimmed().toLongLong();
    if (e_file.open(QIODevice::ReadOnly)) o.errors = QString::fromUtf8(e_file.readAll());
    return o;
}

int setting(const char* name, int fallback) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : v.toInt();
}

TEST(CrashTest, EveryOperationIsWholeOrAbsentAfterAKill) {
    const int kills_wanted = setting("TALLOWICK_CRASH_KILLS", 50);
    const std::uint32_t seed =
        std::uint32_t(setting("TALLOWICK_CRASH_SEED", int(std::random_device{}() & 0x7fffffff)));
    std::printf("crash test seed %u (TALLOWICK_CRASH_SEED=%u replays it)\n", seed, seed);
    std::mt19937 random(seed);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RecordStore::release_all();
    set_run_dir(dir.path());
    test::RecordingMessenger messages;
    crash::make_data_file();
    RecordStore::release_all();

    // A whole run tells how many calls one pass of the operations makes.
    const Outcome first = run_worker(dir.path(), seed, 0);
    ASSERT_EQ(first.exit_code, 0) << qPrintable(first.errors);
    long long limit = first.calls;
    ASSERT_GT(limit, 0);
    std::printf("one pass of the operations makes %lld writes, syncs and deletions\n", limit);

    const auto started = std::chrono::steady_clock::now();
    int kills = 0, whole_runs = 0, checks = 0;
    std::map<QString, int> killed_in;
    for (int attempt = 0; kills < kills_wanted; ++attempt) {
        ASSERT_LT(attempt, 3 * kills_wanted) << "the worker keeps finishing before its kill";
        const long long kill_at = std::uniform_int_distribution<long long>(1, limit)(random);
        const Outcome o = run_worker(dir.path(), random(), kill_at);
        if (o.killed) {
            ++kills;
            // The worker names each step before it takes it.
            const QStringList steps = o.errors.split(u'\n', Qt::SkipEmptyParts);
            ++killed_in[steps.isEmpty() ? QStringLiteral("start-up") : steps.last()];
        } else {
            ASSERT_EQ(o.exit_code, 0)
                << "kill " << kills << " at " << kill_at << ": " << qPrintable(o.errors);
            // This pass made fewer calls than the first: draw below its count from now on.
            ++whole_runs;
            limit = std::max(1LL, std::min(limit, o.calls));
        }
        RecordStore::release_all();
        RecordStore store;
        ASSERT_TRUE(store.connect()) << "after a kill at call " << kill_at;
        const crash::InvariantReport report = crash::check_invariants(store);
        checks += report.checks;
        ASSERT_TRUE(report.violations.isEmpty())
            << "after a kill at call " << kill_at << " (seed " << seed
            << "): " << qPrintable(report.violations.join(QStringLiteral("; ")));
    }
    RecordStore::release_all();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%d kills, %d passes without a kill, %d invariant checks, %.1f s\n", kills,
                whole_runs, checks, seconds);
    for (const auto& [step, n] : killed_in)
        std::printf("  %4d killed in %s\n", n, qPrintable(step));
    EXPECT_EQ(messages.shown.size(), 0u) << qPrintable(messages.texts().join(u'/'));
}

}  // namespace
}  // namespace tw

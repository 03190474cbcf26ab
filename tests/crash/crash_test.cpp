// Kills a worker at random writes of the program's multi-row operations, again and again on
// the same data file, and checks after each kill that every operation was stored whole or not
// at all. TALLOWICK_CRASH_KILLS sets the number of kills (50 by default), TALLOWICK_CRASH_SEED
// replays a run.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <random>

#include "books/app_state.h"
#include "invariants.h"
#include "operations.h"
#include "store/settings.h"
#include "temp_home.h"
#include "worker_process.h"

namespace tw {
namespace {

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
    const auto run = [&](std::uint32_t worker_seed, long long kill_at) {
        return crash::run_worker(
            QStringLiteral(CRASH_WORKER),
            {dir.path(), QString::number(worker_seed), QString::number(kill_at)}, dir.path());
    };
    const crash::WorkerOutcome first = run(seed, 0);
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
        const crash::WorkerOutcome o = run(random(), kill_at);
        if (o.killed) {
            ++kills;
            ++killed_in[o.last_step()];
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

// A copy of the program killed at random statements of its multi-row operations on a server,
// again and again on the same database: after each kill the server holds every operation whole
// or not at all. The kill comes before a statement goes out or once the server has answered
// it, a commit included. TALLOWICK_CRASH_KILLS sets the number of kills (50 by default),
// TALLOWICK_CRASH_SEED replays a run.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <random>

#include "invariants.h"
#include "operations.h"
#include "own_server.h"
#include "store/record_store.h"
#include "temp_home.h"
#include "worker_process.h"

namespace tw {
namespace {

const bool registered = test::use_own_cluster([] { return test::OwnCluster::Options{}; });

int setting(const char* name, int fallback) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : v.toInt();
}

TEST(ServerCrashTest, EveryOperationIsWholeOrAbsentAfterAKill) {
    const int kills_wanted = setting("TALLOWICK_CRASH_KILLS", 50);
    const std::uint32_t seed =
        std::uint32_t(setting("TALLOWICK_CRASH_SEED", int(std::random_device{}() & 0x7fffffff)));
    std::printf("server crash test seed %u (TALLOWICK_CRASH_SEED=%u replays it)\n", seed, seed);
    std::mt19937 random(seed);

    test::TempHome home;
    test::RecordingMessenger messages;
    crash::make_data_file();
    RecordStore::release_all();
    const auto run = [&](std::uint32_t worker_seed, long long kill_at, bool after) {
        return crash::run_worker(
            QStringLiteral(SERVER_CRASH_WORKER),
            {home.path(), test::test_server_url(), QString::number(worker_seed),
             QString::number(kill_at), after ? QStringLiteral("after") : QStringLiteral("before")},
            home.path());
    };

    // A whole run tells how many statements one pass of the operations sends.
    const crash::WorkerOutcome first = run(seed, 0, false);
    ASSERT_EQ(first.exit_code, 0) << qPrintable(first.errors);
    long long limit = first.calls;
    ASSERT_GT(limit, 0);
    std::printf("one pass of the operations sends %lld statements\n", limit);

    int kills = 0, whole_runs = 0, checks = 0;
    std::map<QString, int> killed_in;
    for (int attempt = 0; kills < kills_wanted; ++attempt) {
        ASSERT_LT(attempt, 3 * kills_wanted) << "the worker keeps finishing before its kill";
        const long long kill_at = std::uniform_int_distribution<long long>(1, limit)(random);
        const bool after = random() % 2;
        const crash::WorkerOutcome o = run(random(), kill_at, after);
        if (o.killed) {
            ++kills;
            ++killed_in[o.last_step()];
        } else {
            ASSERT_EQ(o.exit_code, 0)
                << "kill " << kills << " at " << kill_at << ": " << qPrintable(o.errors);
            ++whole_runs;
            limit = std::max(1LL, std::min(limit, o.calls));
        }
        RecordStore::release_all();
        RecordStore store;
        ASSERT_TRUE(store.connect()) << "after a kill at statement " << kill_at;
        const crash::InvariantReport report = crash::check_invariants(store);
        checks += report.checks;
        ASSERT_TRUE(report.violations.isEmpty())
            << "after a kill " << (after ? "after" : "before") << " statement " << kill_at
            << " (seed " << seed
            << "): " << qPrintable(report.violations.join(QStringLiteral("; ")));
    }
    RecordStore::release_all();
    std::printf("%d kills, %d passes without a kill, %d invariant checks\n", kills, whole_runs,
                checks);
    for (const auto& [step, n] : killed_in)
        std::printf("  %4d killed in %s\n", n, qPrintable(step));
    EXPECT_EQ(messages.shown.size(), 0u) << qPrintable(messages.texts().join(u'/'));
}

}  // namespace
}  // namespace tw

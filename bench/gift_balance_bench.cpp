// 人情往来 over 100,000 gifts of one book (2,000 persons, ten years) beside 10,000 of a book it
// does not view: the refresh (the per-person totals and the gifts to return) for all time and
// for one year, and one person's history, each next to the bare aggregate query over the same
// rows (count and the two sums, no grouping). Counters: people, owed, bare_ms,
// ratio = ours / bare.
#include <benchmark/benchmark.h>

#include <chrono>

#include "gifts/gift_balance.h"
#include "ledger_data.h"
#include "store/startup.h"
#include "store/text.h"

using namespace tw;
using bench::home_slot;
using bench::ms_since;

namespace {

// Measures the gift balance code against a plain SQL aggregate used as the yardstick. Each
// benchmark makes sure the shared run directory is filled, opens a raw handle of its own, and in
// each iteration runs the bare query just before the timed program call, adding up both times for
// the ratio. The book named in the application state is the one the bare query filters on, so it
// has to be set before the loops start.
const QDate kToday(2026, 12, 14);
constexpr int kGifts = 100000;
constexpr int kOtherGifts = 10000;
constexpr int kPersons = 2000;

// Fills the run directory once and returns at once afterwards. The library may enter a benchmark
// function several times while it settles the iteration count, and both benchmarks call this
// first, so without the early return the rows would be generated again each time.
void gift_home() {
    std::unique_ptr<test::TempHome>& home = home_slot();
    if (home) return;
    home = std::make_unique<test::TempHome>();
    if (RecordStore s; !run_startup(s).store_open) qFatal("no data file");
    prepare_ledger_store();  // the program's page cache on the shared connection
    sqlite3* db = bench::open_raw();
    bench::generate_gift_balance(db, "家", kGifts, kPersons, kToday);
    bench::generate_gift_balance(db, "邻", kOtherGifts, kPersons, kToday);
    sqlite3_close(db);
    app_state().book_name = QStringLiteral("家");
    app_state().visible_books.clear();
}

// The same rows read by the plainest aggregate: no grouping, no second query.
double bare_aggregate_ms(sqlite3* db, const GiftBalanceForm& form) {
    const auto start = std::chrono::steady_clock::now();
    QByteArray sql = "select count(*),sum(qqqq),sum(lpqq) from lp_quorvindel where name=?";
    // The one-year form adds placeholders 2 and 3, which are bound further down under the same
    // condition; the two tests must stay in step.
    if (!form.all_time) sql += " and ttime>=? and ttime<=?";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), sql.size(), &st, nullptr);
    const QByteArray book = app_state().book_name.toUtf8();
    const QByteArray from = stored_date_text(form.from).toUtf8();
    // The upper bound is the day after the last one, so gifts with a time of day on that last day
    // still count: a form ending 2026-12-14 compares with 2026-12-15.
    const QByteArray to = stored_date_text(form.to.addDays(1)).toUtf8();
    sqlite3_bind_text(st, 1, book.constData(), book.size(), SQLITE_TRANSIENT);
    if (!form.all_time) {
        sqlite3_bind_text(st, 2, from.constData(), from.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, to.constData(), to.size(), SQLITE_TRANSIENT);
    }
    qint64 sum = 0;
    // With no grouping the aggregate yields one row even for a book without gifts, where the null
    // sums read as 0.
    while (sqlite3_step(st) == SQLITE_ROW)
        sum +=
            sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1) + sqlite3_column_int64(st, 2);
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    return ms_since(start);
}

void BM_Refresh(benchmark::State& state, bool all_time) {
    gift_home();
    sqlite3* db = bench::open_raw();
    GiftBalanceForm form;
    form.all_time = all_time;
    form.from = kToday.addYears(-1);
    form.to = kToday;
    double bare_total = 0, ours_total = 0;
    for (auto _ : state) {
        bare_total += bare_aggregate_ms(db, form);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = refresh_gift_balance(form).ok();
        // Building the cell texts is part of the timed work; their total length goes to
        // DoNotOptimize so that the compiler cannot drop it.
        size_t chars = 0;
        for (const PersonBalance& p : form.people) chars += p.cells().join(QString()).size();
        for (const OwedGift& o : form.owed) chars += o.cells().join(QString()).size();
        benchmark::DoNotOptimize(chars);
        const double ms = ms_since(start);
        ours_total += ms;
        state.SetIterationTime(ms / 1000.0);
        if (!ok || form.people.empty()) state.SkipWithError("no persons");
    }
    sqlite3_close(db);
    state.counters["people"] = double(form.people.size());
    state.counters["owed"] = double(form.owed.size());
    state.counters["bare_ms"] = bare_total / double(state.iterations());
    // Both totals cover the same iterations, so the count cancels out: 60 ms against 20 ms gives
    // 3.
    state.counters["ratio"] = ours_total / bare_total;
}

void BM_History(benchmark::State& state) {
    gift_home();
    sqlite3* db = bench::open_raw();
    GiftBalanceForm form;
    form.all_time = true;
    double bare_total = 0, ours_total = 0;
    for (auto _ : state) {
        bare_total += bare_aggregate_ms(db, form);
        const auto start = std::chrono::steady_clock::now();
        // The name has to be one the generator gives out, since an empty history is reported as an
        // error and not as a very fast result.
        const bool ok = load_gift_history(form, QStringLiteral("亲友7")).ok();
        const double ms = ms_since(start);
        ours_total += ms;
        state.SetIterationTime(ms / 1000.0);
        if (!ok || form.history.empty()) state.SkipWithError("no history");
    }
    sqlite3_close(db);
    state.counters["gifts"] = double(form.history.size());
    state.counters["bare_ms"] = bare_total / double(state.iterations());
    state.counters["ratio"] = ours_total / bare_total;
}

void args(benchmark::internal::Benchmark* b) { b->UseManualTime()->Unit(benchmark::kMillisecond); }

}  // namespace

BENCHMARK_CAPTURE(BM_Refresh, all_time, true)->Apply(args);
BENCHMARK_CAPTURE(BM_Refresh, one_year, false)->Apply(args);
BENCHMARK(BM_History)->Apply(args);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home_slot().reset();
    return 0;
}

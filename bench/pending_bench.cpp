// The pending list refresh (query, rows, totals, every cell text) in each query mode over
// 100,000 items, and settle_pending of 1,000 selected items, each next to the bare SQLite work
// that gives the same rows or writes the same rows. Counters: bare_ms, ratio = ours / bare.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ledger_data.h"
#include "pending/pending_list.h"
#include "pending/settlement.h"
#include "store/startup.h"
#include "store/text.h"

using namespace tw;
using bench::home_slot;
using bench::ms_since;

namespace {

// Fixed once at program start, so the generated items, the query bounds and pending_source all
// count from the same day even if the run passes midnight.
const QDate kToday = QDate::currentDate();
constexpr int kItems = 100000;
constexpr int kSettled = 1000;

// Builds the data once per process: the home lives in home_slot, so the first benchmark to run
// pays for the generation and later calls return at once. Every benchmark here therefore works on
// the same items, and one that changes them must put them back.
void pending_home() {
    std::unique_ptr<test::TempHome>& home = home_slot();
    if (home) return;
    home = std::make_unique<test::TempHome>();
    if (RecordStore s; !run_startup(s).store_open) qFatal("no data file");
    prepare_ledger_store();  // the program's page cache on the shared connection
    (void)step_settlement_link();
    sqlite3* db = bench::open_raw();
    bench::generate_pending(db, kItems, kToday);
    sqlite3_close(db);
    // bare_settle_ms writes this book name as a literal in its insert, so the two must change
    // together.
    app_state().book_name = QStringLiteral("家");
    app_state().visible_books.clear();
    // The same order as pending_order_clause(0, false) in BM_Refresh.
    app_state().pending_sort.column = 0;
    app_state().pending_sort.ascending = false;
}

// Fills the value of every mode, whichever is asked for, so one function serves all the captures
// below. The date range starts 730 days back, the two years in the name date_range_2_years.
PendingQueryState query_of(PendingQuery mode) {
    PendingQueryState q;
    q.mode = mode;
    // Settled items are left out for Receivable alone, which is why its capture is called
    // receivable_unsettled.
    q.show_settled = mode != PendingQuery::Receivable;
    q.days = 365;
    q.days_text = QStringLiteral("365");
    q.from = kToday.addDays(-730);
    q.to = kToday;
    q.split_code = QStringLiteral("7");
    q.category = QStringLiteral("货款");
    return q;
}

// Prepare, bind, step through and read every column of the same statement.
double bare_query_ms(sqlite3* db, const SqlCondition& source, const QString& order, size_t* rows) {
    const auto start = std::chrono::steady_clock::now();
    // source.sql follows "from" directly, so it has to bring the table as well as the condition.
    // The text is put together inside the timed span, as are prepare and finalize.
    const QByteArray sql = (QStringLiteral("select id,ttime1,ttime2,ttime3,yn,ynbx,lb,lc,fp,bs,"
                                           "qqqq,name=? from ") +
                            source.sql + order)
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), sql.size(), &st, nullptr);
    // The first placeholder is name=? in the select list, ahead of those in source.sql, so the
    // book name must be bound before the source's own parameters.
    QVariantList params = QVariantList{app_state().book_name} + source.params;
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray v = params[i].toString().toUtf8();
        // SQLite has to copy the text, because v is gone at the end of each turn while the
        // statement is stepped only later.
        sqlite3_bind_text(st, i + 1, v.constData(), v.size(), SQLITE_TRANSIENT);
    }
    size_t n = 0, bytes = 0;
    qint64 sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 10) +
               sqlite3_column_int64(st, 11);
        // Columns 1 to 9 are the texts, ttime1 to bs; id, qqqq and the result of name=? (0, 10 and
        // 11) are read as integers above.
        for (int c = 1; c <= 9; ++c) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            bytes += sqlite3_column_bytes(st, c);
        }
        ++n;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bytes);
    *rows = n;
    return ms_since(start);
}

// Asks for every cell, not just those a screen would show, and returns the summed length so that
// the caller can keep the work from being optimised away.
size_t format_all(const PendingList& list) {
    size_t chars = 0;
    for (int r = 0; r < list.row_count(); ++r)
        for (int c = 0; c < kPendingColumnCount; ++c) chars += list.cell_text(r, c).size();
    return chars;
}

void BM_Refresh(benchmark::State& state, PendingQuery mode) {
    pending_home();
    sqlite3* db = bench::open_raw();
    RecordStore store;
    if (!store.connect()) qFatal("no data file");
    PendingList list;
    const PendingQueryState query = query_of(mode);
    double bare_total = 0, ours_total = 0;
    size_t rows = 0;
    for (auto _ : state) {
        // Both sides get the same source and order, built before either clock starts.
        const SqlCondition source = pending_source(query, kToday);
        const QString order = pending_order_clause(0, false);
        size_t bare_rows = 0;
        bare_total += bare_query_ms(db, source, order, &bare_rows);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = list.fill(store, source, order, pending_query_description(query)).ok();
        benchmark::DoNotOptimize(format_all(list));
        benchmark::DoNotOptimize(list.totals_text());
        const double ms = ms_since(start);
        ours_total += ms;
        // SetIterationTime takes seconds: 25 ms is passed as 0.025.
        state.SetIterationTime(ms / 1000.0);
        rows = size_t(list.row_count());
        // A ratio means something only if both sides gave equally many rows; the count is
        // compared, not the contents.
        if (!ok || rows != bare_rows) state.SkipWithError("list and bare query differ");
    }
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
    state.counters["bare_ms"] = bare_total / double(state.iterations());
    state.counters["ratio"] = ours_total / bare_total;
}

// The same writes by hand: each item read by id, its entry inserted, one update of the items.
double bare_settle_ms(sqlite3* db, const std::vector<qint64>& ids, const QByteArray& now) {
    const auto start = std::chrono::steady_clock::now();
    // One transaction around all the writes, so the commit is paid once and not for each item.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt *read = nullptr, *insert = nullptr;
    sqlite3_prepare_v2(db, "select lb,qqqq,lc,bs,yn from dd_quorvindel where id=?", -1, &read,
                       nullptr);
    sqlite3_prepare_v2(db,
                       "insert into aa_quorvindel (fl,qqqq,ttime,bs,name,lc,ddid) values "
                       "(?,?,?,?,'家',?,?)",
                       -1, &insert, nullptr);
    for (qint64 id : ids) {
        sqlite3_bind_int64(read, 1, id);
        if (sqlite3_step(read) == SQLITE_ROW &&
            QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(read, 4))) == "no") {
            const bool receivable =
                QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(read, 0))) ==
                QByteArrayView("应收");
            // Whatever is not 应收 is booked as 支出.
            sqlite3_bind_text(insert, 1, receivable ? "收入" : "支出", -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert, 2, sqlite3_column_int64(read, 1));
            sqlite3_bind_text(insert, 3, now.constData(), now.size(), SQLITE_STATIC);
            sqlite3_bind_text(insert, 4,
                              reinterpret_cast<const char*>(sqlite3_column_text(read, 3)), -1,
                              SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5,
                              reinterpret_cast<const char*>(sqlite3_column_text(read, 2)), -1,
                              SQLITE_TRANSIENT);
            // The item's id goes into ddid, by which reset_settled finds the entry again.
            sqlite3_bind_int64(insert, 6, id);
            sqlite3_step(insert);
            // A statement that has been stepped refuses new bindings until it is reset; the same
            // holds for read below.
            sqlite3_reset(insert);
        }
        sqlite3_reset(read);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(insert);
    const QByteArray update = "update dd_quorvindel set yn='yes',ttime2='" + now +
                              "',ynbx='no' where id>=" + QByteArray::number(ids.front()) +
                              " and id<=" + QByteArray::number(ids.back());
    sqlite3_exec(db, update.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    return ms_since(start);
}

// Makes the range unsettled and deletes the entries linked to it through ddid. For ids 20001 to
// 21000 the condition reads "between 20001 and 21000", both ends included.
void reset_settled(sqlite3* db, const std::vector<qint64>& ids) {
    const QByteArray range =
        QByteArray::number(ids.front()) + " and " + QByteArray::number(ids.back());
    sqlite3_exec(
        db, ("update dd_quorvindel set yn='no',ttime2=null where id between " + range).constData(),
        nullptr, nullptr, nullptr);
    sqlite3_exec(db, ("delete from aa_quorvindel where ddid between " + range).constData(), nullptr,
                 nullptr, nullptr);
}

void BM_SettleItems(benchmark::State& state) {
    pending_home();
    sqlite3* db = bench::open_raw();
    RecordStore store;
    if (!store.connect()) qFatal("no data file");
    // 1,000 items in a row, made unsettled before each run.
    std::vector<qint64> ids;
    for (qint64 id = 20001; id < 20001 + kSettled; ++id) ids.push_back(id);
    // Taken once, so both sides write the same settlement time in every iteration.
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray now_text = stored_time_text(now).toUtf8();
    double bare_total = 0, ours_total = 0;
    for (auto _ : state) {
        reset_settled(db, ids);
        bare_total += bare_settle_ms(db, ids, now_text);
        // The bare run has just settled these items; without a second reset settle_pending would
        // find nothing left to settle.
        reset_settled(db, ids);
        const auto start = std::chrono::steady_clock::now();
        const PendingChange change = settle_pending(store, ids, now);
        const double ms = ms_since(start);
        ours_total += ms;
        state.SetIterationTime(ms / 1000.0);
        if (!change.result || change.changed != kSettled)
            state.SkipWithError("not every item was settled");
    }
    // Leaves no settled items or linked entries of this range in the shared home.
    reset_settled(db, ids);
    sqlite3_close(db);
    state.counters["items"] = kSettled;
    state.counters["bare_ms"] = bare_total / double(state.iterations());
    state.counters["ratio"] = ours_total / bare_total;
}

// Manual time makes the reported figure the program's share alone, without the bare run and the
// resets in the same iteration. The library picks the number of iterations.
void args(benchmark::internal::Benchmark* b) { b->UseManualTime()->Unit(benchmark::kMillisecond); }

}  // namespace

BENCHMARK_CAPTURE(BM_Refresh, all, PendingQuery::All)->Apply(args);
BENCHMARK_CAPTURE(BM_Refresh, receivable_unsettled, PendingQuery::Receivable)->Apply(args);
BENCHMARK_CAPTURE(BM_Refresh, payable, PendingQuery::Payable)->Apply(args);
BENCHMARK_CAPTURE(BM_Refresh, recent_365_days, PendingQuery::RecentDays)->Apply(args);
BENCHMARK_CAPTURE(BM_Refresh, date_range_2_years, PendingQuery::DateRange)->Apply(args);
BENCHMARK_CAPTURE(BM_Refresh, split_code, PendingQuery::SplitCode)->Apply(args);
BENCHMARK_CAPTURE(BM_Refresh, category, PendingQuery::Category)->Apply(args);
// Registered last, so in the usual order the refreshes read the items before this one rewrites
// some of them.
BENCHMARK(BM_SettleItems)->Apply(args);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Drops the home before static objects are destroyed; if a filter matched no benchmark the
    // slot is empty and this does nothing.
    home_slot().reset();
    return 0;
}

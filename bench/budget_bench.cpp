// The window 预算 opening on a month of a 1,000,000-entry book (ten years, about 8,300 entries
// a month): its categories, budgets and the month's spending per category, next to the bare
// aggregate query (the same SQL through SQLite directly) in the same run. Also the status-bar
// line the main window reads after every refresh of its list.
// Counters: bare_ms, ratio = ours / bare; the label is the aggregate's query plan.
#include <benchmark/benchmark.h>

#include <chrono>

#include "books/app_state.h"
#include "books/book_categories.h"
#include "ledger/budget.h"
#include "ledger_data.h"
#include "store/text.h"

using namespace tw;
using bench::ms_since;

namespace {

const QDate kToday(2026, 12, 14);
constexpr int kEntries = 1000000;
// The aggregate load_budgets runs, written out.
const char* const kBareSql =
    "select lc, sum(qqqq) from aa_quorvindel where name=? and ttime>=? and ttime<? and fl=? "
    "group by lc";

void prepare_book() {
    static bool done = false;
    bench::ledger_home(kToday, {kEntries});
    app_state().book_name = bench::book_of(kEntries);
    if (done) return;
    done = true;
    bench::add_categories(bench::book_of(kEntries), 12, 12, true);
}

// The bare aggregate for the month of `day`; the rows it gave in `rows`.
double bare_ms(sqlite3* db, QDate day, int* rows) {
    const QByteArray book = bench::book_of(kEntries).toUtf8();
    const QDate first(day.year(), day.month(), 1);
    const QByteArray from = stored_date_text(first).toUtf8();
    const QByteArray to = stored_date_text(first.addMonths(1)).toUtf8();
    const QByteArray side = kExpense.toUtf8();
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kBareSql, -1, &st, nullptr);
    sqlite3_bind_text(st, 1, book.constData(), book.size(), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, from.constData(), from.size(), SQLITE_STATIC);
    sqlite3_bind_text(st, 3, to.constData(), to.size(), SQLITE_STATIC);
    sqlite3_bind_text(st, 4, side.constData(), side.size(), SQLITE_STATIC);
    double sum = 0;
    *rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_double(st, 1);
        ++*rows;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    return ms_since(start);
}

QString query_plan(sqlite3* db) {
    QString plan;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, (QByteArray("explain query plan ") + kBareSql).constData(), -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) +
                QStringLiteral("; ");
    sqlite3_finalize(st);
    return plan;
}

// Months from the newest back, so each iteration reads pages it has not read yet.
QDate month_of(int iteration) { return kToday.addMonths(-(iteration % 118)); }

void BM_BudgetWindowLoad(benchmark::State& state) {
    prepare_book();
    sqlite3* db = bench::open_raw();
    double bare_total = 0, ours_total = 0;
    int i = 0;
    for (auto _ : state) {
        const QDate month = month_of(i++);
        int bare_rows = 0;
        // Each connection keeps its own page cache: both read a month neither has read before.
        bare_total += bare_ms(db, month, &bare_rows);
        const auto start = std::chrono::steady_clock::now();
        BudgetForm form;
        form.month = month;
        const bool ok = load_budgets(form).ok();
        const double ms = ms_since(start);
        ours_total += ms;
        state.SetIterationTime(ms / 1000.0);
        if (!ok || form.rows.size() != 12 || bare_rows != 12 || form.overall.spent <= 0)
            state.SkipWithError("the window and the bare query differ");
    }
    state.SetLabel(query_plan(db).toStdString());
    sqlite3_close(db);
    state.counters["bare_ms"] = bare_total / double(state.iterations());
    state.counters["ratio"] = ours_total / bare_total;
}

void BM_BudgetStatusLine(benchmark::State& state) {
    prepare_book();
    RecordStore store;
    if (!store.connect()) qFatal("no data file");
    sqlite3* db = bench::open_raw();
    double bare_total = 0, ours_total = 0;
    for (auto _ : state) {
        int bare_rows = 0;
        bare_total += bare_ms(db, kToday, &bare_rows);
        const auto start = std::chrono::steady_clock::now();
        QString text;
        const bool ok = budget_status_text(store, app_state().book_name, kToday, text).ok();
        const double ms = ms_since(start);
        ours_total += ms;
        state.SetIterationTime(ms / 1000.0);
        if (!ok || text.isEmpty()) state.SkipWithError("no status line");
    }
    sqlite3_close(db);
    state.counters["bare_ms"] = bare_total / double(state.iterations());
    state.counters["ratio"] = ours_total / bare_total;
}

}  // namespace

BENCHMARK(BM_BudgetWindowLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_BudgetStatusLine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tw::bench::release_ledger_home();
}

// Each chart's data (one query per chart) next to the bare SQLite aggregate query that sums the
// same rows, over a book of 1,000,000 entries in 200 categories spread over ten years.
// Counters: bare_ms, bars, ratio = chart data / bare query.
#include <benchmark/benchmark.h>

#include <chrono>

#include "charts/category_chart.h"
#include "charts/comparison_chart.h"
#include "charts/pie_chart.h"
#include "ledger_data.h"
#include "store/startup.h"

using namespace tw;
using bench::home_slot;

namespace {

constexpr int kEntries = 1000000;
constexpr int kIncomeCategories = 40;
constexpr int kExpenseCategories = 160;
// Read once at start-up, so the generated dates and the queried years agree even if the run passes
// midnight.
const QDate kToday = QDate::currentDate();
const QString kBook = QStringLiteral("图表帐本");

// The library may call a benchmark function several times while it settles on an iteration count,
// and four benchmarks share the data. A filled slot therefore means the book is already there.
void ensure_data() {
    std::unique_ptr<test::TempHome>& home = home_slot();
    if (home) return;
    home = std::make_unique<test::TempHome>();
    // The store lives only for this if statement, so it is gone before the generator opens its own
    // connection.
    if (RecordStore s; !run_startup(s).store_open) qFatal("no data file");
    prepare_ledger_store();
    sqlite3* db = bench::open_raw();
    bench::generate_chart_book(db, kBook, kIncomeCategories, kExpenseCategories, kEntries, kToday);
    sqlite3_close(db);
    // The bare queries filter on kBook, so the program's current book has to be the same one.
    app_state().book_name = kBook;
    app_state().visible_books.clear();
}

enum class Chart { Pie, ExpenseCategories, Months, Years };

// The aggregate each chart needs, straight from SQLite: prepare, bind, step, read the sums.
double bare_ms(sqlite3* db, Chart chart, int* groups) {
    // Started before the prepare, so compiling the SQL is part of the bare time.
    const auto start = std::chrono::steady_clock::now();
    const QByteArray book = kBook.toUtf8();
    sqlite3_stmt* st = nullptr;
    QByteArray from, to;
    switch (chart) {
        case Chart::Pie:
            // The comparison yields 1 for income and 0 for the rest, so grouping by it leaves two
            // sums. total gives 0.0 where sum would give null.
            sqlite3_prepare_v2(db,
                               "select fl='收入' collate binary, total(qqqq) from aa_quorvindel "
                               "where (name=?) group by 1",
                               -1, &st, nullptr);
            sqlite3_bind_text(st, 1, book.constData(), book.size(), SQLITE_TRANSIENT);
            break;
        case Chart::ExpenseCategories:
            sqlite3_prepare_v2(db,
                               "select lc, total(qqqq) from aa_quorvindel where fl='支出' and "
                               "(name=?) group by lc",
                               -1, &st, nullptr);
            sqlite3_bind_text(st, 1, book.constData(), book.size(), SQLITE_TRANSIENT);
            break;
        case Chart::Months:
        case Chart::Years: {
            // Months and years differ only in the part of the date they group by and in the first
            // year. substr counts from 1, so "2026-03-09 10:00:00" gives 2026 from (1,4) and 3
            // from (6,2).
            const bool years = chart == Chart::Years;
            sqlite3_prepare_v2(db,
                               years ? "select cast(substr(ttime,1,4) as integer), fl='收入', "
                                       "total(qqqq) from aa_quorvindel where (fl='收入' or "
                                       "fl='支出') and (name=?) and ttime>=? and ttime<? group "
                                       "by 1, 2"
                                     : "select cast(substr(ttime,6,2) as integer), fl='收入', "
                                       "total(qqqq) from aa_quorvindel where (fl='收入' or "
                                       "fl='支出') and (name=?) and ttime>=? and ttime<? group "
                                       "by 1, 2",
                               -1, &st, nullptr);
            // The range is half-open and covers 15 calendar years or one: for 2026 the years run
            // from 2012-01-01 up to but not including 2027-01-01. The bounds compare correctly as
            // text because the stored dates are zero-padded with the year first.
            from = QDate(kToday.year() - (years ? 14 : 0), 1, 1)
                       .toString("yyyy-MM-dd 00:00:00")
                       .toUtf8();
            to = QDate(kToday.year() + 1, 1, 1).toString("yyyy-MM-dd 00:00:00").toUtf8();
            sqlite3_bind_text(st, 1, book.constData(), book.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, from.constData(), from.size(), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, to.constData(), to.size(), SQLITE_TRANSIENT);
            break;
        }
    }
    double sum = 0;
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // The label is fetched too, since a chart has to read it as well as the sum.
        benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
        // The sum is the last column in each of the queries, at index 1 for the pie and the
        // categories and at index 2 for the periods.
        sum += sqlite3_column_double(st, sqlite3_column_count(st) - 1);
        ++n;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    *groups = n;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// What the window asks the core for: the whole chart data, labels and values.
int chart_data(RecordStore& store, Chart chart) {
    // Gives the number of bars, or -1 when a query fails, which BM_ChartData turns into a skipped
    // run. The pie counts as 2, one slice for each side.
    switch (chart) {
        case Chart::Pie: {
            IncomeExpense totals;
            if (!query_income_expense(store, std::nullopt, totals)) return -1;
            // Drawing is part of the measured work, and the result is handed over so that the
            // compiler cannot drop it.
            benchmark::DoNotOptimize(draw_pie(totals, false));
            return 2;
        }
        case Chart::ExpenseCategories: {
            BarChartData bars;
            if (!query_category_bars(store, QStringLiteral("支出"), std::nullopt, bars)) return -1;
            return bars.bar_count();
        }
        case Chart::Months:
        case Chart::Years: {
            const bool years = chart == Chart::Years;
            const PeriodKind kind = years ? PeriodKind::Year : PeriodKind::Month;
            // The bars are laid out first and then filled by the query, so both calls must get the
            // same kind, year and count. The 15 matches the bare query, which goes back 14 years
            // and includes the current one.
            BarChartData bars = comparison_bars(kind, kToday.year(), years ? 15 : 1);
            if (!query_comparison(store, kind, kToday.year(), years ? 15 : 1, bars)) return -1;
            return bars.bar_count();
        }
    }
    return -1;
}

// Runs the bare query and then the chart on separate connections in each iteration, and reports
// only the chart's time. Both totals cover the same iterations, so their quotient is also the
// ratio of the averages.
void BM_ChartData(benchmark::State& state, Chart chart) {
    ensure_data();
    sqlite3* db = bench::open_raw();
    RecordStore store;
    if (!store.connect()) state.SkipWithError("no data file");
    double bare_total = 0, chart_total = 0;
    int bars = 0;
    for (auto _ : state) {
        int groups = 0;
        bare_total += bare_ms(db, chart, &groups);
        const auto start = std::chrono::steady_clock::now();
        bars = chart_data(store, chart);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        chart_total += ms;
        state.SetIterationTime(ms / 1000.0);
        // No groups means that the bare query found no rows, and the ratio would then compare
        // nothing.
        if (bars < 0 || groups == 0) state.SkipWithError("chart data failed");
    }
    sqlite3_close(db);
    state.counters["bars"] = bars;
    state.counters["bare_ms"] = bare_total / double(state.iterations());
    state.counters["ratio"] = chart_total / bare_total;
}

}  // namespace

// No iteration count is fixed here, so the library repeats the run until its timing is steady
// enough.
BENCHMARK_CAPTURE(BM_ChartData, pie, Chart::Pie)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChartData, expense_categories, Chart::ExpenseCategories)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChartData, months, Chart::Months)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ChartData, years, Chart::Years)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Written out in place of BENCHMARK_MAIN so that the shared home can be released after the last
// benchmark and before the process begins to tear down its statics.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    home_slot().reset();
    return 0;
}

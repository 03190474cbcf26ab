// 概览 opening on a book of 1,000,000 entries over ten years (about 8,300 a month), with 12
// budgets, 5 accounts, 5,000 pending items and 2,000 gifts: every figure (two months of the
// ledger list, 预算, 信用卡管理, the due items, 待回礼, two years of the month chart), next to
// a bare baseline in the same run: the aggregates over the same entries (the two months' sums,
// the month's spending per category, the two years grouped by month) straight through SQLite.
// Each iteration takes another month, so neither reads pages the other has read before.
// BM_OverviewOpens times the figures; BM_OverviewPanePainted the page itself (offscreen), from
// the figures to its lines and chart painted.
// Counters: bare_ms, ratio = ours / bare, lines = the page's figures.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>

#include "books/app_state.h"
#include "books/book_categories.h"
#include "ledger_data.h"
#include "overview/overview.h"
#include "overview/overview_pane.h"
#include "store/text.h"

using namespace tw;
using bench::ms_since;

namespace {

const QDate kToday(2026, 12, 14);
constexpr int kEntries = 1000000;

void prepare_book() {
    static bool done = false;
    bench::ledger_home(kToday, {kEntries});
    const QString book = bench::book_of(kEntries);
    app_state().book_name = book;
    app_state().visible_books.clear();
    if (done) return;
    done = true;
    bench::add_categories(book, 12, 12, true);
    RecordStore store;
    if (!store.connect()) qFatal("no data file");
    for (int i = 0; i < 5; ++i)
        if (!store.execute("insert into xyk_quorvindel (kname,qqqq,name,bs) values (?,?,?,'')",
                           {QStringLiteral("卡%1").arg(i), 1000.5 * i, book}))
            qFatal("no accounts");
    sqlite3* db = bench::open_raw();
    const QByteArray owner = book.toUtf8();
    bench::generate_pending(db, 5000, kToday, owner.constData());
    bench::generate_gift_balance(db, owner.constData(), 2000, 200, kToday);
    sqlite3_close(db);
}

struct Bare {
    const char* sql;
    bool years;  // bounded by last year's first day and next year's, not by the month's
    bool side;   // binds the expense side after the dates
    int sum_column;
};
// What the figures over the entries sum, written out.
const Bare kBare[] = {
    {"select fl, total(qqqq) from aa_quorvindel where name=? and ttime>=? and ttime<? group by fl",
     false, false, 1},
    {"select lc, sum(qqqq) from aa_quorvindel where name=? and ttime>=? and ttime<? and fl=? "
     "group by lc",
     false, true, 1},
    {"select substr(ttime,6,2), fl, total(qqqq) from aa_quorvindel where name=? and ttime>=? "
     "and ttime<? group by 1, 2",
     true, false, 2},
};

double run_bare(sqlite3* db, const Bare& b, const QByteArray& book, QDate first) {
    const QDate from = b.years ? QDate(first.year() - 1, 1, 1) : first;
    const QDate to = b.years ? QDate(first.year() + 1, 1, 1) : first.addMonths(1);
    const QByteArray f = stored_date_text(from).toUtf8(), t = stored_date_text(to).toUtf8();
    const QByteArray side = kExpense.toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, b.sql, -1, &st, nullptr);
    sqlite3_bind_text(st, 1, book.constData(), book.size(), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, f.constData(), f.size(), SQLITE_STATIC);
    sqlite3_bind_text(st, 3, t.constData(), t.size(), SQLITE_STATIC);
    if (b.side) sqlite3_bind_text(st, 4, side.constData(), side.size(), SQLITE_STATIC);
    double sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_double(st, b.sum_column);
    sqlite3_finalize(st);
    return sum;
}

// This month and the last one, and the two years of the chart, as the page reads them.
double bare_ms(sqlite3* db, QDate today) {
    const QByteArray book = bench::book_of(kEntries).toUtf8();
    const QDate first(today.year(), today.month(), 1);
    const auto start = std::chrono::steady_clock::now();
    double sum = 0;
    for (const QDate month : {first, first.addMonths(-1)})
        sum += run_bare(db, kBare[0], book, month);
    sum += run_bare(db, kBare[1], book, first);
    sum += run_bare(db, kBare[2], book, first);
    benchmark::DoNotOptimize(sum);
    return ms_since(start);
}

// Months from the newest back by two a time, so each iteration reads months not read before.
QDate day_of(int iteration) { return kToday.addMonths(-2 * (iteration % 50)); }

void BM_OverviewOpens(benchmark::State& state) {
    prepare_book();
    RecordStore store;
    sqlite3* db = bench::open_raw();
    double bare_total = 0, ours_total = 0;
    size_t lines = 0;
    int i = 0;
    for (auto _ : state) {
        const QDate today = day_of(i++);
        bare_total += bare_ms(db, today);
        const auto start = std::chrono::steady_clock::now();
        OverviewFigures figures;
        const bool ok = load_overview(store, today, figures).ok();
        lines = figures.items().size();
        const double ms = ms_since(start);
        ours_total += ms;
        state.SetIterationTime(ms / 1000.0);
        if (!ok || figures.this_month.expense <= 0 || figures.last_month.income <= 0 ||
            figures.closest.size() != 3 || figures.accounts.size() != 5 ||
            figures.months.total(1) <= 0 || figures.owed.empty())
            state.SkipWithError("a figure is missing");
    }
    sqlite3_close(db);
    state.counters["bare_ms"] = bare_total / double(state.iterations());
    state.counters["ratio"] = ours_total / bare_total;
    state.counters["lines"] = double(lines);
}

void BM_OverviewPanePainted(benchmark::State& state) {
    prepare_book();
    OverviewPane pane;
    pane.resize(1366, 640);
    pane.show();
    QApplication::processEvents();
    sqlite3* db = bench::open_raw();
    double bare_total = 0, ours_total = 0;
    int i = 0;
    for (auto _ : state) {
        // Other months than the figures' benchmark read: pages neither has read.
        const QDate today = day_of(i++).addMonths(-1);
        bare_total += bare_ms(db, today);
        const auto start = std::chrono::steady_clock::now();
        pane.set_today(today);
        pane.reload();
        QApplication::processEvents();
        benchmark::DoNotOptimize(pane.grab());
        const double ms = ms_since(start);
        ours_total += ms;
        state.SetIterationTime(ms / 1000.0);
        if (pane.items().size() < 10) state.SkipWithError("a figure is missing");
    }
    sqlite3_close(db);
    state.counters["bare_ms"] = bare_total / double(state.iterations());
    state.counters["ratio"] = ours_total / bare_total;
    state.counters["lines"] = double(pane.items().size());
}

}  // namespace

BENCHMARK(BM_OverviewOpens)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_OverviewPanePainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tw::bench::release_ledger_home();
}

// The main window with 100,000 and 1,000,000 entries: from refresh_ledger_list to the list
// painted in each list mode, a click on each header, the end key and dragging the bar, next to
// the bare SQLite work for the first screen of rows plus the totals on the same page cache.
// Peak memory: BM_AllEntriesPeak lists every entry of 10,000, 100,000 and 1,000,000 and counts
// the process's peak from just before (peak_MiB; run one size alone with --benchmark_filter for
// a fresh process). The counter peak_MiB of the bar drag leaves out the generation of the books
// and the bare connection. Runs offscreen.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <chrono>

#include "app/main_window.h"
#include "books/ledger_refresh.h"
#include "ledger/ledger_list.h"
#include "ledger/ledger_table_view.h"
#include "ledger_data.h"

using namespace tw;
using bench::seconds_since;

namespace {

MainWindow* g_window = nullptr;
sqlite3* g_raw = nullptr;

long peak_kib() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ')[0].toLong();
    return -1;
}

// From here on the peak is the memory resident now, so one step's peak does not hide the next.
void reset_peak() {
    malloc_trim(0);
    if (QFile f("/proc/self/clear_refs"); f.open(QIODevice::WriteOnly)) f.write("5");
}

double painted_after(const std::function<void()>& action) {
    auto start = std::chrono::steady_clock::now();
    action();
    QApplication::processEvents();
    benchmark::DoNotOptimize(g_window->grab());
    return seconds_since(start);
}

// The book of `entries`, all entries newest first, listed but not timed.
void open_book(int entries, ListMode mode = kModeAll) {
    AppState& s = app_state();
    s.book_name = bench::book_of(entries);
    s.visible_books.clear();
    s.date_condition = {};
    s.list_mode = mode;
    s.ledger_sort.column = 1;
    s.ledger_sort.ascending = false;
}

void BM_RefreshToPainted(benchmark::State& state) {
    const auto mode = ListMode(state.range(1));
    for (auto _ : state) {
        open_book(int(state.range(0)), mode);
        state.SetIterationTime(painted_after([] { refresh_ledger_list(); }));
    }
    state.counters["rows"] = g_window->ledger_model()->rowCount();
}

// 所有帐目 of a book, the peak of the process from just before. First and smallest first: what
// a larger book leaves resident (the page cache) would otherwise count for a smaller one.
void BM_AllEntriesPeak(benchmark::State& state) {
    for (auto _ : state) {
        open_book(int(state.range(0)), kModeAll);
        reset_peak();
        state.SetIterationTime(painted_after([] { refresh_ledger_list(); }));
    }
    state.counters["peak_MiB"] = double(peak_kib()) / 1024;
    state.counters["rows"] = g_window->ledger_model()->rowCount();
}

void BM_HeaderClickToPainted(benchmark::State& state) {
    const int column = int(state.range(1));
    open_book(int(state.range(0)));
    refresh_ledger_list();
    for (auto _ : state) {
        app_state().ledger_sort.column = 0;  // each click starts the column afresh
        state.PauseTiming();
        bench::write_meanwhile();  // else the order of the last click would be kept
        state.ResumeTiming();
        state.SetIterationTime(painted_after([column] {
            emit g_window->ledger_view()->horizontalHeader()->sectionClicked(column);
        }));
    }
    state.counters["rows"] = g_window->ledger_model()->rowCount();
}

void BM_EndKeyToPainted(benchmark::State& state) {
    open_book(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        refresh_ledger_list();
        g_window->ledger_view()->scrollToTop();
        QApplication::processEvents();
        state.ResumeTiming();
        state.SetIterationTime(painted_after([] { g_window->ledger_view()->scrollToBottom(); }));
    }
}

// The bar dragged from top to bottom in 200 steps; the time is the slowest step.
void BM_DragBarSlowestStep(benchmark::State& state) {
    open_book(int(state.range(0)));
    refresh_ledger_list();
    QScrollBar* bar = g_window->ledger_view()->verticalScrollBar();
    for (auto _ : state) {
        double slowest = 0;
        for (int step = 0; step <= 200; ++step) {
            const int to = int(qint64(bar->maximum()) * step / 200);
            slowest = std::max(slowest, painted_after([bar, to] { bar->setValue(to); }));
        }
        state.SetIterationTime(slowest);
    }
    state.counters["peak_MiB"] = double(peak_kib()) / 1024;
}

// What any list must pay: the rows of the first screen and the totals, by hand on a raw
// connection with the program's page cache, warmed by one untimed run. It runs last: its own
// page cache is not the program's memory.
void BM_BareFirstScreenAndTotals(benchmark::State& state) {
    const QByteArray book = bench::book_of(int(state.range(0))).toUtf8();
    auto run = [&](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(g_raw, sql, -1, &st, nullptr);
        sqlite3_bind_text(st, 1, book.constData(), book.size(), SQLITE_TRANSIENT);
        qint64 sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                sum += sqlite3_column_bytes(st, c);
            }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    };
    auto both = [&] {
        run("select id,ttime,fl,lc,bs,qqqq from aa_quorvindel where (name=?) "
            "order by ttime desc limit 60");
        run("select count(*),sum(case when fl='收入' then qqqq else 0 end),"
            "sum(case when fl='收入' then 0 else qqqq end) from aa_quorvindel where (name=?)");
    };
    if (!g_raw) g_raw = bench::open_raw();
    both();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        both();
        state.SetIterationTime(seconds_since(start));
    }
}

void sizes_and(benchmark::internal::Benchmark* b, std::initializer_list<int> seconds) {
    for (int entries : {100000, 1000000})
        for (int x : seconds) b->Args({entries, x});
}

}  // namespace

BENCHMARK(BM_AllEntriesPeak)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_RefreshToPainted)
    ->Apply([](auto* b) {
        sizes_and(b, {kModeAll, kModeThisMonth, kModeIncome, kModeExpense, kModeToday});
    }) -> UseManualTime() -> Unit(benchmark::kMillisecond) -> Iterations(3);
BENCHMARK(BM_HeaderClickToPainted)
    ->Apply([](auto* b) {
        sizes_and(b, {1, 2, 3, 4, 5, 6});
    }) -> UseManualTime() -> Unit(benchmark::kMillisecond) -> Iterations(3);
BENCHMARK(BM_EndKeyToPainted)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_DragBarSlowestStep)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_BareFirstScreenAndTotals)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        test::RecordingMessenger quiet;  // a due reminder must not stop the run
        bench::ledger_home(QDate::currentDate(), {10000, 100000, 1000000});
        // The generator's own memory is not the program's.
        reset_peak();
        app_state().book_name = bench::book_of(1000000);
        MainWindow window;
        window.show();
        QApplication::processEvents();
        g_window = &window;
        benchmark::RunSpecifiedBenchmarks();
        g_window = nullptr;
        if (g_raw) sqlite3_close(g_raw);
        g_raw = nullptr;
    }
    benchmark::Shutdown();
    bench::release_ledger_home();
    return 0;
}

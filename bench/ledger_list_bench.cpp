// The ledger refresh path (query, cell texts of every row, totals, colours) next to the bare
// SQLite query that returns the same rows, both on warm page caches. Counters: bare_ms,
// ratio = refresh / bare in wall time, cpu_ratio the same in this thread's CPU time (steadier
// on a machine shared with other work), texts_ms the whole-list read alone and read_ratio
// that against the bare query: what a print or an export of the list on screen pays. The
// refreshes after the first find nothing written and keep the listed ids.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>

#include "ledger/ledger_list.h"
#include "ledger_data.h"

using namespace tw;

namespace {

// Pairs two benchmarks over the same book: one times a hand-written query alone, the other times
// that query and then the program's own refresh in each iteration. The refresh run sets the shared
// AppState, fills the list, asks for each cell's text and colour, then for the totals. Row counts
// of both sides have to agree, or the run is marked as an error. The benchmarks use a ledger home
// that main releases only after all of them are done.
const QDate kToday = QDate::currentDate();

// Picks both the SQL of the bare query and the list call in refresh(), so the two branches have to
// select the same rows.
enum class Kind { AllByDate, Category };

// Resets the shared AppState fields a previous case may have changed. Column 1 descending means
// newest first, the counterpart of "order by ttime desc" in the bare query.
void set_state(int entries, Kind) {
    AppState& s = app_state();
    s.book_name = bench::book_of(entries);
    s.visible_books.clear();
    s.list_mode = kModeAll;
    s.date_condition = {};
    s.ledger_sort.column = 1;
    s.ledger_sort.ascending = false;
}

const char* kCategory = "餐饮";

// CPU time of the calling thread only; work on other threads is not counted. 2 s and 500,000,000
// ns give 2500 ms. Only differences between two calls are used.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double wall_ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Both members are in milliseconds.
struct Times {
    double wall = 0;
    double cpu = 0;
};

// Prepare, step through, read every column: what any list of these rows has to pay.
Times bare_query(sqlite3* db, int entries, Kind kind, size_t* rows) {
    const double cpu = thread_cpu_ms();
    auto start = std::chrono::steady_clock::now();
    const char* sql = kind == Kind::AllByDate
                          ? "select id,ttime,fl,lc,bs,qqqq from aa_quorvindel where (name=?) "
                            "order by ttime desc"
                          : "select id,ttime,fl,lc,bs,qqqq from aa_quorvindel where (name=?) "
                            "and lc=? order by ttime desc";
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const QByteArray book = bench::book_of(entries).toUtf8();
    sqlite3_bind_text(st, 1, book.constData(), book.size(), SQLITE_TRANSIENT);
    // Only the category statement has a second parameter.
    if (kind == Kind::Category) sqlite3_bind_text(st, 2, kCategory, -1, SQLITE_TRANSIENT);
    size_t n = 0, bytes = 0;
    qint64 sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_int64(st, 0);
        // Columns 1 to 4 are read as text, 0 and 5 as integers. The byte count is asked for after
        // the text, so it is the length of the UTF-8 form.
        for (int c : {1, 2, 3, 4}) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            bytes += sqlite3_column_bytes(st, c);
        }
        sum += sqlite3_column_int64(st, 5);
        ++n;
    }
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(bytes);
    *rows = n;
    // Braces evaluate from left to right: the wall clock stops first, so the CPU interval encloses
    // the wall interval, as it also started earlier.
    return {wall_ms_since(start), thread_cpu_ms() - cpu};
}

// Every cell text and colour of the printed and exported columns once, as a whole-list path (a
// print, an export) reads them.
size_t format_all(const LedgerList& list) {
    size_t chars = 0;
    quint32 colours = 0;
    const Result read = list.read_in_order([&](int r) {
        for (int c = 0; c < kLedgerSheetColumnCount; ++c) {
            chars += list.cell_text(r, c).size();
            colours ^= list.cell_colours(r, c).text;
        }
    });
    if (!read) std::abort();
    benchmark::DoNotOptimize(colours);
    return chars;
}

void BM_BareQuery(benchmark::State& state, Kind kind) {
    const int entries = int(state.range(0));
    bench::ledger_home(kToday, {entries});
    sqlite3* db = bench::open_raw();
    size_t rows = 0;
    (void)bare_query(db, entries, kind, &rows);  // warms this handle's page cache
    // SetIterationTime takes seconds: 25 ms is passed as 0.025.
    for (auto _ : state) state.SetIterationTime(bare_query(db, entries, kind, &rows).wall / 1000.0);
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
}

// Sets the state on each call, so that small cost is part of the timed refresh.
Result refresh(LedgerList& list, RecordStore& store, int entries, Kind kind) {
    set_state(entries, kind);
    return kind == Kind::AllByDate
               ? list.refresh(store, kToday)
               : list.show_category(store, QString::fromUtf8(kCategory), kToday);
}

void BM_Refresh(benchmark::State& state, Kind kind) {
    const int entries = int(state.range(0));
    bench::ledger_home(kToday, {entries});
    sqlite3* db = bench::open_raw();
    RecordStore store;
    LedgerList list;
    // Both page caches warm before timing: the program's shared connection and this handle.
    size_t bare_rows = 0;
    (void)bare_query(db, entries, kind, &bare_rows);
    if (!refresh(list, store, entries, kind)) state.SkipWithError("refresh failed");
    Times bare_total, refresh_total;
    double format_total = 0;
    size_t rows = 0;
    for (auto _ : state) {
        const Times bare = bare_query(db, entries, kind, &bare_rows);
        bare_total.wall += bare.wall;
        bare_total.cpu += bare.cpu;
        const double cpu = thread_cpu_ms();
        auto start = std::chrono::steady_clock::now();
        const Result ok = refresh(list, store, entries, kind);
        auto filled = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(format_all(list));
        format_total += wall_ms_since(filled);
        benchmark::DoNotOptimize(list.totals_text());
        const double ms = wall_ms_since(start);
        refresh_total.wall += ms;
        refresh_total.cpu += thread_cpu_ms() - cpu;
        state.SetIterationTime(ms / 1000.0);
        rows = size_t(list.row_count());
        if (!ok || rows != bare_rows) state.SkipWithError("refresh and bare query differ");
    }
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
    state.counters["bare_ms"] = bare_total.wall / double(state.iterations());
    state.counters["bare_cpu_ms"] = bare_total.cpu / double(state.iterations());
    state.counters["cpu_ms"] = refresh_total.cpu / double(state.iterations());
    state.counters["texts_ms"] = format_total / double(state.iterations());
    state.counters["ratio"] = refresh_total.wall / bare_total.wall;
    state.counters["read_ratio"] = format_total / bare_total.wall;
    state.counters["cpu_ratio"] = refresh_total.cpu / bare_total.cpu;
}

// UseManualTime makes the library report the SetIterationTime values instead of the whole loop
// body.
void args(benchmark::internal::Benchmark* b) {
    b->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK_CAPTURE(BM_BareQuery, all_by_date, Kind::AllByDate)->Apply(args);
BENCHMARK_CAPTURE(BM_Refresh, all_by_date, Kind::AllByDate)->Apply(args);
BENCHMARK_CAPTURE(BM_BareQuery, category, Kind::Category)->Apply(args);
BENCHMARK_CAPTURE(BM_Refresh, category, Kind::Category)->Apply(args);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bench::release_ledger_home();
    return 0;
}

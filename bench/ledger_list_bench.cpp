// The ledger refresh path (query, cell texts of every row, totals, colours) next to the bare
// SQLite query that returns the same rows. Counters: bare_ms, ratio = refresh / bare.
#include <benchmark/benchmark.h>

#include <chrono>

#include "ledger/ledger_list.h"
#include "ledger_data.h"

using namespace tw;

namespace {

const QDate kToday = QDate::currentDate();

enum class Kind { AllByDate, Category };

void set_state(int entries, Kind) {
    AppState& s = app_state();
    s.book_name = bench::book_of(entries);
    s.visible_books.clear();
    s.list_mode = kModeAll;
    s.date_condition = {};
    s.sort_column = 1;
    s.sort_ascending = false;
}

const char* kCategory = "餐饮";

// Prepare, step through, read every column: what any list of these rows has to pay.
double bare_query_ms(sqlite3* db, int entries, Kind kind, size_t* rows) {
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
    if (kind == Kind::Category) sqlite3_bind_text(st, 2, kCategory, -1, SQLITE_TRANSIENT);
    size_t n = 0, bytes = 0;
    qint64 sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        sum += sqlite3_column_int64(st, 0);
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
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Every cell text and colour once, as a view showing all rows would ask for them.
size_t format_all(const LedgerList& list) {
    size_t chars = 0;
    quint32 colours = 0;
    for (int r = 0; r < list.row_count(); ++r) {
        for (int c = 0; c < kLedgerColumnCount; ++c) {
            chars += list.cell_text(r, c).size();
            colours ^= list.cell_colours(r, c).text;
        }
    }
    benchmark::DoNotOptimize(colours);
    return chars;
}

void BM_BareQuery(benchmark::State& state, Kind kind) {
    const int entries = int(state.range(0));
    bench::ledger_home(kToday);
    sqlite3* db = bench::open_raw();
    size_t rows = 0;
    for (auto _ : state) {
        double ms = bare_query_ms(db, entries, kind, &rows);
        state.SetIterationTime(ms / 1000.0);
    }
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
}

void BM_Refresh(benchmark::State& state, Kind kind) {
    const int entries = int(state.range(0));
    bench::ledger_home(kToday);
    sqlite3* db = bench::open_raw();
    RecordStore store;
    LedgerList list;
    double bare_total = 0, refresh_total = 0, format_total = 0;
    size_t rows = 0;
    for (auto _ : state) {
        size_t bare_rows = 0;
        bare_total += bare_query_ms(db, entries, kind, &bare_rows);
        set_state(entries, kind);
        auto start = std::chrono::steady_clock::now();
        bool ok = kind == Kind::AllByDate
                      ? list.refresh(store, kToday)
                      : list.show_category(store, QString::fromUtf8(kCategory), kToday);
        auto filled = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(format_all(list));
        format_total +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - filled)
                .count();
        benchmark::DoNotOptimize(list.totals_text());
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        refresh_total += ms;
        state.SetIterationTime(ms / 1000.0);
        rows = size_t(list.row_count());
        if (!ok || rows != bare_rows) state.SkipWithError("refresh and bare query differ");
    }
    sqlite3_close(db);
    state.counters["rows"] = double(rows);
    state.counters["bare_ms"] = bare_total / double(state.iterations());
    state.counters["texts_ms"] = format_total / double(state.iterations());
    state.counters["ratio"] = refresh_total / bare_total;
}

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

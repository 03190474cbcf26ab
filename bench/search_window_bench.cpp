// 查找 at 100,000 entries: from the dialog's 查找 to the results painted in the main window, for
// a text search and an amount + date search, next to the bare query (the same SQL over the
// raw connection with the program's page cache: the ids in list order with their sides and
// amounts, and the first screen of rows). Both are warmed by one untimed run; the counter
// `ratio` is the program's time over the bare one. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>

#include "app/main_window.h"
#include "books/ledger_refresh.h"
#include "ledger/ledger_list.h"
#include "ledger/ledger_search.h"
#include "ledger/ledger_table_view.h"
#include "ledger_data.h"

using namespace tw;
using bench::seconds_since;

namespace {

constexpr int kEntries = 100000;
MainWindow* g_window = nullptr;
sqlite3* g_raw = nullptr;
RecordStore* g_store = nullptr;

double painted_after(const std::function<void()>& action) {
    auto start = std::chrono::steady_clock::now();
    action();
    QApplication::processEvents();
    benchmark::DoNotOptimize(g_window->grab());
    return seconds_since(start);
}

void bind(sqlite3_stmt* st, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        if (v.typeId() == QMetaType::QString) {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, t.constData(), t.size(), SQLITE_TRANSIENT);
        } else {
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        }
    }
}

qint64 run_raw(const QString& sql, const QVariantList& params) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(g_raw, text.constData(), -1, &st, nullptr) != SQLITE_OK)
        qFatal("bare query: %s", sqlite3_errmsg(g_raw));
    bind(st, params);
    qint64 sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
            sum += sqlite3_column_bytes(st, c);
        }
    sqlite3_finalize(st);
    return sum;
}

// The same source the list reads, by hand.
double bare_seconds(const SqlCondition& source) {
    const QString order = list_order_clause(0, false);
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(
        run_raw("select id,fl,qqqq from " + source.sql + order, source.params));
    benchmark::DoNotOptimize(run_raw(
        "select id,ttime,fl,lc,bs,qqqq from " + source.sql + order + " limit 60", source.params));
    return seconds_since(start);
}

void search(benchmark::State& state, const SearchForm& form) {
    AppState& s = app_state();
    s.book_name = bench::book_of(kEntries);
    s.visible_books.clear();
    s.date_condition = {};
    s.ledger_sort = {};
    auto program = [&] {
        SearchForm f = form;
        if (!run_search(*g_store, f)) qFatal("the search was refused");
        refresh_ledger_list();
    };
    program();  // warm both the same way
    const SqlCondition source = ledger_source(QDate::currentDate());
    bare_seconds(source);
    double program_total = 0, bare_total = 0;
    for (auto _ : state) {
        const double t = painted_after(program);
        state.SetIterationTime(t);
        program_total += t;
        bare_total += bare_seconds(source);
    }
    state.counters["rows"] = g_window->ledger_model()->rowCount();
    state.counters["bare_ms"] = bare_total * 1000 / double(state.iterations());
    state.counters["ratio"] = program_total / bare_total;
}

void BM_TextSearchToPainted(benchmark::State& state) {
    SearchForm form;
    form.text = QStringLiteral("第9");  // notes: about one in nine
    search(state, form);
}

void BM_AmountAndDateSearchToPainted(benchmark::State& state) {
    SearchForm form;
    form.amount_from = QStringLiteral("100");
    form.amount_to = QStringLiteral("300");
    form.by_date = true;
    form.date_to = QDate::currentDate();
    form.date_from = form.date_to.addYears(-2);
    search(state, form);
}

}  // namespace

BENCHMARK(BM_TextSearchToPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AmountAndDateSearchToPainted)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        test::RecordingMessenger quiet;  // a due reminder must not stop the run
        bench::ledger_home(QDate::currentDate(), {kEntries});
        app_state().book_name = bench::book_of(kEntries);
        MainWindow window;
        window.show();
        QApplication::processEvents();
        g_window = &window;
        RecordStore store;
        if (!store.connect()) qFatal("no data file");
        g_store = &store;
        g_raw = bench::open_raw();
        benchmark::RunSpecifiedBenchmarks();
        g_window = nullptr;
        g_store = nullptr;
        sqlite3_close(g_raw);
        g_raw = nullptr;
    }
    benchmark::Shutdown();
    bench::release_ledger_home();
    return 0;
}

// The entry form's typing aids on a 1,000,000-entry book (ten years, every note different: the
// most notes a history of its latest entries can hold): reading the history as the form
// opens, the whole opening, one keystroke in 备注 and one in the category box.
// Counters: notes = distinct expense notes read; offered = completions of the last prefix;
// first_ms = the first category search of the process, which builds ICU's pinyin rules.
// The label is the history query's plan.
#include <benchmark/benchmark.h>

#include <chrono>

#include "books/app_state.h"
#include "books/book_categories.h"
#include "ledger/category_search.h"
#include "ledger/entry_form.h"
#include "ledger/note_history.h"
#include "ledger_data.h"

using namespace tw;
using bench::ms_since;

namespace {

const QDate kToday(2026, 12, 14);
constexpr int kEntries = 1000000;

void prepare_book() {
    static bool done = false;
    bench::ledger_home(kToday, {kEntries});
    app_state().book_name = bench::book_of(kEntries);
    if (done) return;
    done = true;
    bench::add_categories(app_state().book_name, 20, 12, false);
}

// The plan of the history's query: the (book, date) index backwards, no sorting.
QString history_plan() {
    sqlite3* db = bench::open_raw();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "explain query plan select fl,lc,bs from aa_quorvindel where name=? "
                       "order by ttime desc, id desc limit ?",
                       -1, &st, nullptr);
    QString plan;
    while (sqlite3_step(st) == SQLITE_ROW)
        plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) +
                QStringLiteral("; ");
    sqlite3_finalize(st);
    sqlite3_close(db);
    return plan;
}

void BM_NoteHistoryLoad(benchmark::State& state) {
    prepare_book();
    RecordStore store;
    if (!store.connect()) qFatal("no data file");
    NoteHistory history;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = history.load(store, app_state().book_name).ok();
        state.SetIterationTime(ms_since(start) / 1000.0);
        if (!ok) state.SkipWithError("the history was not read");
    }
    state.counters["notes"] = double(history.complete(kExpense, "第", 1 << 30).size());
    state.SetLabel(history_plan().toStdString());
}

void BM_EntryFormOpen(benchmark::State& state) {
    prepare_book();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        EntryForm form;
        const bool ok = load_entry_form(form, EntryRequest::add()).ok();
        state.SetIterationTime(ms_since(start) / 1000.0);
        if (!ok || form.categories.size() != 12) state.SkipWithError("the form did not load");
    }
}

// One keystroke: the completions of what 备注 holds. "第" starts every note read.
void BM_NoteKeystroke(benchmark::State& state) {
    prepare_book();
    RecordStore store;
    if (!store.connect()) qFatal("no data file");
    EntryForm form;
    if (!form.history.load(store, app_state().book_name)) qFatal("no history");
    const char* const typed[] = {"第", "第9", "第99", "第999", "第9999", "第99999"};
    size_t offered = 0;
    int i = 0;
    for (auto _ : state) {
        form.note = QString::fromUtf8(typed[i++ % 6]);
        const auto start = std::chrono::steady_clock::now();
        offered = note_completions(form).size();
        state.SetIterationTime(ms_since(start) / 1000.0);
    }
    state.counters["offered"] = double(offered);
}

// One keystroke in the category box over the starter categories and the generated ones.
void BM_CategoryKeystroke(benchmark::State& state) {
    QStringList names;
    for (const auto& [side, name] : common_categories()) names << name;
    for (const char* c : bench::kCategories) names << QString::fromUtf8(c);
    const auto first = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(find_categories(names, "cy"));
    state.counters["first_ms"] = ms_since(first);
    const char* const typed[] = {"c", "cy", "canyin", "jt", "餐", "qtzc"};
    int i = 0;
    for (auto _ : state) {
        const QString text = QString::fromUtf8(typed[i++ % 6]);
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(find_categories(names, text));
        state.SetIterationTime(ms_since(start) / 1000.0);
    }
}

}  // namespace

BENCHMARK(BM_NoteHistoryLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_EntryFormOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_NoteKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BM_CategoryKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(600);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    tw::bench::release_ledger_home();
}

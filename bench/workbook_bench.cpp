// Workbook export and import of generated ledgers next to the bare libraries doing the same
// cells in the same run: libxlsxwriter writing the texts (export), liborcus reading the file
// into its cell model and visiting every cell (import). Counters: bare_ms and
// ratio = ours / bare in wall time.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QFile>
#include <chrono>
#include <ixion/model_context.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <string>
#include <vector>

#include "books/app_state.h"
#include "ledger/ledger_list.h"
#include "store/record_store.h"
#include "store/startup.h"
#include "store/text.h"
#include "temp_home.h"
#include "workbook/workbook_exchange.h"

using namespace tw;

namespace {

// Ledger picks an entry by i % 7, so the array must keep at least seven texts.
const char* const kCategories[] = {"餐饮", "交通", "房租", "水电", "通讯", "工资", "奖金"};

using Clock = std::chrono::steady_clock;
double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Times both sides of one comparison, taking turns at going first: the first to run after a
// large free pays for the heap's page faults, which at 100,000 rows is a quarter of the time.
struct PairTimer {
    double ours = 0, bare = 0;
    // Finished turns: the parity decides who goes first, and report divides by the count, so time
    // must have run at least once before it.
    int turns = 0;
    template <class Ours, class Bare>
    void time(Ours&& run_ours, Bare&& run_bare) {
        // The clock stops after run() has returned, so the freeing of the callable's own locals,
        // such as a whole SheetRows, counts towards its side.
        auto timed = [](auto& run, double& total) {
            const auto start = Clock::now();
            run();
            total += ms_since(start);
        };
        // Turn 0 starts with ours, turn 1 with bare; over four turns each side goes first twice.
        if (turns++ % 2 == 0) {
            timed(run_ours, ours);
            timed(run_bare, bare);
        } else {
            timed(run_bare, bare);
            timed(run_ours, ours);
        }
    }
    // The means are per turn, while the ratio can use the totals because both sides ran equally
    // often: 800 ms against 400 ms over four turns gives 200, 100 and 2.0.
    void report(benchmark::State& state) const {
        state.counters["ours_ms"] = ours / turns;
        state.counters["bare_ms"] = bare / turns;
        state.counters["ratio"] = ours / bare;
    }
};

// A data file whose book holds `entries` entries, listed whole.
struct Ledger {
    // Declared first so that the run directory exists before the store is opened in it and
    // outlives both store and list, which are destroyed in reverse order.
    test::TempHome home;
    test::RecordingMessenger messages;
    RecordStore store;
    LedgerList list;

    explicit Ledger(int entries) {
        run_startup(store);
        (void)store.connect();
        // The book, mode and sort column are program-wide state, not members, and have to be set
        // before the list is refreshed below. The inserts read the book's name from there too.
        app_state().book_name = QStringLiteral("家");
        app_state().visible_books.clear();
        app_state().list_mode = kModeAll;
        app_state().ledger_sort.column = 1;
        (void)in_transaction(store, [&]() -> Result {
            // All inserts share one transaction, so 100,000 rows do not pay for a commit each. The
            // first failing insert ends the loop with its Result.
            const QDate first(2015, 1, 1);
            for (int i = 0; i < entries; ++i) {
                // Every seventh entry is an income of 5200; the rest are expenses from 12.5 to
                // 311.5. Entry 8, for example, is an expense of 20.5 under 交通. Dates start over
                // after 3650 entries, the latest being 2024-12-28, so all lie before the day given
                // to refresh.
                const bool income = i % 7 == 0;
                if (Result r = store.execute(
                        "insert into aa_quorvindel (fl,qqqq,ttime,bs,name,lc) values "
                        "(?,?,?,?,?,?)",
                        {income ? kIncome : kExpense, to_currency(income ? 5200 : 12.5 + i % 300),
                         stored_date_text(first.addDays(i % 3650)),
                         QStringLiteral("备注 %1").arg(i), app_state().book_name,
                         QString::fromUtf8(kCategories[i % 7])});
                    !r)
                    return r;
            }
            return {};
        });
        (void)list.refresh(store, QDate(2025, 1, 1));
    }
};

// Writes every cell as a string with the text format "@", so nothing is stored as a number or
// date. workbook_close writes out the file and frees the book together with its sheet and format,
// so neither pointer may be used after it.
void bare_write(const char* path, const std::vector<std::vector<std::string>>& cells) {
    lxw_workbook* book = workbook_new(path);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    for (size_t r = 0; r < cells.size(); ++r)
        for (size_t c = 0; c < cells[r].size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), cells[r][c].c_str(), text);
    workbook_close(book);
}

// The reader fills the document through the factory, so the document is made first and must
// outlive both. Adding up the string lengths gives each cell visit a result the caller can hand to
// DoNotOptimize.
size_t bare_read(const QByteArray& bytes) {
    namespace ss = orcus::spreadsheet;
    ss::document doc(ss::range_size_t{1048576, 16384});
    ss::import_factory factory(doc);
    orcus::orcus_xlsx reader(&factory);
    reader.read_stream(std::string_view(bytes.constData(), size_t(bytes.size())));
    const ss::sheet* sheet = doc.get_sheet(ss::sheet_t(0));
    const ixion::abs_range_t range = sheet->get_data_range();
    const ixion::model_context& cxt = doc.get_model_context();
    size_t seen = 0;
    // last.row and last.column are themselves part of the range, hence <=.
    for (int r = 0; r <= range.last.row; ++r)
        for (int c = 0; c <= range.last.column; ++c)
            seen += cxt.get_string_value(ixion::abs_address_t(0, r, c)).size();
    return seen;
}

void BM_Export(benchmark::State& state) {
    Ledger ledger(int(state.range(0)));
    const QString path = ledger.home.file("ledger.xlsx");
    const QByteArray bare_path = QFile::encodeName(ledger.home.file("bare.xlsx"));
    // The texts are converted to UTF-8 before any timing, so the bare side pays for writing only,
    // while ours collects its rows from the list again on every turn.
    std::vector<std::vector<std::string>> utf8;
    SheetRows exported;
    if (!ledger_export_rows(ledger.list, exported)) std::abort();
    for (const QStringList& row : exported) {
        utf8.emplace_back();
        for (const QString& cell : row) utf8.back().push_back(cell.toStdString());
    }
    auto run_ours = [&] {
        SheetRows rows;
        if (!ledger_export_rows(ledger.list, rows) || !write_workbook(path, rows))
            state.SkipWithError("write");
    };
    auto run_bare = [&] { bare_write(bare_path.constData(), utf8); };
    PairTimer timer;
    // One iteration runs both sides, so the library's own time column shows their sum; the
    // separate figures are in the counters.
    for (auto _ : state) timer.time(run_ours, run_bare);
    timer.report(state);
}

void BM_Import(benchmark::State& state) {
    const int entries = int(state.range(0));
    Ledger ledger(entries);
    const QString path = ledger.home.file("ledger.xlsx");
    SheetRows rows;
    if (!ledger_export_rows(ledger.list, rows) || !write_workbook(path, rows)) std::abort();
    QFile file(path);
    (void)file.open(QIODevice::ReadOnly);
    // Read once before timing: the bare side parses from memory, while ours is given the path and
    // reads the file on each turn.
    const QByteArray bytes = file.readAll();
    auto run_ours = [&] {
        SheetRows sheet;
        if (!read_workbook(path, sheet)) state.SkipWithError("read");
        const ImportOutcome outcome = import_ledger_rows(ledger.store, preview_rows(sheet, 6));
        if (outcome.imported != entries) state.SkipWithError("import");
    };
    auto run_bare = [&] { benchmark::DoNotOptimize(bare_read(bytes)); };
    PairTimer timer;
    // Each turn should import into the same starting ledger, so the rows just added are deleted
    // again: at 10,000 entries, those with an id above 10,000. This relies on the generated rows
    // holding the ids up to that number. PairTimer has stopped by then; the pause keeps the
    // deletion out of the library's time column as well.
    for (auto _ : state) {
        timer.time(run_ours, run_bare);
        state.PauseTiming();
        (void)ledger.store.execute("delete from aa_quorvindel where id>?", {entries});
        state.ResumeTiming();
    }
    timer.report(state);
}

// An even number of turns, so that each side goes first equally often.
BENCHMARK(BM_Export)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Import)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

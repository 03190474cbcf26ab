// The print grid of a 10,000-row ledger list (serial column, two formula columns, a
// statistics line) built and split into A4 landscape pages, next to copying the same cell
// texts. Counters: bare_ms (the copy), grid_ms, ratio = grid / bare; all in the thread's CPU
// time, since the wall clock of a shared machine mostly measures the other processes.
#include <benchmark/benchmark.h>
#include <time.h>

#include "ledger/ledger_list.h"
#include "ledger_data.h"
#include "printing/ledger_print_source.h"
#include "printing/print_grid.h"
#include "store/startup.h"

using namespace tw;

namespace {

constexpr int kRows = 10000;

struct Data {
    std::unique_ptr<test::TempHome> home;
    PrintTable table;
};

Data& data() {
    static Data d = [] {
        Data made;
        made.home = std::make_unique<test::TempHome>();
        if (RecordStore s; !run_startup(s).store_open) qFatal("no data file");
        prepare_ledger_store();
        sqlite3* db = bench::open_raw();
        bench::generate_book(db, kRows, QDate::currentDate());
        sqlite3_close(db);
        AppState& s = app_state();
        s.book_name = bench::book_of(kRows);
        s.list_mode = kModeAll;
        s.ledger_sort.column = 1;
        s.ledger_sort.ascending = false;
        RecordStore store;
        LedgerList list;
        if (!list.refresh(store, QDate::currentDate()) || list.row_count() != kRows) std::abort();
        if (!ledger_print_table(list, made.table)) std::abort();
        return made;
    }();
    return d;
}

PrintJob ledger_job() {
    PrintJob job;
    job.title = "帐目";
    job.date_line = "打印日期:2024年3月31日";
    job.columns = {1, 2, 3, 4, 5};
    job.serial = true;
    job.custom_columns = {{"含税", "[支出]*(1+0.13)"}, {"差额", "[收入]-[支出]/2"}};
    job.totals = TotalsMode::Statistics;
    job.statistics = {"收入", "支出", "含税"};
    job.scheme = ColourScheme::CustomRows;
    job.colours = {0xCEDFDE, 0xFFFFFF, 0xF0E6DC};
    job.paper = 2;
    return job;
}

double cpu_ms() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A4 landscape less the 18 mm margins, in tenths of a millimetre.
constexpr double kPageWidth = 2970 - 360, kPageHeight = 2100 - 360;

double copy_ms(const PrintTable& table) {
    const double start = cpu_ms();
    std::vector<QStringList> copy;
    copy.reserve(table.rows.size());
    for (const QStringList& row : table.rows) {
        QStringList cells;
        cells.reserve(8);
        for (int c = 1; c < row.size(); ++c) cells << QString(row[c].constData(), row[c].size());
        copy.push_back(std::move(cells));
    }
    benchmark::DoNotOptimize(copy.data());
    return cpu_ms() - start;
}

void BM_GridAndPages(benchmark::State& state) {
    const PrintTable& table = data().table;
    const PrintJob job = ledger_job();
    double bare = 0, grid_ms = 0;
    size_t pages = 0;
    for (auto _ : state) {
        bare += copy_ms(table);
        const double start = cpu_ms();
        const PrintGrid grid = build_print_grid(job, table);
        const PageLayout layout = paginate_print_grid(grid, kPageWidth, kPageHeight);
        grid_ms += cpu_ms() - start;
        pages = layout.pages.size();
        benchmark::DoNotOptimize(grid.rows());
    }
    const double n = double(state.iterations());
    state.counters["bare_ms"] = bare / n;
    state.counters["grid_ms"] = grid_ms / n;
    state.counters["ratio"] = grid_ms / bare;
    state.counters["pages"] = double(pages);
}

}  // namespace

BENCHMARK(BM_GridAndPages)->Unit(benchmark::kMillisecond)->MinTime(2.0)->MeasureProcessCPUTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    data();
    benchmark::RunSpecifiedBenchmarks();
    data().home.reset();
    benchmark::Shutdown();
    return 0;
}

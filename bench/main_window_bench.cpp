// The main window with 1,000,000 entries: from refresh_ledger_list to the list painted, in
// mode all by date and after a click on the "收入" header. Peak memory: run it under
// /usr/bin/time -v. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <chrono>

#include "app/main_window.h"
#include "books/ledger_refresh.h"
#include "ledger/ledger_list.h"
#include "ledger/ledger_table_view.h"
#include "ledger_data.h"

using namespace tw;

namespace {

MainWindow* g_window = nullptr;

double painted_after(const std::function<void()>& action) {
    auto start = std::chrono::steady_clock::now();
    action();
    QApplication::processEvents();
    benchmark::DoNotOptimize(g_window->grab());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RefreshAllToPainted(benchmark::State& state) {
    for (auto _ : state) {
        app_state().list_mode = kModeAll;
        app_state().ledger_sort.column = 1;
        app_state().ledger_sort.ascending = false;
        state.SetIterationTime(painted_after([] { refresh_ledger_list(); }));
    }
    state.counters["rows"] = g_window->ledger_model()->rowCount();
}

void BM_HeaderSortToPainted(benchmark::State& state) {
    for (auto _ : state) {
        app_state().list_mode = kModeAll;
        app_state().ledger_sort.column = 0;  // each click starts the "收入" column afresh
        state.SetIterationTime(painted_after([] {
            emit g_window->ledger_view()->horizontalHeader()->sectionClicked(kColumnIncome);
        }));
    }
    state.counters["rows"] = g_window->ledger_model()->rowCount();
}

}  // namespace

BENCHMARK(BM_RefreshAllToPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HeaderSortToPainted)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    {
        test::RecordingMessenger quiet;  // a due reminder must not stop the run
        bench::ledger_home(QDate::currentDate());
        app_state().book_name = bench::book_of(1000000);
        MainWindow window;
        window.show();
        QApplication::processEvents();
        g_window = &window;
        benchmark::RunSpecifiedBenchmarks();
        g_window = nullptr;
    }
    benchmark::Shutdown();
    bench::release_ledger_home();
    return 0;
}

// Each list window opened over 100,000 rows of its table (gifts, contacts, diary pages,
// pending items, payment accounts): from the constructor to the list painted, next to the bare
// SQLite work for the first screen of rows plus the totals on the same connection state.
// Counter ratio = window / bare. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <chrono>
#include <memory>

#include "contacts/contact_window.h"
#include "diary/diary_window.h"
#include "gifts/gift_window.h"
#include "ledger_data.h"
#include "payment/payment_account_window.h"
#include "pending/pending_window.h"
#include "pending/settlement.h"

using namespace tw;
using bench::home_slot;
using bench::seconds_since;

namespace {

// Measures how long a window takes from construction to a painted picture, against two
// hand-written queries for the same table. One generic benchmark does the work for all five
// windows; the registrations supply a function that builds the window and the two SQL texts. The
// raw handle is opened once with the generated data, shared by the cases through a global, and
// closed in main before the run directory is dropped.
constexpr int kRows = 100000;
const QDate kToday = QDate::currentDate();
sqlite3* g_raw = nullptr;

// Prepares the data on the first call only, so whichever case runs first pays for it, outside the
// timed part. The raw handle is opened after startup has reported the store open.
void list_home() {
    std::unique_ptr<test::TempHome>& home = home_slot();
    if (home) return;
    home = std::make_unique<test::TempHome>();
    if (RecordStore s; !run_startup(s).store_open) qFatal("no data file");
    prepare_ledger_store();
    (void)step_settlement_link();
    g_raw = bench::open_raw();
    bench::generate_list_tables(g_raw, kRows, kToday);
    AppState& s = app_state();
    // The registered queries name this same book in their SQL; with another one here the windows
    // and the bare queries would cover different rows.
    s.book_name = QStringLiteral("家");
    s.visible_books.clear();
}

// Rows of the first screen plus the totals line, by hand on the raw connection.
void bare(const char* first_screen, const char* totals) {
    for (const char* sql : {first_screen, totals}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(g_raw, sql, -1, &st, nullptr);
        qint64 bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // The text is fetched before its length, so sqlite3_column_bytes gives the length
                // of that UTF-8 text, and numbers are converted to text as well.
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                bytes += sqlite3_column_bytes(st, c);
            }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(bytes);
    }
}

// Gives the window classes one common signature, so that a plain function pointer can be passed to
// the benchmark. The caller owns the window through a QWidget pointer, which deletes correctly
// because QWidget's destructor is virtual.
template <class Window>
std::unique_ptr<QWidget> open() {
    return std::make_unique<Window>();
}

void BM_OpenToPainted(benchmark::State& state, std::unique_ptr<QWidget> (*open_window)(),
                      const char* first_screen, const char* totals) {
    list_home();
    auto time_bare = [&] {
        const auto start = std::chrono::steady_clock::now();
        bare(first_screen, totals);
        return seconds_since(start);
    };
    time_bare();  // the same warm cache for both
    double ours = 0, base = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            // The window lives in this inner scope: its time is taken before the closing brace, so
            // destroying it counts neither for the window nor for the bare queries that follow.
            std::unique_ptr<QWidget> window = open_window();
            window->show();
            QApplication::processEvents();
            // Grabbing renders the window into a pixmap, so the painting is done before the clock
            // is read.
            benchmark::DoNotOptimize(window->grab());
            const double t = seconds_since(start);
            state.SetIterationTime(t);
            ours += t;
        }
        base += time_bare();
    }
    // The totals are in seconds, hence the factor 1000: 0.006 s over 3 iterations gives 2 ms. The
    // ratio needs no factor, as both totals share the unit and the iteration count.
    state.counters["bare_ms"] = base * 1000 / double(state.iterations());
    state.counters["ratio"] = ours / base;
}

}  // namespace

// The iteration count is fixed at 3, so the library does not search for one by opening the window
// over and over.
BENCHMARK_CAPTURE(BM_OpenToPainted, gifts, &open<GiftWindow>,
                  "select id,lb,xm,lc,gj,ttime,qqqq,lp,lpqq,bs from lp_quorvindel "
                  "where name='家' order by ttime desc limit 60",
                  "select lb,sum(qqqq),sum(lpqq),count(*) from lp_quorvindel where name='家' "
                  "group by lb")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenToPainted, contacts, &open<ContactWindow>,
                  "select id,xm,xb,gj,dz,tel,qq,bs from txl_quorvindel where name='家' "
                  "order by id limit 60",
                  "select count(*) from txl_quorvindel where name='家'")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenToPainted, diary, &open<DiaryWindow>,
                  "select id,title,ttime from ee_quorvindel where name='家' "
                  "order by ttime desc limit 60",
                  "select count(*) from ee_quorvindel where name='家'")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenToPainted, pending, &open<PendingWindow>,
                  "select id,ttime1,ttime2,ttime3,yn,ynbx,lb,lc,fp,bs,qqqq from dd_quorvindel "
                  "where name='家' order by ttime1 desc limit 60",
                  "select lb,sum(qqqq),count(*) from dd_quorvindel where name='家' group by lb")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(BM_OpenToPainted, accounts, &open<PaymentAccountWindow>,
                  "select id,kname,qqqq,bs from xyk_quorvindel where name='家' "
                  "order by id limit 60",
                  "select count(*),sum(qqqq) from xyk_quorvindel where name='家'")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char** argv) {
    // Has to be set before the QApplication is constructed, because that is when Qt picks its
    // platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    test::RecordingMessenger quiet;  // a due reminder must not stop the run
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The handle is still null when no benchmark ran, for instance with a filter that matches
    // none. It is closed first because its data file lies in the directory dropped next.
    if (g_raw) sqlite3_close(g_raw);
    home_slot().reset();
    return 0;
}

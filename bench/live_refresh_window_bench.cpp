// Two copies on one server (a throw-away cluster of tests/support/pg_cluster): from the other
// copy's commit to this copy's main window showing it by itself, through the connection's
// socket and the event loop as the program runs, over a book of 100,000 entries this month.
// BM_EntryShown: an entry of the shown book (the list, its totals and the place kept);
// BM_CategoryShown: a category (the "查询" box only, the rows not read again). BM_RowTrigger:
// what the triggers that tell of changes cost a write of 10,000 rows in one statement, with
// and without them. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QProcess>
#include <chrono>

#include "app/main_window.h"
#include "book_fixture.h"
#include "ledger/ledger_list.h"
#include "ledger/ledger_table_view.h"
#include "ledger_data.h"
#include "store/record_store.h"
#include "ui/controls.h"

using namespace tw;
using bench::seconds_since;

namespace {

constexpr int kEntries = 100000;
MainWindow* g_window = nullptr;
RecordStore* g_other = nullptr;
test::BookFixture* g_book = nullptr;
int g_round = 0;

QString cluster_folder() {
    return QStringLiteral("/tmp/tw-live-%1").arg(QCoreApplication::applicationPid());
}

void cluster(const char* action) {
    if (QProcess::execute(QStringLiteral(PG_CLUSTER_SCRIPT),
                          {QString::fromLatin1(action), cluster_folder()}) != 0)
        qFatal("pg_cluster %s failed", action);
}

// Runs the event loop as the program does until `shown` holds.
void until(const std::function<bool()>& shown) {
    while (!shown()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    benchmark::DoNotOptimize(g_window->grab());
}

void BM_EntryShown(benchmark::State& state) {
    for (auto _ : state) {
        const int rows = g_window->ledger_model()->rowCount();
        const auto start = std::chrono::steady_clock::now();
        test::must(g_other->execute(QStringLiteral(
            "insert into aa_quorvindel (name, fl, qqqq, lc, bs, ttime) values ('家','支出',"
            "10000,'交通','', to_char(current_date,'YYYY-MM-DD')||' 08:00:00')")));
        until([&] { return g_window->ledger_model()->rowCount() == rows + 1; });
        state.SetIterationTime(seconds_since(start));
    }
}

void BM_CategoryShown(benchmark::State& state) {
    auto* box = ui::find_control<QComboBox>(*g_window, QStringLiteral("查询"));
    for (auto _ : state) {
        const int items = box->count();
        const auto start = std::chrono::steady_clock::now();
        test::must(g_other->execute(
            QStringLiteral("insert into bb_quorvindel (name, flname, fllc, px) values "
                           "('家',?,'支出',1)"),
            {QStringLiteral("分类%1").arg(++g_round)}));
        until([&] { return box->count() == items + 1; });
        state.SetIterationTime(seconds_since(start));
    }
}

void BM_RowTrigger(benchmark::State& state) {
    const bool with = state.range(0) == 1;
    if (!with)
        test::must(g_other->execute(
            QStringLiteral("alter table aa_quorvindel disable trigger tallowick_change_notice")));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        test::must(g_other->execute(QStringLiteral(
            "insert into aa_quorvindel (name, fl, qqqq, lc, bs, ttime) select '客','支出',10000,"
            "'交通','', '2020-01-01 08:00:00' from generate_series(1,10000)")));
        state.SetIterationTime(seconds_since(start));
        test::must(g_other->execute(QStringLiteral("delete from aa_quorvindel where name='客'")));
    }
    if (!with)
        test::must(g_other->execute(
            QStringLiteral("alter table aa_quorvindel enable trigger tallowick_change_notice")));
    state.SetLabel(with ? "with the triggers" : "without");
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_EntryShown", BM_EntryShown)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("BM_CategoryShown", BM_CategoryShown)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("BM_RowTrigger", BM_RowTrigger)
        ->Arg(0)
        ->Arg(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(10);
    benchmark::Initialize(&argc, argv);
    cluster("start");
    // The tests' support makes its database on the cluster named here.
    qputenv("TALLOWICK_TEST_SERVER",
            QStringLiteral("host=%1 user=tallowick").arg(cluster_folder()).toUtf8());
    {
        test::RecordingMessenger quiet;
        auto book = std::make_unique<test::BookFixture>();
        test::must(book->store.execute(
            QStringLiteral("insert into aa_quorvindel (name, fl, qqqq, lc, bs, ttime) select '家',"
                           "case when i%3=0 then '收入' else '支出' end, (i%997+1)*10000, '餐饮',"
                           "'第'||i||'笔', to_char(date_trunc('month',current_date)+"
                           "(i%extract(day from current_date)::int)*interval '1 day',"
                           "'YYYY-MM-DD')||' 12:00:00' from generate_series(1,?) i"),
            {kEntries}));
        test::must(book->store.execute(QStringLiteral("vacuum analyze")));
        RecordStore other;
        test::must(other.connect_server(test::other_copy_server_url()));
        MainWindow window;
        window.resize(1000, 700);
        window.show();
        QApplication::processEvents();
        if (window.ledger_model()->rowCount() != kEntries) qFatal("the book was not listed");
        window.ledger_view()->selectRow(500);
        g_window = &window;
        g_other = &other;
        g_book = book.get();
        benchmark::RunSpecifiedBenchmarks();
        g_window = nullptr;
        g_other = nullptr;
        g_book = nullptr;
    }
    RecordStore::release_all();
    cluster("stop");
    benchmark::Shutdown();
    return 0;
}

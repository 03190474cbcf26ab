// The main list on both kinds of store side by side, over the same rows: the data file's books
// generated as the other benchmarks generate them (generated_rows.h), then copied onto a
// throw-away PostgreSQL cluster on this machine (tests/support/pg_cluster) by copy_books. Each
// figure is from refresh_ledger_list (or a header click) to the main window painted; the
// server's runs carry ratio = server / data file. 100,000 entries; with --million also
// 1,000,000. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QProcess>
#include <chrono>
#include <cstring>
#include <map>

#include "app/main_window.h"
#include "book_fixture.h"
#include "books/ledger_refresh.h"
#include "ledger/ledger_list.h"
#include "ledger/ledger_table_view.h"
#include "ledger_data.h"
#include "prefs/book_transfer.h"
#include "store/startup.h"
#include "store/store_choice.h"
#include "store/tables.h"

using namespace tw;
using bench::seconds_since;

namespace {

MainWindow* g_window = nullptr;
QString g_server;  // the cluster's database of the books
// The data file's mean time of each figure, by the benchmark's name without its kind.
std::map<std::string, double> g_file_seconds;

enum Kind { kFile = 0, kServer = 1 };

void use(Kind kind) { choose_server(kind == kServer ? g_server : QString()); }

double painted_after(const std::function<void()>& action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    QApplication::processEvents();
    benchmark::DoNotOptimize(g_window->grab());
    return seconds_since(start);
}

void open_book(int entries) {
    AppState& s = app_state();
    s.book_name = bench::book_of(entries);
    s.visible_books.clear();
    s.date_condition = {};
    s.list_mode = kModeAll;
    s.ledger_sort.column = 1;
    s.ledger_sort.ascending = false;
}

// Keeps the data file's figure and gives the server's the ratio to it.
void report(benchmark::State& state, const std::string& figure, Kind kind, double total) {
    const double mean = total / double(state.iterations());
    if (kind == kFile) {
        g_file_seconds[figure] = mean;
    } else if (auto file = g_file_seconds.find(figure); file != g_file_seconds.end()) {
        state.counters["ratio"] = mean / file->second;
    }
    state.counters["rows"] = g_window->ledger_model()->rowCount();
}

void BM_RefreshToPainted(benchmark::State& state) {
    const auto kind = Kind(state.range(0));
    const int entries = int(state.range(1));
    use(kind);
    open_book(entries);
    refresh_ledger_list();  // the kind's connection and caches, as after a first refresh
    double total = 0;
    for (auto _ : state) {
        bench::write_meanwhile();  // unchanged, a refresh would keep the rows it has
        const double t = painted_after([] { refresh_ledger_list(); });
        state.SetIterationTime(t);
        total += t;
    }
    report(state, "refresh/" + std::to_string(entries), kind, total);
    use(kFile);
}

void BM_HeaderClickToPainted(benchmark::State& state) {
    const auto kind = Kind(state.range(0));
    const int entries = int(state.range(1));
    const int column = int(state.range(2));
    use(kind);
    open_book(entries);
    refresh_ledger_list();
    double total = 0;
    for (auto _ : state) {
        app_state().ledger_sort.column = 0;  // each click starts the column afresh
        bench::write_meanwhile();            // else the order of the last click would be kept
        const double t = painted_after(
            [column] { emit g_window->ledger_view()->horizontalHeader()->sectionClicked(column); });
        state.SetIterationTime(t);
        total += t;
    }
    report(state, "header/" + std::to_string(entries) + "/" + std::to_string(column), kind, total);
    use(kFile);
}

std::vector<int> g_sizes{100000};

void both_kinds(benchmark::internal::Benchmark* b, std::initializer_list<int> columns) {
    for (int entries : g_sizes)
        for (int kind : {kFile, kServer}) {
            if (columns.size() == 0) b->Args({kind, entries});
            for (int column : columns) b->Args({kind, entries, column});
        }
}

// TALLOWICK_BENCH_CLUSTER names a cluster of pg_cluster that is running already (to read its
// log, say); without it the benchmark makes its own.
QString cluster_folder() {
    const QString given = qEnvironmentVariable("TALLOWICK_BENCH_CLUSTER");
    return given.isEmpty()
               ? QStringLiteral("/tmp/tw-bench-%1").arg(QCoreApplication::applicationPid())
               : given;
}

void cluster(const char* action) {
    if (qEnvironmentVariableIsSet("TALLOWICK_BENCH_CLUSTER")) return;
    if (QProcess::execute(QStringLiteral(PG_CLUSTER_SCRIPT),
                          {QString::fromLatin1(action), cluster_folder()}) != 0)
        qFatal("pg_cluster %s failed", action);
}

// A database on the cluster with the program's tables and every book of the data file.
void copy_books_to_server() {
    const QString base = QStringLiteral("host=%1 user=tallowick").arg(cluster_folder());
    {
        RecordStore admin;
        test::must(admin.connect_server(base + QStringLiteral(" dbname=postgres")));
        test::must(admin.execute(QStringLiteral("drop database if exists books")));
        test::must(admin.execute(QStringLiteral("create database books")));
    }
    g_server = base + QStringLiteral(" dbname=books");
    QString done;
    test::must(init_server(g_server, done), "init_server");
    use(kFile);
    RecordStore file, server;
    test::must(file.connect());
    test::must(server.connect_server(g_server));
    // The tests' cluster commits without waiting for its log, and rows committed so are not
    // marked all-visible by a vacuum; a server as installed waits.
    test::must(server.execute(QStringLiteral("set synchronous_commit=on")));
    // The generator writes entries only; a book is copied by its row.
    for (int entries : g_sizes)
        test::must(file.execute(
            QStringLiteral("insert into %1 (%2) values (?)").arg(db::books::table, db::books::book),
            {bench::book_of(entries)}));
    const auto start = std::chrono::steady_clock::now();
    BookCopyReport copied;
    test::must(copy_books(file, server, &copied), "copy_books");
    std::fprintf(stderr, "copied %lld rows to the server in %.1f s\n",
                 static_cast<long long>(copied.rows), seconds_since(start));
    // What autovacuum does soon after such a load: fresh statistics, and the pages marked
    // all-visible, so that an index holding every column read is read alone.
    test::must(server.execute(QStringLiteral("vacuum analyze")));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--million") == 0) g_sizes.push_back(1000000);
    QApplication app(argc, argv);
    // Registered here: the sizes come from the command line.
    benchmark::RegisterBenchmark("BM_RefreshToPainted", BM_RefreshToPainted)
        ->Apply([](auto* b) { both_kinds(b, {}); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("BM_HeaderClickToPainted", BM_HeaderClickToPainted)
        ->Apply([](auto* b) {
            both_kinds(b, {1, 2, 3, 5, 6});
        })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    cluster("start");
    {
        test::RecordingMessenger quiet;  // a due reminder must not stop the run
        std::initializer_list<int> sizes{100000, 1000000};
        bench::ledger_home(QDate::currentDate(),
                           g_sizes.size() > 1 ? sizes : std::initializer_list<int>{100000});
        copy_books_to_server();
        app_state().book_name = bench::book_of(100000);
        MainWindow window;
        window.show();
        QApplication::processEvents();
        g_window = &window;
        benchmark::RunSpecifiedBenchmarks();
        g_window = nullptr;
    }
    benchmark::Shutdown();
    bench::release_ledger_home();
    cluster("stop");
    return 0;
}

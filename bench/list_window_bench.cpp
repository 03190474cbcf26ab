// Each list window opened over 100,000 rows of its table (gifts, contacts, diary pages,
// pending items, payment accounts): from the constructor to the list painted, next to the bare
// SQLite work for the first screen of rows plus the totals on the same connection state.
// Counter ratio = window / bare. Runs offscreen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <chrono>
#include <functional>
#include <memory>

#include "contacts/contact_window.h"
#include "diary/diary_window.h"
#include "gifts/gift_window.h"
#include "ledger_data.h"
#include "payment/payment_account_window.h"
#include "pending/pending_window.h"
#include "pending/settlement.h"
#include "store/text.h"

using namespace tw;
using bench::home_slot;
using bench::seconds_since;

namespace {

// Fills five tables of one book with generated rows, then times how long a window over each table
// takes to open and paint. The first benchmark to run builds the home through list_home; later
// ones find home_slot filled and reuse the same data. Each iteration opens, paints and destroys a
// window, then runs two hand-written statements on g_raw, the raw connection that also wrote the
// rows. main owns the end of both: it closes g_raw and then drops the home.
constexpr int kRows = 100000;
const QDate kToday = QDate::currentDate();
sqlite3* g_raw = nullptr;

// Runs `sql` once for each of kRows rows, bound by `bind` for row i, in one transaction.
void fill(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*, int)>& bind) {
    // One transaction for all rows; without it SQLite would commit each insert on its own, which
    // is far slower.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) qFatal("%s", sql);
    for (int i = 0; i < kRows; ++i) {
        bind(st, i);
        sqlite3_step(st);
        // A stepped statement must be reset before it can be bound again. Reset keeps the old
        // bindings, so `bind` has to set each parameter for each row.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
}

// `column` is the parameter's index in the statement, counted from 1.
void text(sqlite3_stmt* st, int column, const QString& value) {
    const QByteArray bytes = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, needed because `bytes` is gone when this
    // function returns, before the statement is stepped.
    sqlite3_bind_text(st, column, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
}

// Dates run from today back to 3649 days ago and then start over: rows 0 and 3650 are both today.
// With 100,000 rows, 27 or 28 share each day, so sorting by date meets many ties.
QString day_text(int i) { return stored_date_text(kToday.addDays(-(i % 3650))); }

// The book name in each insert has to equal the book_name set in list_home and the name in the
// bare statements, or the windows and the bare work would cover different rows. Values depend only
// on the row number and today's date.
void generate(sqlite3* db) {
    fill(db,
         "insert into lp_quorvindel(name,lb,xm,lc,gj,ttime,qqqq,lp,lpqq,bs) "
         "values('家',?,?,?,?,?,?,?,?,?)",
         [](sqlite3_stmt* st, int i) {
             // Rows 0, 3, 6 and so on get the second label, the others the first, so the totals
             // grouped by lb return two rows.
             text(st, 1, i % 3 ? QStringLiteral("收礼") : QStringLiteral("送礼"));
             text(st, 2, QStringLiteral("亲友%1").arg(i % 3000));
             text(st, 3, i % 2 ? QStringLiteral("结婚") : QStringLiteral("满月"));
             text(st, 4, QStringLiteral("朋友"));
             text(st, 5, day_text(i));
             sqlite3_bind_int64(st, 6, (i % 50 + 1) * 1000000LL);
             // Columns lp and lpqq go together: row 4 gets a text and 2000000, row 5 an empty text
             // and 0.
             text(st, 7, i % 4 ? QString() : QStringLiteral("茶叶"));
             sqlite3_bind_int64(st, 8, i % 4 ? 0 : 2000000LL);
             text(st, 9, QStringLiteral("第%1份").arg(i));
         });
    fill(db, "insert into txl_quorvindel(name,xm,xb,gj,dz,tel,qq,bs) values('家',?,?,?,?,?,?,?)",
         [](sqlite3_stmt* st, int i) {
             text(st, 1, QStringLiteral("联系人%1").arg(i));
             text(st, 2, i % 2 ? QStringLiteral("男") : QStringLiteral("女"));
             text(st, 3, QStringLiteral("同事"));
             text(st, 4, QStringLiteral("幸福路%1号").arg(i));
             // The width of 4 is a minimum: row 7 ends in 0007, while row 12345 keeps all five
             // digits and makes a longer text.
             text(st, 5, QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')));
             text(st, 6, QString::number(10000 + i));
             text(st, 7, QString());
         });
    fill(db, "insert into ee_quorvindel(name,title,content,ttime) values('家',?,?,?)",
         [](sqlite3_stmt* st, int i) {
             text(st, 1, QStringLiteral("第%1页").arg(i));
             text(st, 2, QStringLiteral("今天记了%1笔帐。").arg(i));
             text(st, 3, day_text(i));
         });
    // yn and ynbx are 'no' in all rows, and ttime2 is not among the inserted columns.
    fill(db,
         "insert into dd_quorvindel(name,lb,qqqq,bs,ttime1,yn,lc,fp,ttime3,ynbx) "
         "values('家',?,?,?,?,'no',?,?,?,'no')",
         [](sqlite3_stmt* st, int i) {
             text(st, 1, i % 3 ? QStringLiteral("应收") : QStringLiteral("应付"));
             // Amounts repeat after 9973 rows: row 0 gives 50,000, row 9972 gives 10,022,000 and
             // row 9973 is back at 50,000.
             sqlite3_bind_int64(st, 2, (i % 9973) * 1000LL + 50000);
             text(st, 3, QStringLiteral("第%1笔").arg(i));
             text(st, 4, day_text(i));
             text(st, 5, QStringLiteral("借出"));
             text(st, 6, QStringLiteral("FP-%1").arg(i));
             text(st, 7, day_text(i));
         });
    fill(db, "insert into xyk_quorvindel(name,kname,qqqq,bs) values('家',?,?,?)",
         [](sqlite3_stmt* st, int i) {
             text(st, 1, QStringLiteral("卡%1").arg(i));
             // Bound as a floating point value, unlike the amounts of the other tables: row 3
             // gives 4.5.
             sqlite3_bind_double(st, 2, i * 1.5);
             text(st, 3, QString());
         });
}

void list_home() {
    std::unique_ptr<test::TempHome>& home = home_slot();
    if (home) return;
    home = std::make_unique<test::TempHome>();
    // The store lives only for this if statement, so it is destroyed before the raw connection is
    // opened.
    if (RecordStore s; !run_startup(s).store_open) qFatal("no data file");
    prepare_ledger_store();
    (void)step_settlement_link();
    // Opened after startup, because the inserts need the tables to exist. It stays open for the
    // bare runs.
    g_raw = bench::open_raw();
    generate(g_raw);
    AppState& s = app_state();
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
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                bytes += sqlite3_column_bytes(st, c);
            }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(bytes);
    }
}

// Gives each window class a plain function of one signature, so a benchmark can take it as a
// pointer. The window is deleted through QWidget, whose destructor is virtual.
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
            // The inner block destroys the window before the bare run starts; the time is taken
            // before that, so closing is not measured.
            std::unique_ptr<QWidget> window = open_window();
            window->show();
            // Lets queued events run, so work the window postponed until after show() is part of
            // the time. grab() then renders the widget and does not wait for a screen.
            QApplication::processEvents();
            benchmark::DoNotOptimize(window->grab());
            const double t = seconds_since(start);
            state.SetIterationTime(t);
            ours += t;
        }
        base += time_bare();
    }
    // Both sums are in seconds: 0.006 s over 3 iterations is 2 ms.
    state.counters["bare_ms"] = base * 1000 / double(state.iterations());
    state.counters["ratio"] = ours / base;
}

}  // namespace

// The limit of 60 stands for one screen of rows, while the totals statement reads the whole book.
// The fixed three iterations stop the library from choosing its own count.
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
    // Must come before QApplication is constructed, which is when Qt chooses its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    test::RecordingMessenger quiet;  // a due reminder must not stop the run
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Null when no benchmark ran, for example when a filter matched none.
    if (g_raw) sqlite3_close(g_raw);
    home_slot().reset();
    return 0;
}

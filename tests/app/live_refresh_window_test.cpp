// The main window on a server while another copy works on the same books (offscreen): what
// the other commits shows by itself, where the user is; the status bar says when the
// connection is lost and when it is back. The watcher's slots are driven here; the other copy
// is a real second connection.
#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "book_fixture.h"
#include "books/app_state.h"
#include "books/recycle_bin_window.h"
#include "contacts/contact_window.h"
#include "diary/diary_window.h"
#include "gifts/gift_balance_window.h"
#include "gifts/gift_window.h"
#include "ledger/ledger_list.h"
#include "ledger/ledger_table_view.h"
#include "payment/payment_account_window.h"
#include "pending/pending_window.h"
#include "store/change_feed.h"
#include "store/clock.h"
#include "store/record_store.h"
#include "store/store_choice.h"
#include "store/text.h"
#include "ui/change_watcher.h"
#include "window_test_support.h"

using namespace tw;

namespace {
// The entries of these tests are dated in this month and before this day, so the list the window
// opens with holds them all.
const QDate kToday(2026, 12, 14);
// Enough rows for the list to scroll to row 100 and for rows 120 and 122 to be selected.
constexpr int kEntries = 300;

// Builds the whole statement as text so that either connection can run it. It goes straight to the
// store, past the window's own commands, so what the window then shows is due to its watcher
// alone.
QString entry_insert(const QString& book, double amount, const QString& category) {
    return QStringLiteral(
               "insert into aa_quorvindel (name, fl, qqqq, lc, bs, ttime) values ('%1','支出',%2,"
               "'%3','','2026-12-10 09:00:00')")
        .arg(book)
        .arg(to_currency(amount))
        .arg(category);
}
}  // namespace

// Each test follows one pattern: `other` commits, round_trip() brings the server's notice to this
// copy's connection, and check() lets the watcher act on it. Without the round trip, check() could
// run before the notice has arrived and the test would depend on timing.
class LiveRefreshWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ClockOverride> clock;
    std::unique_ptr<test::BookFixture> book;
    std::unique_ptr<RecordStore> other;  // the other copy

    // What the server sent before a round trip on this copy's connection has arrived after it.
    void round_trip() { QVERIFY(Query(book->store, QStringLiteral("select 1")).next()); }

    // Looks an entry up by id, because row numbers shift whenever another copy's entry is inserted
    // above it.
    static bool listed(MainWindow& w, qint64 id) {
        const LedgerList& list = w.ledger_model()->list();
        for (int r = 0; r < list.row_count(); ++r)
            if (list.id(r) == id) return true;
        return false;
    }

    // Gives ids instead of row numbers, so a selection can be compared before and after a refresh
    // that moves the rows.
    std::vector<qint64> selected_ids(MainWindow& w) {
        std::vector<qint64> ids;
        for (int row : w.ledger_view()->selected_list_rows())
            ids.push_back(w.ledger_model()->list().id(row));
        return ids;
    }

  private slots:
    void init() {
        // Skips before anything is created; cleanup still works then, since resetting an empty
        // unique_ptr does nothing.
        if (!test::on_server()) QSKIP("copies share a server");
        clock = std::make_unique<ClockOverride>(kToday);
        book = std::make_unique<test::BookFixture>();
        // Amounts run from 1 to 300, 45150 in all. The day is 1 + i % 13, so i = 12 gives the 13th
        // and i = 13 starts again at the 1st; no entry is dated on or after kToday.
        for (int i = 0; i < kEntries; ++i)
            book->add_entry_at("支出", 1 + i, QStringLiteral("2026-12-%1 12:00:00").arg(1 + i % 13),
                               "餐饮");
        other = std::make_unique<RecordStore>();
        test::must(other->connect_server(test::other_copy_server_url()), "the other copy");
        // Tests below check that no message was shown, so whatever the set-up produced is dropped
        // first.
        book->messages.shown.clear();
    }

    void cleanup() {
        // Undone in the reverse order of init: the date stays overridden until both stores are
        // gone.
        other.reset();
        book.reset();
        clock.reset();
    }

    void another_copys_entry_shows_where_the_user_is() {
        MainWindow w;
        w.resize(900, 600);
        w.show();
        QVERIFY(w.change_watcher());
        LedgerTableView* view = w.ledger_view();
        QCOMPARE(w.ledger_model()->rowCount(), kEntries);
        // Two rows with a gap between them, so a refresh that restored just a range or just the
        // current row would be noticed. selectRow also makes row 120 current; adding row 122
        // through the selection model leaves the current row alone.
        view->selectRow(120);
        view->selectionModel()->select(w.ledger_model()->index(122, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view->verticalScrollBar()->setValue(100);
        const std::vector<qint64> selected = selected_ids(w);
        const qint64 current = w.ledger_model()->list().id(view->currentIndex().row());
        QCOMPARE(selected.size(), size_t(2));
        const double expense = w.ledger_model()->list().expense_sum();

        QElapsedTimer since_commit;
        // The new entry is dated the 10th at 09:00. In a newest-first list it comes after the 92
        // entries of the 10th to the 13th at noon, so it lands above the selected rows and pushes
        // them down by one.
        QVERIFY(other->execute(entry_insert(book->book, 7.25, "交通")));
        since_commit.start();
        round_trip();
        w.change_watcher()->check();
        // Covers the round trip and the refresh, counted from the return of the other copy's
        // commit. The time is printed at the end and no limit is checked.
        const qint64 shown_after = since_commit.nsecsElapsed();

        QCOMPARE(w.ledger_model()->rowCount(), kEntries + 1);
        // 7.25 is an exact binary fraction, so the sums can be compared without a tolerance: 45150
        // becomes 45157.25.
        QCOMPARE(w.ledger_model()->list().expense_sum(), expense + 7.25);
        QVERIFY2(w.status_text().contains(number_text(expense + 7.25)),
                 qPrintable(w.status_text()));
        QCOMPARE(selected_ids(w), selected);
        QCOMPARE(w.ledger_model()->list().id(view->currentIndex().row()), current);
        QCOMPARE(view->verticalScrollBar()->value(), 100);
        qInfo("from the other copy's commit to the list showing it: %.2f ms", shown_after / 1e6);
    }

    void what_cannot_touch_the_rows_does_not_reread_them() {
        MainWindow w;
        w.show();
        // Created after the window has loaded its list, so the first load is not counted. A reread
        // of the rows resets the model, and one reset in any case below fails the test.
        QSignalSpy resets(w.ledger_model(), &QAbstractItemModel::modelReset);
        auto* box = test::control<QComboBox>(w, "查询");
        struct Case {
            const char* what;
            QString sql;
            bool own;
            QString box_has;  // a category the "查询" box lists afterwards; empty: no change
        } cases[] = {
            {"a category of the book",
             "insert into bb_quorvindel (name, flname, fllc, px) "
             "values ('家','旅游','支出',5)",
             false, "旅游"},
            {"an entry of a book not shown", entry_insert("客", 3, "房租"), false, {}},
            {"a pending item of the book",
             "insert into dd_quorvindel (name,lb,qqqq,lc,bs,ttime1,"
             "yn,ttime3,ynbx,fp) values ('家','应付',10000,'餐饮',"
             "'','2026-11-01 00:00:00','no','2026-12-20 00:00:00',"
             "'no','')",
             false,
             {}},
            {"this copy's own entry", entry_insert(book->book, 4, "购物"), true, {}},
        };
        for (const Case& c : cases) {
            // Taken anew for each case, because the first case leaves 旅游 in the box for those that
            // follow.
            const QStringList before = [&] {
                QStringList items;
                for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
                return items;
            }();
            // The own entry is written straight to this copy's store. The watcher has to recognise
            // the commit as its own copy's and leave the rows alone.
            QVERIFY2((c.own ? book->store : *other).execute(c.sql), c.what);
            round_trip();
            w.change_watcher()->check();
            QVERIFY2(resets.isEmpty(), c.what);
            QStringList after;
            for (int i = 0; i < box->count(); ++i) after << box->itemText(i);
            if (c.box_has.isEmpty())
                QVERIFY2(after == before, c.what);
            else
                QVERIFY2(after.contains(c.box_has) && !before.contains(c.box_has), c.what);
        }
        // Still the 300 rows of the first load, although the store now holds one more entry of
        // this book: the own entry was written without asking the list to refresh.
        QCOMPARE(w.ledger_model()->rowCount(), kEntries);
    }

    void an_open_pending_window_follows_the_other_copy() {
        MainWindow w;
        w.show();
        const QString item = QStringLiteral(
            "insert into dd_quorvindel (name,lb,qqqq,lc,bs,ttime1,yn,ttime3,ynbx,fp) values "
            "('%1','应付',10000,'餐饮','','2026-11-01 00:00:00','no','2026-12-20 "
            "00:00:00','no','')");
        // The window has both a Qt parent and a unique_ptr. That works because it is destroyed
        // before `w`, and a destroyed child takes itself off its parent's list.
        auto pending = std::make_unique<PendingWindow>(&w);
        pending->show();
        QCOMPARE(pending->form().list.row_count(), 0);
        QVERIFY(other->execute(item.arg("客")));  // a book not shown
        round_trip();
        w.change_watcher()->check();
        QCOMPARE(pending->form().list.row_count(), 0);
        QVERIFY(other->execute(item.arg(book->book)));
        round_trip();
        w.change_watcher()->check();
        QCOMPARE(pending->form().list.row_count(), 1);

        // The main window and its watcher live on, so the next check() has to cope with a listener
        // that has been destroyed; it must neither reach for it nor show a message.
        pending.reset();  // a closed window follows nothing
        QVERIFY(other->execute(item.arg(book->book)));
        round_trip();
        w.change_watcher()->check();
        QVERIFY(book->messages.shown.empty());
    }

    // Each list window follows the other copy's commits to the books shown, and the row the
    // user selected stays selected wherever it moves to.
    void every_open_list_window_follows_the_other_copy() {
        struct Case {
            const char* window;
            // Returns a bare pointer which the loop below puts into a unique_ptr, so each window
            // is destroyed before the main window it was opened on.
            std::function<QDialog*(QWidget*)> open;
            const char* list;    // its accessible name
            const char* insert;  // a row of book %1 that shows %2 in a cell
        } cases[] = {
            {"礼尚往来", [](QWidget* p) { return new GiftWindow(p); }, "礼尚往来列表",
             "insert into lp_quorvindel (name,lb,xm,lc,gj,ttime,qqqq,lp,lpqq,bs) values "
             "('%1','收礼','%2','婚礼','朋友','2026-12-10 09:00:00',100,'',0,'')"},
            {"人情往来", [](QWidget* p) { return new GiftBalanceWindow(p, kToday); },
             "人情往来列表",
             "insert into lp_quorvindel (name,lb,xm,lc,gj,ttime,qqqq,lp,lpqq,bs) values "
             "('%1','收礼','%2','婚礼','朋友','2026-12-10 09:00:00',100,'',0,'')"},
            {"支付帐户", [](QWidget* p) { return new PaymentAccountWindow(p); }, "帐户列表",
             "insert into xyk_quorvindel (name,kname,qqqq,bs) values ('%1','%2',50,'')"},
            {"通讯录", [](QWidget* p) { return new ContactWindow(p); }, "好友列表",
             "insert into txl_quorvindel (name,xm,xb,gj,dz,tel,qq,bs) values "
             "('%1','%2','男','朋友','','','','')"},
            {"日记", [](QWidget* p) { return new DiaryWindow(p); }, "日记列表",
             "insert into ee_quorvindel (name,title,content,ttime) values "
             "('%1','%2','','2026-12-10 09:00:00')"},
            {"回收站", [](QWidget* p) { return new RecycleBinWindow(p); }, "回收站列表",
             "insert into hs_quorvindel (name,lb,ttime,bs,nr) values "
             "('%1','日记','2026-12-10 09:00:00','%2','{}')"},
        };
        // The row that shows `text` in a cell; -1 when none does.
        auto row_of = [](const QTableView* list, const QString& text) {
            // Finds the first row with a cell whose text equals the wanted one exactly; part of a
            // cell does not count.
            for (int r = 0; r < list->model()->rowCount(); ++r)
                for (int c = 0; c < list->model()->columnCount(); ++c)
                    if (list->model()->index(r, c).data().toString() == text) return r;
            return -1;
        };
        for (const Case& c : cases) {
            // The cases share the books: each lists names of its own.
            const QString sql = QString::fromUtf8(c.insert);
            // Appends the window's name, giving for example "甲日记". 礼尚往来 and 人情往来 read the same
            // table, so a bare 甲 would be found twice by the second of them.
            const auto name = [&](const char* n) { return QString::fromUtf8(n) + c.window; };
            // Inserted before the windows open, so the row to be selected is part of the first
            // load.
            QVERIFY2(book->store.execute(sql.arg(book->book, name("甲"))), c.window);
            MainWindow w;
            w.show();
            std::unique_ptr<QDialog> window(c.open(&w));
            window->show();
            auto* list = test::control<QTableView>(*window, c.list);
            const int rows = list->model()->rowCount();
            const int mine = row_of(list, name("甲"));
            QVERIFY2(mine >= 0, c.window);
            list->selectRow(mine);

            QVERIFY2(other->execute(sql.arg("客", name("乙"))), c.window);  // a book not shown
            round_trip();
            w.change_watcher()->check();
            QVERIFY2(list->model()->rowCount() == rows, c.window);

            QVERIFY2(other->execute(sql.arg(book->book, name("丙"))), c.window);
            round_trip();
            w.change_watcher()->check();
            QVERIFY2(list->model()->rowCount() == rows + 1, c.window);
            QVERIFY2(row_of(list, name("丙")) >= 0, c.window);
            // The expected row is looked up again, because the new 丙 row may have been sorted in
            // above 甲 and moved it. Both the selection and the current row have to follow.
            const std::vector<int> selected = ui::selected_rows(list);
            QVERIFY2(selected == std::vector<int>{row_of(list, name("甲"))}, c.window);
            QVERIFY2(ui::current_row(list) == selected[0], c.window);
            QVERIFY2(book->messages.shown.empty(), c.window);
        }
    }

    void a_lost_connection_is_shown_refuses_writes_and_is_back() {
        MainWindow w;
        w.show();
        auto* label = test::control<QLabel>(w, "服务器连接");
        QVERIFY(!label->isVisible());
        // `other` is connected to the same database, so it can name the one to be closed. Its own
        // session is left running and goes on writing while this copy is cut off.
        Query named(*other, QStringLiteral("select current_database(), pg_backend_pid()"));
        QVERIFY(named.next());
        const QString database = named.text(0);
        Query mine(book->store, QStringLiteral("select pg_backend_pid()"));
        QVERIFY(mine.next());
        // Connected to a different database on purpose: PostgreSQL refuses to disallow connections
        // to the database a session is itself using.
        RecordStore admin;
        QVERIFY(admin.connect_server(test::test_server_url() + QStringLiteral(" dbname=postgres")));
        // New connections are barred before this copy's session is ended; the other way round, the
        // program could reconnect at once and the loss would not last. Sessions already open are
        // not affected by the setting.
        QVERIFY(admin.execute("alter database " + database + " allow_connections false"));
        QVERIFY(Query(admin, "select pg_terminate_backend(?)", {mine.integer(0)}).next());
        QVERIFY(
            !Query(book->store, QStringLiteral("select 1")).next());  // the next use finds it gone

        w.change_watcher()->check();
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), connection_lost_text());
        QCOMPARE(label->accessibleName(), label->text());
        // The reminder's look in the background is no message while the status bar says it.
        book->messages.shown.clear();
        w.reminder_tick();
        QVERIFY(book->messages.shown.empty());

        // A write now is refused, naming the server, and is not kept for later.
        w.ledger_view()->selectRow(0);
        // The id is kept so that the end of the test can prove this entry is still there, in the
        // list and in the store: the refused deletion was not carried out after reconnecting.
        const qint64 chosen = w.ledger_model()->list().id(0);
        w.delete_selected_entries();
        QVERIFY(!book->messages.shown.empty());
        QVERIFY2(book->messages.last().contains(server_name(server_url())),
                 qPrintable(book->messages.last()));
        w.change_watcher()->retry();  // the server still takes no connection
        QCOMPARE(label->text(), connection_lost_text());

        // PostgreSQL does not repeat notices to a session that was not connected, so this entry
        // can appear only if coming back rereads the list. That gives the 301 rows expected below.
        QVERIFY(other->execute(entry_insert(book->book, 9.5, "交通")));  // missed while lost
        QVERIFY(admin.execute("alter database " + database + " allow_connections true"));
        w.change_watcher()->retry();
        QCOMPARE(label->text(), connection_back_text());
        QCOMPARE(label->accessibleName(), label->text());
        QCOMPARE(w.ledger_model()->rowCount(), kEntries + 1);
        QVERIFY(listed(w, chosen));
        QVERIFY(book->store.connect());  // its connection was the one that ended
        QCOMPARE(book->field("aa_quorvindel", chosen, "id"), QString::number(chosen));

        // Listening again: the next commit of the other copy shows by itself.
        QVERIFY(other->execute(entry_insert(book->book, 1.5, "交通")));
        round_trip();
        w.change_watcher()->check();
        QCOMPARE(w.ledger_model()->rowCount(), kEntries + 2);
    }
};

QTEST_MAIN(LiveRefreshWindowTest)
#include "live_refresh_window_test.moc"

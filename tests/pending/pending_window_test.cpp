/*
 * Works the pending items window and its split and edit windows through their real widgets, then
 * reads back labels, cells and recorded messages. Before each test, init fills a fresh store with
 * the same five items, one of them settled and one belonging to another book. Actions that open a
 * modal window are watched by a timer queued beforehand, because the call does not return until
 * that window closes. Expected totals and row counts follow from the amounts and dates seeded in
 * init, so changing one there affects several tests.
 */
#include "pending/pending_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "books/app_state.h"
#include "books/ledger_refresh.h"
#include "pending/pending_edit_window.h"
#include "pending/settlement.h"
#include "pending/split_window.h"
#include "printing/print_preview_window.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/startup.h"
#include "store/text.h"
#include "temp_home.h"
#include "ui/controls.h"
#include "window_test_support.h"

using namespace tw;

// Qt Test runs the private slots of one single object in turn, so the members outlive a test and
// init has to set them afresh. Helpers stay outside the slots section so that they are not taken
// for tests.
class PendingWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::RecordingMessenger> messages;
    RecordStore store;
    // Read once and handed to the windows through set_today, so the seeded dates and the windows'
    // idea of today agree even when a run passes midnight.
    const QDate today = clock_today();
    // Row ids of the seeded items, overwritten by each init. The borrowed item has no id here
    // because no test addresses it directly.
    qint64 loan = 0, salary = 0, rent = 0, theirs = 0;

    // Inserts an unsettled item straight into the table, bypassing the window's own add path. The
    // date counts back from today, and the reminder flag is "yes" only when a reminder text is
    // given; otherwise the date is stored as null.
    qint64 item(const QString& kind, double amount, const QString& category, const QString& note,
                int days_ago, const QString& invoice = {}, const QString& book = "家",
                const QString& reminder = {}) {
        // Ten columns but nine bound values: the sixth is the literal 'no', so the category
        // follows the date in the parameter list.
        const Result ok = store.execute(
            "insert into dd_quorvindel (name,lb,qqqq,bs,ttime1,yn,lc,fp,ttime3,ynbx) "
            "values (?,?,?,?,?,'no',?,?,?,?)",
            {book, kind, to_currency(amount), note, stored_date_text(today.addDays(-days_ago)),
             category, invoice, reminder.isEmpty() ? QVariant() : QVariant(reminder),
             reminder.isEmpty() ? "no" : "yes"});
        if (!ok) qWarning("%s", qPrintable(store.last_error()));
        return store.last_insert_id();
    }
    // Gives the row an item has in the form's list, or -1 when it is not listed. Tests pass this
    // number on to the table view, which relies on both using the same row order.
    static int row_of(const PendingWindow& w, qint64 id) {
        for (int r = 0; r < w.form().list.row_count(); ++r)
            if (w.form().list.id(r) == id) return r;
        return -1;
    }
    // Runs `check` on the modal window the next action opens, then closes it.
    void on_next_modal(const std::function<void(QWidget*)>& check) {
        // The timer must be queued before the action: it fires inside the modal window's own event
        // loop, while the action is still waiting. The lambda keeps a copy of `check`, since this
        // function has returned by then.
        QTimer::singleShot(0, this, [check] {
            QWidget* modal = QApplication::activeModalWidget();
            // With no modal window open this passes null, which the callers' qobject_cast turns
            // into "no title", so their comparison fails instead of crashing.
            check(modal);
            if (modal) modal->close();
        });
    }

  private slots:
    // The temporary home comes first so that start-up runs under it, and the tables and link
    // column are in place before the store is connected and filled. A failing QVERIFY here makes
    // Qt Test skip the test itself.
    void init() {
        home = std::make_unique<test::TempHome>();
        messages = std::make_unique<test::RecordingMessenger>();
        QVERIFY(run_startup(store).store_open);
        QVERIFY(step_settlement_link());
        QVERIFY(store.connect());
        QVERIFY(store.execute(
            "insert into bb_quorvindel (flname,fllc,name,px) values ('工资','收入','家',1),"
            "('借出','收入','家',2),('房租','支出','家',1),('借入','支出','家',2)"));
        app_state().book_name = "家";
        app_state().visible_books = {"朋友"};
        // Deliberately not 0, so that a test can tell that opening the window resets the sort
        // column.
        app_state().pending_sort.column = 3;
        loan = item("应收", 1000, "借出", "借给小王，月底还", 20, "", "家",
                    stored_date_text(today.addDays(10)));
        salary = item("应收", 6500, "工资", "三月工资", 12, "GZ-03");
        rent = item("应付", 2400, "房租", "二季度房租", 8, "FZ-2024-02");
        item("应付", 1500.5, "借入", "向朋友借", 3, "", "家", stored_date_text(today.addDays(3)));
        // Belongs to a book that is merely visible, so it is listed and counted but refuses to be
        // settled.
        theirs = item("应收", 300, "工资", "朋友帐本的", 5, "", "朋友");
        // Settling through the real function also writes the ledger entry. From here on the salary
        // is hidden until settled items are asked for.
        QVERIFY(settle_pending(store, {salary}, QDateTime(today.addDays(-2), QTime(10, 0))).result);
    }
    void cleanup() {
        // Undoes init in reverse: the store is closed before the home it was started under is
        // removed.
        store.close();
        messages.reset();
        home.reset();
    }

    void listsItemsWithTotalsAndSortsByHeader() {
        PendingWindow w;
        w.set_today(today);
        QCOMPARE(w.windowTitle(), QString("预结算管理"));
        QCOMPARE(w.size(), QSize(765, 613));
        QCOMPARE(app_state().pending_sort.column, 0);  // opened sorted by 登记日期
        auto* list = test::control<QTableView>(w, "预结算列表");
        QCOMPARE(list->model()->rowCount(), 4);  // settled items hidden, 朋友's listed
        QVERIFY(list->isColumnHidden(kPendingId));
        auto* totals = test::control<QLabel>(w, "totals");
        // The loan of 1000 and the other book's 300 make 1300; rent of 2400 and the borrowed
        // 1500.5 make 3900.5. The hidden salary does not count.
        QCOMPARE(totals->text(), QString("所有-总应收：1300元，总应付：3900.5元"));
        QCOMPARE(totals->accessibleName(), totals->text());
        QVERIFY(test::control<QPushButton>(w, "print")->isEnabled());
        // Printing takes every listed row, the amounts right-aligned.
        const PrintTable printed = print_table_of(*list, "pending");
        QCOMPARE(int(printed.rows.size()), 4);
        QCOMPARE(printed.columns[kPendingReceivable].alignment, int(kAlignRight));
        QCOMPARE(printed.columns[kPendingCategory].alignment, int(kAlignCentre));

        test::control<QCheckBox>(w, "已结算")->click();
        QCOMPARE(list->model()->rowCount(), 5);
        // Showing settled rows brings the salary into the sum as well: 1300 + 6500 = 7800.
        QCOMPARE(totals->text(), QString("所有-总应收：7800元，总应付：3900.5元"));
        // Emitting the signal stands in for a click on the header. The first click on this column
        // sorts the largest amount to the top, here the salary.
        emit list->horizontalHeader()->sectionClicked(kPendingReceivable);
        QCOMPARE(list->model()->headerData(kPendingReceivable, Qt::Horizontal).toString(),
                 QString("应收 ↓"));
        QCOMPARE(list->model()->index(0, kPendingReceivable).data().toString(), QString("6500"));
        emit list->horizontalHeader()->sectionClicked(kPendingRegistered);
        // The salary on top so far is settled, while both the oldest and the newest item are not,
        // so an unsettled first row shows that the order really changed.
        QCOMPARE(list->model()->index(0, kPendingStatus).data().toString(), QString("×未结算"));

        test::control<QPushButton>(w, "payable")->click();
        // The filter drops every receivable, settled or not, so that total falls to 0 while the
        // payables stay as they were.
        QCOMPARE(totals->text(), QString("应付-总应收：0元，总应付：3900.5元"));
        test::control<QPushButton>(w, "all")->click();
        test::save_shot(w, "pending_window.png");
    }

    // A note with its split code is read whole: its column is as wide as the text, and the
    // list scrolls sideways where the window is too narrow for it.
    void aLongNoteIsShownWholeOrTheListScrolls() {
        const QString note = "借给小王买房首付的一部分，约好年底前分两次还清（分摊结算代号：12）";
        item("应收", 800, "借出", note, 1);
        PendingWindow w;
        w.set_today(today);
        w.show();
        // Lets the show and layout events run, as the widths and the scroll range read below
        // depend on them.
        QCoreApplication::processEvents();
        auto* list = test::control<QTableView>(w, "预结算列表");
        int row = -1;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->index(r, kPendingNote).data().toString() == note) row = r;
        QVERIFY(row >= 0);
        const int text = list->fontMetrics().horizontalAdvance(note);
        QVERIFY2(list->columnWidth(kPendingNote) >= text,
                 qPrintable(QString("%1 < %2").arg(list->columnWidth(kPendingNote)).arg(text)));
        // Every column is reachable: the scroll bar covers what the view cannot show.
        int total = 0;
        // The hidden id column takes no space and must not be counted. The sum is in pixels like
        // the scroll range: 900 of columns in a 700 viewport would give a maximum of 200.
        for (int c = 0; c < kPendingColumnCount; ++c)
            if (!list->isColumnHidden(c)) total += list->columnWidth(c);
        QCOMPARE(list->horizontalScrollBar()->maximum(),
                 std::max(0, total - list->viewport()->width()));
        // A narrower window keeps the note whole and scrolls further.
        w.resize(500, w.height());
        QCoreApplication::processEvents();
        QVERIFY(list->columnWidth(kPendingNote) >= text);
        QVERIFY(list->horizontalScrollBar()->maximum() > 0);
    }

    void addGroupAndMenuActions() {
        int ledger_refreshes = 0;
        set_ledger_refresh([&] { ++ledger_refreshes; });
        PendingWindow w;
        w.set_today(today);
        auto* reminder_date = test::control<QWidget>(w, "提醒日期");
        QVERIFY(!reminder_date->isEnabled());
        test::control<QCheckBox>(w, "提醒时间")->click();
        QVERIFY(reminder_date->isEnabled());
        auto* kind = test::control<QComboBox>(w, "类型");
        kind->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand. Switching to payables then offers their first category.
        emit kind->activated(1);
        QCOMPARE(test::control<QComboBox>(w, "分类")->currentText(), QString("房租"));
        auto* amount = test::control<QLineEdit>(w, "金额");
        QTest::keyClicks(amount, "88");
        QTest::keyClick(amount, Qt::Key_Return);
        QCOMPARE(messages->last(), QString("添加成功！"));
        QCOMPARE(w.form().list.row_count(), 5);

        QStringList items;
        // Separators appear as empty texts, so they count as positions too; at(0) below is "结算".
        for (QAction* a : w.list_menu()->actions()) items << a->text();
        QCOMPARE(items, (QStringList{"结算", "分摊结算", "", "取消结算", "", "查看相关分摊", "",
                                     "修改", "", "删除"}));
        auto* list = test::control<QTableView>(w, "预结算列表");
        list->selectRow(row_of(w, rent));
        w.list_menu()->actions().at(0)->trigger();
        QCOMPARE(messages->last(), QString("结算成功！"));
        QCOMPARE(w.form().list.row_count(), 4);  // settled: hidden without "已结算"
        QVERIFY(ledger_refreshes > 0);

        // Another book's item: listed, never settled from here.
        list->selectRow(row_of(w, theirs));
        w.list_menu()->actions().at(0)->trigger();
        QVERIFY(messages->last().contains("其他帐本共享"));
        // The callback holds a reference to the local counter, so it is taken out before that
        // counter goes out of scope.
        set_ledger_refresh({});
    }

    void doubleClickOpensTheEditWindowAndSplitOpensTheSplitWindow() {
        PendingWindow w;
        w.set_today(today);
        auto* list = test::control<QTableView>(w, "预结算列表");
        // Both the double click and split_current act on the current row, so it is set once here.
        // The rent is used because it is unsettled and belongs to the own book.
        list->setCurrentIndex(list->model()->index(row_of(w, rent), 1));
        QString title;
        on_next_modal([&](QWidget* modal) {
            if (auto* edit = qobject_cast<PendingEditWindow*>(modal)) title = edit->windowTitle();
        });
        emit list->doubleClicked(list->currentIndex());
        QCOMPARE(title, QString("预结算修改"));

        title.clear();
        on_next_modal([&](QWidget* modal) {
            if (auto* split = qobject_cast<SplitWindow*>(modal)) title = split->windowTitle();
        });
        w.split_current();
        QCOMPARE(title, QString("分摊收付"));
    }

    // Typing 300 into the part of a 1000 loan leaves 700 at once, before anything is confirmed.
    // The note gains a code made from the loan's own id, and Return confirms and accepts the
    // dialog.
    void splitWindowFollowsThePartTyped() {
        SplitWindow split(loan);
        split.set_today(today);
        QCOMPARE(split.size(), QSize(486, 181));
        auto* part = test::control<QLineEdit>(split, "本次结算金额");
        QTest::keyClicks(part, "300");
        QCOMPARE(test::control<QLineEdit>(split, "余额")->text(), QString("700"));
        QCOMPARE(test::control<QLineEdit>(split, "备注")->text(),
                 QString("借给小王，月底还（分摊结算代号：%1）").arg(loan));
        test::save_shot(split, "split_window.png");
        QTest::keyClick(part, Qt::Key_Return);
        QCOMPARE(messages->shown.back().title, QString("恭喜%1").arg(loan));
        QCOMPARE(split.result(), int(QDialog::Accepted));
    }

    // 1 − 0.99999999 leaves 1.000000005025e-08, which settles the item in full: the box
    // shows 0, never the exponent of what the subtraction left.
    void splitRemainderBelowTheDecimalsShowsZero() {
        const qint64 one = item("应收", 1, "借出", "一元", 3);
        SplitWindow split(one);
        split.set_today(today);
        auto* part = test::control<QLineEdit>(split, "本次结算金额");
        auto* remainder = test::control<QLineEdit>(split, "余额");
        QTest::keyClicks(part, "0.99999999");
        // The second case below overshoots by the same tiny amount, leaving about -1e-8, and must
        // not show a minus sign either. The third shows the rounding to four decimals: 1 - 0.12341
        // = 0.87659 becomes 0.8766.
        QCOMPARE(remainder->text(), QString("0"));
        part->clear();
        QTest::keyClicks(part, "1.00000001");
        QCOMPARE(remainder->text(), QString("0"));
        part->clear();
        QTest::keyClicks(part, "0.12341");
        QCOMPARE(remainder->text(), QString("0.8766"));
    }

    // A settled item still opens with all its values filled in, but the title says why it cannot
    // be changed and the button is disabled.
    void editWindowOnASettledRowOnlyShows() {
        PendingEditWindow edit({salary, kSettledText});
        QCOMPARE(edit.windowTitle(), QString("已结算的不可修改"));
        QCOMPARE(edit.size(), QSize(500, 199));
        QVERIFY(!test::control<QPushButton>(edit, "修改")->isEnabled());
        QCOMPARE(test::control<QLineEdit>(edit, "金额")->text(), QString("6500"));
        QCOMPARE(test::control<QLineEdit>(edit, "发票")->text(), QString("GZ-03"));
        QCOMPARE(test::control<QComboBox>(edit, "分类")->currentText(), QString("工资"));
        QCOMPARE(test::control<QPlainTextEdit>(edit, "备注")->toPlainText(), QString("三月工资"));
        test::save_shot(edit, "pending_edit_settled.png");
    }
};

QTEST_MAIN(PendingWindowTest)
#include "pending_window_test.moc"
#include "store/clock.h"

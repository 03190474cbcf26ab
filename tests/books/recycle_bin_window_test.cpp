// The window 回收站 wired to its operations (offscreen), found as a screen reader finds it.
#include "books/recycle_bin_window.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "books/app_state.h"
#include "ledger/ledger_actions.h"
#include "store/record_store.h"
#include "store/startup.h"
#include "temp_home.h"
#include "ui/controls.h"
#include "window_test_support.h"

using namespace tw;

// Works through the window's own controls and checks the result in both the list and the store. Qt
// Test runs init before and cleanup after each test slot, so each test starts with the same two
// deleted entries in the bin.
class RecycleBinWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempHome> home;
    // Takes the place of the message boxes: it keeps what was shown and asked, and its answer
    // field decides the confirmations.
    std::unique_ptr<test::RecordingMessenger> messages;
    RecordStore store;

    // -1 stands for a query that gave no row, so a failure cannot be mistaken for a count of 0.
    qint64 count(const QString& sql) {
        Query q(store, sql);
        return q.next() ? q.integer(0) : -1;
    }

  private slots:
    void init() {
        home = std::make_unique<test::TempHome>();
        messages = std::make_unique<test::RecordingMessenger>();
        QVERIFY(run_startup(store).store_open);
        QVERIFY(store.connect());
        app_state().book_name = "家";
        QVERIFY(
            store.execute("insert into aa_quorvindel (fl,qqqq,lc,bs,name,ttime) values "
                          "('支出',120000,'餐饮','午饭','家','2024-03-05 10:00:00'),"
                          "('收入',50000000,'工资','三月','家','2024-03-06 10:00:00')"));
        // The two rows just inserted have ids 1 and 2. They are deleted one after the other, so
        // the 工资 entry is the newer deletion and heads the list.
        RecordStore deleting;
        QCOMPARE(delete_entries(deleting, {1}), DeleteOutcome::Deleted);
        QCOMPARE(delete_entries(deleting, {2}), DeleteOutcome::Deleted);
        // Drops what the deletions reported, so the tests count only messages caused by the
        // window.
        messages->shown.clear();
        messages->asked.clear();
    }
    void cleanup() {
        // The store is closed before the home it was opened in is removed.
        store.close();
        messages.reset();
        home.reset();
    }

    void lists_the_deletions_and_restores_the_chosen_one() {
        RecycleBinWindow w;
        QCOMPARE(w.windowTitle(), QString("回收站"));
        QVERIFY(w.findChild<QMenuBar*>());  // the list's menu on the accessibility bus
        auto* list = test::control<QTableView>(w, "回收站列表");
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->headerData(2, Qt::Horizontal).toString(), QString("内容"));
        QCOMPARE(list->model()->index(0, 0).data().toString(), QString("条目"));
        QVERIFY(list->model()->index(0, 2).data().toString().contains("工资"));

        // Row 1 is the older deletion, the 餐饮 entry.
        list->selectRow(1);
        test::control<QPushButton>(w, "还原")->click();
        QCOMPARE(messages->last(), QString("还原成功！"));
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(count("select count(*) from aa_quorvindel where lc='餐饮'"), 1);
        test::save_shot(w, "recycle_bin.png");
    }

    void the_delete_key_erases_and_the_empty_button_clears_after_asking() {
        RecycleBinWindow w;
        auto* list = test::control<QTableView>(w, "回收站列表");
        list->setFocus();
        list->selectRow(0);
        // No answer was set before this, and the row goes: the messenger says yes unless told
        // otherwise.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(messages->asked.size(), size_t(1));
        QCOMPARE(list->model()->rowCount(), 1);
        messages->answer = false;
        test::control<QPushButton>(w, "清空回收站")->click();
        // Refusing the question leaves the remaining row in place.
        QCOMPARE(list->model()->rowCount(), 1);
        messages->answer = true;
        test::control<QPushButton>(w, "清空回收站")->click();
        QCOMPARE(list->model()->rowCount(), 0);
        QCOMPARE(count("select count(*) from hs_quorvindel"), 0);
        // Erasing is final: neither entry has found its way back into the ledger.
        QCOMPARE(count("select count(*) from aa_quorvindel"), 0);
    }
};

QTEST_MAIN(RecycleBinWindowTest)
#include "recycle_bin_window_test.moc"

// The window 周期帐目 wired to its operations (offscreen), found as a screen reader finds it.
#include "recurring/recurring_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "books/app_state.h"
#include "store/record_store.h"
#include "store/startup.h"
#include "temp_home.h"
#include "ui/controls.h"
#include "window_test_support.h"

using namespace tw;

// Qt Test runs the private slots one by one, with init() before and cleanup() after each, so every
// test has its own home directory, data file and messenger.
class RecurringWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::RecordingMessenger> messages;
    RecordStore store;
    // A fixed date given to the window keeps the due lists the same on whatever day the tests run.
    const QDate today{2024, 3, 5};

    // A query that fails or has no row gives -1, which can't pass for an expected count of 0.
    qint64 count(const QString& sql) {
        Query q(store, sql);
        return q.next() ? q.integer(0) : -1;
    }

  private slots:
    void init() {
        home = std::make_unique<test::TempHome>();
        messages = std::make_unique<test::RecordingMessenger>();
        // The startup prepares the data file inside the temporary home, so the home must exist
        // first and the inserts come after it.
        QVERIFY(run_startup(store).store_open);
        QVERIFY(store.connect());
        QVERIFY(
            store.execute("insert into xyk_quorvindel (kname,qqqq,name) values "
                          "('工资卡',1000,'家')"));
        QVERIFY(
            store.execute("insert into bb_quorvindel (flname,fllc,name,px) values "
                          "('房租','支出','家',1),('餐饮','支出','家',2),"
                          "('工资','收入','家',1)"));
        // The rows above belong to this book, and the window reads the current book when it is
        // built.
        app_state().book_name = "家";
    }
    void cleanup() {
        // The store is closed before the temporary home goes, as its file lies in there.
        store.close();
        messages.reset();
        home.reset();
    }

    void adds_a_rule_that_asks_and_confirms_its_due_occurrence() {
        RecurringWindow w(nullptr, today);
        QCOMPARE(w.windowTitle(), QString("周期帐目"));
        auto* list = test::control<QTableView>(w, "周期帐目列表");
        QCOMPARE(list->model()->rowCount(), 0);
        // Comparing the whole list checks the order of the menu as well as its texts.
        QStringList menu;
        for (QAction* a : w.list_menu()->actions()) menu << a->text();
        QCOMPARE(menu, (QStringList{"新建", "修改", "暂停/继续", "删除"}));
        QVERIFY(w.findChild<QMenuBar*>());  // the list's menu on the accessibility bus

        auto* category = test::control<QComboBox>(w, "收支分类");
        QCOMPARE(category->currentText(), QString("房租"));
        test::control<QComboBox>(w, "收支方式")->setCurrentText("工资卡");
        // The amount is typed key by key, so it passes through the field's own input handling; the
        // other fields are set directly.
        QTest::keyClicks(test::control<QLineEdit>(w, "金额"), "2000");
        test::control<QLineEdit>(w, "每月几日")->setText("1");
        test::control<QDateEdit>(w, "开始日期")->setDate(QDate(2024, 2, 1));
        test::control<QRadioButton>(w, "先询问")->click();
        test::control<QPushButton>(w, "save")->click();
        QCOMPARE(messages->last(), QString("操作成功!"));
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->index(0, 4).data().toString(), QString("每月1日"));
        QCOMPARE(list->model()->index(0, 5).data().toString(), QString("2024年2月1日"));

        auto* due = test::control<QTableView>(w, "待确认的周期帐目");
        QCOMPARE(due->model()->rowCount(), 2);  // 1 February and 1 March
        // The buttons act on the current row, so one is selected first.
        due->setCurrentIndex(due->model()->index(0, 0));
        test::control<QPushButton>(w, "确认记帐")->click();
        QCOMPARE(messages->last(), QString("记帐成功！"));
        QCOMPARE(due->model()->rowCount(), 1);
        QCOMPARE(count("select count(*) from aa_quorvindel where zqid is not null"), 1);
        // The confirmed 2000 is taken from the account of 1000, which may go negative.
        QCOMPARE(count("select qqqq from xyk_quorvindel"), 1000 - 2000);
        // Confirming rebuilt the list, so the remaining row, 1 March, has to be selected anew.
        due->setCurrentIndex(due->model()->index(0, 0));
        test::control<QPushButton>(w, "跳过")->click();
        QCOMPARE(due->model()->rowCount(), 0);
        QCOMPARE(count("select count(*) from aa_quorvindel"), 1);
        // With February booked and March skipped, the rule's next date is 1 April.
        QCOMPARE(list->model()->index(0, 5).data().toString(), QString("2024年4月1日"));
        test::save_shot(w, "recurring.png");
    }

    void switching_the_side_lists_its_categories_and_pause_marks_the_row() {
        RecurringWindow w(nullptr, today);
        // The category box is refilled for the chosen side, and its first entry becomes the
        // current one.
        test::control<QRadioButton>(w, "收入")->click();
        QCOMPARE(test::control<QComboBox>(w, "收支分类")->currentText(), QString("工资"));
        QTest::keyClicks(test::control<QLineEdit>(w, "金额"), "8000");
        test::control<QPushButton>(w, "save")->click();
        auto* list = test::control<QTableView>(w, "周期帐目列表");
        QCOMPARE(list->model()->index(0, 0).data().toString(), QString("收入"));
        // pause_clicked() works on the current row, which is why the new rule is selected before
        // the call.
        list->setCurrentIndex(list->model()->index(0, 0));
        w.pause_clicked();
        QCOMPARE(list->model()->index(0, 5).data().toString(), QString("暂停"));
        QCOMPARE(count("select zt from zq_quorvindel"), 1);
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc file included below supplies its
// meta-object code; without it the program doesn't link.
QTEST_MAIN(RecurringWindowTest)
#include "recurring_window_test.moc"

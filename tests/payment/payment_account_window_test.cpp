#include "payment/payment_account_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "books/app_state.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/startup.h"
#include "temp_home.h"
#include "ui/controls.h"
#include "window_test_support.h"

using namespace tw;

class PaymentAccountWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::RecordingMessenger> messages;
    RecordStore store;

    // Returns the entries in the order shown, so a comparison checks order as well as content.
    static QStringList items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }

  private slots:
    void init() {
        // The home must exist before run_startup.
        home = std::make_unique<test::TempHome>();
        messages = std::make_unique<test::RecordingMessenger>();
        QVERIFY(run_startup(store).store_open);
        QVERIFY(store.connect());
        QVERIFY(store.execute(
            "insert into xyk_quorvindel (kname,qqqq,name,bs) values "
            "('工资卡',1500.5,'家','招商银行 尾号1234'),('信用卡',-200,'家','还款日每月8日'),"
            "('余额宝',3200,'家','活期理财'),('别人的卡',10,'朋友','')"));
        // Set before a test builds its window, so that the window lists the accounts of "家" and
        // leaves out "别人的卡".
        app_state().book_name = "家";
    }
    void cleanup() {
        // The store is closed first, while the home it was opened under still exists.
        store.close();
        messages.reset();
        home.reset();
    }

    void listsAddsAndModifies() {
        PaymentAccountWindow w;
        QCOMPARE(w.windowTitle(), QString("信用卡管理"));
        QCOMPARE(w.size(), QSize(760, 500));
        auto* list = test::control<QTableView>(w, "帐户列表");
        // The newest account comes first: 余额宝, 信用卡, 工资卡. The row numbers in column 1 count from 1
        // in that order.
        QCOMPARE(list->model()->rowCount(), 3);
        QVERIFY(list->isColumnHidden(0));
        QCOMPARE(list->model()->index(0, 1).data().toString(), QString("1"));
        QCOMPARE(list->model()->index(0, 2).data().toString(), QString("余额宝"));
        QCOMPARE(list->model()->index(2, 1).data().toString(), QString("3"));
        QCOMPARE(list->model()->index(1, 3).data().toString(), QString("-200"));
        QCOMPARE(list->model()->index(1, 3).data(Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(list->model()->index(1, 4).data().toString(), QString("还款日每月8日"));
        auto* total = test::control<QLabel>(w, "total");
        // 3200 - 200 + 1500.5 = 4500.5; the 10 of the other book is not counted.
        QCOMPARE(total->text(), QString("￥： 4500.5"));
        QCOMPARE(total->accessibleName(), total->text());
        QStringList menu;
        for (QAction* a : w.list_menu()->actions()) menu << a->text();
        QCOMPARE(menu, (QStringList{"新建", "修改", "删除"}));
        test::save_shot(w, "payment_accounts.png");

        test::control<QLineEdit>(w, "帐户名称")->setText("零钱包");
        QTest::keyClicks(test::control<QLineEdit>(w, "金额"), "50");
        test::control<QPushButton>(w, "save")->click();
        QCOMPARE(messages->last(), QString("操作成功!"));
        QCOMPARE(list->model()->rowCount(), 4);

        // The added 零钱包 is now row 0 and pushes the others down by one, so row 2 is 信用卡.
        list->setCurrentIndex(list->model()->index(2, 2));
        emit list->doubleClicked(list->currentIndex());
        auto* save = test::control<QPushButton>(w, "save");
        QCOMPARE(save->text(), QString("修  改"));
        // The amount is locked while an account is being modified and opens again in add mode.
        QVERIFY(!test::control<QLineEdit>(w, "金额")->isEnabled());
        QCOMPARE(test::control<QLineEdit>(w, "帐户名称")->text(), QString("信用卡"));
        w.new_clicked();
        QCOMPARE(save->text(), QString("添  加"));
        QVERIFY(test::control<QLineEdit>(w, "金额")->isEnabled());
    }

    // Another copy renamed the account being modified: the save is refused, the window stays
    // in 修改 with the typed name, and the next save goes on top.
    void aSaveOverAnAccountWrittenMeanwhileStaysInModifyAndTheNextGoesOnTop() {
        PaymentAccountWindow w;
        auto* list = test::control<QTableView>(w, "帐户列表");
        list->selectRow(1);
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(store.execute("update xyk_quorvindel set kname='旧信用卡' where kname='信用卡'"));
        auto* name = test::control<QLineEdit>(w, "帐户名称");
        name->setText("新信用卡");
        auto* save = test::control<QPushButton>(w, "save");
        save->click();
        QCOMPARE(messages->shown.size(), size_t(1));
        QVERIFY(messages->last().contains("旧信用卡"));
        QCOMPARE(save->text(), QString("修  改"));
        QCOMPARE(name->text(), QString("新信用卡"));
        save->click();
        QCOMPARE(messages->last(), QString("操作成功!"));
        Query q(store, "select count(*) from xyk_quorvindel where kname='新信用卡'");
        QVERIFY(q.next());
        QCOMPARE(q.integer(0), qint64(1));
    }

    // Enter and Delete on the list act on its current and selected rows.
    void listKeysActOnTheChosenRow() {
        PaymentAccountWindow w;
        auto* list = test::control<QTableView>(w, "帐户列表");
        list->selectRow(1);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(test::control<QLineEdit>(w, "帐户名称")->text(), QString("信用卡"));
        QCOMPARE(test::control<QPushButton>(w, "save")->text(), QString("修  改"));
        list->selectRow(2);
        // Row 2 is 工资卡. Without its 1500.5 the total is 3200 - 200 = 3000, and the remaining rows
        // are numbered 1 and 2.
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->index(1, 1).data().toString(), QString("2"));
        QCOMPARE(list->model()->index(1, 2).data().toString(), QString("信用卡"));
        QCOMPARE(test::control<QLabel>(w, "total")->text(), QString("￥： 3000"));
        // The transfer targets follow the deletion too. Cash is absent from them because it is the
        // source chosen at first.
        QCOMPARE(items(test::control<QComboBox>(w, "到")), (QStringList{"余额宝", "信用卡"}));
    }

    void transferTab() {
        PaymentAccountWindow w;
        w.tabs()->setCurrentIndex(1);
        auto* from = test::control<QComboBox>(w, "从");
        auto* to = test::control<QComboBox>(w, "到");
        QCOMPARE(items(from), (QStringList{"现金", "余额宝", "信用卡", "工资卡"}));
        QCOMPARE(items(to), (QStringList{"余额宝", "信用卡", "工资卡"}));
        from->setCurrentIndex(3);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user, so the
        // test emits it to have the targets filled again.
        emit from->activated(3);
        QCOMPARE(items(to), (QStringList{"现金", "余额宝", "信用卡"}));
        // With 工资卡 as the source, index 2 of the targets is 信用卡.
        to->setCurrentIndex(2);
        QTest::keyClicks(test::control<QLineEdit>(w, "转帐金额"), "300");
        test::save_shot(w, "payment_transfer.png");
        test::control<QPushButton>(w, "确定转帐")->click();
        QCOMPARE(messages->last(), QString("转帐成功！"));
        // A transfer between two accounts leaves the sum alone: -200 + 300 = 100 and 1500.5 - 300
        // = 1200.5.
        QCOMPARE(test::control<QLabel>(w, "total")->text(), QString("￥： 4500.5"));
        auto* list = test::control<QTableView>(w, "帐户列表");
        QCOMPARE(list->model()->index(1, 3).data().toString(), QString("100"));
        QCOMPARE(list->model()->index(2, 3).data().toString(), QString("1200.5"));
    }
};

QTEST_MAIN(PaymentAccountWindowTest)
#include "payment_account_window_test.moc"

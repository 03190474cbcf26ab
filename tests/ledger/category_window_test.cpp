/*
 * Drives a CategoryWindow through its widgets, with controls looked up by name or caption, and
 * compares the visible list and the messages. Around each test slot, init starts up a store in a
 * temporary home with three categories for the book 家, and cleanup takes it down again. The window
 * is built without arguments and works on shared state, so book, view and store are set before it
 * is created.
 */
#include "ledger/category_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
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

class CategoryWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::RecordingMessenger> messages;
    RecordStore store;

    static QStringList names(QTableView* list) {
        QStringList out;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            out << list->model()->index(r, 1).data().toString();
        return out;
    }

  private slots:
    void init() {
        home = std::make_unique<test::TempHome>();
        messages = std::make_unique<test::RecordingMessenger>();
        QVERIFY(run_startup(store).store_open);
        QVERIFY(store.connect());
        // The px values are out of insertion order, so 工资, 餐饮, 交通 in the list shows that px
        // decides.
        QVERIFY(
            store.execute("insert into bb_quorvindel (flname, fllc, name, px) values "
                          "('餐饮','支出','家',2), ('工资','收入','家',1), "
                          "('交通','支出','家',3)"));
        app_state().book_name = "家";
        // The view outlives a window, so a test that switches to expenses would otherwise change
        // what the next one lists.
        category_view() = 1;
    }
    void cleanup() {
        // The store is closed while its temporary home still exists.
        store.close();
        messages.reset();
        home.reset();
    }

    void listsTheCategoriesWithTheirColumns() {
        CategoryWindow w;
        QCOMPARE(w.windowTitle(), QString("分类管理"));
        auto* list = test::control<QTableView>(w, "分类列表");
        QCOMPARE(names(list), (QStringList{"工资", "餐饮", "交通"}));
        QVERIFY(list->isColumnHidden(3));
        QCOMPARE(list->model()->index(1, 0).data().toString(), QString("2"));
        QCOMPARE(list->model()->index(1, 2).data().toString(), QString("支出"));
        QCOMPARE(list->model()->index(1, 4).data().toString(), QString("2"));
        QCOMPARE(list->model()->headerData(4, Qt::Horizontal).toString(), QString("排序"));

        test::control<QPushButton>(w, "支 出")->click();
        QCOMPARE(names(list), (QStringList{"餐饮", "交通"}));
        QCOMPARE(category_view(), 3);
        CategoryWindow again;  // the view is kept for later openings
        QCOMPARE(names(test::control<QTableView>(again, "分类列表")),
                 (QStringList{"餐饮", "交通"}));
    }

    void addThroughTheBoxes() {
        CategoryWindow w;
        w.show();
        auto* order = test::control<QLineEdit>(w, "排序");
        // Sent as key events, because setText would bypass the checks on typed input.
        QTest::keyClicks(order, "x-5y");
        QCOMPARE(order->text(), QString("-5"));  // only numbers go in
        test::control<QLineEdit>(w, "名称")->setText("零食");
        QTest::keyClick(test::control<QLineEdit>(w, "名称"), Qt::Key_Return);
        QCOMPARE(messages->last(), QString("分类修改成功!"));
        // Order -5 sorts before the seeded 1, 2 and 3.
        QCOMPARE(names(test::control<QTableView>(w, "分类列表")).first(), QString("零食"));
    }

    void doubleClickModifiesTheRow() {
        CategoryWindow w;
        w.show();
        auto* list = test::control<QTableView>(w, "分类列表");
        QRect cell = list->visualRect(list->model()->index(1, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        // Qt's item views take a double click only on the cell that was pressed before, hence the
        // single click first.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        auto* save = test::control<QPushButton>(w, "save");
        QCOMPARE(save->text(), QString("修改"));
        QCOMPARE(test::control<QLineEdit>(w, "名称")->text(), QString("餐饮"));
        QCOMPARE(test::control<QComboBox>(w, "种类")->currentText(), QString("支出"));
        QCOMPARE(test::control<QLineEdit>(w, "排序")->text(), QString("2"));
        test::control<QLineEdit>(w, "名称")->setText("伙食");
        save->click();
        QCOMPARE(save->text(), QString("添加"));
        // The order box still held 2, so the renamed row keeps its place.
        QCOMPARE(names(list), (QStringList{"工资", "伙食", "交通"}));
    }

    void menuDeletesTheSelectedRows() {
        CategoryWindow w;
        w.show();
        auto* list = test::control<QTableView>(w, "分类列表");
        list->selectRow(0);
        // Adds row 2 to the selection; row 1 stays out, so 餐饮 must survive.
        list->selectionModel()->select(list->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QStringList items;
        // The menu blocks inside the emit below until it closes, so the code that reads and
        // triggers it is queued beforehand and runs from the menu's event loop.
        QTimer::singleShot(0, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* a : menu->actions()) items << a->text();
            menu->actions().at(2)->trigger();
            // trigger alone leaves the menu open, and the emit would not return.
            menu->close();
        });
        emit list->customContextMenuRequested(
            list->visualRect(list->model()->index(0, 1)).center());
        QCOMPARE(items, (QStringList{"新建", "修改", "删除"}));
        QCOMPARE(names(list), QStringList{"餐饮"});
    }
};

// Supplies main with a QApplication; the .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(CategoryWindowTest)
#include "category_window_test.moc"

/*
 * Works the gift register and its edit window through their controls, as a user would. The helper
 * add() fills the input group and presses 添加, after which the tests read the list, the totals line
 * and the last message. The edit test goes on to the ledger table, because a change to a gift must
 * reach its entry too. The ledger refresh callback is global, so cleanup() takes it away after
 * each test.
 */
#include "gifts/gift_window.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "books/ledger_refresh.h"
#include "gifts/gift_edit_window.h"
#include "social_window_fixture.h"
#include "window_test_support.h"

using namespace tw;

class GiftWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::SocialWindowData> data;

    // Leaves the relationship to the window and the date at whatever the window holds. It doesn't
    // check that the gift was stored; callers see that from the list, the totals or the row count.
    static void add(GiftWindow& w, const QString& direction, const QString& person,
                    const QString& type, const QString& cash, const QString& present,
                    const QString& value, const QString& note) {
        test::control<QComboBox>(w, "类别")->setCurrentText(direction);
        test::control<QComboBox>(w, "类型")->setEditText(type);
        // A listed name is chosen, which fills in its relationship; others are typed.
        auto* names = test::control<QComboBox>(w, "姓名");
        // Setting the index in code does not emit activated, which Qt sends for a user's choice,
        // so it is emitted by hand. findText gives -1 for a name not listed, and that name is
        // typed instead.
        if (const int at = names->findText(person); at >= 0) {
            names->setCurrentIndex(at);
            emit names->activated(at);
        } else {
            names->setEditText(person);
        }
        test::control<QLineEdit>(w, "礼金")->setText(cash);
        test::control<QLineEdit>(w, "礼品")->setText(present);
        test::control<QLineEdit>(w, "礼品价值")->setText(value);
        test::control<QLineEdit>(w, "说明")->setText(note);
        test::control<QPushButton>(w, "添加")->click();
    }

  private slots:
    void init() {
        data = std::make_unique<test::SocialWindowData>();
        QVERIFY(data->start());
    }
    void cleanup() {
        // The callback may hold a reference to a local variable of the test that has just ended,
        // so it is removed before anything else is torn down.
        set_ledger_refresh({});
        data.reset();
    }

    void addsGiftsOfBothDirectionsAndShowsTheTotals() {
        int ledger_refreshes = 0;
        set_ledger_refresh([&] { ++ledger_refreshes; });
        GiftWindow w;
        QCOMPARE(w.windowTitle(), QString("礼尚往来"));
        QCOMPARE(test::control<QComboBox>(w, "类型")->count(), 3);  // lb.txt made with its defaults
        QCOMPARE(test::control<QComboBox>(w, "姓名")->count(), 5);  // contacts of both books
        QVERIFY(!test::control<QPushButton>(w, "查找")->isEnabled());

        // Choosing a name fills in the relationship.
        auto* person = test::control<QComboBox>(w, "姓名");
        // 王五 is a listed contact with the relationship 邻居, which the window must look up itself,
        // as nothing here types it.
        person->setCurrentIndex(person->findText("王五"));
        emit person->activated(person->currentIndex());
        QCOMPARE(test::control<QComboBox>(w, "往来关系")->currentText(), QString("邻居"));

        add(w, "收礼", "表哥", "结婚", "600", "", "", "婚宴");
        add(w, "送礼", "张丽", "生日", "200", "蛋糕", "100", "");
        QCOMPARE(test::column(w.list(), 2), QStringList({"表哥", "张丽"}));
        // The balance counts presents as well: 600 - 200 - 100 = 300.
        QCOMPARE(test::live_text(w, "totals"),
                 QString("所有-总收礼：600元，总送礼：200元。总收礼品价值：0元，总送礼品价值："
                         "100元。品迭：300元。"));
        QCOMPARE(data->messages->last(), QString("添加成功!"));

        // Signals are public member functions, so this call acts as a click on the header of the
        // cash column. A first click sorts descending.
        w.list()->horizontalHeader()->sectionClicked(6);
        QCOMPARE(w.list()->model()->headerData(6, Qt::Horizontal).toString(), QString("礼金 ↓"));
        QCOMPARE(test::column(w.list(), 6), QStringList({"600", "200"}));
        test::control<QPushButton>(w, "送礼")->click();
        QCOMPARE(test::column(w.list(), 2), QStringList({"张丽"}));

        QCOMPARE(w.list_menu()->actions().first()->text(), QString("修改"));
        QCOMPARE(w.list_menu()->actions().last()->text(), QString("删除"));
        w.reject();
        // Two gifts were added and the window closed, yet the ledger was refreshed once in all.
        QCOMPARE(ledger_refreshes, 1);
    }

    void editWindowChangesTheGiftAndItsEntry() {
        GiftWindow w;
        add(w, "收礼", "表哥", "结婚", "600", "", "", "");
        // The edit window gets the stored id, not a row number, so it does not depend on the
        // list's order.
        const qint64 gift = w.form().rows.at(0).id;
        GiftEditWindow edit(gift, &w);
        QCOMPARE(edit.windowTitle(), QString("礼尚往来 修改"));
        QCOMPARE(test::control<QComboBox>(edit, "类型")->currentText(), QString("结婚"));
        QCOMPARE(test::live_text(edit, "relationship"), QString("亲戚"));
        // Turning the gift from received to given changes what its ledger entry holds: cash alone
        // before, cash plus the present's value after, so 600 + 100 = 700 on the 支出 side.
        test::control<QComboBox>(edit, "类别")->setCurrentText("送礼");
        test::control<QLineEdit>(edit, "礼品价值")->setText("100");
        test::control<QPushButton>(edit, "修改")->click();
        QCOMPARE(data->messages->last(), QString("修改成功!"));
        // lpid links an entry to its gift. It is compared as text, hence the conversion of the
        // number.
        Query q(data->store, "select fl, qqqq from aa_quorvindel where lpid=?",
                {QString::number(gift)});
        QVERIFY(q.next());
        QCOMPARE(q.text(0), QString("支出"));
        QCOMPARE(q.real(1), 700.0);
    }

    // A register with gifts of both directions, and its picture when TALLOWICK_SHOT_DIR is set.
    void registerWithBothDirections() {
        GiftWindow w;
        w.resize(760, 560);
        add(w, "收礼", "表哥", "结婚", "600", "", "", "表哥婚礼收到的礼金");
        add(w, "送礼", "张丽", "生日", "200", "蛋糕", "100", "张丽三十岁生日");
        add(w, "收礼", "李丽", "升职", "300", "茶叶", "260", "");
        add(w, "送礼", "赵敏", "结婚", "1000", "", "", "赵敏婚礼");
        add(w, "收礼", "赵敏", "生日", "0", "花篮", "180", "");
        // Counting in the table shows that all five additions were stored before the picture is
        // made.
        QVERIFY(store_has_gifts(5));
        w.show();
        QCoreApplication::processEvents();  // one pass: the offscreen window is laid out
        // Received are 600 + 300 = 900 in cash and 260 + 180 = 440 in presents, given are 1200 and
        // 100, so the balance is 1340 - 1300 = 40.
        QCOMPARE(test::live_text(w, "totals"),
                 QString("所有-总收礼：900元，总送礼：1200元。总收礼品价值：440元，总送礼品价值："
                         "100元。品迭：40元。"));
        test::save_shot(w, "gift_window.png");
    }

  private:
    bool store_has_gifts(int n) {
        Query q(data->store, "select count(*) from lp_quorvindel");
        return q.next() && q.integer(0) == n;
    }
};

// The test class is declared in a .cpp file, so the moc output with its slots is included here
// after the class.
QTEST_MAIN(GiftWindowTest)
#include "gift_window_test.moc"

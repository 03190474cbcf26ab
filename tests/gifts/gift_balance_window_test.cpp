/*
 * Drives the gift balance window through its real controls: mouse, keyboard, tabs, menu, date
 * boxes, buttons and column headers. Each test starts from the same four gifts, builds its own
 * window with a fixed day as today, and reads back what the lists and the total lines show. The
 * rules of the sums are worked out only as far as needed to tell one state of the window from
 * another.
 */
#include "gifts/gift_balance_window.h"

#include <QAction>
#include <QDateEdit>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

#include "social_window_fixture.h"
#include "store/record_store.h"
#include "window_test_support.h"

using namespace tw;

// Qt Test runs init before and cleanup after each test slot, so the tests share no rows.
class GiftBalanceWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::SocialWindowData> data;

    // Reports success instead of checking it itself: QVERIFY leaves the function it stands in, so
    // it has to be used in the slot that calls this.
    bool put(const char* direction, const char* person, const char* time, int cash, int value) {
        return data->store
            .execute(
                "insert into lp_quorvindel (lb, xm, name, lc, gj, ttime, qqqq, lp, lpqq, bs) "
                "values (?,?,'家','结婚','朋友',?,?,'',?,'')",
                {QString::fromUtf8(direction), QString::fromUtf8(person), QString::fromUtf8(time),
                 to_currency(cash), to_currency(value)})
            .ok();
    }

    // visualRect gives positions within the viewport, so the events go there and not to the list
    // itself. The plain click comes first and makes the row current, as it would under a user's
    // hand.
    static void double_click(QTableView* list, int row) {
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }

  private slots:
    void init() {
        data = std::make_unique<test::SocialWindowData>();
        QVERIFY(data->start());
        // 表哥 received 500 in all and got 100 back later, 张丽 got nothing back, and 李丽 was only ever
        // given something. So there are three persons, one of them with a gift still to return.
        QVERIFY(put("收礼", "表哥", "2023-05-01 10:00:00", 200, 300));
        QVERIFY(put("送礼", "表哥", "2024-02-03 10:00:00", 100, 0));
        QVERIFY(put("收礼", "张丽", "2024-03-08 10:00:00", 600, 0));
        QVERIFY(put("送礼", "李丽", "2024-04-01 10:00:00", 50, 0));
    }
    // Runs after a failed test too. The window is a local of the test slot, so it is gone before
    // its data is.
    void cleanup() { data.reset(); }

    void doubleClickOrEnterShowsThePersonsHistory() {
        GiftBalanceWindow w(nullptr, QDate(2024, 6, 1));
        // The window is shown because the clicks below need cells with a position; the other test
        // uses no mouse and does without.
        w.show();
        QCOMPARE(w.windowTitle(), QString("人情往来"));
        auto* people = test::control<QTableView>(w, "人情往来列表");
        auto* history = test::control<QTableView>(w, "往来明细");
        // This order fixes the row numbers used below: 0 is 张丽, 1 is 李丽, 2 is 表哥.
        QCOMPARE(test::column(people, 0), (QStringList{"张丽", "李丽", "表哥"}));
        QCOMPARE(history->model()->rowCount(), 0);

        double_click(people, 2);
        QCOMPARE(test::column(history, 0), (QStringList{"2023年5月1日", "2024年2月3日"}));
        QCOMPARE(test::column(history, 1), (QStringList{"收礼", "送礼"}));
        QCOMPARE(test::live_text(w, "history_totals"),
                 QString("表哥往来明细-总收礼：200元，总送礼：100元。总收礼品价值：300元，"
                         "总送礼品价值：0元。品迭：400元。"));

        // The keyboard way in: with the row made current, Enter must replace the history of 表哥 by
        // the one gift of 李丽.
        people->setCurrentIndex(people->model()->index(1, 0));
        QTest::keyClick(people, Qt::Key_Return);
        QCOMPARE(test::column(history, 0), QStringList{"2024年4月1日"});

        // 待回礼: its own list and totals; a double click there shows that person too.
        w.tabs()->setCurrentIndex(1);
        auto* owed = test::control<QTableView>(w, "待回礼列表");
        // 表哥 is missing because the gift of February 2024 came after the one received in May 2023.
        QCOMPARE(test::column(owed, 0), QStringList{"张丽"});
        QCOMPARE(test::live_text(w, "totals"), QString("待回礼：1笔，礼金600元，礼品价值0元。"));
        double_click(owed, 0);
        QCOMPARE(test::column(history, 0), QStringList{"2024年3月8日"});

        // The menu bar's item acts on the list shown.
        w.tabs()->setCurrentIndex(0);
        // The history shows the one gift of 张丽 at this point, so two rows afterwards can only come
        // from the menu item acting on 表哥.
        people->setCurrentIndex(people->model()->index(2, 0));
        QAction* item = nullptr;
        for (QAction* a : w.findChild<QMenuBar*>()->actions().first()->menu()->actions())
            if (a->text() == "查看往来明细") item = a;
        QVERIFY(item);
        item->trigger();
        QCoreApplication::sendPostedEvents();  // the bar's items are queued
        QCOMPARE(history->model()->rowCount(), 2);
        test::save_shot(w, "gift_balance.png");
    }

    void periodButtonsAndHeaderClicks() {
        GiftBalanceWindow w(nullptr, QDate(2024, 6, 1));
        auto* people = test::control<QTableView>(w, "人情往来列表");
        auto* from = test::control<QDateEdit>(w, "从");
        auto* to = test::control<QDateEdit>(w, "到");
        // All time: the boxes span the gifts, so 查询 on them changes no number.
        const QString all = test::live_text(w, "totals");
        // 200 from 表哥 and 600 from 张丽.
        QVERIFY(all.startsWith("所有-总收礼：800元"));
        QCOMPARE(from->date(), QDate(2023, 5, 1));
        QCOMPARE(to->date(), QDate(2024, 6, 1));
        test::control<QPushButton>(w, "查询")->click();
        // The heading before the first hyphen changes from all time to the period, and the rest
        // must be the same text. Cutting at the first hyphen matters, as a negative balance would
        // bring another one.
        QCOMPARE(test::live_text(w, "totals"),
                 QString("2023年5月1日到2024年6月1日") + all.mid(all.indexOf('-')));
        QCOMPARE(people->model()->rowCount(), 3);

        test::control<QDateEdit>(w, "从")->setDate(QDate(2024, 3, 1));
        test::control<QDateEdit>(w, "到")->setDate(QDate(2024, 3, 31));
        test::control<QPushButton>(w, "查询")->click();
        // The gift to 李丽 is at 10:00 on 1 April, past the midnight that still counts as the end of
        // March.
        QCOMPARE(test::column(people, 0), QStringList{"张丽"});
        QCOMPARE(test::live_text(w, "totals"),
                 QString("2024年3月1日到2024年3月31日-总收礼：600元，总送礼：0元。"
                         "总收礼品价值：0元，总送礼品价值：0元。品迭：600元。往来1人。"));
        test::control<QPushButton>(w, "全部")->click();
        QCOMPARE(people->model()->rowCount(), 3);
        QCOMPARE(test::live_text(w, "totals"), all);
        QCOMPARE(from->date(), QDate(2023, 5, 1));

        // A header click only sorts: dates typed but not queried go back to the listed days.
        from->setDate(QDate(2024, 3, 1));
        // The signal is emitted directly, so no header position is needed. The differences are 600
        // for 张丽, 200 + 300 - 100 = 400 for 表哥 and -50 for 李丽.
        emit people->horizontalHeader()->sectionClicked(5);  // 差额, descending
        QCOMPARE(test::column(people, 0), (QStringList{"张丽", "表哥", "李丽"}));
        QCOMPARE(people->model()->headerData(5, Qt::Horizontal).toString(), QString("差额 ↓"));
        QCOMPARE(test::live_text(w, "totals"), all);
        QCOMPARE(from->date(), QDate(2023, 5, 1));
    }
};

// Provides main with the application object that widgets need. The .moc include below it is
// required because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(GiftBalanceWindowTest)
#include "gift_balance_window_test.moc"

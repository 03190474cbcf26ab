/*
 * Drives the diary windows as a user would and reads the results from their controls: the clock
 * line, a shared page opened read-only, a new page saved and listed, and the size of the filled
 * window. Every test function gets its own store from init, and cleanup drops it once the windows,
 * which are locals of the test, are gone.
 */
#include "diary/diary_window.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "../gifts/social_window_fixture.h"
#include "diary/diary_page_window.h"
#include "store/schema.h"
#include "window_test_support.h"

using namespace tw;

class DiaryWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::SocialWindowData> data;

    // Inserts directly, so that a test can choose the time and the book of a page.
    void write(const QString& title, const QString& content, const QString& when,
               const QString& book = "家") {
        QVERIFY(data->store.execute(
            "insert into ee_quorvindel (name, title, content, ttime) values (?,?,?,?)",
            {book, title, content, when}));
    }

  private slots:
    void init() {
        data = std::make_unique<test::SocialWindowData>();
        QVERIFY(data->start());
    }
    void cleanup() { data.reset(); }

    void clockShowsBothCalendarsOnEveryTick() {
        DiaryWindow w;
        QCOMPARE(w.clock_timer()->interval(), 500);
        QVERIFY(w.clock_timer()->isActive());
        QDateTime now(QDate(2023, 3, 22), QTime(9, 5, 0));
        // The lambda holds now by reference, so moving now forward below also moves the clock the
        // window reads.
        ClockOverride clock([&] { return now; });
        w.tick();
        QCOMPARE(test::live_text(w, "clock"), QString("2023年3月22日  癸卯年闰二月初一  09:05:00"));
        now = now.addSecs(1);
        // What the timer delivers when its period ends, without waiting for it.
        QTimerEvent event(w.clock_timer()->timerId());
        // sendEvent returns after the timer has handled the event, so the new text can be compared
        // at once. QTimer reacts only to an event with its own id.
        QCoreApplication::sendEvent(w.clock_timer(), &event);
        QCOMPARE(test::live_text(w, "clock"), QString("2023年3月22日  癸卯年闰二月初一  09:05:01"));
    }

    void viewingASharedPageIsReadOnly() {
        write("邻家日记", "邻家的一天", "2024-02-10 08:00:00", "邻");
        DiaryWindow w;
        QCOMPARE(test::column(w.list(), 1), QStringList({"邻家日记"}));
        DiaryPage page;
        QVERIFY(choose_diary_page(w.form(), 0, DiaryPageMode::View, page));
        DiaryPageWindow view(page, &w);
        QCOMPARE(view.windowTitle(), QString("查看日记"));
        QVERIFY(!test::control<QPushButton>(view, "保存")->isEnabled());
        QCOMPARE(view.findChild<QPlainTextEdit*>("content")->toPlainText(), QString("邻家的一天"));
    }

    void newPageIsSavedAndListed() {
        DiaryWindow w;
        DiaryPageWindow page(DiaryPage{}, &w);
        QCOMPARE(page.windowTitle(), QString("写日记"));
        test::control<QLineEdit>(page, "日记标题")->setText("春节");
        page.findChild<QPlainTextEdit*>("content")->setPlainText("全家团圆");
        test::control<QPushButton>(page, "保存")->click();
        QCOMPARE(page.result(), int(QDialog::Accepted));
        // The page window was opened by the test and not by the diary window, so the list is
        // loaded again through its own button before it is read.
        test::control<QPushButton>(w, "所有")->click();
        QCOMPARE(test::column(w.list(), 1), QStringList({"春节"}));
        QCOMPARE(test::column(w.list(), 2), QStringList({date_text_today()}));
    }

    // A diary with pages and its clock, pictured when TALLOWICK_SHOT_DIR is set.
    void diaryWithItsClock() {
        write("除夕守岁", "一家人包饺子看晚会。", "2024-02-09 23:30:00");
        write("春节拜年", "去外婆家拜年。", "2024-02-10 10:00:00");
        write("元宵节", "看花灯，吃汤圆。", "2024-02-24 20:00:00");
        write("表哥婚礼", "表哥结婚，送礼金600元。", "2024-05-01 12:00:00");
        write("邻居来信", "邻家的一天。", "2024-05-03 09:00:00", "邻");
        DiaryWindow w;
        // The override comes after the window was built, so the explicit tick is what puts the
        // fixed time on the clock line.
        ClockOverride clock([] { return QDateTime(QDate(2024, 2, 10), QTime(9, 5, 0)); });
        w.tick();
        QCOMPARE(test::column(w.list(), 1),
                 QStringList({"邻居来信", "表哥婚礼", "元宵节", "春节拜年", "除夕守岁"}));
        QCOMPARE(test::column(w.list(), 2).last(), QString("2024年2月9日"));
        w.show();
        QCoreApplication::processEvents();  // one pass: the offscreen window is laid out
        QCOMPARE(w.size(), QSize(420, 548));
        test::save_shot(w, "diary_window.png");
    }

  private:
    // Puts the date together by hand, without leading zeros, so the expected text does not come
    // from the code under test.
    static QString date_text_today() {
        const QDate d = clock_today();
        return QString("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
    }
};

// The .moc file has to be included below because the Q_OBJECT class is defined in a .cpp file and
// not in a header.
QTEST_MAIN(DiaryWindowTest)
#include "diary_window_test.moc"
#include "store/clock.h"

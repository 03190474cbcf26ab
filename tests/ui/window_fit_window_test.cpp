// Windows on a small screen: the place of a window that opens by itself beside its owner, no
// window opening larger than the screen's free area, and lists growing with their window.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "app/window_place.h"
#include "books/app_state.h"
#include "contacts/contact_window.h"
#include "diary/diary_window.h"
#include "gifts/gift_window.h"
#include "ledger/category_window.h"
#include "ledger/ledger_actions.h"
#include "payment/payment_account_window.h"
#include "pending/pending_window.h"
#include "printing/print_grid.h"
#include "printing/print_preview_window.h"
#include "printing/print_settings_window.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"
#include "temp_home.h"
#include "ui/list_columns.h"
#include "ui/window_fit.h"
#include "window_test_support.h"

using namespace tw;

namespace {

// A main window as tall as a 1024-pixel screen allows; windows that take its height follow.
std::unique_ptr<QWidget> tall_owner() {
    // The size is only set; the owner is not shown. It is there for its geometry.
    auto owner = std::make_unique<QWidget>();
    owner->resize(760, 964);
    return owner;
}

// One row and two columns are enough for the print settings window to have something to lay out.
PrintTable small_table() {
    PrintTable table;
    table.window_name = QStringLiteral("帐目");
    table.columns = {{QStringLiteral("日期"), 120}, {QStringLiteral("备注"), 300}};
    table.rows = {{QStringLiteral("2026年12月1日"), QStringLiteral("午饭")}};
    return table;
}

// Members are destroyed in reverse order, so the window goes before its owner. The window may be
// the owner's Qt child: deleted first, it leaves the owner's child list, whereas an owner deleted
// first would delete it too and the pointer would delete it again.
struct Opened {
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<QWidget> window;
};

// The position in this list is part of the tests: listsGrowWithTheirWindow names entries 1, 2 and
// 3 by number, so a new entry belongs at the end. Each entry holds a function, not a window,
// because windows can be built only once init() has prepared the store.
const std::vector<std::pair<const char*, std::function<Opened()>>>& windows() {
    static const std::vector<std::pair<const char*, std::function<Opened()>>> all = {
        {"main window remembered taller than the screen",
         [] {
             // Written before the window is constructed, so that the constructor can find the
             // remembered size.
             write_window_size(QSize(760, 964));
             return Opened{nullptr, std::make_unique<MainWindow>()};
         }},
        {"礼尚往来 beside a tall main window",
         [] {
             auto owner = tall_owner();
             // The window takes the raw owner pointer while `owner` still holds it; moving the
             // unique_ptr afterwards does not move the widget.
             auto* w = new GiftWindow(owner.get());
             return Opened{std::move(owner), std::unique_ptr<QWidget>(w)};
         }},
        {"通讯录 beside a tall main window",
         [] {
             auto owner = tall_owner();
             auto* w = new ContactWindow(owner.get());
             return Opened{std::move(owner), std::unique_ptr<QWidget>(w)};
         }},
        {"预结算管理",
         [] {
             return Opened{nullptr, std::make_unique<PendingWindow>()};
         }},
        {"打印设置",
         [] {
             return Opened{nullptr, std::make_unique<PrintSettingsWindow>(small_table())};
         }},
        {"打印预览",
         [] {
             return Opened{nullptr,
                           std::make_unique<PrintPreviewWindow>(PrintGrid::from_template())};
         }},
        {"分类管理",
         [] {
             return Opened{nullptr, std::make_unique<CategoryWindow>()};
         }},
        {"信用卡管理",
         [] {
             return Opened{nullptr, std::make_unique<PaymentAccountWindow>()};
         }},
        {"日记本",
         [] {
             return Opened{nullptr, std::make_unique<DiaryWindow>()};
         }},
    };
    return all;
}

// The free area leaves out panels and docks, so it can be smaller than the screen and need not
// start at 0,0.
QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

}  // namespace

// Each test gets its own run directory, messenger and open store from init(), and cleanup() takes
// them down in the opposite order. The data-driven tests pass an index into windows() and build
// the window themselves.
class WindowFitTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::RecordingMessenger> messages;
    RecordStore store;

  private slots:
    // Runs once, before the first window of the program is shown.
    void initTestCase() { ui::fit_windows_to_screen(); }
    void init() {
        // The home comes first because it sets the run directory that run_startup works in. The
        // messenger follows, so that messages from the start-up are recorded and open no window.
        home = std::make_unique<test::TempHome>();
        messages = std::make_unique<test::RecordingMessenger>();
        QDir(home->path()).mkpath("dorvik");
        QVERIFY(run_startup(store).store_open);
        set_settings_text(kDefaultSettingsText);
        prepare_ledger_store();
        QVERIFY(store.connect());
        // The book's row is written before its name goes into the application state, so windows
        // opened by a test find a logged-in book that exists.
        QVERIFY(store.execute("insert into cc_quorvindel (name, pass) values ('家', '')"));
        app_state().book_name = QStringLiteral("家");
    }
    void cleanup() {
        // Windows close while the store is still open, and pending events are handled before it
        // goes. The home is last: its destructor releases the shared handles and checks the fault
        // counters.
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QCoreApplication::processEvents();
        store.close();
        messages.reset();
        home.reset();
    }

    void placeBeside_data() {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QPoint>("expected");
        // A 300 × 200 window on a 1000 × 700 free area that starts 20 pixels down (a panel).
        QTest::newRow("room on the right") << QRect(100, 50, 400, 500) << QPoint(500, 50);
        // The owner ends at x 1000, the area's edge, so the right is full; on the left 600 - 300 =
        // 300 fits.
        QTest::newRow("room on the left only") << QRect(600, 50, 400, 500) << QPoint(300, 50);
        QTest::newRow("as wide as the screen, room below")
            << QRect(0, 20, 1000, 400) << QPoint(0, 420);
        // Below would start at 720, where the area ends; above gives 300 - 200 = 100, still under
        // the panel's 20.
        QTest::newRow("as wide as the screen, room above")
            << QRect(0, 300, 1000, 420) << QPoint(0, 100);
        // Room on the right at 100 + 400 = 500, but 600 + 200 passes the bottom at 720, so y moves
        // up to 720 - 200 = 520.
        QTest::newRow("beside, kept on the screen vertically")
            << QRect(100, 600, 400, 100) << QPoint(500, 520);
        // The owner covers the full width from -100 to 1100. Below it y is 20 + 300 = 320, and x
        // is raised from -100 to the area's edge at 0.
        QTest::newRow("partly off the screen, below it from the screen's edge")
            << QRect(-100, 20, 1200, 300) << QPoint(0, 320);
        // The owner leaves 150 pixels on each side and 100 above and below, too little for 300 ×
        // 200. The corner is 1000 - 300 = 700 and 720 - 200 = 520.
        QTest::newRow("no room anywhere: bottom-right corner")
            << QRect(150, 120, 700, 500) << QPoint(700, 520);
    }
    void placeBeside() {
        QFETCH(QRect, owner);
        QFETCH(QPoint, expected);
        const QRect area(0, 20, 1000, 700);
        const QSize size(300, 200);
        const QPoint at = ui::place_beside(owner, size, area);
        QCOMPARE(at, expected);
        // Checks the expected points as well: a row whose point let the window stick out would
        // fail here.
        QVERIFY(area.contains(QRect(at, size)));
    }

    void noWindowIsLargerThanTheScreen_data() {
        QTest::addColumn<int>("index");
        // Qt Test calls this function before init(), when there is no store yet, so a row carries
        // only the index and no window is built here.
        for (int i = 0; i < int(windows().size()); ++i) QTest::newRow(windows()[i].first) << i;
    }
    void noWindowIsLargerThanTheScreen() {
        QFETCH(int, index);
        Opened opened = windows()[index].second();
        QWidget* w = opened.window.get();
        w->show();
        QCoreApplication::processEvents();
        // The frame geometry includes the title bar and borders where the platform draws them, so
        // the whole window has to fit, not just its contents.
        const QRect frame = w->frameGeometry();
        QVERIFY2(available().contains(frame), qPrintable(QString("%1,%2 %3×%4 outside %5×%6")
                                                             .arg(frame.x())
                                                             .arg(frame.y())
                                                             .arg(frame.width())
                                                             .arg(frame.height())
                                                             .arg(available().width())
                                                             .arg(available().height())));
        w->hide();  // some lists read their window's members while they are hidden
    }

    // Columns fit what the rows near the top show, never a pass over a huge list; a column
    // the user widened keeps its width when the list is filled again.
    void columnsFitTheRowsInViewAndKeepAWidthSetByHand() {
        QStandardItemModel model(3000, 3);
        model.setHorizontalHeaderLabels({"日期", "分类", "备注"});
        for (int r = 0; r < model.rowCount(); ++r) {
            // The days repeat from 1 to 28, so row 27 is the first with the widest date checked
            // below.
            model.setItem(r, 0, new QStandardItem(QString("2026年12月%1日").arg(r % 28 + 1)));
            model.setItem(r, 1, new QStandardItem("餐饮"));
            model.setItem(r, 2, new QStandardItem("午饭"));
        }
        const QString wide = QString("很长的分类名称").repeated(8);
        // Fifty-six characters in row 2500: if column 1 became this wide, the fitting would have
        // read the whole list.
        model.item(2500, 1)->setText(wide);  // far below the rows in view
        const QString note = "借给小王买房首付的一部分，约好年底前分两次还清（分摊结算代号：12）";
        model.item(3, 2)->setText(note);
        QTableView view;
        view.setModel(&model);
        view.resize(300, 200);
        ui::fit_columns(&view);
        view.show();
        QCoreApplication::processEvents();
        const QFontMetrics fm = view.fontMetrics();
        QVERIFY(view.columnWidth(0) >= fm.horizontalAdvance("2026年12月28日"));
        // The long name far down has not widened the column, while the note in row 3 below must be
        // shown in full.
        QVERIFY(view.columnWidth(1) < fm.horizontalAdvance(wide));
        QVERIFY(view.columnWidth(2) >= fm.horizontalAdvance(note));
        // The columns are wider than the 300-pixel view, so the list scrolls sideways and does not
        // squeeze them.
        QVERIFY(view.horizontalScrollBar()->maximum() > 0);

        // Wider than its contents: the last column takes the room that is left.
        view.resize(1400, 200);
        QCoreApplication::processEvents();
        // The sum must match exactly: a narrower one would leave a gap on the right, a wider one
        // would bring back the scroll bar.
        QCOMPARE(view.columnWidth(0) + view.columnWidth(1) + view.columnWidth(2),
                 view.viewport()->width());
        QCOMPARE(view.horizontalScrollBar()->maximum(), 0);

        // Removing rows and changing a text afterwards both give the list a reason to fit its
        // columns again; the 200 pixels must survive that.
        view.horizontalHeader()->resizeSection(1, 200);  // as a drag does
        model.setRowCount(10);
        model.item(0, 0)->setText("2027年1月1日");
        QCoreApplication::processEvents();
        QCOMPARE(view.columnWidth(1), 200);
    }

    void listsGrowWithTheirWindow_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("list");
        // The numbers are positions in windows(), and the second value is the accessible name,
        // object name or text by which the list is found.
        QTest::newRow("礼尚往来") << 1 << QString("礼尚往来列表");
        QTest::newRow("通讯录") << 2 << QString("好友列表");
        QTest::newRow("预结算管理") << 3 << QString("预结算列表");
    }
    void listsGrowWithTheirWindow() {
        QFETCH(int, index);
        QFETCH(QString, list);
        Opened opened = windows()[index].second();
        QWidget* w = opened.window.get();
        w->show();
        auto* view = test::control<QTableView>(*w, list);
        // Takes the larger value for each side, so the window can really have this size: a minimum
        // of 520 × 250 would give 520 × 300.
        const QSize from = w->minimumSize().expandedTo(QSize(400, 300));
        w->resize(from);
        QCoreApplication::processEvents();
        // Measured after the events have run, because the layout sizes the list only then.
        const QSize small = view->size();
        // Grows by up to 100 pixels each way but stays within the free area. The list has to gain
        // in both directions, so the screen must be larger than `from` on both sides.
        w->resize((from + QSize(100, 100)).boundedTo(available().size()));
        QCoreApplication::processEvents();
        QVERIFY2(view->width() > small.width() && view->height() > small.height(),
                 qPrintable(QString("%1×%2 → %3×%4 in %5×%6")
                                .arg(small.width())
                                .arg(small.height())
                                .arg(view->width())
                                .arg(view->height())
                                .arg(w->width())
                                .arg(w->height())));
        // Hidden before `opened` destroys it, for the same reason as in
        // noWindowIsLargerThanTheScreen.
        w->hide();
    }
};

QTEST_MAIN(WindowFitTest)
#include "window_fit_window_test.moc"

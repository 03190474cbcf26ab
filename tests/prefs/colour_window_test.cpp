// The colour window's pickers, previews and save button (offscreen).
#include "prefs/colour_window.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "book_fixture.h"
#include "books/ledger_refresh.h"
#include "prefs/colours.h"
#include "store/settings.h"
#include "temp_home.h"

using namespace tw;

class ColourWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::RecordingMessenger> msg;

    // Polishing first lets any pending style reach the label, so the palette read afterwards is
    // the one it is painted with.
    static QColor painted(QLabel* label, QPalette::ColorRole role) {
        label->ensurePolished();
        return label->palette().color(role);
    }

  private slots:
    // Qt Test calls this before each test slot and cleanup after it, so no test sees another's
    // home folder or messages.
    void init() {
        home = std::make_unique<test::TempHome>();
        msg = std::make_unique<test::RecordingMessenger>();
    }
    void cleanup() {
        msg.reset();
        home.reset();
    }

    // The file's numbers hold red in the lowest byte: 15794717 is 0xF1021D, which reads back as
    // red 0x1d, green 0x02, blue 0xf1.
    void pickers_recolour_previews_and_save_writes_the_file() {
        test::must(
            write_text_file(run_path("color.ini"), "aa8421504aabb15794717bbcc32768ccdd16777215dd"));
        int refreshes = 0;
        // The hook counts into a local by reference, so it is emptied again before the test
        // returns.
        set_ledger_refresh([&] { ++refreshes; });
        ColourWindow w;
        w.show();
        auto* expense = w.findChild<QLabel*>("expense_preview");
        auto* income = w.findChild<QLabel*>("income_preview");
        QVERIFY(expense && income);
        QCOMPARE(w.colour(ColourWindow::ExpenseText), QColor(0x80, 0x80, 0x80));
        QCOMPARE(w.colour(ColourWindow::ExpenseBack), QColor(0x1d, 0x02, 0xf1));
        QCOMPARE(painted(income, QPalette::WindowText), QColor(0, 0x80, 0));

        w.set_colour(ColourWindow::ExpenseText, QColor(0xc0, 0, 0));
        w.set_colour(ColourWindow::ExpenseBack, QColor(0xff, 0xf0, 0xf0));
        w.set_colour(ColourWindow::IncomeBack, QColor(0xe8, 0xff, 0xe8));
        QCOMPARE(painted(expense, QPalette::WindowText), QColor(0xc0, 0, 0));
        QCOMPARE(painted(expense, QPalette::Window), QColor(0xff, 0xf0, 0xf0));
        // Picking colours touches the previews alone; until the button is clicked the file still
        // starts with the old expense text colour.
        QVERIFY2(read_text_file(run_path("color.ini")).startsWith("aa8421504aa"),
                 "saved too early");

        const QString dir = qEnvironmentVariable("TALLOWICK_SHOT_DIR");
        if (!dir.isEmpty()) QVERIFY(w.grab().save(dir + "/colour_window.png"));

        auto* save = w.findChild<QPushButton*>("save");
        QVERIFY(save);
        QCOMPARE(save->text(), QString("确定修改"));
        save->click();
        // Red 0xc0 alone is 192, and (0xff, 0xf0, 0xf0) becomes 0xF0F0FF, 15790335. The income
        // text was not picked, so its 32768 comes through the save unchanged.
        QCOMPARE(read_text_file(run_path("color.ini")),
                 QString("aa192aabb15790335bbcc32768ccdd15269864dd"));
        QCOMPARE(msg->last(), kColoursSavedText);
        QCOMPARE(refreshes, 1);
        QVERIFY2(w.isVisible(), "the window stays open");
        set_ledger_refresh({});
    }
};

QTEST_MAIN(ColourWindowTest)
#include "colour_window_test.moc"

// A later start of the program brings the running copy's window to the front, wherever the
// user put it away.
#include <QApplication>
#include <QDialog>
#include <QtTest>

#include "ui/bring_to_front.h"

using namespace tw;

// The first test takes one way of putting the window away per data row; the second has a modal
// dialog in play. Events are processed before each check because window states and activation may
// arrive through the event queue.
class BringToFrontWindowTest : public QObject {
    Q_OBJECT

    enum Away { Behind, Minimised, InTray, MaximisedThenMinimised, InTrayMaximised };

  private slots:
    // Qt Test pairs this with the test by its _data suffix. `maximised` is both how the window
    // starts and how it must come back.
    void put_away_window_comes_back_data() {
        QTest::addColumn<int>("away");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("behind another window") << int(Behind) << false;
        QTest::newRow("minimised") << int(Minimised) << false;
        // What the tray's hide does to the main window: hidden and minimised.
        QTest::newRow("hidden in the tray") << int(InTray) << false;
        QTest::newRow("maximised, then minimised") << int(MaximisedThenMinimised) << true;
        QTest::newRow("maximised, then hidden in the tray") << int(InTrayMaximised) << true;
    }
    void put_away_window_comes_back() {
        QFETCH(int, away);
        QFETCH(bool, maximised);
        QWidget window, other;
        window.setWindowTitle(QStringLiteral("running copy"));
        window.show();
        if (maximised) window.showMaximized();
        other.show();
        other.activateWindow();
        // Adds the minimised state to the present one, so a maximised window keeps its maximised
        // flag underneath.
        if (away == Minimised || away == MaximisedThenMinimised) window.showMinimized();
        if (away == InTray || away == InTrayMaximised) {
            window.hide();
            // Or-ed in for the same reason: setting the minimised flag alone would lose the
            // maximised one.
            window.setWindowState(window.windowState() | Qt::WindowMinimized);
        }
        QCoreApplication::processEvents();
        // Without this a bring_to_front that did nothing could pass the activation check.
        QVERIFY(QApplication::activeWindow() != &window);

        ui::bring_to_front(&window);
        QCoreApplication::processEvents();
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());
        QCOMPARE(window.isMaximized(), maximised);
        QCOMPARE(QApplication::activeWindow(), &window);
    }

    // Hiding the parent hides its dialog too, so both must return, with the modal dialog active
    // and not the window it blocks.
    void a_dialog_open_over_it_stays_in_front() {
        QWidget window;
        window.show();
        QDialog dialog(&window);
        dialog.setModal(true);
        dialog.show();
        window.hide();
        QCoreApplication::processEvents();

        ui::bring_to_front(&window);
        QCoreApplication::processEvents();
        QVERIFY(window.isVisible());
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        QCOMPARE(QApplication::activeWindow(), &dialog);
    }
};

QTEST_MAIN(BringToFrontWindowTest)
#include "bring_to_front_window_test.moc"

// The commands the main window runs: the advertisement window opened once by its starter,
// the restore window's list of automatic copies and the autostart item's check mark.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "books/ledger_refresh.h"
#include "prefs/advertisement_starter.h"
#include "prefs/advertisement_window.h"
#include "prefs/automatic_backup.h"
#include "prefs/backup.h"
#include "prefs/links.h"
#include "prefs/prefs_commands.h"
#include "prefs/restore_window.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"
#include "temp_home.h"

using namespace tw;

// Every test gets a fresh home and a recording messenger, so settings, copies and messages of one
// test are not seen by the next.
class PrefsCommandsWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::RecordingMessenger> msg;

  private slots:
    void init() {
        home = std::make_unique<test::TempHome>();
        msg = std::make_unique<test::RecordingMessenger>();
    }
    void cleanup() {
        // Taken down in the reverse order of init(): the messenger goes while the home it was
        // created in still exists.
        msg.reset();
        home.reset();
    }

    void opens_once_ten_seconds_after_start_with_the_local_page() {
        QMainWindow main;
        // The main window is the parent and deletes the starter, so the test does not.
        auto* starter = new AdvertisementStarter(&main);
        QVERIFY(starter->timer()->isActive());
        QVERIFY(starter->timer()->isSingleShot());
        QCOMPARE(starter->timer()->interval(), 10000);
        QVERIFY(!starter->window());
        // Called directly instead of waiting the 10000 ms. It must also stop the timer, or the
        // window could come a second time.
        starter->fire();
        QVERIFY(!starter->timer()->isActive());
        QWidget* ad = starter->window();
        QVERIFY(ad && ad->isVisible());
        QVERIFY(!ad->isModal());
        QCOMPARE(ad->size(), QSize(530, 270));
        QCOMPARE(ad->windowTitle(), kAdvertisementTitle);
        auto* page = ad->findChild<QTextBrowser*>("page");
        QVERIFY(page);
        QCOMPARE(page->source(), QUrl(kLocalAdvertisementPage));
        QVERIFY(page->toPlainText().contains("Tallowick 家庭记帐"));
        // The picture is saved only when the variable names a folder. An ordinary run writes none.
        const QString dir = qEnvironmentVariable("TALLOWICK_SHOT_DIR");
        if (!dir.isEmpty()) QVERIFY(ad->grab().save(dir + "/advertisement_window.png"));
        ad->close();
        // Without a running event loop, deferred deletions are carried out only when asked for
        // like this. Afterwards the starter must no longer hold the closed window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A second call must open nothing: the starter remembers that it has fired, even though
        // its window is gone.
        starter->fire();
        QVERIFY2(!starter->window() && starter->fired(), "once per start");
    }

    // Opened by itself, it must not catch the user's next click or key: it stands clear of
    // the main window, which keeps the keyboard, and Escape puts it away.
    void opens_beside_the_main_window_which_keeps_the_keyboard() {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QMainWindow main;
        auto* box = new QLineEdit(&main);
        main.setCentralWidget(box);
        // A small window in the corner of the screen leaves room beside it, so the advertisement
        // can stand clear of it and still fit on the screen.
        main.setGeometry(screen.x() + 10, screen.y() + 10, 200, 250);
        main.show();
        QApplication::setActiveWindow(&main);
        box->setFocus();
        QCoreApplication::processEvents();
        // Makes sure that the box has the keyboard to begin with. Otherwise the focus check after
        // firing would mean nothing.
        QCOMPARE(QApplication::focusWidget(), box);

        auto* starter = new AdvertisementStarter(&main);
        starter->fire();
        QCoreApplication::processEvents();
        QWidget* ad = starter->window();
        QVERIFY(ad && ad->isVisible());
        QVERIFY(!ad->frameGeometry().intersects(main.frameGeometry()));
        QVERIFY(screen.contains(ad->frameGeometry()));
        // The offscreen platform activates whatever it shows; a desktop is asked not to.
        QVERIFY(ad->testAttribute(Qt::WA_ShowWithoutActivating));
        // Asks the main window for its own focus widget, which holds even when another window is
        // the active one.
        QCOMPARE(main.focusWidget(), box);

        // Once the user went over to it, Escape closes it.
        QApplication::setActiveWindow(ad);
        QTest::keyClick(ad, Qt::Key_Escape);
        QVERIFY(!ad->isVisible());
    }

    void a_configured_web_page_is_offered_as_a_link_not_fetched() {
        QSettings(run_path("tallowick.conf"), QSettings::IniFormat)
            .setValue(link_key(Link::Advertisement), "https://ads.example/page?a=1&b=<2>");
        AdvertisementWindow w;
        auto* page = w.findChild<QTextBrowser*>("page");
        // An empty source shows that the browser widget was given no page to load. The address
        // appears only in the text it displays.
        QVERIFY(page->source().isEmpty());
        // The address is escaped for HTML: "&" becomes "&amp;" and "<2>" becomes "%3C2%3E", so it
        // can neither break the markup nor add to it.
        QVERIFY(page->toHtml().contains("https://ads.example/page?a=1&amp;b=%3C2%3E"));
    }

    void restore_window_lists_the_automatic_copies_and_restores_one() {
        RecordStore store;
        run_startup(store);
        QVERIFY(store.connect());
        // The copies are built to differ: the one of the 12th holds one name, the one of the 13th
        // holds two, and the live table is then emptied. The rows found after a restore thus tell
        // which copy was used.
        QVERIFY(store.execute("insert into cc_quorvindel(name, pass) values('小明', 'x')"));
        QCOMPARE(run_automatic_backup(QDate(2026, 12, 12)).outcome, BackupOutcome::Made);
        QVERIFY(store.execute("insert into cc_quorvindel(name, pass) values('小红', 'x')"));
        QCOMPARE(run_automatic_backup(QDate(2026, 12, 13)).outcome, BackupOutcome::Made);
        QVERIFY(store.execute("delete from cc_quorvindel"));
        int refreshes = 0;
        // The hook holds a reference to the local counter, so it has to be taken away before this
        // function ends.
        set_ledger_refresh([&] { ++refreshes; });

        RestoreWindow w;
        auto* list = w.findChild<QTableWidget*>("copies");
        QVERIFY(list);
        QCOMPARE(list->rowCount(), 2);
        // Newest first: row 0 is the 13th and row 1 the 12th.
        QCOMPARE(list->item(0, 0)->text(), QString("2026年12月13日"));
        QCOMPARE(list->item(1, 0)->text(), QString("2026年12月12日"));
        QVERIFY(list->item(0, 1)->text().endsWith(" kB"));  // a size as people read it
        w.show();
        const QString dir = qEnvironmentVariable("TALLOWICK_SHOT_DIR");
        if (!dir.isEmpty()) QVERIFY(w.grab().save(dir + "/restore_window.png"));
        // Picks the older copy, so a restore that always took the newest would bring back two
        // names and fail below.
        QVERIFY(w.restore_row(1));
        QCOMPARE(msg->last(), kRestoreDoneText);
        // The ledger is refreshed exactly once, since what it shows dates from before the restore.
        QCOMPARE(refreshes, 1);
        // The restore has replaced the data file, so the store connects again before reading.
        QVERIFY(store.connect());
        Query q(store, "select name from cc_quorvindel");
        QVERIFY(q.next());
        QCOMPARE(q.text(0), QString("小明"));
        QVERIFY(!q.next());
        set_ledger_refresh({});
    }
};

QTEST_MAIN(PrefsCommandsWindowTest)
#include "prefs_commands_window_test.moc"

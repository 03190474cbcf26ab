// The sharing window's check lists wired to the sharing rules (offscreen).
#include "books/sharing_window.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "books/app_state.h"
#include "books/sharing.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"
#include "temp_home.h"

using namespace tw;

// Each test function starts with four books in a new home and then opens the sharing window as one
// logged-in book after another. Grants are read back from the table with gx, the books chosen for
// viewing from app_state.
class SharingWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::RecordingMessenger> msg;
    RecordStore store;

    // A missing book gives a null string, which compares equal to an empty gx.
    QString gx(const QString& book) {
        Query q(store, "select gx from cc_quorvindel where name=?", {book});
        return q.next() ? q.text(0) : QString();
    }

    static QStringList ticked(QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked) out << list->item(i)->text();
        return out;
    }

    // Pictures are taken only when the environment names a folder. A failed save marks the test as
    // failed but ends just this helper; the caller goes on.
    void shot(QWidget& w, const QString& name) {
        const QString dir = qEnvironmentVariable("TALLOWICK_SHOT_DIR");
        if (!dir.isEmpty()) QVERIFY(w.grab().save(dir + "/" + name));
    }

  private slots:
    void init() {
        home = std::make_unique<test::TempHome>();
        msg = std::make_unique<test::RecordingMessenger>();
        run_startup(store);
        QVERIFY(store.connect());
        for (const char* book : {"爸爸", "妈妈", "小明", "奶奶"})
            QVERIFY(
                store.execute("insert into cc_quorvindel(name, pass, gx, wk) values(?, 'x', "
                              "'', '')",
                              {QString::fromUtf8(book)}));
        // A row's gx lists the owners whose books that user may view, each name followed by |||.
        // Here 奶奶 has already granted 妈妈.
        QVERIFY(store.execute("update cc_quorvindel set gx='奶奶|||' where name='妈妈'"));
    }
    void cleanup() {
        msg.reset();
        home.reset();
    }

    void both_sides_of_a_grant() {
        app_state().book_name = "爸爸";
        {
            // The block closes the owner's window before the viewer's opens, so the second one has
            // to load what was stored.
            SharingWindow w;
            auto* grants = w.findChild<QListWidget*>("grants");
            auto* views = w.findChild<QListWidget*>("views");
            QVERIFY(grants && views);
            QCOMPARE(grants->accessibleName(), QString("我的帐目愿意共享给以下选中的用户查看"));
            // Four books less the logged-in one.
            QCOMPARE(grants->count(), 3);
            QCOMPARE(views->count(), 0);
            grants->item(0)->setCheckState(Qt::Checked);  // 妈妈
            grants->item(1)->setCheckState(Qt::Checked);  // 小明
            w.show();
            shot(w, "sharing_owner.png");
            auto* ok = w.findChild<QPushButton*>("confirm");
            QVERIFY(ok);
            ok->click();
            QCOMPARE(msg->last(), kSharingSavedText);
            QCOMPARE(w.result(), int(QDialog::Accepted));
        }
        // The grant lands in the receiver's row, and the name already there survives behind the
        // new one.
        QCOMPARE(gx("妈妈"), QString("爸爸|||奶奶|||"));
        QCOMPARE(gx("小明"), QString("爸爸|||"));

        app_state().book_name = "妈妈";
        SharingWindow w;
        auto* grants = w.findChild<QListWidget*>("grants");
        auto* views = w.findChild<QListWidget*>("views");
        QCOMPARE(grants->count(), 3);
        // No row's gx names 妈妈, so she has granted nobody.
        QVERIFY(ticked(grants).isEmpty());
        QCOMPARE(views->count(), 2);
        QCOMPARE(views->item(0)->text(), QString("爸爸"));
        QCOMPARE(views->item(1)->text(), QString("奶奶"));
        views->item(0)->setCheckState(Qt::Checked);
        w.show();
        shot(w, "sharing_viewer.png");
        w.confirm();
        // 奶奶 may be viewed too but was not ticked, so only 爸爸 becomes visible.
        QCOMPARE(app_state().visible_books, QStringList({"爸爸"}));
    }
};

QTEST_MAIN(SharingWindowTest)
#include "sharing_window_test.moc"

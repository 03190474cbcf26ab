#include "books/change_password_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "books/app_state.h"
#include "books/login.h"
#include "temp_home.h"

using namespace tw;

class ChangePasswordWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void mismatch_keeps_the_window_and_enter_changes_the_password() {
        test::TempHome home;
        test::RecordingMessenger messages;
        Login core;
        core.controls.add_name = "Bob";
        core.controls.add_password = core.controls.add_confirmation = "old";
        QVERIFY(core.add_book());
        app_state().book_name = "Bob";
        messages.shown.clear();

        ChangePasswordWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("修改密码"));
        QVERIFY(w.isModal());
        w.show();
        auto* password = w.findChild<QLineEdit*>("password");
        auto* confirmation = w.findChild<QLineEdit*>("confirmation");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(confirmation->echoMode(), QLineEdit::Password);
        QTest::keyClicks(password, "new");
        QTest::keyClicks(confirmation, "neW");
        QTest::mouseClick(w.findChild<QPushButton*>("change"), Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList({"两次输入的密码不同！"}));
        QVERIFY(w.isVisible());

        confirmation->clear();
        QTest::keyClicks(confirmation, "new");
        QTest::keyClick(confirmation, Qt::Key_Return);  // the default button
        QCOMPARE(messages.last(), QStringLiteral("密码修改成功！"));
        QCOMPARE(w.result(), int(QDialog::Accepted));

        core.choose_book("Bob");
        core.controls.login_password = "new";
        core.password_typed();
        QVERIFY(core.log_in());
    }
};

QTEST_MAIN(ChangePasswordWindowTest)
#include "change_password_window_test.moc"

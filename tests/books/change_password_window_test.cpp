/*
 * Drives the change-password window with simulated keys and clicks and checks its messages, its
 * dialog result and the password that works afterwards. Each test has its own temporary home and a
 * messenger that records messages instead of waiting for a user. The book is created through Login
 * and named in app_state(), where the window finds out whose password to change.
 */
#include "books/change_password_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "books/app_state.h"
#include "books/login.h"
#include "temp_home.h"
#include "ui/controls.h"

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
        // Set by hand in place of a login, and before the window is used.
        app_state().book_name = "Bob";
        messages.shown.clear();

        ChangePasswordWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("修改密码"));
        QVERIFY(w.isModal());
        w.show();
        auto* password = ui::find_control<QLineEdit>(w, "密码");
        auto* confirmation = ui::find_control<QLineEdit>(w, "确认密码");
        QVERIFY(password && confirmation);
        QCOMPARE(w.focusWidget(), password);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(confirmation->echoMode(), QLineEdit::Password);
        QTest::keyClicks(password, "new");
        // Differs from "new" only in the case of one letter, so the comparison must be exact.
        QTest::keyClicks(confirmation, "neW");
        QTest::mouseClick(ui::find_control<QPushButton>(w, "修改"), Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList({"两次输入的密码不同！"}));
        QVERIFY(w.isVisible());

        // Only the confirmation is typed again: the first box must have kept its text after the
        // mismatch.
        confirmation->clear();
        QTest::keyClicks(confirmation, "new");
        QTest::keyClick(confirmation, Qt::Key_Return);  // the default button
        QCOMPARE(messages.last(), QStringLiteral("密码修改成功！"));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());

        // A login with the new password proves that it was stored, not merely reported as changed.
        core.choose_book("Bob");
        core.controls.login_password = "new";
        core.password_typed();
        QVERIFY(core.log_in());
    }

    void escape_closes_without_changing() {
        test::TempHome home;
        test::RecordingMessenger messages;
        ChangePasswordWindow w;
        w.show();
        QTest::keyClicks(ui::find_control<QLineEdit>(w, "密码"), "x");
        QTest::keyClick(ui::find_control<QLineEdit>(w, "密码"), Qt::Key_Escape);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!w.isVisible());
        QVERIFY(messages.shown.empty());
    }
};

QTEST_MAIN(ChangePasswordWindowTest)
#include "change_password_window_test.moc"

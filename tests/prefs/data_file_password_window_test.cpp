/*
 * Drives the password window and the password prompt with real key presses and clicks, and checks
 * both what they show and what becomes of the key in effect. The window hands its boxes to the
 * same saving code as the form tests. A refusal or a declined question leaves it open with the key
 * unchanged, and only success closes it as accepted. Each test builds a fixture or dialog of its
 * own, and the fixture's recording messenger answers the questions, so no message box blocks the
 * run.
 */
#include "prefs/data_file_password_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "book_fixture.h"
#include "prefs/data_file_password.h"
#include "store/settings.h"
#include "ui/controls.h"
#include "ui/password_dialog.h"

using namespace tw;

class DataFilePasswordWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void setting_asks_first_and_a_mismatch_keeps_the_window() {
        test::BookFixture f;
        const QString configured = database_password();
        DataFilePasswordWindow w;
        QCOMPARE(w.windowTitle(), kFilePasswordTitle);
        QVERIFY(w.isModal());
        w.show();
        // Controls are found by their Chinese names. The box for the current password must be
        // missing, not just disabled, while there is no password to ask for.
        QVERIFY(!ui::find_control<QLineEdit>(w, "当前密码"));  // no password set yet
        auto* password = ui::find_control<QLineEdit>(w, "新密码");
        auto* confirmation = ui::find_control<QLineEdit>(w, "确认新密码");
        QVERIFY(password && confirmation);
        QCOMPARE(w.focusWidget(), password);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(confirmation->echoMode(), QLineEdit::Password);

        QTest::keyClicks(password, "abc");
        QTest::keyClicks(confirmation, "abd");
        QTest::mouseClick(ui::find_control<QPushButton>(w, "确定"), Qt::LeftButton);
        QCOMPARE(f.messages.texts(), QStringList{kFilePasswordMismatchText});
        // The mismatch is found before the question is put, so nothing has been asked yet.
        QVERIFY(f.messages.asked.empty());
        QVERIFY(w.isVisible());
        QCOMPARE(database_password(), configured);

        f.messages.shown.clear();
        f.messages.answer = false;  // the warning is refused: nothing happens
        confirmation->clear();
        QTest::keyClicks(confirmation, "abc");
        // Return in the last box must do the same as clicking the confirm button.
        QTest::keyClick(confirmation, Qt::Key_Return);
        QCOMPARE(f.messages.asked.size(), size_t(1));
        QCOMPARE(f.messages.asked[0].text, kFilePasswordSetQuestion);
        // Tests the wording itself: the question has to warn that a forgotten password cannot be
        // recovered.
        QVERIFY(f.messages.asked[0].text.contains("无法找回"));
        QVERIFY(f.messages.shown.empty());
        QVERIFY(w.isVisible());
        QCOMPARE(database_password(), configured);

        f.messages.answer = true;
        // The boxes still hold "abc" after the declined question, so pressing Return again is
        // enough. The question is put a second time, which makes two in all.
        QTest::keyClick(confirmation, Qt::Key_Return);
        QCOMPARE(f.messages.asked.size(), size_t(2));
        QCOMPARE(f.messages.texts(), QStringList{kFilePasswordSetText});
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(database_password(), QStringLiteral("abc"));
    }

    void with_a_password_set_the_current_one_is_asked_for() {
        test::BookFixture f;
        // The fixture's connection is closed first, since the file is about to be re-keyed.
        f.store.close();
        FilePasswordForm form;
        load_file_password(form);
        // Sets the password without a window, so that the window opened next starts with one in
        // effect.
        form.password = form.confirmation = "set";
        QVERIFY(save_file_password(form));
        f.messages.shown.clear();

        DataFilePasswordWindow w;
        w.show();
        auto* current = ui::find_control<QLineEdit>(w, "当前密码");
        QVERIFY(current);
        QCOMPARE(w.focusWidget(), current);
        QCOMPARE(current->echoMode(), QLineEdit::Password);
        auto* hint = w.findChild<QLabel*>("hint");
        QVERIFY(hint);
        QCOMPARE(hint->text(), kFilePasswordChangeHint);
        QTest::keyClicks(current, "wrong");
        QTest::keyClick(current, Qt::Key_Return);
        QCOMPARE(f.messages.texts(), QStringList{kFilePasswordWrongCurrentText});
        QVERIFY(w.isVisible());
        // Escape after a refused attempt closes the window as rejected, and the password "set"
        // stays in effect.
        QTest::keyClick(current, Qt::Key_Escape);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(database_password(), QStringLiteral("set"));
    }

    void the_password_prompt_is_masked_and_named() {
        PasswordDialog d(unlock_prompt(3, false), unlock_title());
        QCOMPARE(d.windowTitle(), unlock_title());
        QVERIFY(d.isModal());
        d.show();
        auto* box = ui::find_control<QLineEdit>(d, "密码");
        QVERIFY(box);
        QCOMPARE(d.focusWidget(), box);
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        // The prompt is also the box's accessible description, so a screen reader reads out what
        // the password is for.
        QCOMPARE(box->accessibleDescription(), unlock_prompt(3, false));
        auto* text = d.findChild<QLabel*>("text");
        QVERIFY(text);
        QCOMPARE(text->text(), unlock_prompt(3, false));
        QVERIFY(ui::find_control<QPushButton>(d, "取消"));
        QTest::keyClicks(box, "secret 1");
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.password(), QStringLiteral("secret 1"));

        // A cancelled dialog reports Rejected, by which a caller can tell it from an empty
        // password that was entered.
        PasswordDialog cancelled(unlock_prompt(2, true), unlock_title());
        cancelled.show();
        QTest::keyClick(ui::find_control<QLineEdit>(cancelled, "密码"), Qt::Key_Escape);
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(DataFilePasswordWindowTest)
#include "data_file_password_window_test.moc"

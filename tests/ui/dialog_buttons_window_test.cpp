// The OK/Cancel row every dialog ends with, alone and in the password box.
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "ui/controls.h"
#include "ui/dialog_buttons.h"
#include "ui/password_dialog.h"
#include "window_test_support.h"

using namespace tw;

// Builds the button row directly with ui::dialog_buttons inside a plain QDialog, then meets the
// same OK and Cancel again inside PasswordDialog. The direct tests put b.row into a layout
// themselves and check the returned ok and cancel pointers, while the password test finds its
// controls by name through test::control. Input is sent as key and mouse events, and the outcome
// is read from signals, visibility and the dialog's result. The dialogs are local to each test, so
// no state passes between tests.
class DialogButtonsTest : public QObject {
    Q_OBJECT

  private slots:
    void the_row_names_its_buttons_and_puts_them_at_the_right() {
        QDialog dialog;
        const ui::DialogButtons b = ui::dialog_buttons(&dialog, "确  定", "取  消", "save", "quit");
        auto* layout = new QVBoxLayout(&dialog);
        layout->addLayout(b.row);
        QCOMPARE(b.ok->text(), QString("确  定"));
        QCOMPARE(b.cancel->text(), QString("取  消"));
        QCOMPARE(b.ok->objectName(), QString("save"));
        QCOMPARE(b.cancel->objectName(), QString("quit"));
        // A screen reader says the words, not the spread-out characters.
        QCOMPARE(b.ok->accessibleName(), QString("确定"));
        QCOMPARE(b.cancel->accessibleName(), QString("取消"));
        // The lookup is given the words without the spaces, though the button's text has them and
        // its object name is "save".
        QCOMPARE(test::control<QPushButton>(dialog, "确定"), b.ok);
        QCOMPARE(test::control<QPushButton>(dialog, "取消"), b.cancel);
        QVERIFY(b.ok->isDefault());
        QVERIFY(!b.cancel->isDefault());

        // The size gives the position checks their numbers: at 400 wide, OK has to start past x =
        // 200 and Cancel has to end before x = 399. Geometry is read after show(), once the layout
        // has placed the buttons.
        dialog.resize(400, 120);
        dialog.show();
        // OK then Cancel, at the right edge, apart from each other.
        QVERIFY(b.ok->geometry().right() < b.cancel->geometry().left());
        QVERIFY(b.ok->geometry().left() > dialog.width() / 2);
        QVERIFY(b.cancel->geometry().right() < dialog.width() - 1);
    }

    void enter_presses_ok_and_escape_and_cancel_reject() {
        QDialog dialog;
        auto* box = new QLineEdit(&dialog);
        const ui::DialogButtons b = ui::dialog_buttons(&dialog, "确定");
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(box);
        layout->addLayout(b.row);
        QCOMPARE(b.cancel->text(), QString("取消"));
        QCOMPARE(b.ok->objectName(), QString("ok"));
        QCOMPARE(b.cancel->objectName(), QString("cancel"));
        // Both spies count through the whole test, so the sizes below are running totals: rejected
        // goes from 0 to 1 with Escape and to 2 with Cancel, while pressed stays at 1.
        QSignalSpy pressed(b.ok, &QPushButton::clicked);
        QSignalSpy rejected(&dialog, &QDialog::rejected);

        dialog.show();
        box->setFocus();
        // The key goes to the line edit, not to the button. QDialog answers Return by clicking its
        // default button, so this depends on the row having made OK the default.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(pressed.size(), 1);
        // What OK does is the dialog's own business: the row does not close it.
        QVERIFY(dialog.isVisible());
        QCOMPARE(rejected.size(), 0);

        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(rejected.size(), 1);
        QVERIFY(!dialog.isVisible());

        // Escape hid the dialog, so it is shown again before Cancel can be clicked.
        dialog.show();
        QTest::mouseClick(b.cancel, Qt::LeftButton);
        QCOMPARE(rejected.size(), 2);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(pressed.size(), 1);
    }

    void the_password_box_accepts_with_enter_and_rejects_with_cancel() {
        PasswordDialog asked("请输入备份文件的密码：", "还原");
        asked.show();
        auto* box = test::control<QLineEdit>(asked, "密码");
        QTest::keyClicks(box, "secret");
        // Unlike the bare row above, the password box does close on OK, and the typed text must
        // still be readable afterwards.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(asked.result(), int(QDialog::Accepted));
        QCOMPARE(asked.password(), QString("secret"));

        PasswordDialog cancelled("请输入备份文件的密码：", "还原");
        cancelled.show();
        QVERIFY(test::control<QPushButton>(cancelled, "确定")->isDefault());
        QTest::mouseClick(test::control<QPushButton>(cancelled, "取消"), Qt::LeftButton);
        QCOMPARE(cancelled.result(), int(QDialog::Rejected));
        // Rejected is 0, which is also the result a new dialog starts with, so the closed window
        // is what proves that the click arrived.
        QVERIFY(!cancelled.isVisible());
    }
};

QTEST_MAIN(DialogButtonsTest)
#include "dialog_buttons_window_test.moc"

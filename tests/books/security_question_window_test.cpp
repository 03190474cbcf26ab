#include "books/security_question_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "books/app_state.h"
#include "books/login.h"
#include "books/password_protection.h"
#include "temp_home.h"

using namespace tw;

class SecurityQuestionWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        home = std::make_unique<test::TempHome>();
        messages = std::make_unique<test::RecordingMessenger>();
        Login core;
        core.controls.add_name = "Bob";
        core.controls.add_password = core.controls.add_confirmation = "pw";
        QVERIFY(core.add_book());
        app_state().book_name = "Bob";
        messages->shown.clear();
    }
    void cleanup() {
        messages.reset();
        home.reset();
    }

    void never_saved_shows_empty_boxes_and_needs_all_four() {
        SecurityQuestionWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("密码问题设置"));
        QVERIFY(w.isModal());
        auto* q1 = w.findChild<QComboBox*>("question1");
        QVERIFY(q1->isEditable());
        QCOMPARE(q1->count(), 7);
        QCOMPARE(q1->itemText(6), QStringLiteral("Tallowick的作者是谁？"));
        QVERIFY(q1->currentText().isEmpty());
        q1->setEditText("我是谁？");
        w.findChild<QLineEdit*>("answer1")->setText("Robert");
        w.findChild<QComboBox*>("question2")->setEditText("自己的问题");
        w.show();
        QTest::mouseClick(w.findChild<QPushButton*>("submit"), Qt::LeftButton);
        QCOMPARE(messages->texts(), QStringList({"问题和答案不能为空！"}));
        QVERIFY(w.isVisible());
        QVERIFY(!load_security_questions().found);
    }

    void saved_questions_come_back_without_answers() {
        QVERIFY(save_security_questions("我是谁？", "Robert", "自己的问题", "secret"));
        messages->shown.clear();
        SecurityQuestionWindow w;
        QCOMPARE(w.findChild<QComboBox*>("question1")->currentText(), QStringLiteral("我是谁？"));
        QCOMPARE(w.findChild<QComboBox*>("question2")->currentText(), QStringLiteral("自己的问题"));
        QVERIFY(w.findChild<QLineEdit*>("answer1")->text().isEmpty());
        QVERIFY(w.findChild<QLineEdit*>("answer2")->text().isEmpty());
        w.findChild<QLineEdit*>("answer1")->setText("Bobby");
        w.findChild<QLineEdit*>("answer2")->setText("other");
        w.show();
        QTest::mouseClick(w.findChild<QPushButton*>("submit"), Qt::LeftButton);
        QCOMPARE(messages->texts(), QStringList({"密码提示问题设置成功！"}));
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(!w.isVisible());
    }

  private:
    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::RecordingMessenger> messages;
};

QTEST_MAIN(SecurityQuestionWindowTest)
#include "security_question_window_test.moc"

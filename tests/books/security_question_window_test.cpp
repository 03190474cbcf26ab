/*
 * Fills in and submits the dialog for a book's two password questions, then checks the messages,
 * the window's state and what was stored. Before each test, init creates the book Bob through the
 * login code and makes it the current one, so no questions are saved yet. One test submits an
 * incomplete form and expects nothing stored; the other saves questions first and builds the
 * window afterwards, so that it opens with them filled in. Saved answers are not shown again, only
 * a placeholder saying that they exist.
 */
#include "books/security_question_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "books/app_state.h"
#include "books/login.h"
#include "books/password_protection.h"
#include "temp_home.h"
#include "ui/controls.h"
#include "window_test_support.h"

using namespace tw;

class SecurityQuestionWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        home = std::make_unique<test::TempHome>();
        messages = std::make_unique<test::RecordingMessenger>();
        Login core;
        core.controls.add_name = "Bob";
        // add_book takes the password twice, so both fields get the same text.
        core.controls.add_password = core.controls.add_confirmation = "pw";
        QVERIFY(core.add_book());
        // The window has no book parameter; it works on the book named here.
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
        auto* q1 = test::control<QComboBox>(w, "问题一");
        QVERIFY(q1->isEditable());
        // Seven ready-made questions, so index 6 is the last one; the editable box also accepts a
        // question of the user's own.
        QCOMPARE(q1->count(), 7);
        QCOMPARE(q1->itemText(6), QStringLiteral("Tallowick的作者是谁？"));
        QVERIFY(q1->currentText().isEmpty());
        q1->setEditText("我是谁？");
        test::control<QLineEdit>(w, "答案一")->setText("Robert");
        test::control<QComboBox>(w, "问题二")->setEditText("自己的问题");
        w.show();
        // Three of the four fields are filled and 答案二 is left empty, which is enough for the
        // refusal.
        QTest::mouseClick(test::control<QPushButton>(w, "提交修改"), Qt::LeftButton);
        QCOMPARE(messages->texts(), QStringList({"问题和答案不能为空！"}));
        QVERIFY(w.isVisible());
        SecurityQuestionForm stored;
        // Loading succeeds even when nothing was saved; the saved flag tells the two cases apart.
        QVERIFY(load_security_questions(stored));
        QVERIFY(!stored.saved);
    }

    void saved_questions_come_back_without_answers() {
        SecurityQuestionForm questions;
        questions.question1 = "我是谁？";
        questions.answer1 = "Robert";
        questions.question2 = "自己的问题";
        questions.answer2 = "secret";
        QVERIFY(save_security_questions(questions));
        // Saving shows a message of its own, which would otherwise be counted with the window's.
        messages->shown.clear();
        SecurityQuestionWindow w;
        QCOMPARE(test::control<QComboBox>(w, "问题一")->currentText(), QStringLiteral("我是谁？"));
        QCOMPARE(test::control<QComboBox>(w, "问题二")->currentText(),
                 QStringLiteral("自己的问题"));
        QVERIFY(test::control<QLineEdit>(w, "答案一")->text().isEmpty());
        QCOMPARE(test::control<QLineEdit>(w, "答案一")->placeholderText(),
                 QStringLiteral("已保存，不显示；修改时请重新输入"));
        QVERIFY(test::control<QLineEdit>(w, "答案二")->text().isEmpty());
        // Both answers are typed again, because empty boxes are refused even when answers are
        // already stored.
        test::control<QLineEdit>(w, "答案一")->setText("Bobby");
        test::control<QLineEdit>(w, "答案二")->setText("other");
        w.show();
        QTest::mouseClick(test::control<QPushButton>(w, "提交修改"), Qt::LeftButton);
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

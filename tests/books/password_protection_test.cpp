/*
 * Checks the security questions, the password change and the recovery of a forgotten password
 * against a data file in a temporary home, without any window. The functions under test take their
 * book from the shared app state: saving, loading and changing act on the name found there, and a
 * successful recovery check puts it there, so that a password change can follow. Outcomes are read
 * from the returned result, from the recorded messages and from the stored rows over a second
 * connection. The waiting time after wrong answers is tested with a replaced clock, so no test has
 * to sleep.
 */
#include "books/password_protection.h"

#include <gtest/gtest.h>

#include "book_fixture.h"
#include "books/app_state.h"
#include "books/book_password.h"
#include "books/login.h"
#include "books/secret_answer.h"
#include "store/clock.h"
#include "store/messenger.h"
#include "store/settings.h"
#include "store/text.h"
#include "temp_home.h"

using namespace tw;

namespace {

// Builds a new form on each call, so nothing but the four texts and the current book decides the
// outcome.
Result save(const QString& q1, const QString& a1, const QString& q2, const QString& a2) {
    SecurityQuestionForm form;
    form.question1 = q1;
    form.answer1 = a1;
    form.question2 = q2;
    form.answer2 = a2;
    return save_security_questions(form);
}

// What the security-question window shows when it opens.
SecurityQuestionForm load() {
    SecurityQuestionForm form;
    // EXPECT and not ASSERT, since a fatal GoogleTest assertion can stand only in a function that
    // returns void.
    EXPECT_TRUE(load_security_questions(form));
    return form;
}

Result change(const QString& password, const QString& confirmation) {
    return change_password({password, confirmation});
}

// Members are destroyed in reverse order, so the connection and the login core are gone before the
// temporary home is. The core is made in SetUp() and held by pointer, which lets a test replace it
// to act out a new start of the program.
class PasswordProtectionTest : public ::testing::Test {
  protected:
    test::TempHome home;
    test::RecordingMessenger messages;
    std::unique_ptr<Login> login;
    RecordStore store;

    void SetUp() override {
        login = std::make_unique<Login>();
        // Two books with the same password: what a test does to Bob can be compared with 甲, which
        // must stay as it was.
        for (const char* book : {"Bob", "甲"}) {
            login->controls.add_name = book;
            login->controls.add_password = login->controls.add_confirmation = "old";
            ASSERT_TRUE(login->add_book());
        }
        ASSERT_TRUE(store.connect());
        // Stands for a login as Bob, which the tests of saving and changing start from.
        app_state().book_name = "Bob";
        // Drops the messages of the two adds, so that tests can count their own.
        messages.shown.clear();
    }

    // Returns the first column of the first row, or -1 when no row comes back, so a failed query
    // cannot pass for a count of 0.
    int rows(const QString& sql, const QVariantList& params = {}) {
        Query q(store, sql, params);
        return q.next() ? int(q.integer(0)) : -1;
    }

    // Follows the order of the window: the book first, since choosing it may fill in a remembered
    // login, then the password and the notice that it was typed. A successful login also sets the
    // shared book name.
    bool logs_in(const QString& book, const QString& password) {
        login->choose_book(book);
        login->controls.login_password = password;
        login->password_typed();
        return login->log_in().ok();
    }

    // The recovery tab: name box left, question chosen, answer typed, "确定".
    Result recover(const QString& name, int question, const QString& answer) {
        login->controls.recovery_name = name;
        login->recovery_name_left();
        // The index is applied only if the list has such a question. A book without questions
        // leaves the earlier list in place, so a question of the previous book can still be
        // chosen; one case below depends on that.
        if (question < login->controls.recovery_questions.size())
            login->controls.recovery_question = login->controls.recovery_questions[question];
        login->controls.recovery_answer = answer;
        return login->check_recovery();
    }
};

TEST(SecretAnswer, HashIsSaltedAndIgnoresLatinCaseOnly) {
    QString h1, h2;
    ASSERT_TRUE(hash_answer("Tallowick 作者", h1));
    // The result is kept so that a failed hash prints its reason.
    const Result r = hash_answer("Tallowick 作者", h2);
    ASSERT_TRUE(r) << r.error().toStdString();
    EXPECT_TRUE(h1.startsWith("$argon2id$"));
    // The same answer hashed twice gives different texts, so equal answers cannot be spotted by
    // comparing the stored values.
    EXPECT_NE(h1, h2);
    // Searched without its first letter, so the answer would be found whether it was kept as typed
    // or in lower case.
    EXPECT_FALSE(h1.contains("allowick"));
    EXPECT_TRUE(answer_matches("TALLOWICK 作者", h1));
    EXPECT_TRUE(answer_matches("tallowick 作者", h2));
    // The blank inside the answer counts; folding the case does not drop it.
    EXPECT_FALSE(answer_matches("tallowick作者", h1));
    EXPECT_FALSE(answer_matches("tallowick 作者", "tallowick 作者"));  // plain text never matches
    EXPECT_FALSE(answer_matches("", ""));
}

TEST_F(PasswordProtectionTest, SavingAddsOneRowThenChangesItAndNeverStoresAnswers) {
    EXPECT_FALSE(load().saved);
    ASSERT_TRUE(save("我是谁？", "Bob", "我是哪里人？", "北京"));
    EXPECT_EQ(messages.shown.back().text, "密码提示问题设置成功！");
    EXPECT_EQ(messages.shown.back().title, "恭喜");
    // A second save must change the existing row. The question holds both kinds of quote, and has
    // to come back unaltered below.
    ASSERT_TRUE(save("我是谁？", "Robert", "问'题\"", "上海"));
    EXPECT_EQ(rows("select count(*) from ff_quorvindel"), 1);
    // Looks for the plain answers inside the stored columns and expects no hit.
    EXPECT_EQ(rows("select count(*) from ff_quorvindel where da1 like '%Robert%' or "
                   "da2 like '%上海%'"),
              0);
    const SecurityQuestionForm saved = load();
    EXPECT_TRUE(saved.saved);
    EXPECT_EQ(saved.question1, "我是谁？");
    EXPECT_EQ(saved.question2, "问'题\"");
    // Stored answers cannot be shown again, so the boxes come back empty and the hint explains
    // why.
    EXPECT_TRUE(saved.answer1.isEmpty() && saved.answer2.isEmpty());
    EXPECT_EQ(saved.answer_hint, "已保存，不显示；修改时请重新输入");
    EXPECT_EQ(saved.presets, preset_questions());
    // Changing the shared name is enough to switch books, since each load() looks it up afresh.
    app_state().book_name = "甲";
    const SecurityQuestionForm other = load();
    EXPECT_FALSE(other.saved);  // another book's questions stay hidden
    EXPECT_TRUE(other.question1.isEmpty() && other.answer_hint.isEmpty());
}

TEST_F(PasswordProtectionTest, SavingRefusesEmptyAndOverlongBoxes) {
    struct Case {
        QString q1, a1, q2, a2, message, title;
    };
    const QString empty = "问题和答案不能为空！";
    const QString too_long = "内容太长：最多255个字符。";
    // The first four cases empty one box each. The last two exceed the 255 characters with 300:
    // the answer is refused with the bare reason, the question with the same reason behind a "not
    // saved" text.
    const Case cases[] = {
        {"", "a", "q", "a", empty, "错误！"},
        {"q", "", "q", "a", empty, "错误！"},
        {"q", "a", "", "a", empty, "错误！"},
        {"q", "a", "q", "", empty, "错误！"},
        {"q", QString(300, u'x'), "q", "a", too_long, "错误"},
        {QString(300, u'问'), "a", "q", "a", "保存失败，数据没有写入！\n原因：" + too_long, "错误"},
    };
    for (const Case& c : cases) {
        messages.shown.clear();
        const Result r = save(c.q1, c.a1, c.q2, c.a2);
        EXPECT_FALSE(r);
        // The result carries only the reason, while the message may put a sentence before it;
        // hence the comparison with the end of the text.
        EXPECT_TRUE(c.message.endsWith(r.error())) << r.error().toStdString();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].title, c.title);
    }
    EXPECT_EQ(rows("select count(*) from ff_quorvindel"), 0);
}

TEST_F(PasswordProtectionTest, ChangingThePasswordChecksBoxesAndReportsAMissingBook) {
    struct Case {
        QString password, confirmation, message;
    };
    // Two equal but empty boxes get a message of their own, because they would pass the comparison
    // of the two passwords.
    const Case cases[] = {{"a", "b", "两次输入的密码不同！"}, {"", "", "请输入新的密码！"}};
    for (const Case& c : cases) {
        messages.shown.clear();
        EXPECT_EQ(change(c.password, c.confirmation).error(), c.message);
        EXPECT_EQ(messages.texts(), QStringList({c.message}));
    }
    ASSERT_TRUE(change("new", "new"));
    EXPECT_EQ(messages.shown.back().title, "恭喜");
    EXPECT_EQ(messages.last(), "密码修改成功！");
    EXPECT_TRUE(logs_in("Bob", "new"));
    EXPECT_FALSE(logs_in("Bob", "old"));
    // The other book keeps its old password.
    EXPECT_TRUE(logs_in("甲", "old"));

    // The boxes are valid here, so the refusal comes from the book name, which no stored book has.
    app_state().book_name = "没有这本";
    messages.shown.clear();
    EXPECT_FALSE(change("x", "x"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "错误");
}

TEST_F(PasswordProtectionTest, ANewPasswordEndsTheRememberedLogins) {
    login->choose_book("Bob");
    login->controls.login_password = "old";
    login->password_typed();
    login->controls.remember = true;
    ASSERT_TRUE(login->log_in());
    // Taken before the change, so that the old remembered login can be tried again afterwards.
    const QString kept = read_text_file(remembered_file_path());  // a copy from before
    ASSERT_TRUE(change("new", "new"));
    EXPECT_EQ(read_text_file(remembered_file_path()), "");
    // The book's row forgets the login as well; emptying the file alone would leave a copied file
    // valid.
    EXPECT_EQ(rows("select count(*) from cc_quorvindel where name='Bob' and "
                   "remembered_login=''"),
              1);
    Query q(store, "select pass from cc_quorvindel where name='Bob'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(check_book_password("new", q.text(0)), PasswordCheck::Right);
    // With the old file back in place the box is filled and ticked again, but the row no longer
    // accepts that login, so log_in() refuses it.
    ASSERT_TRUE(write_text_file(remembered_file_path(), kept));
    login->choose_book("Bob");
    EXPECT_TRUE(login->controls.remember);
    EXPECT_FALSE(login->log_in());
}

TEST_F(PasswordProtectionTest, RecoveryChecksTheChosenQuestionsAnswer) {
    ASSERT_TRUE(save("我是谁？", "Robert", "我是哪里人？", "北京"));
    app_state().book_name.clear();

    login->controls.recovery_name = "甲";
    login->recovery_name_left();
    EXPECT_EQ(login->controls.recovery_status, "(用户不存在或未设置密保)");
    // The placeholder text is not a question, so it must not be accepted as a choice.
    login->controls.recovery_question = kChooseQuestionText;
    login->controls.recovery_answer = "x";
    EXPECT_FALSE(login->check_recovery());

    struct Case {
        QString name;
        int question;
        QString answer;
        bool right;
    };
    const Case cases[] = {
        {"Bob", 0, "ROBERT", true},   // Latin case ignored
        {"bob", 1, "北京", true},     // the name as the data file compares it
        {"Bob", 1, "Robert", false},  // first answer to the second question
        {"Bob", 0, "\" or \"1\"=\"1", false},
        {"甲", 0, "Robert", false},  // the questions kept from Bob do not help 甲
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " " + c.answer.toStdString());
        messages.shown.clear();
        // Emptied for each case, so a name left by a right answer cannot hide that a wrong one set
        // nothing.
        app_state().book_name.clear();
        EXPECT_EQ(recover(c.name, c.question, c.answer).ok(), c.right);
        ASSERT_EQ(messages.shown.size(), 1u);
        if (c.right) {
            EXPECT_EQ(messages.shown[0].text, "验证成功！请修改新的密码！");
            EXPECT_EQ(messages.shown[0].title, "恭喜");
            // The shared state takes the name as it was typed: the second case leaves "bob",
            // although the book was added as "Bob".
            EXPECT_EQ(app_state().book_name, c.name);
        } else {
            // A wrong answer and a book without questions get the same text.
            EXPECT_EQ(messages.shown[0].text, "验证失败！请输入正确的验证问答！");
            EXPECT_EQ(messages.shown[0].title, "错误");
            EXPECT_TRUE(app_state().book_name.isEmpty());
        }
    }
    // The last case asked for 甲, yet the list still holds the questions loaded for Bob.
    EXPECT_EQ(login->controls.recovery_questions, QStringList({"我是谁？", "我是哪里人？"}));

    // A right answer leads to the password change of that book.
    ASSERT_TRUE(recover("Bob", 0, "robert"));
    ASSERT_TRUE(change("reset", "reset"));
    EXPECT_TRUE(logs_in("Bob", "reset"));
}

TEST_F(PasswordProtectionTest, RecoveryWaitsAfterFiveWrongAnswersAcrossARestart) {
    ASSERT_TRUE(save("我是谁？", "Robert", "我是哪里人？", "北京"));
    app_state().book_name.clear();
    QDateTime now(QDate(2026, 12, 14), QTime(10, 0));
    // The lambda reads now by reference, so changing the variable moves the clock of the code
    // under test.
    ClockOverride clock([&] { return now; });
    // The free tries are still checked and answered in the ordinary way; the wait applies from the
    // next one on.
    for (int i = 0; i < kFreeRecoveryTries; ++i) {
        EXPECT_FALSE(recover("Bob", 0, "Bobby"));
        EXPECT_EQ(messages.last(), "验证失败！请输入正确的验证问答！") << i;
    }
    // Even the right answer waits now; a new start of the program reads the count back.
    EXPECT_FALSE(recover("Bob", 0, "Robert"));
    EXPECT_EQ(messages.last(), "回答错误的次数太多，请 30 秒后再试。");
    login = std::make_unique<Login>();
    // Ten of the 30 seconds have passed, so the new core must report 20. It can know this only
    // from what was stored.
    now = now.addSecs(10);
    EXPECT_FALSE(recover("Bob", 0, "Robert"));
    EXPECT_EQ(messages.last(), "回答错误的次数太多，请 20 秒后再试。");
    EXPECT_FALSE(recover("甲", 0, "x")) << "another book's tries are its own";
    EXPECT_EQ(messages.last(), "验证失败！请输入正确的验证问答！");

    // After the wait one more try is checked; wrong, it waits again.
    now = now.addSecs(21);
    // 10 and 21 seconds make 31, so the wait is over and the answer is really checked. Being
    // wrong, it starts another 30 seconds at once.
    EXPECT_FALSE(recover("Bob", 0, "Bobby"));
    EXPECT_EQ(messages.last(), "验证失败！请输入正确的验证问答！");
    EXPECT_FALSE(recover("Bob", 0, "Robert"));
    EXPECT_EQ(messages.last(), "回答错误的次数太多，请 30 秒后再试。");
    // Exactly 30 seconds are enough; the wait does not include its last moment.
    now = now.addSecs(30);
    EXPECT_TRUE(recover("Bob", 0, "Robert"));
    // A right answer sets the count back to zero.
    EXPECT_EQ(rows("select recovery_failures from cc_quorvindel where name='Bob'"), 0);
}

// A question table that cannot be read is an error, never "no such book" or a wrong answer.
TEST_F(PasswordProtectionTest, RecoveryTellsAFailedReadAsAnError) {
    ASSERT_TRUE(save("我是谁？", "Robert", "我是哪里人？", "北京"));
    app_state().book_name.clear();
    login->controls.recovery_name = "Bob";
    // A good read comes first, so question and answer are both right and the refusal below can
    // come only from the failed read.
    login->recovery_name_left();
    ASSERT_EQ(login->controls.recovery_status, "√");
    login->controls.recovery_question = "我是谁？";
    login->controls.recovery_answer = "Robert";
    messages.shown.clear();

    test::fail_reads(store, "ff_quorvindel");
    login->recovery_name_left();
    EXPECT_NE(login->controls.recovery_status, "(用户不存在或未设置密保)");
    EXPECT_FALSE(login->check_recovery());
    // Reads are restored before the checks that follow, some of which end the test when they fail.
    test::restore_reads(store, "ff_quorvindel");
    // One message from leaving the name box and one from the check.
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const test::Message& m : messages.shown) {
        EXPECT_EQ(m.title, "错误");
        EXPECT_TRUE(m.text.startsWith(kDbErrorText)) << m.text.toStdString();
    }
    EXPECT_TRUE(app_state().book_name.isEmpty());
}

TEST_F(PasswordProtectionTest, RecoveryDoesNothingWithEmptyBoxes) {
    // A status left over from an earlier name, so that clearing it can be seen.
    login->controls.recovery_status = "√";
    login->controls.recovery_name = "";
    login->recovery_name_left();
    EXPECT_TRUE(login->controls.recovery_status.isEmpty());
    login->controls.recovery_name = "Bob";
    login->controls.recovery_question = "我是谁？";
    login->controls.recovery_answer = "";
    EXPECT_FALSE(login->check_recovery());
    EXPECT_TRUE(messages.shown.empty());
}

}  // namespace

/*
 * Drives Login through its controls as a window would, then checks the outcome in three places:
 * the messages shown, the rows in the store and the remembered-login file. A login runs in a fixed
 * order: choose_book, which refills the password box from the remembered file, then the box, then
 * password_typed when the text counts as typed, then log_in. Leaving out password_typed makes
 * log_in take the box as a remembered login. LoginTest holds the shared set-up, and DeleteBookTest
 * adds a book with rows and mentions in many places. Two tests build their own homes, as they need
 * a second data file or one that does not open.
 */
#include "books/login.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "book_fixture.h"
#include "books/app_state.h"
#include "books/book_password.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/text.h"
#include "temp_home.h"

using namespace tw;

namespace {

QString file_text(const QString& path) { return read_text_file(path); }

// The order of the members matters. The home and the messenger exist before SetUp makes the Login
// and, since members are destroyed in reverse order, they outlive both it and the store.
class LoginTest : public ::testing::Test {
  protected:
    test::TempHome home;
    test::RecordingMessenger messages;
    std::unique_ptr<Login> login;
    RecordStore store;

    void SetUp() override {
        // Login comes first: the check on the next line expects the data to be open as soon as it
        // is constructed. The fixture's own store then connects to look at the rows directly.
        login = std::make_unique<Login>();
        ASSERT_TRUE(app_state().store_open);
        ASSERT_TRUE(store.connect());
    }

    // Without the common categories unless asked: most tests count the rows they add.
    void add(const QString& name, const QString& password, bool common_categories = false) {
        login->controls.add_common_categories = common_categories;
        login->controls.add_name = name;
        login->controls.add_password = password;
        login->controls.add_confirmation = password;
        // A failed ASSERT leaves only this helper, and the calling test runs on. The last message
        // is printed because it tells why the book was refused.
        ASSERT_TRUE(login->add_book()) << messages.last().toStdString();
    }

    // Gives the first column of the first row. A query without a row yields -1, so it can't pass
    // for an expected count of 0.
    int count(const QString& sql, const QVariantList& params = {}) {
        Query q(store, sql, params);
        return q.next() ? int(q.integer(0)) : -1;
    }

    QString remembered() { return file_text(remembered_file_path()); }

    QString field(const QString& book, const QString& column) {
        Query q(store, "select " + column + " from cc_quorvindel where name=?", {book});
        return q.next() ? q.text(0) : QStringLiteral("<none>");
    }
};

// What a file from before holds: the MD5 digest of the password, in the row and remembered.
void store_old_digest(RecordStore& store, const QString& book, const QString& password) {
    test::must(store.execute("update cc_quorvindel set pass=? where name=?",
                             {password_digest(password), book}));
}

TEST_F(LoginTest, EachStoredFormLogsInOnlyAsItShould) {
    add("甲", "secret");
    const QString stored = field("甲", "pass");
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    struct Case {
        const char* what;
        QString box;
        bool typed;
        bool logs_in;
    };
    // The rows with typed set to false act as text that came from the remembered file. The older
    // digest fails here because the row holds an Argon2 hash; in the next test the row holds the
    // digest itself and the same kind of text logs in.
    const Case cases[] = {
        {"typed password", "secret", true, true},
        {"typed, wrong", "Secret", true, false},
        {"the stored hash itself", stored, false, false},
        {"the stored hash, typed", stored, true, false},
        {"the older digest", password_digest("secret"), false, false},
        {"a token nobody was given", new_remembered_login().token, false, false},
        {"nothing", "", false, false},
    };
    for (const Case& c : cases) {
        // Must come before the box is filled, since choosing a book replaces the password there
        // with whatever the file remembers for it.
        login->choose_book("甲");
        login->controls.login_password = c.box;
        if (c.typed) login->password_typed();
        messages.shown.clear();
        EXPECT_EQ(bool(login->log_in()), c.logs_in) << c.what;
        // A login that works is silent and one that fails says something, so the list of messages
        // is empty exactly when logs_in is true.
        EXPECT_EQ(messages.shown.empty(), c.logs_in) << c.what;
    }
    EXPECT_EQ(field("甲", "pass"), stored) << "a right password leaves the new form alone";
}

TEST_F(LoginTest, AnOlderDigestLogsInOnceAndIsReplacedAtThatLogin) {
    add("甲", "secret");
    add("乙", "other");
    store_old_digest(store, "甲", "secret");
    store_old_digest(store, "乙", "other");
    const QString digest = password_digest("other");
    // An entry in the remembered file is the book's name, "|||", the secret and "；；；", with the
    // next entry following directly.
    ASSERT_TRUE(write_text_file(remembered_file_path(), "乙|||" + digest + "；；；"));

    // Typed: the right password logs in and is stored in the new form.
    login->choose_book("甲");
    login->controls.login_password = "secret";
    login->password_typed();
    ASSERT_TRUE(login->log_in());
    EXPECT_TRUE(field("甲", "pass").startsWith("$argon2id$"));

    // Remembered: the digest logs in once; the file then holds a token, never the digest.
    login->choose_book("乙");
    EXPECT_EQ(login->controls.login_password, digest);
    EXPECT_TRUE(login->controls.remember);
    ASSERT_TRUE(login->log_in());
    // From "乙|||T；；；" the first section call takes what follows "|||", giving "T；；；", and the
    // second what precedes "；；；", giving the token T.
    const QString token = remembered().section("|||", 1).section("；；；", 0, 0);
    EXPECT_TRUE(is_remembered_token(token)) << remembered().toStdString();
    EXPECT_FALSE(remembered().contains(digest));
    // File and row hold different things: the token is in the file and only its hash in the row,
    // so reading the row doesn't give the text that logs in.
    EXPECT_EQ(field("乙", "remembered_login"), remembered_login_hash(token));
    login->choose_book("乙");
    EXPECT_EQ(login->controls.login_password, token);
    EXPECT_TRUE(login->log_in()) << "the token logs in from now on";
}

// A hash this program made before its Argon2 costs changed: it logs in, and that login stores
// the password with today's costs (a check of the older one holds twice the memory).
TEST_F(LoginTest, AHashOfOlderCostsLogsInAndIsStoredAnew) {
    add("甲", "secret");
    // This literal was made from the word "secret", so the password used in this test can't change
    // without a new hash. Its costs stand in the m, t and p fields.
    const QString older =
        "$argon2id$v=19$m=16384,t=2,p=1$S/awDx+gkSqZa4TOK7LQkg$oHVWbw+hKwKjm/"
        "WeVf2Q7uh7A3RjXbQr72YElkgjPlQ";
    test::must(store.execute("update cc_quorvindel set pass=? where name=?", {older, "甲"}));
    login->choose_book("甲");
    login->controls.login_password = "secret";
    login->password_typed();
    messages.shown.clear();
    ASSERT_TRUE(login->log_in()) << messages.last().toStdString();
    const QString stored = field("甲", "pass");
    EXPECT_NE(stored, older);
    // Being different is not enough: a new hash that didn't match the password would lock the
    // owner out at the next login.
    EXPECT_EQ(check_book_password("secret", stored), PasswordCheck::Right) << stored.toStdString();
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LoginTest, TickingRemembersAtLoginAndClearingRevokes) {
    add("甲", "secret");
    add("乙", "other");
    // An entry of another book, which must come through each step below unchanged. Its 64 letters
    // are filler and are never used to log in.
    const QString other = "乙|||" + QString(64, u'a') + "；；；";
    ASSERT_TRUE(write_text_file(remembered_file_path(), other));

    login->choose_book("甲");
    EXPECT_FALSE(login->controls.remember);
    login->controls.login_password = "secret";
    login->password_typed();
    login->controls.remember = true;
    // Ticking the box succeeds but writes nothing yet. The entry is made by log_in, once the
    // password has been found right.
    EXPECT_TRUE(login->remember_clicked());
    EXPECT_EQ(remembered(), other) << "nothing is remembered before the password is proved";
    ASSERT_TRUE(login->log_in());
    const QString file = remembered();
    // The new entry goes in front and the other book's entry stays whole behind it. The next two
    // checks make sure that neither the digest nor the stored hash of the password reaches the
    // file.
    EXPECT_TRUE(file.startsWith("甲|||") && file.endsWith(other)) << file.toStdString();
    EXPECT_FALSE(file.contains(password_digest("secret")));
    EXPECT_FALSE(file.contains(field("甲", "pass")));
    const QString token = login->controls.login_password;

    // Logging in again with the box ticked keeps one entry for the book, a new token.
    login->choose_book("甲");
    ASSERT_TRUE(login->log_in());
    EXPECT_EQ(remembered().count("甲|||"), 1);
    EXPECT_FALSE(remembered().contains(token)) << "each login remembered anew";

    // Cleared: the entry goes and the token no longer logs in, even when put back.
    const QString last = remembered();
    // Choosing the book again loads its entry and ticks the box, so the next two lines act like a
    // user who clears it.
    login->choose_book("甲");
    login->controls.remember = false;
    EXPECT_TRUE(login->remember_clicked());
    EXPECT_EQ(remembered(), other);
    // Removing the entry from the file would not be enough, as a kept copy could be put back.
    // Emptying the column takes away the hash that the token is checked against.
    EXPECT_EQ(field("甲", "remembered_login"), "");
    // Puts the old file back. choose_book finds the token there again, but the row no longer has a
    // hash for it, so the login fails and 甲's entry is dropped once more.
    ASSERT_TRUE(write_text_file(remembered_file_path(), last));
    login->choose_book("甲");
    EXPECT_FALSE(login->log_in());
    EXPECT_EQ(remembered(), other) << "a remembered login that failed is forgotten";
}

// Clearing the box is asked for: a remembered login that still logs in afterwards is told.
TEST_F(LoginTest, ClearingTellsWhenTheRememberedLoginStaysInTheDataFile) {
    add("甲", "secret");
    login->choose_book("甲");
    login->controls.login_password = "secret";
    login->password_typed();
    login->controls.remember = true;
    ASSERT_TRUE(login->log_in());
    const QString hash = field("甲", "remembered_login");
    ASSERT_FALSE(hash.isEmpty());
    // Set only after the login, which has to store the token's hash in this same table. From here
    // on, emptying that column fails.
    test::fail_writes(store, "cc_quorvindel");
    // add() has already shown its success message, so new messages are counted from this point.
    const size_t before = messages.shown.size();
    login->controls.remember = false;
    EXPECT_FALSE(login->remember_clicked());
    // The hash is still in the row, so the token would still log in. That is why remember_clicked
    // returns false and shows an error.
    EXPECT_EQ(field("甲", "remembered_login"), hash);
    ASSERT_EQ(messages.shown.size(), before + 1);
    EXPECT_EQ(messages.shown.back().title, "错误");
    EXPECT_EQ(messages.last(), "保存失败，数据没有写入！\n原因：disk full");
}

TEST_F(LoginTest, FailedTypedLoginRemembersNothing) {
    add("甲", "secret");
    // An entry for a book that was never added. A failed typed login must leave the file exactly
    // as it was, whereas a failed remembered login removes the entry of its book.
    const QString before = "乙|||0123；；；";
    ASSERT_TRUE(write_text_file(remembered_file_path(), before));
    login->choose_book("甲");
    login->controls.login_password = "wrong";
    login->password_typed();
    login->controls.remember = true;
    EXPECT_TRUE(login->remember_clicked());
    EXPECT_FALSE(login->log_in());
    EXPECT_EQ(messages.last(), "用户名或密码错误");
    EXPECT_EQ(remembered(), before);
    EXPECT_EQ(field("甲", "remembered_login"), "");
    EXPECT_TRUE(app_state().book_name.isEmpty());
}

// The remembered file opens only the data file it was made with.
TEST(RememberedLogin, ACopiedFileOpensNoOtherDataFile) {
    QString copied;
    // The first round makes a book, logs in with the box ticked and keeps the file's text. The
    // second starts in a new home with the same name and password and puts that text there, so the
    // data file is what differs.
    for (int install = 0; install < 2; ++install) {
        test::TempHome home;
        test::RecordingMessenger messages;
        Login login;
        login.controls.add_name = "甲";
        login.controls.add_password = login.controls.add_confirmation = "secret";
        ASSERT_TRUE(login.add_book());
        if (install == 0) {
            login.choose_book("甲");
            login.controls.login_password = "secret";
            login.password_typed();
            login.controls.remember = true;
            ASSERT_TRUE(login.log_in());
            copied = read_text_file(remembered_file_path());
            continue;
        }
        ASSERT_TRUE(write_text_file(remembered_file_path(), copied));
        login.choose_book("甲");
        // The box is ticked from the file alone. That the token doesn't belong to this data file
        // comes out only in log_in.
        EXPECT_TRUE(login.controls.remember);
        EXPECT_FALSE(login.log_in());
        EXPECT_EQ(messages.last(), "用户名或密码错误");
    }
}

TEST_F(LoginTest, LoginWithoutABookLeavesTheRememberedFileAlone) {
    ASSERT_TRUE(write_text_file(remembered_file_path(), "甲|||x；；；"));
    add("甲", "secret");
    // Adding the first book also chooses it, so the name has to be cleared to get a login without
    // a book. The password is right, which leaves the missing name as the sole reason to refuse.
    login->controls.login_book.clear();
    login->controls.login_password = "secret";
    login->password_typed();
    EXPECT_FALSE(login->log_in());
    EXPECT_EQ(messages.last(), "用户名或密码错误");
    EXPECT_EQ(remembered(), "甲|||x；；；");
}

TEST_F(LoginTest, NamesThatEndOtherNamesKeepTheirOwnEntries) {
    add("ab", "one");
    add("b", "two");
    // "ab|||" contains "b|||" from its second character. A plain text search for b's entry would
    // find ab's, fill in its digest and, when the box is cleared, cut it out of the file.
    const QString ab = "ab|||" + password_digest("one") + "；；；";
    ASSERT_TRUE(write_text_file(remembered_file_path(), ab));
    login->choose_book("b");
    EXPECT_TRUE(login->controls.login_password.isEmpty());
    EXPECT_FALSE(login->controls.remember);
    login->controls.login_password = "one";
    login->controls.remember = false;
    EXPECT_TRUE(login->remember_clicked());
    EXPECT_EQ(remembered(), ab);
}

TEST_F(LoginTest, LoginFillsTheVisibleBooksAndSeedsTheGiftCategoriesOnce) {
    add("甲", "pw");
    add("A", "a");
    add("B", "b");
    add("C", "c");
    // wk: A then B then C; A withdrew its grant (not in gx); "AB" is not "A".
    ASSERT_TRUE(store.execute("update cc_quorvindel set wk=?, gx=? where name='甲'",
                              {"A|||B|||C|||", "AB|||C|||B|||"}));
    // The second round repeats the login to show that seeding looks at what is there: the total
    // stays 2, one category of income and one of expense, rather than growing to 4.
    for (int round = 0; round < 2; ++round) {
        login->choose_book("甲");
        login->controls.login_password = "pw";
        login->password_typed();
        ASSERT_TRUE(login->log_in());
    }
    EXPECT_EQ(app_state().book_name, "甲");
    // A, B and C stand in wk, and B and C also in gx, where C comes first; the expected list has
    // that order. AB is in gx alone, and taking it for A would wrongly let A in.
    EXPECT_EQ(app_state().visible_books, QStringList({"C", "B"}));
    EXPECT_EQ(count("select count(*) from bb_quorvindel where name='甲'"), 2);
    EXPECT_EQ(count("select count(*) from bb_quorvindel where name='甲' and fllc='收入' and "
                    "flname='收礼'"),
              1);
    EXPECT_EQ(count("select count(*) from bb_quorvindel where name='甲' and fllc='支出' and "
                    "flname='送礼'"),
              1);
}

TEST_F(LoginTest, AddingABookStoresItsHashAndRefillsTheLists) {
    // No book is called "x". After the add the lists are filled again, and this choice has to give
    // way to a book that exists.
    login->controls.login_book = "x";
    add("家庭", "123");
    EXPECT_EQ(messages.shown.back().text, "添加会员成功！");
    EXPECT_EQ(messages.shown.back().title, "恭喜");
    EXPECT_EQ(login->controls.books, QStringList({"家庭"}));
    EXPECT_EQ(login->controls.login_book, "家庭");  // the first book comes chosen
    EXPECT_EQ(count("select count(*) from cc_quorvindel where name='家庭' and gx is null and "
                    "wk is null"),
              1);
    // The column holds a hash, so the password is checked against it instead of being compared as
    // text.
    EXPECT_EQ(check_book_password("123", field("家庭", "pass")), PasswordCheck::Right);
    // The second start-up has run: the later tables exist.
    EXPECT_TRUE(test::table_names(store).contains("ff_quorvindel"));
    EXPECT_EQ(read_text_file(run_path("yqm.txt")), welcome_text_b());
}

TEST_F(LoginTest, ANewBookGetsTheCommonCategoriesWhenAskedAndTheGiftOnesAtLogin) {
    struct Case {
        QString book;
        bool common;
        QStringList after_add;
    };
    // Sixteen names in the order of px, then id. The two gift categories come last, so the login
    // that follows finds them present and adds nothing.
    const QStringList everyday = {"工资", "奖金",     "理财收益", "其他收入", "餐饮", "交通",
                                  "购物", "住房",     "水电燃气", "通讯",     "医疗", "教育",
                                  "娱乐", "其他支出", "收礼",     "送礼"};
    // 甲 has 16 categories after the add and still 16 after the login. 乙 starts with none and has
    // the 2 gift categories after the login.
    for (const Case& c : {Case{"甲", true, everyday}, Case{"乙", false, {}}}) {
        SCOPED_TRACE(c.book.toStdString());
        add(c.book, "pw", c.common);
        auto listed = [&] {
            QStringList names;
            Query q(store, "select fllc, flname from bb_quorvindel where name=? order by px, id",
                    {c.book});
            while (q.next()) names << q.text(1);
            return names;
        };
        EXPECT_EQ(listed(), c.after_add);
        login->choose_book(c.book);
        login->controls.login_password = "pw";
        login->password_typed();
        ASSERT_TRUE(login->log_in());
        // The login adds only the gift categories a book lacks.
        EXPECT_EQ(listed(), c.common ? everyday : QStringList({"收礼", "送礼"}));
        EXPECT_EQ(count("select count(*) from bb_quorvindel where name=? and flname='工资' and "
                        "fllc='收入'",
                        {c.book}),
                  c.common ? 1 : 0);
    }
}

TEST_F(LoginTest, ABookWhoseCategoriesCannotBeWrittenIsNotAdded) {
    test::fail_writes(store, "bb_quorvindel");
    // Filled in by hand because add() would switch the common categories off and expects the book
    // to be added.
    login->controls.add_name = "甲";
    login->controls.add_password = login->controls.add_confirmation = "pw";
    EXPECT_FALSE(login->add_book());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.contains("disk full"));
    // The book's row is absent as well. A book and its first categories are stored together or not
    // at all, so the user can try the same name again.
    EXPECT_EQ(count("select count(*) from cc_quorvindel"), 0);
    EXPECT_EQ(count("select count(*) from bb_quorvindel"), 0);
}

TEST_F(LoginTest, BadBookInputIsRefusedWithAClearMessage) {
    add("Bob", "pw");
    // If this name became part of the SQL text, it would match other books or drop the table. It
    // has to be stored, listed and used for a login as plain characters.
    const QString sql_name = "x\" or name like \"%'; drop table cc_quorvindel; --";
    struct Case {
        QString name, password, confirmation, message, title;
    };
    // "BOB" is refused because Bob exists and names are compared without case. "|||" and "；；；"
    // separate names and entries in the stored lists, so a name containing them would be read back
    // as something else. The last name has 300 characters where 255 are allowed.
    const Case cases[] = {
        {"新", "a", "b", "确认密码错啦！", "错误"},
        {"", "a", "a", "请输入用户名和密码后再提交！", "错误"},
        {"新", "", "", "请输入用户名和密码后再提交！", "错误"},
        {"BOB", "pw", "pw", "添加会员失败！该会员已存在！", "错误"},
        {"a|||b", "pw", "pw", "帐本名称不能含有“|||”或“；；；”，请换一个名称！", "错误"},
        {"a；；；", "pw", "pw", "帐本名称不能含有“|||”或“；；；”，请换一个名称！", "错误"},
        {"😀", "pw", "pw", "帐本名称含有本程序无法保存的字符，请换一个名称！", "错误"},
        {QString(300, u'帐'), "pw", "pw",
         "保存失败，数据没有写入！\n原因：内容太长：最多255个字符。", "错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.left(10).toStdString());
        messages.shown.clear();
        login->controls.add_name = c.name;
        login->controls.add_password = c.password;
        login->controls.add_confirmation = c.confirmation;
        EXPECT_FALSE(login->add_book());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].title, c.title);
    }
    // Bob alone is left, so no refused input stored a row before its message appeared.
    EXPECT_EQ(count("select count(*) from cc_quorvindel"), 1);

    // Quotes and SQL are just characters of a name.
    add(sql_name, "p'w\"");
    EXPECT_EQ(login->controls.books, QStringList({"Bob", sql_name}));
    login->choose_book(sql_name);
    login->controls.login_password = "p'w\"";
    login->password_typed();
    EXPECT_TRUE(login->log_in());
}

TEST_F(LoginTest, FailedWriteIsReportedAndNeverFollowedBySuccess) {
    test::fail_writes_when(store, "cc_quorvindel", "insert", {}, "disk full");
    login->controls.add_name = "甲";
    login->controls.add_password = login->controls.add_confirmation = "pw";
    EXPECT_FALSE(login->add_book());
    // Exactly one message, the error: the success text must not follow a failed insert.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "错误");
    EXPECT_TRUE(messages.shown[0].text.contains("disk full"));
}

// A book table that cannot be read is an error the user sees under the error title, with its
// cause, not the bare database message.
TEST_F(LoginTest, ReadFailuresAreShownAsErrorsAndChangeNothing) {
    add("甲", "pw");
    struct Case {
        const char* name;
        std::function<Result()> action;
    } cases[] = {
        {"log in",
         [&] {
             login->choose_book("甲");
             login->controls.login_password = "pw";
             login->password_typed();
             return login->log_in();
         }},
        {"add",
         [&] {
             login->controls.add_name = "乙";
             login->controls.add_password = login->controls.add_confirmation = "pw";
             return login->add_book();
         }},
        {"delete",
         [&] {
             login->controls.delete_book = "甲";
             login->controls.delete_password = "pw";
             return login->delete_book();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared before each action, so the check below that the name is still empty speaks for
        // this case alone.
        app_state().book_name.clear();
        test::fail_reads(store, "cc_quorvindel");
        messages.shown.clear();
        EXPECT_FALSE(c.action());
        // Reading has to work again before the count below, which uses the same table and would
        // otherwise not give 1.
        test::restore_reads(store, "cc_quorvindel");
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, "错误");
        EXPECT_TRUE(messages.shown[0].text.startsWith(kDbErrorText));
        // The cause is asked from the helper instead of being written out, since it depends on the
        // store in use.
        EXPECT_TRUE(messages.shown[0].text.contains(test::read_failure_words(store)));
        EXPECT_TRUE(app_state().book_name.isEmpty());
        // One row means that 甲 was not deleted and 乙 was not added.
        EXPECT_EQ(count("select count(*) from cc_quorvindel"), 1);
    }
}

// Seeding the gift categories may fail: the owner still gets in, and is told.
TEST_F(LoginTest, GiftCategoriesThatCannotBeWrittenAreShownAndTheLoginGoesOn) {
    add("甲", "pw");
    // The same failure makes add_book give up, but at a login the gift categories are an extra:
    // log_in returns true, sets the book and shows the error once.
    test::fail_writes(store, "bb_quorvindel");
    login->choose_book("甲");
    login->controls.login_password = "pw";
    login->password_typed();
    messages.shown.clear();
    EXPECT_TRUE(login->log_in());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "错误");
    EXPECT_TRUE(messages.shown[0].text.contains("disk full"));
    EXPECT_EQ(count("select count(*) from bb_quorvindel"), 0);
    EXPECT_EQ(app_state().book_name, "甲");
}

// Sets up three books: Bob, who is to be deleted; 其他, whose row names him in two lists; and Bobby,
// whose name begins with his and must not be harmed.
class DeleteBookTest : public LoginTest {
  protected:
    void SetUp() override {
        // The base set-up has to run first, as add() needs its Login and the statements below need
        // its connected store.
        LoginTest::SetUp();
        add("Bob", "pw");
        add("其他", "x");
        add("Bobby", "y");
        login->controls.login_book = "Bob";
        // "Bobby|||Bob|||" puts the longer name first, so a removal that searched for the bare
        // text "Bob" would damage Bobby's entry. The right results are "Bobby|||" and an empty wk.
        ASSERT_TRUE(
            store.execute("update cc_quorvindel set gx='Bobby|||Bob|||', wk='Bob|||' "
                          "where name='其他'"));
        // A table the program does not know, in each engine's terms.
        ASSERT_TRUE(store.execute(
            store.is_server()
                ? "create table if not exists ee_quorvindel (id bigint generated by default as "
                  "identity primary key, name citext collate \"C\", title text)"
                : "create table if not exists ee_quorvindel (id integer primary key "
                  "autoincrement, name text collate nocase, title text)"));
        // One row in each of these eight tables, plus the row add() made in cc_quorvindel, gives
        // Bob and 其他 nine rows each. The books were added without categories and have not logged
        // in, so bb_quorvindel holds nothing more.
        for (const char* table :
             {"aa_quorvindel", "bb_quorvindel", "dd_quorvindel", "ee_quorvindel", "ff_quorvindel",
              "lp_quorvindel", "txl_quorvindel", "xyk_quorvindel"}) {
            ASSERT_TRUE(store.execute(QString("insert into %1 (name) values ('Bob')").arg(table)));
            ASSERT_TRUE(store.execute(QString("insert into %1 (name) values ('其他')").arg(table)));
        }
        ASSERT_TRUE(write_text_file(remembered_file_path(),
                                    "Bob|||" + password_digest("pw") + "；；；其他|||z；；；"));
        messages.shown.clear();
    }

    // Adds up a book's rows over the nine tables. A table that can't be read counts as -1, which
    // pulls the total below 9 and so can't hide.
    int rows_of(const QString& book) {
        int n = 0;
        for (const char* table :
             {"aa_quorvindel", "bb_quorvindel", "cc_quorvindel", "dd_quorvindel", "ee_quorvindel",
              "ff_quorvindel", "lp_quorvindel", "txl_quorvindel", "xyk_quorvindel"})
            n += count(QString("select count(*) from %1 where name=?").arg(table), {book});
        return n;
    }
};

TEST_F(DeleteBookTest, WrongPasswordDeletesNothing) {
    login->controls.delete_book = "Bob";
    login->controls.delete_password = "nope";
    EXPECT_FALSE(login->delete_book());
    EXPECT_EQ(messages.texts(), QStringList({"用户名或密码错误"}));
    EXPECT_EQ(rows_of("Bob"), 9);
}

TEST_F(DeleteBookTest, DeletesEveryRowAndEveryMentionOfTheBook) {
    login->controls.delete_book = "Bob";
    login->controls.delete_password = "pw";
    ASSERT_TRUE(login->delete_book());
    EXPECT_EQ(messages.texts(), QStringList({"删除成功！"}));
    EXPECT_EQ(rows_of("Bob"), 0);
    EXPECT_EQ(rows_of("其他"), 9);
    // Both mentions in the other book's row are gone, and Bobby's name is intact.
    EXPECT_EQ(count("select count(*) from cc_quorvindel where name='其他' and gx='Bobby|||' and "
                    "wk=''"),
              1);
    EXPECT_EQ(remembered(), "其他|||z；；；");
    EXPECT_EQ(login->controls.books, QStringList({"其他", "Bobby"}));
    EXPECT_TRUE(login->controls.delete_password.isEmpty());

    // A new book of the same name (any case) starts empty.
    add("BOB", "new");
    // The name columns ignore case, so rows_of("Bob") counts BOB's rows too. A leftover of the old
    // book would push the total above the 3 expected below.
    login->choose_book("BOB");
    login->controls.login_password = "new";
    login->password_typed();
    ASSERT_TRUE(login->log_in());
    EXPECT_EQ(rows_of("Bob"), 3);  // its book row and the two seeded gift categories
}

TEST_F(DeleteBookTest, AFailingStepLeavesTheBookWhole) {
    // Only deleting from this one table fails. Rows already deleted from other tables by then must
    // come back, and the total of 9 shows that they do.
    test::fail_writes_when(store, "lp_quorvindel", "delete", {}, "locked");
    login->controls.delete_book = "Bob";
    login->controls.delete_password = "pw";
    EXPECT_FALSE(login->delete_book());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "错误");
    EXPECT_EQ(rows_of("Bob"), 9);
    EXPECT_EQ(count("select count(*) from cc_quorvindel where gx='Bobby|||Bob|||'"), 1);
    // The remembered entry goes only with a deletion that succeeds. Otherwise the book would still
    // exist but its owner would have lost the remembered login.
    EXPECT_EQ(remembered(), "Bob|||" + password_digest("pw") + "；；；其他|||z；；；");
}

// A table that cannot be read is never taken for a table that is not there: the deletion
// stops and the book stays whole rather than leave rows of a book that is gone.
TEST_F(DeleteBookTest, ATableThatCannotBeReadLeavesTheBookWhole) {
    test::fail_reads(store, "lp_quorvindel");
    login->controls.delete_book = "Bob";
    login->controls.delete_password = "pw";
    EXPECT_FALSE(login->delete_book());
    // Needed before counting: with lp_quorvindel still unreadable, rows_of would give 8 - 1 = 7
    // for a book that is whole.
    test::restore_reads(store, "lp_quorvindel");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "错误");
    EXPECT_EQ(rows_of("Bob"), 9);
    EXPECT_EQ(remembered(), "Bob|||" + password_digest("pw") + "；；；其他|||z；；；");
}

TEST(LoginWithoutStore, DataFileThatDoesNotOpenIsReportedAndKept) {
    if (test::on_server()) GTEST_SKIP() << "about a data file that does not open";
    test::TempHome home;
    test::RecordingMessenger messages;
    {
        RecordStore store;
        Login first;
        ASSERT_TRUE(store.connect());
        ASSERT_TRUE(store.execute("insert into cc_quorvindel (name,pass) values ('甲',?)",
                                  {password_digest("pw")}));
    }
    // The block above has ended the first Login and its store. Letting go of the connections makes
    // the next Login open the file anew, with the password set below.
    RecordStore::release_all();
    QFile f(data_file_path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole content is kept so that the end of the test can show that no byte of the file
    // changed.
    const QByteArray before = f.readAll();
    f.close();

    // The file is opened with the password from this variable, and a wrong one is a simple way to
    // get a data file that is present but does not open.
    qputenv("TALLOWICK_DB_PASSWORD", "not the password");
    Login login;
    // Constructing Login already reports the failure, once, with the file's path so that the user
    // knows which file is meant.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.last().startsWith(kDbOpenFailedText));
    EXPECT_TRUE(messages.last().contains(data_file_path())) << messages.last().toStdString();
    EXPECT_TRUE(login.controls.books.isEmpty());
    login.controls.login_book = "甲";
    login.controls.login_password = "pw";
    login.password_typed();
    EXPECT_FALSE(login.log_in());
    login.controls.add_name = "乙";
    login.controls.add_password = login.controls.add_confirmation = "pw";
    EXPECT_FALSE(login.add_book());
    login.controls.delete_book = "甲";
    login.controls.delete_password = "pw";
    EXPECT_FALSE(login.delete_book());
    qunsetenv("TALLOWICK_DB_PASSWORD");
    // The first message came from the constructor and is skipped. The other three come from
    // log_in, add_book and delete_book, each refusing with the same text, now without the path.
    EXPECT_EQ(messages.texts().mid(1),
              QStringList({kDbOpenFailedText, kDbOpenFailedText, kDbOpenFailedText}));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A data file that can't be opened must not be replaced by a new, empty one, as the user's
    // records are still in it.
    EXPECT_EQ(f.readAll(), before);
}

}  // namespace

// Stored forms of a book's password and of a remembered login.
#include "books/book_password.h"

#include <gtest/gtest.h>

#include <QSet>

#include "store/text.h"

using namespace tw;

namespace {

// Each row pairs a typed password with a stored form and expects one of three answers. RightButOld
// covers two cases, an Argon2 form with costs other than today's and the unsalted digest in either
// letter case, so a caller can let the user in and still know that the form should be renewed. An
// empty or malformed stored form has to give Wrong, even when the typed password is empty too.
TEST(BookPassword, EachStoredFormAcceptsItsPasswordOnly) {
    QString hash;
    ASSERT_TRUE(hash_book_password("开门 sesame", hash));
    // Made by this program with its earlier Argon2 costs (16 MiB, two passes).
    const QString older_costs =
        "$argon2id$v=19$m=16384,t=2,p=1$g8g0ol3f6y2DU3lTeAhEuw$Fx8CNzDPg9mDwiIhVuBlJEot0dq/"
        "58bpK9EfDfYHBGw";
    QString outside_gbk;  // characters the older form turned into the same bytes
    // ASSERT, because an empty form here would make the "another one" row below pass for the wrong
    // reason.
    ASSERT_TRUE(hash_book_password("🔑🔑", outside_gbk));
    const struct {
        const char* what;
        QString password;
        QString stored;
        PasswordCheck expected;
    } cases[] = {
        {"new form", "开门 sesame", hash, PasswordCheck::Right},
        {"new form, wrong", "开门 Sesame", hash, PasswordCheck::Wrong},
        {"new form, empty", "", hash, PasswordCheck::Wrong},
        {"older costs", "开门 sesame", older_costs, PasswordCheck::RightButOld},
        {"older costs, wrong", "开门 Sesame", older_costs, PasswordCheck::Wrong},
        {"older digest", "开门", password_digest("开门"), PasswordCheck::RightButOld},
        {"older digest, upper case", "开门", password_digest("开门").toUpper(),
         PasswordCheck::RightButOld},
        {"older digest, wrong", "开关", password_digest("开门"), PasswordCheck::Wrong},
        {"outside GBK, new form", "🔑🔑", outside_gbk, PasswordCheck::Right},
        {"outside GBK, another one", "🔒🔒", outside_gbk, PasswordCheck::Wrong},
        {"nothing stored", "", "", PasswordCheck::Wrong},
        {"garbage stored", "x", "$argon2id$broken", PasswordCheck::Wrong},
    };
    // The loop uses EXPECT, so one failing row is reported by its label and the rest still run.
    for (const auto& c : cases)
        EXPECT_EQ(check_book_password(c.password, c.stored), c.expected) << c.what;
    EXPECT_TRUE(hash.startsWith("$argon2id$"));
    // The same password is hashed a second time and must give different text, so a check can't
    // hash again and compare strings. It has to reuse the salt inside the stored form.
    QString again;
    ASSERT_TRUE(hash_book_password("开门 sesame", again));
    EXPECT_NE(hash, again) << "salted";
}

// What a server compares at a book's first login: the form computed here from the stored
// form's parameters and salt alone must be the stored form itself.
TEST(BookPassword, StoredFormIsComputedFromItsParametersAndSaltAlone) {
    QString hash;
    ASSERT_TRUE(hash_book_password("开门 sesame", hash));
    const QString older_costs =
        "$argon2id$v=19$m=16384,t=2,p=1$g8g0ol3f6y2DU3lTeAhEuw$Fx8CNzDPg9mDwiIhVuBlJEot0dq/"
        "58bpK9EfDfYHBGw";
    // Keeps everything up to and including the last '$'. For older_costs that is
    // "$argon2id$v=19$m=16384,t=2,p=1$g8g0ol3f6y2DU3lTeAhEuw$", which ends with the salt.
    const auto parameters = [](const QString& stored) {
        return stored.left(stored.lastIndexOf(u'$') + 1);
    };
    // Counts the characters after the last '$', 43 for older_costs, which is 32 bytes in unpadded
    // base64.
    const auto hash_chars = [](const QString& stored) {
        return int(stored.size() - stored.lastIndexOf(u'$') - 1);
    };
    const struct {
        const char* what;
        QString password;
        QString stored;
        bool same;
    } cases[] = {
        {"new form", "开门 sesame", hash, true},
        {"new form, wrong", "开门 Sesame", hash, false},
        {"older costs", "开门 sesame", older_costs, true},
        {"older costs, wrong", "开门", older_costs, false},
    };
    // A wrong password still computes successfully, because the function is never given the stored
    // hash. Only the comparison with the stored form tells right from wrong, while the parameters
    // come back unchanged at the front in both cases.
    for (const auto& c : cases) {
        QString computed;
        ASSERT_TRUE(
            stored_password_form(c.password, parameters(c.stored), hash_chars(c.stored), computed))
            << c.what;
        EXPECT_EQ(computed == c.stored, c.same) << c.what;
        EXPECT_TRUE(computed.startsWith(parameters(c.stored))) << c.what;
    }
    // Empty parameters with length 0 ask for the unsalted digest.
    QString digest;
    ASSERT_TRUE(stored_password_form("开门", "", 0, digest));
    EXPECT_EQ(digest, password_digest("开门"));

    // Each row breaks one thing in an otherwise usable request. A length of 41 is impossible
    // because 41 = 4*10 + 1, and a single leftover base64 character holds 6 bits, less than a
    // byte. m=1 is below the 8 KiB per lane that Argon2 needs.
    const struct {
        const char* what;
        QString parameters;
        int hash_chars;
    } refused[] = {
        {"no salt", "$argon2id$v=19$m=16384,t=2,p=1$", 43},
        {"four lanes", "$argon2id$v=19$m=16384,t=2,p=4$g8g0ol3f6y2DU3lTeAhEuw$", 43},
        {"short salt", "$argon2id$v=19$m=16384,t=2,p=1$g8g0ol3f$", 43},
        {"other version", "$argon2id$v=16$m=16384,t=2,p=1$g8g0ol3f6y2DU3lTeAhEuw$", 43},
        {"hash part included", older_costs, 43},
        {"no hash length", parameters(older_costs), 0},
        {"impossible hash length", parameters(older_costs), 41},
        {"below the least memory", "$argon2id$v=19$m=1,t=2,p=1$g8g0ol3f6y2DU3lTeAhEuw$", 43},
    };
    for (const auto& c : refused) {
        // Starts non-empty so that the check below proves a refusal clears the output instead of
        // leaving an earlier value in it.
        QString computed = "left over";
        EXPECT_FALSE(stored_password_form("开门", c.parameters, c.hash_chars, computed)) << c.what;
        EXPECT_TRUE(computed.isEmpty()) << c.what;
    }
}

TEST(BookPassword, RememberedLoginsAreRandomAndOnlyTheirHashIsKept) {
    // A set drops duplicates, so 20 entries after 20 rounds means that no token was repeated.
    QSet<QString> tokens;
    for (int i = 0; i < 20; ++i) {
        const RememberedLogin login = new_remembered_login();
        EXPECT_TRUE(is_remembered_token(login.token)) << login.token.toStdString();
        EXPECT_EQ(login.hash, remembered_login_hash(login.token));
        EXPECT_EQ(login.hash.size(), 64);
        EXPECT_NE(login.hash, login.token);
        tokens.insert(login.token);
    }
    EXPECT_EQ(tokens.size(), 20);
    // An older remembered digest, or anything else, has no hash: it matches no stored one.
    for (const QString& other : {password_digest("x"), QString(), QString(64, u'g')})
        EXPECT_EQ(remembered_login_hash(other), QString()) << other.toStdString();
}

}  // namespace

/*
 * Pins down how amounts and dates are turned into text, how a number is read from the start of a
 * text, and how passwords are digested. The tables lean on edge values: negative zero, halves near
 * the rounding limit, exponents, full-width digits, null dates and years outside four digits.
 */
#include "store/text.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace tw;

// 0.1 + 0.2 is slightly more than 0.3 as a double, and negative zero must lose its sign.
TEST(NumberText, WritesAmountsWithoutTrailingZeros) {
    EXPECT_EQ(number_text(200), "200");
    EXPECT_EQ(number_text(12.5), "12.5");
    EXPECT_EQ(number_text(0.1 + 0.2), "0.3");
    EXPECT_EQ(number_text(1749.5), "1749.5");
    EXPECT_EQ(number_text(-0.0), "0");
}

// Rounding is to four decimals: 1234567.891249 ends in 49 after them and goes down to .8912, while
// .89125001 is just past the half and goes up to .8913. Large values are written out in full;
// 123456789012345678 is not a double, and its nearest one is 123456789012345680.
TEST(NumberText, AmountsShowAtMostFourDecimalsAndNeverAnExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1e-8, "0"},  // below the four decimals money keeps
        {-1e-9, "0"},
        {-0.00004, "0"},  // rounds to zero: no "-0"
        {1.000000005025e-08, "0"},
        {1234567.891249, "1234567.8912"},
        {1234567.89125001, "1234567.8913"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.3333"},
        {0.00005001, "0.0001"},
        {1e12, "1000000000000"},
        {1e15 + 0.5, "1000000000000000.5"},
        {123456789012345678.0, "123456789012345680"},
        {-1234.5, "-1234.5"},
        {-0.1 - 0.2, "-0.3"},
        {-1e13, "-10000000000000"},
        {300, "300"},
        {175.5, "175.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(number_text(c.value).toStdString(), c.text) << c.value;
}

// Reading stops where the text no longer forms a number: "1e" has no exponent digits, so it gives
// 1. Full-width digits, point and minus count like the ASCII ones. A text with no leading number
// gives 0 with found false, and so does a value too large for a double.
TEST(NumberText, ReadsTheLongestLeadingNumber) {
    struct Case {
        QString text;
        double value;
        bool found;
    };
    const Case cases[] = {
        {"30元", 30, true},
        {"  -12.5abc", -12.5, true},
        {"１２．５", 12.5, true},
        {"－３", -3, true},
        {"1e3", 1000, true},
        {"1e", 1, true},
        {".5", 0.5, true},
        {"abc", 0, false},
        {"", 0, false},
        {"+", 0, false},
        {"3.", 3, true},
        {"元30", 0, false},
        // Beyond a double: no amount, never an infinity stored and summed.
        {"1e999", 0, false},
        {"－１e400元", 0, false},
        {"1e308", 1e308, true},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so the test fails if the function leaves
        // the flag untouched.
        bool found = !c.found;
        EXPECT_DOUBLE_EQ(read_number_text(c.text, &found), c.value) << c.text.toStdString();
        EXPECT_EQ(found, c.found) << c.text.toStdString();
    }
}

TEST(DateText, ChineseDateWithWeekday) {
    EXPECT_EQ(date_weekday_text(QDate(2008, 5, 3)), "2008年5月3日 周六");
    EXPECT_EQ(date_weekday_text(QDate(2024, 3, 10)), "2024年3月10日 周日");
    EXPECT_EQ(stored_date_text(QDate(2024, 3, 5)), "2024-03-05 00:00:00");
}

TEST(DateText, ShownDateIsDigitsWithoutLeadingZeros) {
    struct Case {
        QDate date;
        const char* text;
        const char* weekday;
    };
    const Case cases[] = {
        {QDate(2008, 5, 3), "2008年5月3日", "周六"},
        {QDate(2024, 12, 31), "2024年12月31日", "周二"},
        {QDate(1, 1, 1), "1年1月1日", "周一"},
        {QDate(999, 10, 9), "999年10月9日", "周三"},
        {QDate(10000, 1, 1), "10000年1月1日", "周六"},
        {QDate(-44, 3, 15), "-44年3月15日", "周五"},
        // No day: the parts read as 0, and there is no weekday to name.
        {QDate(), "0年0月0日", ""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text), weekday = QString::fromUtf8(c.weekday);
        EXPECT_EQ(date_text(c.date), text) << c.text;
        EXPECT_EQ(weekday_name(c.date), weekday) << c.text;
        // The space is there even without a weekday, so a null date gives "0年0月0日 " with a
        // trailing blank.
        EXPECT_EQ(date_weekday_text(c.date), text + u' ' + weekday) << c.text;
    }
}

// Qt's own formatting is the reference, so the expected texts are not written out. Milliseconds
// are dropped, not rounded: 23:59:59.999 stays 23:59:59. A null value gives an empty time text,
// and its date text is just " 00:00:00".
TEST(DateText, StoredTimeIsQtsPatternWrittenFaster) {
    const QDateTime cases[] = {
        QDateTime(QDate(2008, 5, 3), QTime(0, 0)),
        QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(1, 1, 1), QTime(7, 8, 9)),
        QDateTime(QDate(999, 10, 9), QTime(10, 0)),
        QDateTime(QDate(9999, 12, 31), QTime(12, 30)),
        QDateTime(QDate(10000, 1, 1), QTime(1, 2, 3)),  // beyond four digits: Qt's way
        QDateTime(QDate(-44, 3, 15), QTime(0, 0)),
        QDateTime(),
    };
    for (const QDateTime& t : cases) {
        SCOPED_TRACE(t.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(stored_time_text(t), t.toString("yyyy-MM-dd HH:mm:ss"));
        EXPECT_EQ(stored_date_text(t.date()), t.date().toString("yyyy-MM-dd") + " 00:00:00");
    }
}

// "abc" has the same bytes in ASCII and GBK, so it checks the digest alone; "中" is the case that
// depends on the encoding. The emoji has no GBK code, so fits_gbk must refuse it.
TEST(PasswordDigest, IsMd5OfTheGbkBytes) {
    EXPECT_EQ(password_digest("abc"), "9098b617171e5464c43a69093fed6963");
    // "中" is D6 D0 in GBK.
    EXPECT_EQ(password_digest("中"), "5371133ac089a4490d62b5110e7d0519");
    EXPECT_TRUE(fits_gbk("张三"));
    EXPECT_FALSE(fits_gbk("😀"));
}

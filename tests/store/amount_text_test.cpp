/*
 * Checks how typed money text and small sums become a value or a refusal, and how that outcome is
 * worded for the user. A table of inputs goes through read_amount, and the refusal, the value and
 * the presence of a reason are compared for each row. The message function is handed a finished
 * reading, while the preview function takes the raw text. No store is opened, and the tests share
 * no state.
 */
#include "store/amount_text.h"

#include <gtest/gtest.h>

#include "store/record_store.h"

using namespace tw;
using R = AmountRefusal;

TEST(ReadAmount, ReadsMoneyAsWrittenAndSumsAsTypedOrRefusesWithWhy) {
    const struct {
        const char16_t* text;
        // Must be 0 in a refused row, because the loop compares the value whether or not the text
        // was accepted.
        double value;
        R refusal;
    } cases[] = {
        {u"30", 30, R::None},
        {u"  12.5 ", 12.5, R::None},
        {u"-7", -7, R::None},
        {u".5", 0.5, R::None},
        {u"1,280", 1280, R::None},
        {u"1，280", 1280, R::None},
        {u"1,234,567.5", 1234567.5, R::None},
        {u"１２８０", 1280, R::None},
        {u"¥12.5", 12.5, R::None},
        {u"￥1,280", 1280, R::None},
        {u"-¥12", -12, R::None},
        {u"30元", 30, R::None},
        {u"￥30 元", 30, R::None},
        {u"12+8", 20, R::None},
        {u"3*4.5", 13.5, R::None},
        {u"3×4.5", 13.5, R::None},
        {u"100/3", 33.3333, R::None},
        {u"100÷4", 25, R::None},
        {u"(20+5)*2", 50, R::None},
        {u"（２０＋５）×２", 50, R::None},
        {u"2*-3", -6, R::None},
        {u"10-2-3", 5, R::None},  // left to right
        {u"2+3*4", 14, R::None},  // times before plus
        {u"0.1+0.2", 0.3, R::None},
        {u"1.23456", 1.2346, R::None},  // money keeps four decimals
        {u"900000000000000", 9e14, R::None},
        {u"", 0, R::Empty},
        {u"   ", 0, R::Empty},
        {u"30abc", 0, R::NotAmount},
        {u"abc", 0, R::NotAmount},
        {u"1e3", 0, R::NotAmount},
        {u"元", 0, R::NotAmount},
        {u"¥", 0, R::NotAmount},
        {u"12元+3", 0, R::NotAmount},
        {u"12 8", 0, R::MissingOperator},
        {u"(2)(3)", 0, R::MissingOperator},
        {u"2(3)", 0, R::MissingOperator},
        {u"12+", 0, R::Incomplete},
        {u"(3+4", 0, R::Incomplete},
        {u"1,28", 0, R::Grouping},  // a decimal comma is not guessed
        {u"1,2345", 0, R::Grouping},
        {u"1234,567", 0, R::Grouping},
        {u"1,280,5", 0, R::Grouping},
        {u"1.5,0", 0, R::Grouping},
        {u"5/0", 0, R::DivisionByZero},
        {u"5/(2-2)", 0, R::DivisionByZero},
        {u"900000000000001", 0, R::OutOfRange},
        {u"-900000000000001", 0, R::OutOfRange},
        {u"1000000000*1000000000", 0, R::OutOfRange},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const AmountReading r = read_amount(text);
        EXPECT_EQ(int(r.refusal), int(c.refusal)) << text.toStdString();
        // Allows only a few units in the last place, so 100/3 passes as 33.3333 only if the result
        // was really rounded to four decimals.
        EXPECT_DOUBLE_EQ(r.value, c.value) << text.toStdString();
        // A reason must be present exactly when the text is refused; a refusal without one would
        // leave the user nothing to read.
        EXPECT_EQ(r.reason().isEmpty(), c.refusal == R::None) << text.toStdString();
    }
}

TEST(ReadAmount, AWallOfBracketsIsRefusedNotAStackOverflow) {
    // A reader that recursed once per bracket without a limit could exhaust the stack here. The
    // expected refusal is NotAmount, although a short unclosed sum such as (3+4 gives Incomplete.
    EXPECT_EQ(read_amount(QString(100000, u'(') + u'1').refusal, R::NotAmount);
}

TEST(ReadAmount, TheRefusalNamesTheBoxAndTheTextAndThePreviewShowsWhatIsStored) {
    // The label loses its trailing colon and the typed text its outer spaces before both are
    // quoted in the message.
    EXPECT_EQ(amount_refusal_text(QStringLiteral("金额："), QStringLiteral(" 12abc "),
                                  read_amount(QStringLiteral("12abc"))),
              QStringLiteral("“金额”里的“12abc”不是数字或算式！"));
    EXPECT_EQ(amount_refusal_text(QStringLiteral("礼金"), QString(), read_amount(QString())),
              QStringLiteral("礼金不能为空！"));
    EXPECT_EQ(amount_preview_text(QStringLiteral("12+8")), QStringLiteral("= 20"));
    EXPECT_EQ(amount_preview_text(QStringLiteral("100/3")), QStringLiteral("= 33.3333"));
    EXPECT_EQ(amount_preview_text(QStringLiteral("1,28")), QStringLiteral("千位分隔符的位置不对"));
    // Blank text gives no preview at all, although read_amount refuses it as Empty, so an
    // untouched box shows no complaint.
    EXPECT_EQ(amount_preview_text(QStringLiteral(" ")), QString());
}

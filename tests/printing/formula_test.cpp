#include "printing/formula.h"

#include <gtest/gtest.h>

#include "store/text.h"

using namespace tw;

namespace {

struct Case {
    const char* formula;
    const char* expected;  // number text of the value
};

// Every value is compared as the cell shows it: in number text.
const Case kCases[] = {
    {"25", "25"},
    {"12.5*2", "25"},
    {"10/4/2", "1.25"},
    {"2^10", "1024"},
    {"2^3^2", "0"},  // two ^ in one operand
    {"3*(4+5)", "27"},
    {"(1+2)*(3+4)", "21"},
    {"((2+3)*2)^2", "100"},
    {"100*(1+0.05)^2", "110.25"},
    {"12(52+13)", "1265"},
    {"1/3*3", "0.9999999999999"},  // rounded after the division
    {"10-2-3", "5"},
    {"2*3+4*5", "26"},
    {"10-4/2", "8"},
    {"100-10-10+5", "85"},
    {"PI*2", "6.283185307"},
    {"pi*2", "6.283185307"},
    {"E", "2.718282"},
    {"2pi", "23.1415926535"},
    {"8/0", "0"},
    {"8/(2-2)", "0"},
    {"8/0.00000001", "0"},  // within 0.0000001 of 0
    {"(2+3", "3"},          // no ")": "(2" reads 0
    {"1+2)", "3"},
    {"5)(", "0"},  // a "(" with no ")" after it
    {"3*-2", "1"},
    {"2*(1-3)", "0"},  // the group's -2 is inserted as text
    {"3*", "3"},       // an operator at the end is ignored
    {"1+(8/0)", "1"},  // a failed group is 0
    {"", "0"},
    {"+", "0"},
    {"-5", "-5"},
    {"2^", "1"},         // nothing after ^ reads 0
    {"１２.5*2", "25"},  // full-width digits read as numbers
    {"１２＋３", "12"},  // but a full-width "＋" is no operator
};

}  // namespace

TEST(Formula, EvaluatesTheDocumentedCases) {
    for (const Case& c : kCases) {
        // The value to 13 digits; the grid shows it to four decimals.
        EXPECT_DOUBLE_EQ(evaluate_formula(QString::fromUtf8(c.formula)),
                         read_number_text(QString::fromUtf8(c.expected)))
            << c.formula;
    }
}

TEST(Formula, SubstitutesColumnsThenEvaluatesTheSample) {
    const QStringList headers = {"序号", "第一列", "第二列", "第三列"};
    const QStringList cells = {"1", "2", "x", "30"};
    const QString formula = "[第一列]*12(52+13)/(14-3)-[第三列]";
    const QString text = substitute_columns(formula, headers, cells);
    EXPECT_EQ(text, QString("2*12(52+13)/(14-3)-30"));
    EXPECT_EQ(evaluate_formula(text), 200);  // 2 × 1265 / 11 − 30

    // References match in any letter case; unknown titles and formula columns stay.
    EXPECT_EQ(substitute_columns("[Amount]*2+[AMOUNT]+[合计]", {"amount"}, {"12.5"}),
              QString("12.5*2+12.5+[合计]"));
    // Columns are taken from the left: a cell text naming a later column is replaced too.
    EXPECT_EQ(substitute_columns("[a]", {"a", "b"}, {"[b]", "7"}), QString("7"));
    // A reference to an empty cell reads as 0.
    EXPECT_EQ(evaluate_formula(substitute_columns("[a]+1", {"a"}, {""})), 1);
    EXPECT_EQ(evaluate_formula(substitute_columns("[收入 ↓]*2", {"收入 ↓"}, {"12.5"})), 25);
}

TEST(Formula, CountsOccurrencesWithoutOverlapInAnyCase) {
    struct {
        const char* text;
        const char* piece;
        int count;
    } cases[] = {
        {"2^3^2", "^", 2},       {"aaaa", "aa", 2}, {"aaa", "aa", 1}, {"PiPIpi", "pi", 3},
        {"收入收入", "收入", 2}, {"abc", "", 0},    {"", "^", 0},     {"收入", "入收", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(count_occurrences(QString::fromUtf8(c.text), QString::fromUtf8(c.piece)), c.count)
            << c.text << " / " << c.piece;
}

TEST(Formula, FlatEvaluationFailsWhereTheWholeFormulaGivesZero) {
    EXPECT_FALSE(evaluate_flat("8/0").has_value());
    EXPECT_FALSE(evaluate_flat("1+2^3^2").has_value());
    EXPECT_EQ(evaluate_flat("1+8/4"), 3);
    EXPECT_EQ(evaluate_flat(""), 0);
    // The final sum of terms is not rounded; every step before it is.
    EXPECT_EQ(evaluate_flat("0.1+0.2"), 0.1 + 0.2);
    EXPECT_EQ(round_13(0.1 + 0.2), 0.3);
}

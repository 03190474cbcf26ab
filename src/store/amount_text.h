#pragma once
// What an amount box holds, read the one way every amount box reads it: a number as people
// write money ("1,280", "￥12.5", "30元", full-width digits) or a sum as a calculator user types
// it ("12+8", "3×4.5", "(20+5)*2"), rounded to the four decimals money is kept with. Anything
// else is refused with why, never guessed: a value the user did not type is never stored.
#include <QString>

namespace tw {

/// The caption of most amount boxes, as their refusals name them.
inline const QString kAmountCaption = QStringLiteral("金额");

enum class AmountRefusal {
    None,
    Empty,            // nothing but blanks
    NotAmount,        // letters or other signs
    Incomplete,       // "12+", "(3", an operator with nothing after it
    MissingOperator,  // "12 8", "(2)(3)": two numbers side by side
    Grouping,         // "1,28": commas that do not group thousands
    DivisionByZero,
    OutOfRange,  // beyond ±kMaxCurrency
};

struct AmountReading {
    double value = 0;  // rounded to four decimals; 0 when refused
    AmountRefusal refusal = AmountRefusal::Empty;

    bool ok() const { return refusal == AmountRefusal::None; }
    bool empty() const { return refusal == AmountRefusal::Empty; }
    /// Why it was refused ("不是数字或算式"); empty when it was read.
    QString reason() const;
};

AmountReading read_amount(const QString& text);

/// The refusal told to the user: the box's caption (a trailing "：" is dropped), the text as
/// typed and why, e.g. “金额”里的“12abc”不是数字或算式！
QString amount_refusal_text(const QString& caption, const QString& text,
                            const AmountReading& reading);

/// What the label beside an amount box shows while typing: "= 20" for what will be stored,
/// the reason when it would be refused, nothing for an empty box.
QString amount_preview_text(const QString& text);

}  // namespace tw

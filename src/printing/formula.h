#pragma once
// Formula columns of a printed list: a title and an arithmetic formula over the printed
// columns of the same row. The evaluator works on text: it splits at operator characters in
// a fixed order and writes every intermediate value back as number text (13 digits).
#include <QString>
#include <QStringList>
#include <optional>

namespace tw {

struct CustomColumn {
    QString title;
    QString formula;
    bool operator==(const CustomColumn&) const = default;
};

/// The formula with every "[" + header + "]" (letters in any case) replaced by the cell text
/// under that header, columns taken from left to right. Unknown references stay.
QString substitute_columns(const QString& formula, const QStringList& headers,
                           const QStringList& cells);

/// The value of a formula without references; 0 when it cannot be evaluated (a division by
/// zero, two "^" in one operand, a "(" with no ")" after it).
double evaluate_formula(const QString& text);

/// A text without parentheses: "+" loosest, then "-", "*", "/", "^"; nothing when it fails.
std::optional<double> evaluate_flat(const QString& text);

/// Non-overlapping occurrences of `piece`, letters in any case; 0 for an empty piece.
int count_occurrences(const QString& text, const QString& piece);

/// A value written as number text and read back: 13 significant digits.
double round_13(double value);

}  // namespace tw

#include "printing/formula.h"

#include <QList>
#include <QStringView>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "store/text.h"

namespace tw {
namespace {

// Pieces between the occurrences of `op`: an empty text gives none, an operator at the start
// or two in a row give an empty piece, an operator at the very end gives no piece after it.
QList<QStringView> split_at(QStringView text, QChar op) {
    QList<QStringView> pieces;
    if (text.isEmpty()) return pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == op) {
            pieces << text.mid(start, i - start);
            start = i + 1;
        }
    }
    if (start < text.size()) pieces << text.mid(start);
    return pieces;
}

double read(QStringView text) { return read_number_text(text.toString()); }

// An operand with one "^" is the power of the numbers on its two sides.
std::optional<double> operand_value(QStringView operand) {
    const qsizetype caret = operand.indexOf(u'^');
    if (caret < 0) return read(operand);
    if (operand.indexOf(u'^', caret + 1) >= 0) return std::nullopt;
    return round_13(std::pow(read(operand.left(caret)), read(operand.mid(caret + 1))));
}

std::optional<double> factor_value(QStringView factor) {
    const QList<QStringView> operands = split_at(factor, u'/');
    if (operands.isEmpty()) return 0.0;
    std::vector<double> values;
    values.reserve(operands.size());
    for (QStringView o : operands) {
        std::optional<double> v = operand_value(o);
        if (!v) return std::nullopt;
        values.push_back(*v);
    }
    double running = 1;
    for (size_t i = 1; i < values.size(); ++i) {
        if (std::fabs(values[i]) <= 0.0000001) return std::nullopt;
        running = round_13(running / values[i]);
    }
    return round_13(values[0] * running);
}

std::optional<double> part_value(QStringView part) {
    const QList<QStringView> factors = split_at(part, u'*');
    if (factors.isEmpty()) return 0.0;
    std::optional<double> first = factor_value(factors[0]);
    if (!first) return std::nullopt;
    double product = 1;
    for (qsizetype i = 1; i < factors.size(); ++i) {
        std::optional<double> v = factor_value(factors[i]);
        if (!v) return std::nullopt;
        product = round_13(product * *v);
    }
    return round_13(*first * product);
}

std::optional<double> term_value(QStringView term) {
    const QList<QStringView> parts = split_at(term, u'-');
    if (parts.isEmpty()) return 0.0;
    std::optional<double> first = part_value(parts[0]);
    if (!first) return std::nullopt;
    double running = 0;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        std::optional<double> v = part_value(parts[i]);
        if (!v) return std::nullopt;
        running = round_13(running - *v);
    }
    return round_13(*first + running);
}

}  // namespace

// A step's value written back into the formula: 13 significant digits, finer than the four
// decimals an amount shows, so that a group's value is not rounded before the rest uses it.
static QString step_text(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.13g", value);
    return text == std::string_view("-0") ? QStringLiteral("0") : QString::fromLatin1(text);
}

// The same as reading step_text(value) back, without the text objects: it runs after every
// step of every formula cell.
double round_13(double value) {
    if (!std::isfinite(value)) return 0;  // "inf" and "nan" read as no number
    char text[40];
    std::snprintf(text, sizeof text, "%.13g", value);
    const double read = std::strtod(text, nullptr);
    return read == 0 ? 0.0 : read;  // no negative zero, as "-0" is written "0"
}

int count_occurrences(const QString& text, const QString& piece) {
    if (piece.isEmpty()) return 0;
    int count = 0;
    for (qsizetype at = text.indexOf(piece, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(piece, at + piece.size(), Qt::CaseInsensitive))
        ++count;
    return count;
}

QString substitute_columns(const QString& formula, const QStringList& headers,
                           const QStringList& cells) {
    QString text = formula;
    for (qsizetype c = 0; c < headers.size() && c < cells.size(); ++c) {
        const QString reference = u'[' + headers[c] + u']';
        if (text.contains(reference, Qt::CaseInsensitive))
            text.replace(reference, cells[c], Qt::CaseInsensitive);
    }
    return text;
}

std::optional<double> evaluate_flat(const QString& text) {
    const QList<QStringView> terms = split_at(text, u'+');
    if (terms.isEmpty()) return 0.0;
    std::optional<double> result = term_value(terms[0]);
    if (!result) return std::nullopt;
    double rest = 0;
    for (qsizetype i = 1; i < terms.size(); ++i) {
        std::optional<double> v = term_value(terms[i]);
        if (!v) return std::nullopt;
        rest += *v;
    }
    return *result + rest;
}

double evaluate_formula(const QString& formula) {
    QString text = formula;
    text.replace(QStringLiteral("pi"), QStringLiteral("3.1415926535"), Qt::CaseInsensitive);
    text.replace(QStringLiteral("e"), QStringLiteral("2.718282"), Qt::CaseInsensitive);
    // Innermost group first: the last "(" and the first ")" after it.
    while (text.contains(u'(') && text.contains(u')')) {
        const qsizetype open = text.lastIndexOf(u'(');
        const qsizetype close = text.indexOf(u')', open);
        if (close < 0) return 0;
        const double value = evaluate_flat(text.mid(open + 1, close - open - 1)).value_or(0);
        text.replace(open, close - open + 1, step_text(value));
    }
    return evaluate_flat(text).value_or(0);
}

}  // namespace tw

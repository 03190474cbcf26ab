/*
 * Turns the text of an amount box into a value or a reason for refusing it. read_amount brings the
 * signs to one form, strips a currency mark and hands the rest to Parser, a recursive descent over
 * expr, term and factor that computes while it reads. A refusal inside the parser is kept in
 * fail_, which ends the loops on the way out. The message and preview functions build on the
 * resulting AmountReading, so what the user sees while typing comes from the same reading as the
 * value.
 */
#include "store/amount_text.h"

#include <cmath>
#include <string>

#include "store/record_store.h"
#include "store/text.h"

namespace tw {
namespace {

constexpr char16_t kYen = 0x00A5;
constexpr char16_t kFullYen = 0xFFE5;
constexpr char16_t kYuan = u'元';
// Deeper brackets than anyone types; the limit keeps a pasted wall of "(" off the stack.
constexpr int kMaxDepth = 64;

// Full-width and calculator signs in their ASCII form; blanks of any kind as ' '.
QString normalized(const QString& text) {
    // One character comes out for each one that goes in, so the reserved size fits. For example, a
    // full-width five, 0xFF15, is 5 above 0xFF10 and becomes '5', and "3×4" becomes "3*4".
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19)
            out += QChar(u'0' + (u - 0xFF10));
        else if (u == 0xFF0B)
            out += u'+';
        else if (u == 0xFF0D || u == 0x2212)
            out += u'-';
        else if (u == 0xFF0A || u == 0x00D7)
            out += u'*';
        else if (u == 0xFF0F || u == 0x00F7)
            out += u'/';
        else if (u == 0xFF08)
            out += u'(';
        else if (u == 0xFF09)
            out += u')';
        else if (u == 0xFF0C)
            out += u',';
        else if (u == 0xFF0E || u == 0x3002)
            out += u'.';
        else if (c.isSpace())
            out += u' ';
        else
            out += c;
    }
    return out;
}

// Narrower than QChar::isDigit, which accepts digits of other scripts too. number() casts these
// characters to char for strtod, which works for ASCII digits alone.
bool is_digit(QChar c) { return c >= u'0' && c <= u'9'; }

// expr := term (+|- term)*; term := factor (*|/ factor)*; factor := (+|-) factor | number |
// "(" expr ")". The first refusal met is kept.
class Parser {
  public:
    // Keeps a reference, not a copy, so the text must outlive the parser.
    explicit Parser(const QString& text) : s_(text) {}

    AmountReading run() {
        // expr stops at the first character it cannot use, so anything left over is an error. In
        // "12 8" the rest starts with a digit and an operator is missing; in "12abc" it starts
        // with a letter and the text is no amount.
        double v = expr(0);
        skip_blanks();
        if (fail_ == AmountRefusal::None && i_ < s_.size())
            fail_ = is_digit(s_[i_]) || s_[i_] == u'(' ? AmountRefusal::MissingOperator
                                                       : AmountRefusal::NotAmount;
        if (fail_ != AmountRefusal::None) return {0, fail_};
        // Tested before the conversion to currency. isfinite is needed next to the comparison
        // because a NaN, as from infinity minus infinity, compares false with any limit. A very
        // long row of digits makes strtod return infinity.
        if (!std::isfinite(v) || std::fabs(v) > kMaxCurrency) return {0, AmountRefusal::OutOfRange};
        // Rounding happens once, at the end: "1/3*3" gives 1, while rounding each step to four
        // decimals would give 0.9999.
        return {from_currency(to_currency(v)), AmountRefusal::None};
    }

  private:
    void skip_blanks() {
        while (i_ < s_.size() && s_[i_] == u' ') ++i_;
    }
    bool failed() const { return fail_ != AmountRefusal::None; }
    // Returns 0 so that callers can refuse and return in one statement. That 0 means nothing by
    // itself; failed() tells whether a value counts.
    double refuse(AmountRefusal why) {
        if (!failed()) fail_ = why;
        return 0;
    }

    // Works from left to right: "10-3-2" goes 10, 7, 5. Products are already complete when term
    // returns, which gives * and / their precedence.
    double expr(int depth) {
        double v = term(depth);
        while (!failed()) {
            skip_blanks();
            if (i_ >= s_.size() || (s_[i_] != u'+' && s_[i_] != u'-')) break;
            const bool plus = s_[i_++] == u'+';
            const double t = term(depth);
            v = plus ? v + t : v - t;
        }
        return v;
    }

    double term(int depth) {
        double v = factor(depth);
        while (!failed()) {
            skip_blanks();
            if (i_ >= s_.size() || (s_[i_] != u'*' && s_[i_] != u'/')) break;
            const bool times = s_[i_++] == u'*';
            const double f = factor(depth);
            if (failed()) break;
            // Compares the computed divisor, so "5/(2-2)" is refused as well as "5/0".
            if (!times && f == 0) return refuse(AmountRefusal::DivisionByZero);
            v = times ? v * f : v / f;
        }
        return v;
    }

    double factor(int depth) {
        // Signs and brackets both raise the depth, so a long run of "-" is bounded too. A number
        // inside 64 brackets is read at depth 64 and passes; one bracket more brings it to 65 and
        // is refused.
        if (depth > kMaxDepth) return refuse(AmountRefusal::NotAmount);
        skip_blanks();
        if (i_ >= s_.size()) return refuse(AmountRefusal::Incomplete);
        const QChar c = s_[i_];
        if (c == u'+' || c == u'-') {
            ++i_;
            // A sign belongs to the factor after it, so "3*-2" is read as 3 times -2.
            const double f = factor(depth + 1);
            return c == u'-' ? -f : f;
        }
        if (c == u'(') {
            ++i_;
            const double v = expr(depth + 1);
            if (failed()) return 0;
            skip_blanks();
            // The end of the text means the bracket was never closed, as in "(3"; another
            // character here, as in "(3 4)", means two values stand side by side.
            if (i_ >= s_.size()) return refuse(AmountRefusal::Incomplete);
            if (s_[i_] != u')') return refuse(AmountRefusal::MissingOperator);
            ++i_;
            return v;
        }
        if (is_digit(c) || c == u'.') return number();
        return refuse(AmountRefusal::NotAmount);
    }

    // Digits, grouped by commas in threes or not at all, then a point and decimals.
    double number() {
        std::string ascii;
        int group = 0;  // digits since the start or the last comma
        bool grouped = false;
        while (i_ < s_.size() && (is_digit(s_[i_]) || s_[i_] == u',')) {
            if (s_[i_] == u',') {
                // Judges the group that ends at this comma: the first may have one to three
                // digits, later ones exactly three. "1280,000" fails with 4 digits before the
                // comma, "12,34,567" at its second comma with 2.
                if (group == 0 || group > 3 || (grouped && group != 3))
                    return refuse(AmountRefusal::Grouping);
                grouped = true;
                group = 0;
            } else {
                ascii += char(s_[i_].unicode());
                ++group;
            }
            ++i_;
        }
        // The last group has no comma after it and is checked here, which refuses "1,28".
        if (grouped && group != 3) return refuse(AmountRefusal::Grouping);
        if (i_ < s_.size() && s_[i_] == u'.') {
            ascii += '.';
            ++i_;
            while (i_ < s_.size() && is_digit(s_[i_])) ascii += char(s_[i_++].unicode());
            if (i_ < s_.size() && s_[i_] == u',') return refuse(AmountRefusal::Grouping);
        }
        // "5." and ".5" are accepted; a point needs a digit on at least one side.
        if (ascii == ".") return refuse(AmountRefusal::NotAmount);
        return std::strtod(ascii.c_str(), nullptr);
    }

    const QString& s_;
    qsizetype i_ = 0;
    AmountRefusal fail_ = AmountRefusal::None;
};

}  // namespace

QString AmountReading::reason() const {
    switch (refusal) {
        case AmountRefusal::None:
            return {};
        case AmountRefusal::Empty:
            return QStringLiteral("没有填写");
        case AmountRefusal::NotAmount:
            return QStringLiteral("不是数字或算式");
        case AmountRefusal::Incomplete:
            return QStringLiteral("算式不完整");
        case AmountRefusal::MissingOperator:
            return QStringLiteral("两个数之间缺少运算符");
        case AmountRefusal::Grouping:
            return QStringLiteral("千位分隔符的位置不对");
        case AmountRefusal::DivisionByZero:
            return QStringLiteral("除数不能为0");
        case AmountRefusal::OutOfRange:
            return QStringLiteral("超出范围（最大%1）").arg(number_text(kMaxCurrency));
    }
    return {};
}

AmountReading read_amount(const QString& text) {
    QString t = normalized(text).trimmed();
    // The default AmountReading carries the refusal Empty, so a blank box is told apart from a
    // wrong one.
    if (t.isEmpty()) return {};
    if (t.endsWith(kYuan)) t = t.chopped(1).trimmed();
    // A currency sign before the number, after its sign if it has one ("-¥12").
    const qsizetype sign = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
    qsizetype at = sign;
    while (at < t.size() && t[at] == u' ') ++at;
    // Removes the mark together with blanks before it. In "- ¥12" sign is 1 and at is 2, so two
    // characters go from position 1 and "-12" remains.
    if (at < t.size() && (t[at] == kYen || t[at] == kFullYen)) t.remove(sign, at - sign + 1);
    // A currency mark alone, such as "元", was typed text and so counts as NotAmount, not Empty.
    if (t.trimmed().isEmpty()) return {0, AmountRefusal::NotAmount};
    return Parser(t).run();
}

QString amount_refusal_text(const QString& caption, const QString& text,
                            const AmountReading& reading) {
    QString name = caption;
    while (name.endsWith(u'：') || name.endsWith(u':')) name.chop(1);
    if (reading.empty()) return name + QStringLiteral("不能为空！");
    // The arg overload with several strings fills the places in one pass, so a "%3" typed by the
    // user stays as it is.
    return QStringLiteral("“%1”里的“%2”%3！").arg(name, text.trimmed(), reading.reason());
}

QString amount_preview_text(const QString& text) {
    const AmountReading reading = read_amount(text);
    if (reading.empty()) return {};
    if (!reading.ok()) return reading.reason();
    return QStringLiteral("= ") + number_text(reading.value);
}

}  // namespace tw

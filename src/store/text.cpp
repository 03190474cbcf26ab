/*
 * Converts amounts, dates and names between their values and the text used for storage, display
 * and SQL. The functions share no state and can be called in any order. number_text writes an
 * amount in its shortest form, and read_number_text reads typed text back, full-width characters
 * included. Stored times have one fixed-width form, so for four-digit years their order as text is
 * their order in time; parse_stored_time reads that form. The GBK helpers feed password_digest,
 * and the last two functions build pieces of SQL conditions.
 */
#include "store/text.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "store/record_store.h"

namespace tw {

QString number_text(double value) {
    // Infinity and NaN have no decimals to trim, so Qt's own words for them are returned.
    if (!std::isfinite(value)) return QString::number(value);
    // Money is kept to four decimals: what lies below them (1.000000005025e-08 left by a
    // subtraction) is no amount, and no width of a number turns into an exponent.
    QString text = QString::number(value, 'f', kAmountDecimals);
    while (text.endsWith(u'0')) text.chop(1);
    // The point is always there to stop the loop above, so whole tens keep their zeros: 100 goes
    // "100.0000", "100.", "100".
    if (text.endsWith(u'.')) text.chop(1);
    // A tiny negative rest rounds to minus zero: -0.00001 becomes "-0.0000" and is trimmed to
    // "-0".
    if (text == QLatin1String("-0")) return QStringLiteral("0");
    return text;
}

// Reads the number at the start of the text and ignores what follows: "１２。５元" gives 12.5. Without
// a number the result is 0, the same as for a typed "0", so only `found`, which may be null, tells
// the two apart.
double read_number_text(const QString& text, bool* found) {
    std::string ascii;
    ascii.reserve(text.size());
    for (QChar c : text) {
        char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19) {
            ascii += char('0' + (u - 0xFF10));
        } else if (u == 0xFF0B) {
            ascii += '+';
        } else if (u == 0xFF0D) {
            ascii += '-';
        } else if (u == 0xFF0E || u == 0x3002) {
            ascii += '.';
        } else if (u == 0x3000) {
            ascii += ' ';
        } else if (u < 0x80) {
            ascii += char(u);
        } else {
            ascii += '\x01';  // stops the number
        }
    }
    // The scan marks the exact span given to strtod, which would by itself also accept
    // hexadecimal, "inf" and "nan".
    size_t i = 0, n = ascii.size();
    while (i < n && (ascii[i] == ' ' || ascii[i] == '\t' || ascii[i] == '\r' || ascii[i] == '\n'))
        ++i;
    size_t start = i;
    if (i < n && (ascii[i] == '+' || ascii[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(ascii[i]))) ++i, ++digits;
    if (i < n && ascii[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(ascii[i]))) ++i, ++digits;
    }
    // Digits on either side of the point are enough, so "-.5" and "5." are numbers, while "+" or
    // "." alone is not.
    if (digits == 0) {
        if (found) *found = false;
        return 0;
    }
    if (i < n && (ascii[i] == 'e' || ascii[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (ascii[j] == '+' || ascii[j] == '-')) ++j;
        size_t exp_digits = 0;
        while (j < n && std::isdigit(static_cast<unsigned char>(ascii[j]))) ++j, ++exp_digits;
        // An exponent counts only when digits follow it: "2e3" is 2000, while "2e+" stays 2.
        if (exp_digits > 0) i = j;
    }
    // A number too large for a double ("1e999") is no amount: it could not be stored or summed.
    const double value = std::strtod(ascii.substr(start, i - start).c_str(), nullptr);
    if (!std::isfinite(value)) {
        if (found) *found = false;
        return 0;
    }
    if (found) *found = true;
    return value;
}

// The date must be valid: Qt numbers the days 1 (Monday) to 7, but gives 0 for an invalid date,
// which has no place in the array.
QString weekday_name(const QDate& date) {
    static const char16_t* names[] = {u"周一", u"周二", u"周三", u"周四",
                                      u"周五", u"周六", u"周日"};
    return QString::fromUtf16(names[date.dayOfWeek() - 1]);
}

QString date_text(const QDate& date) {
    return QStringLiteral("%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

QString date_weekday_text(const QDate& date) { return date_text(date) + u' ' + weekday_name(date); }

namespace {

// stored_text has exactly four places for the year, so any other year has to go through Qt's
// formatting.
bool four_digit_year(const QDate& date) {
    return date.isValid() && date.year() > 0 && date.year() <= 9999;
}

// "yyyy-MM-dd HH:mm:ss" written digit by digit for a four-digit year: an import writes one
// per row, and Qt's pattern formatting costs more than the row's insert.
QString stored_text(const QDate& date, const QTime& time) {
    char16_t out[19];
    // Fills the field from its right end, padding with zeros: put(5, 3, 2) writes 3 at index 6 and
    // 0 at index 5. Digits beyond the width are dropped.
    auto put = [&out](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10) out[at + i] = char16_t(u'0' + value % 10);
    };
    put(0, date.year(), 4);
    out[4] = u'-';
    put(5, date.month(), 2);
    out[7] = u'-';
    put(8, date.day(), 2);
    out[10] = u' ';
    put(11, time.hour(), 2);
    out[13] = u':';
    put(14, time.minute(), 2);
    out[16] = u':';
    put(17, time.second(), 2);
    // The buffer has no terminating zero, so the length must be passed.
    return QString(reinterpret_cast<const QChar*>(out), 19);
}

}  // namespace

QString stored_time_text(const QDateTime& time) {
    if (time.isValid() && four_digit_year(time.date()))
        return stored_text(time.date(), time.time());
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString stored_date_text(const QDate& date) {
    if (four_digit_year(date)) return stored_text(date, QTime(0, 0));
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QDateTime parse_stored_time(const QString& text) {
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        t = QDateTime(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")), {});
    return t;
}

// Encoding alone may swap a character for a similar one, so the text must also come back unchanged
// from GBK.
bool fits_gbk(const QString& text) {
    QStringEncoder enc("GBK");
    QByteArray bytes = enc.encode(text);
    if (enc.hasError()) return false;
    QStringDecoder dec("GBK");
    return QString(dec.decode(bytes)) == text;
}

QByteArray to_gbk(const QString& text) {
    QStringEncoder enc("GBK");
    return enc.encode(text);
}

QString from_gbk(const QByteArray& bytes) {
    QStringDecoder dec("GBK");
    return dec.decode(bytes);
}

// The digest is taken over GBK bytes. With another encoding, a password holding Chinese characters
// would no longer match a digest already stored, though a plain ASCII one still would.
QString password_digest(const QString& password) {
    return QString::fromLatin1(
        QCryptographicHash::hash(to_gbk(password), QCryptographicHash::Md5).toHex());
}

// The condition has two places to bind, in this order: the characters to strip from the column's
// ends, then the name to compare with. Only the column is trimmed, so the caller passes a name
// already trimmed.
QString trimmed_name_matches(const RecordStore& store, QLatin1StringView column) {
    // trim() gives plain text on both engines: the comparison names the columns' case rule.
    if (store.is_server()) return QStringLiteral("trim(%1,?)::citext=?").arg(column);
    return QStringLiteral("trim(%1,?)=? collate nocase").arg(column);
}

// Backslashes are doubled first; done last, that would also double those put before % and _.
// "5%_a" becomes "%5\%\_a%". SQLite treats the backslash as an escape only when the LIKE has an
// escape clause. Empty text gives "%%", which matches any text.
QString contains_pattern(QString text) {
    text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    return u'%' + text + u'%';
}

}  // namespace tw

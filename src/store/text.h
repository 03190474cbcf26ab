#pragma once
// Number, date and password texts shared by every window.
#include <QDate>
#include <QDateTime>
#include <QString>

namespace tw {
class RecordStore;
}  // namespace tw

namespace tw {

/// Decimals an amount is shown with at most (money is stored with four).
inline constexpr int kAmountDecimals = 4;

/// Amount text, the one every window, total and file shows: rounded to four decimals, without
/// trailing zeros or point, never an exponent, and 0 (never "-0") for what rounds to zero.
QString number_text(double value);

/// Reads the longest leading number of text (full-width digits, signs and points count);
/// returns 0 when there is none. `found` tells whether a number was there. For settings,
/// formula cells and counts; an amount box reads with read_amount (store/amount_text.h).
double read_number_text(const QString& text, bool* found = nullptr);

/// A LIKE pattern (with ESCAPE '\\') that finds `text` anywhere, its own %, _ and \ taken
/// literally.
QString contains_pattern(QString text);

/// The blanks a name is trimmed of when it is compared (those QString::trimmed drops that people
/// type: spaces, tabs, line ends, the no-break and the ideographic space).
inline const QString kNameBlanks = QStringLiteral(" \t\n\r\v\f\u00a0\u3000");
/// "trim(column,?)=? collate nocase": the column's text, trimmed of kNameBlanks (bound first),
/// equals the trimmed name bound second, without regard to Latin case as names compare; in the
/// terms of `store`'s engine.
QString trimmed_name_matches(const RecordStore& store, QLatin1StringView column);

/// "2008年5月3日"
QString date_text(const QDate& date);
/// "2008年5月3日 周六", the date cell of lists.
QString date_weekday_text(const QDate& date);
/// "周日" .. "周六"
QString weekday_name(const QDate& date);

/// How dates are stored: "YYYY-MM-DD HH:MM:SS", sortable as text.
QString stored_time_text(const QDateTime& time);
QString stored_date_text(const QDate& date);  // midnight of that day
QDateTime parse_stored_time(const QString& text);

/// Text in the settings files' code page; false when a character cannot be held.
bool fits_gbk(const QString& text);
QByteArray to_gbk(const QString& text);
QString from_gbk(const QByteArray& bytes);

/// The book password digest: MD5 of the GBK bytes, 32 lowercase hex digits.
QString password_digest(const QString& password);

}  // namespace tw

/*
 * Holds the conversions between raw cell content and what an import works with: CSV bytes to rows,
 * sheet rows to preview rows of a fixed width, date texts to date values, and workbook day numbers
 * to date texts. read_csv uses is_utf8 to settle the encoding before it splits the text, and
 * preview_rows uses is_blank to find where the data ends. ledger_date_cell lets only plausible day
 * numbers through to date_cell_text. The functions keep no state between calls apart from constant
 * tables and patterns.
 */
#include "workbook/workbook_rows.h"

#include <QRegularExpression>
#include <cmath>

#include "store/text.h"

namespace tw {

bool is_blank(const QString& text) {
    for (QChar c : text)
        if (!c.isSpace()) return false;
    return true;
}

// Decodes each sequence and refuses the bytes at the first fault; empty and pure ASCII input pass.
// Example: E4 B8 AD starts with 4, becomes 0x138 after B8 and 0x4E2D after AD, which is valid.
bool is_utf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = p[i];
        int follow;
        unsigned int code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // C0 and C1 are left out as lead bytes because they could only spell ASCII in two
            // bytes. That is why the overlong check below needs no case for follow == 1.
            follow = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            follow = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            follow = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= follow; ++k) {
            // The bounds test comes first, so a sequence cut off by the end of the data is refused
            // without reading past it.
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((follow == 2 && code < 0x800) || (follow == 3 && code < 0x10000) ||
            (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += follow + 1;
    }
    return true;
}

// One pass over the characters with two flags. The text "a""b",c gives the fields a"b and c; empty
// input gives no rows.
SheetRows read_csv(const QByteArray& bytes) {
    QString text;
    if (is_utf8(bytes)) {
        text = QString::fromUtf8(bytes);
        // A byte order mark left in place would become part of the first title, which would then
        // match nothing.
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    } else {
        text = from_gbk(bytes);
    }
    SheetRows rows;
    QStringList row;
    QString field;
    bool quoted = false;       // inside a quoted field
    bool row_started = false;  // something of the current row was read
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // Inside quotes commas and line breaks are content. Only a quote is special: doubled it
        // stands for one, single it ends the quoted part.
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at the field's start; in 5"x it is an ordinary
        // character.
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
            row_started = true;
        } else if (c == u',') {
            row << field;
            field.clear();
            row_started = true;
        } else if (c == u'\n' || c == u'\r') {
            // CR LF counts as one line end, and a lone CR as one too. An empty line gives a row
            // with one empty field.
            if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
            row << field;
            field.clear();
            rows.push_back(std::move(row));
            row = QStringList();
            row_started = false;
        } else {
            field += c;
            row_started = true;
        }
    }
    // Takes in a last line without a line end. After a final line end both conditions are false,
    // so no extra row appears; "a," still gives two fields, because the comma set row_started.
    if (row_started || !field.isEmpty()) {
        row << field;
        rows.push_back(std::move(row));
    }
    return rows;
}

// A row whose first cell is filled starts a preview row. One with a blank first cell but a later
// filled one continues the row before it: its cells, from the first filled one on, replace those
// at the same columns. The first row blank in all `columns` ends the data.
std::vector<PreviewRow> preview_rows(const SheetRows& sheet, int columns) {
    std::vector<PreviewRow> out;
    for (size_t r = 1; r < sheet.size(); ++r) {
        const QStringList& cells = sheet[r];
        bool any = false;
        for (int i = 0; i < columns && i < cells.size(); ++i) {
            const QString& value = cells[i];
            if (!any) {
                if (is_blank(value)) continue;
                any = true;
                if (i == 0) {
                    PreviewRow row;
                    row.sheet_row = int(r) + 1;
                    // Padded to the full width, so a continuing row longer than the one that
                    // started it can still be stored by index.
                    for (int k = 0; k < columns; ++k) row.cells << QString();
                    out.push_back(std::move(row));
                }
            }
            // A continuing row before any started row has nothing to join and is dropped.
            if (!out.empty()) out.back().cells[i] = value;
        }
        if (!any) break;
    }
    return out;
}

namespace {

// Reads 1 to `most` ASCII digits at `i`; -1 when there are none.
int digits(const QString& t, qsizetype& i, int most) {
    // Moves `i` past the digits it takes. Callers that need an exact width compare `i` with where
    // it stood before.
    int value = 0, n = 0;
    while (i < t.size() && n < most && t[i] >= u'0' && t[i] <= u'9') {
        value = value * 10 + (t[i].unicode() - u'0');
        ++i;
        ++n;
    }
    return n ? value : -1;
}

void skip_spaces(const QString& t, qsizetype& i) {
    while (i < t.size() && t[i].isSpace()) ++i;
}

}  // namespace

// Reads year-month-day with - or /, optionally followed by a time, or the 年月日 form, optionally
// followed by a weekday. In each condition the end test stands before t[i++], which would
// otherwise read past the text.
std::optional<QDateTime> read_import_date(const QString& text) {
    // Parsed by hand: an import reads one of these per row.
    static const QString weekdays = QStringLiteral("日一二三四五六");
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype year_start = i;
    const int year = digits(t, i, 4);
    if (year < 0 || i - year_start != 4 || i >= t.size()) return std::nullopt;
    const QChar sep = t[i++];
    int month = -1, day = -1;
    QTime time(0, 0);
    if (sep == u'年') {
        month = digits(t, i, 2);
        if (month < 0 || i >= t.size() || t[i++] != u'月') return std::nullopt;
        day = digits(t, i, 2);
        if (day < 0 || i >= t.size() || t[i++] != u'日') return std::nullopt;
        skip_spaces(t, i);
        if (i < t.size()) {
            // Accepts exactly 周 and one weekday character at the very end, as in "2008年5月3日 周六".
            // The weekday is not compared with the date.
            if (t[i] != u'周' || i + 2 != t.size() || !weekdays.contains(t[i + 1]))
                return std::nullopt;
            i = t.size();
        }
    } else if (sep == u'-' || sep == u'/') {
        month = digits(t, i, 2);
        // Both separators must be the same: "2008-5/3" is refused.
        if (month < 0 || i >= t.size() || t[i++] != sep) return std::nullopt;
        day = digits(t, i, 2);
        if (day < 0) return std::nullopt;
        if (i < t.size()) {
            if (t[i] != u' ' && t[i] != u'T') return std::nullopt;
            while (i < t.size() && (t[i] == u' ' || t[i] == u'T')) ++i;
            const int hour = digits(t, i, 2);
            if (hour < 0 || i >= t.size() || t[i++] != u':') return std::nullopt;
            // The hour may have one digit but minutes and seconds need two: "9:05" passes, "9:5"
            // does not.
            const qsizetype minute_start = i;
            const int minute = digits(t, i, 2);
            if (minute < 0 || i - minute_start != 2) return std::nullopt;
            int second = 0;
            if (i < t.size()) {
                if (t[i++] != u':') return std::nullopt;
                const qsizetype second_start = i;
                second = digits(t, i, 2);
                if (second < 0 || i - second_start != 2) return std::nullopt;
            }
            time = QTime(hour, minute, second);
            if (!time.isValid()) return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    // Refuses anything left over, such as the fraction in "10:20:30.5". Days that do not exist,
    // such as 2008-02-30, fail the next check.
    if (i != t.size()) return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    // Wall-clock fields only: no time zone to look up for each row.
    return QDateTime(date, time, Qt::UTC);
}

// Counts days from 1899-12-30 as day 0, with the fraction as the time of day: 39571 gives
// "2008-05-03", 39571.5 gives "2008-05-03 12:00:00". floor keeps the fraction from going negative.
QString date_cell_text(double days) {
    const qint64 whole = qint64(std::floor(days));
    const QDate date = QDate(1899, 12, 30).addDays(whole);
    // Rounded, since most times have no exact binary fraction and cutting off could show a second
    // too few.
    const qint64 seconds = qint64(std::llround((days - double(whole)) * 86400.0));
    if (seconds <= 0 || seconds >= 86400) return date.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds)))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Turns a bare day number into a date text and returns other text as it came, untrimmed: "39571"
// becomes "2008-05-03", while "2008-05-03" and the eight digits "20080503" do not match the
// pattern and stay.
QString ledger_date_cell(const QString& cell) {
    static const QRegularExpression day_number(QStringLiteral("^\\d{1,7}(\\.\\d+)?$"));
    const QString t = cell.trimmed();
    if (!day_number.match(t).hasMatch()) return cell;
    const double days = t.toDouble();
    // 1900-01-01 to 9999-12-31, the days a workbook date can be.
    if (days < 2 || days >= 2958466) return cell;
    return date_cell_text(days);
}

}  // namespace tw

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

SheetRows read_csv(const QByteArray& bytes) {
    QString text;
    if (is_utf8(bytes)) {
        text = QString::fromUtf8(bytes);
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
        if (c == u'"' && field.isEmpty()) {
            quoted = true;
            row_started = true;
        } else if (c == u',') {
            row << field;
            field.clear();
            row_started = true;
        } else if (c == u'\n' || c == u'\r') {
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
    if (row_started || !field.isEmpty()) {
        row << field;
        rows.push_back(std::move(row));
    }
    return rows;
}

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
                    for (int k = 0; k < columns; ++k) row.cells << QString();
                    out.push_back(std::move(row));
                }
            }
            if (!out.empty()) out.back().cells[i] = value;
        }
        if (!any) break;
    }
    return out;
}

std::optional<QDateTime> read_import_date(const QString& text) {
    static const QRegularExpression chinese(
        QStringLiteral("^(\\d{4})年(\\d{1,2})月(\\d{1,2})日(?:\\s*周[日一二三四五六])?$"));
    static const QRegularExpression dashed(QStringLiteral(
        "^(\\d{4})([-/])(\\d{1,2})\\2(\\d{1,2})(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QString t = text.trimmed();
    QDate date;
    QTime time(0, 0);
    if (const auto m = chinese.match(t); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    } else if (const auto d = dashed.match(t); d.hasMatch()) {
        date = QDate(d.captured(1).toInt(), d.captured(3).toInt(), d.captured(4).toInt());
        if (d.hasCaptured(5)) {
            time = QTime(d.captured(5).toInt(), d.captured(6).toInt(),
                         d.hasCaptured(7) ? d.captured(7).toInt() : 0);
            if (!time.isValid()) return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    if (!date.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

QString date_cell_text(double days) {
    const qint64 whole = qint64(std::floor(days));
    const QDate date = QDate(1899, 12, 30).addDays(whole);
    const qint64 seconds = qint64(std::llround((days - double(whole)) * 86400.0));
    if (seconds <= 0 || seconds >= 86400) return date.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds)))
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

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

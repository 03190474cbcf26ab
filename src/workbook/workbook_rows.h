#pragma once
// Rows of cell texts as a workbook holds them, and the rules that turn them into the rows an
// import previews: CSV text, the continuation rule, the dates an import understands.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tw {

/// The cell texts of a sheet, row 1 first; rows may be shorter than the widest one.
using SheetRows = std::vector<QStringList>;

/// Whether text holds nothing but blanks.
bool is_blank(const QString& text);

/// Comma-separated text: quoted fields may hold commas, doubled quotes and line breaks; a row
/// ends at \n, \r\n or \r. UTF-8 (a leading BOM dropped) when the bytes are valid UTF-8,
/// otherwise GBK.
SheetRows read_csv(const QByteArray& bytes);
/// Whether the bytes read as UTF-8 without a fault.
bool is_utf8(const QByteArray& bytes);

/// A row of the import preview: the cells of its columns and the sheet row (from 1) it
/// started on.
struct PreviewRow {
    int sheet_row = 0;
    QStringList cells;
};

/// The preview of a sheet whose row 1 holds the titles: rows 2, 3, … in turn. A row whose
/// first cell is not blank starts a preview row; in a row whose first cell is blank, every
/// cell from its first non-blank one on overwrites that column of the last preview row (lost
/// when there is none yet). Reading stops at the first row whose `columns` cells are all blank.
std::vector<PreviewRow> preview_rows(const SheetRows& sheet, int columns);

/// Dates an import understands: "2008年5月3日" with or without a weekday after it,
/// "2008-5-3" and "2008/5/3", each optionally followed by a time "10:30" or "10:30:15".
/// Nothing for any other text or a day that does not exist. The fields as written (UTC, no
/// zone applied).
std::optional<QDateTime> read_import_date(const QString& text);

/// A workbook's date number (days since 1899-12-30) as "2008-05-03", with the time when
/// there is one.
QString date_cell_text(double days);
/// The date cell of a ledger row: a workbook date that came as its day number becomes
/// "2008-05-03"; any other text stays as it is.
QString ledger_date_cell(const QString& cell);

}  // namespace tw

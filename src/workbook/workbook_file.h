#pragma once
// Workbook files: writing a sheet of text cells (.xlsx) and reading the first sheet of a
// workbook (.xlsx and .ods, .xls, .csv) into rows of cell texts.
#include <QString>
#include <functional>
#include <vector>

#include "store/result.h"
#include "workbook/workbook_rows.h"

namespace tw {

/// Called now and then with the rows done so far and the rows in all.
using RowProgress = std::function<void(int done, int total)>;

/// The most characters a workbook cell holds.
inline constexpr int kMaxCellLength = 32767;

/// What a column of a written sheet holds. Amounts go in number cells and dates in date cells
/// (day numbers with a date format), so that a spreadsheet can add them up and sort them; a
/// cell of such a column whose text is no number or date (a title, an empty cell) stays text.
enum class CellKind { Text, Number, Date };

/// Writes `rows` as sheet 1 of a new .xlsx at `path` (replacing a file there). A column gets
/// its kind from `columns` (text past its end); text cells keep their text as typed (number
/// format "@": "007" stays "007"). Refuses, writing nothing, a cell longer than a workbook
/// cell holds.
Result write_workbook(const QString& path, const SheetRows& rows,
                      const std::vector<CellKind>& columns, const RowProgress& progress = {});
/// Every cell a text cell.
Result write_workbook(const QString& path, const SheetRows& rows, const RowProgress& progress = {});

/// The first sheet of the workbook at `path`, row 1 first, as the cells show it: text as it
/// is, numbers as number text, date cells as "2008-05-03" (with the time when there
/// is one), formulas as their last computed value, errors as their name ("#DIV/0!").
/// The kind is told by the content (.xlsx, .ods, .xls), else by the name (.csv).
Result read_workbook(const QString& path, SheetRows& rows);

/// The same from bytes already read, `name` standing for the file's name: .xlsx and .ods,
/// or .csv; an .xls is read from its file only.
Result read_workbook_bytes(const QByteArray& bytes, const QString& name, SheetRows& rows);

/// Whether a number format shows a date: the built-in date formats, or a format code with a
/// year, month or day part outside quotes and brackets.
bool is_date_format(size_t identifier, const QString& format);

}  // namespace tw

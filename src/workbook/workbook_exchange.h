#pragma once
// The ledger to and from workbooks, and the import window's behaviour over its values for any
// layout (preview, import, the report of rows left out). Other layouts (the address book's)
// live with their subsystem.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

#include "store/result.h"
#include "workbook/workbook_file.h"

namespace tw {

class LedgerList;
class RecordStore;

/// A preview row that was not imported, and why.
struct SkippedRow {
    int sheet_row = 0;
    QString reason;
};

struct ImportOutcome {
    Result result;  // a failure imports nothing
    int imported = 0;
    std::vector<SkippedRow> skipped;
};

/// What a kind of workbook holds and how its rows are imported.
struct WorkbookLayout {
    QString caption;     // the import window's title before a file is read
    QStringList titles;  // row 1
    /// Shows a cell of a previewed row as the data file will hold it; may be empty.
    std::function<void(PreviewRow&)> shape_preview_row;
    /// Adds the rows in one transaction; a failure imports nothing.
    std::function<ImportOutcome(RecordStore&, const std::vector<PreviewRow>&, const RowProgress&)>
        import_rows;
    /// After an import that added rows (the lists that show them refreshed); may be empty.
    std::function<void()> after_import;
};

/// The ledger's layout: 编号, 日期, 收支分类, 收入, 支出, 备注.
const WorkbookLayout& ledger_workbook();
/// What the ledger list shows, in its order (read in one pass), the id column first, titles
/// in row 1; the date with its time of day, for a date cell. A failure to read the rows is
/// shown and returned.
Result ledger_export_rows(const LedgerList& list, SheetRows& rows);
/// The kinds of the ledger export's columns: the id and the amounts numbers, the date a date.
const std::vector<CellKind>& ledger_export_kinds();

/// Adds every preview row that can become an entry to the current book, in one transaction.
/// Rows without an amount or with a date that cannot be read are left out and listed.
ImportOutcome import_ledger_rows(RecordStore& store, const std::vector<PreviewRow>& rows,
                                 const RowProgress& progress = {});

// For the layouts' imports.
/// Column `column` of a previewed row; empty past its end.
QString cell_of(const PreviewRow& row, int column);
/// Calls `progress` about a hundred times over `total` rows.
class RowTicker {
  public:
    RowTicker(const RowProgress& progress, int total);
    void row_done(int done);

  private:
    const RowProgress& progress_;
    int total_;
    int step_;
};
/// Inserts rows a hundred at a time: one statement for many rows keeps a long import quick.
/// `head` is "insert into t (a,b) values "; a failure names the sheet row its batch began at.
class BatchInsert {
  public:
    BatchInsert(RecordStore& store, QString head, int columns);
    Result add(int sheet_row, QVariantList values);
    Result flush();

  private:
    static constexpr int kRows = 100;
    RecordStore& store_;
    QString head_;
    int columns_;
    QVariantList params_;
    int count_ = 0;
    int first_row_ = 0;
};
/// "数据导入成功！…" with the count and the rows left out (the first of them, when many), for
/// an import that added rows.
QString import_report_text(const ImportOutcome& outcome);

/// The import window's values.
struct ImportForm {
    WorkbookLayout layout = ledger_workbook();
    QString path;
    QString title;
    QString status;
    QStringList headers;
    std::vector<PreviewRow> rows;
    QStringList first_row;  // of the file: tells a wrong layout
    bool progress_visible = false;
    int progress_maximum = 0;
    int progress_value = 0;
    bool can_import = false;  // "确定导入"
    bool finished = false;    // the window closes

    /// A window for `path` before its preview is read.
    static ImportForm for_file(const WorkbookLayout& layout, const QString& path);
};

/// What the window shows before the file is read, and before the rows are imported.
void begin_import_preview(ImportForm& form);
void begin_import(ImportForm& form);

/// The window opens: the caption and status, then the first sheet read into the preview. A
/// file that cannot be read is shown and leaves the preview empty; so does a sheet that
/// previews no row, told with why (its row 1 is not the layout's titles, which are named
/// beside those found, or nothing below it starts a row). A failure when there is nothing
/// to import.
Result load_import_preview(ImportForm& form);
/// "确定导入": imports the preview, shows the outcome, refreshes the ledger list after a
/// ledger import; the window closes after an import. An import that adds no row is a
/// failure that says why: every row was left out (the first of them, with their reasons),
/// after the titles expected and found when row 1 is not the layout's. A failure when
/// nothing was imported.
Result import_preview(ImportForm& form, const RowProgress& progress = {});

/// Why an import window added no rows when nothing failed.
inline const QString kNoFileChosen = QStringLiteral("没有选择文件。");
inline const QString kImportClosed = QStringLiteral("导入窗口关闭，没有导入。");

inline const QString kExportDoneText = QStringLiteral("导出成功!");
inline const QString kExportFailedText = QStringLiteral("导出失败!");
/// After an export was written (or not): the failure with its cause, or the success. The
/// written file is opened only after a success.
Result tell_export_outcome(const Result& written);

}  // namespace tw

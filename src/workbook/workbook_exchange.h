#pragma once
// The ledger and the address book to and from workbooks: the rows an export writes, the
// import window's behaviour over its values (preview, import, the report of rows left out).
#include <QString>
#include <QStringList>
#include <vector>

#include "store/result.h"
#include "workbook/workbook_file.h"

namespace tw {

class LedgerList;
class RecordStore;
struct ContactRow;

enum class WorkbookKind { Ledger, Contacts };

/// Row 1 of a workbook of that kind.
QStringList workbook_titles(WorkbookKind kind);

/// What the ledger list shows, in its order, the id column first, titles in row 1.
SheetRows ledger_export_rows(const LedgerList& list);
/// The listed contacts, the id column first, titles in row 1.
SheetRows contact_export_rows(const std::vector<ContactRow>& rows);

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

/// Adds every preview row that can become an entry to the current book, in one transaction.
/// Rows without an amount or with a date that cannot be read are left out and listed.
ImportOutcome import_ledger_rows(RecordStore& store, const std::vector<PreviewRow>& rows,
                                 const RowProgress& progress = {});
/// Adds every preview row as a contact of the current book, in one transaction; a cell too
/// long for its field refuses the whole import.
ImportOutcome import_contact_rows(RecordStore& store, const std::vector<PreviewRow>& rows,
                                  const RowProgress& progress = {});
/// "数据导入成功！…" with the count and the rows left out (the first of them, when many), for
/// an import that added rows.
QString import_report_text(const ImportOutcome& outcome);

/// The import window's values.
struct ImportForm {
    WorkbookKind kind = WorkbookKind::Ledger;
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
    static ImportForm for_file(WorkbookKind kind, const QString& path);
};

/// "EXCEL导入" / "EXCEL导入-->通讯录": the caption before a file is read.
QString import_window_caption(WorkbookKind kind);

/// The window opens: the caption and status, then the first sheet read into the preview. A
/// file that cannot be read is shown and leaves the preview empty; so does a sheet that
/// previews no row, told with why (its row 1 is not the layout's titles, which are named
/// beside those found, or nothing below it starts a row). False when there is nothing to
/// import.
bool load_import_preview(ImportForm& form);
/// "确定导入": imports the preview, shows the outcome, refreshes the ledger list after a
/// ledger import; the window closes after an import. An import that adds no row is a
/// failure that says why: every row was left out (the first of them, with their reasons),
/// after the titles expected and found when row 1 is not the layout's. False when nothing
/// was imported.
bool import_preview(ImportForm& form, const RowProgress& progress = {});

}  // namespace tw

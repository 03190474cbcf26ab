/*
 * Turns ledger rows into sheet rows for export, and takes a workbook through preview to booked
 * entries on import. An ImportForm carries the import's state: for_file sets it up,
 * load_import_preview reads the sheet into it and sets can_import, and import_preview needs that
 * flag before it hands the rows to the layout's import_rows. What is particular to one kind of
 * workbook sits in a WorkbookLayout, its titles and callbacks, so the preview and import steps do
 * not name the ledger. An unusable row is set aside with its reason and the import goes on, while
 * a store failure leaves an outcome with nothing imported.
 */
#include "workbook/workbook_exchange.h"

#include <QFileInfo>
#include <cmath>

#include "books/app_state.h"
#include "books/ledger_refresh.h"
#include "entries/entry_writer.h"
#include "ledger/ledger_list.h"
#include "store/amount_text.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

// Longest category accepted, in QString units: 255 passes, 256 leaves the row out.
constexpr int kTextField = 255;
constexpr int kShownSkipped = 20;

// A cell quoted in a message: long ones shortened.
QString quoted(const QString& text) {
    const QString t = text.trimmed();
    // A text of 25 characters or more becomes its first 24 and "…", which keeps a message line
    // short however much a cell holds.
    return t.size() > 24 ? t.left(24) + QStringLiteral("…") : t;
}

const QString kNothingImported = QStringLiteral("数据导入失败，没有导入任何行。");

// "以下3行没有导入（按工作簿的行号）：" and the first of them with their reasons.
QString left_out_text(const std::vector<SkippedRow>& skipped, bool all) {
    QString text = (all ? QStringLiteral("以下%1行都没有导入（按工作簿的行号）：")
                        : QStringLiteral("以下%1行没有导入（按工作簿的行号）："))
                       .arg(skipped.size());
    int shown = 0;
    for (const SkippedRow& s : skipped) {
        // The count is compared before it goes up, so 20 skipped rows are listed in full, while
        // with 21 the last one is replaced by "……". The heading still gives the full number.
        if (shown++ == kShownSkipped) {
            text += QStringLiteral("\n……");
            break;
        }
        // The reason is filled in last because it can quote cell text: a "%1" inside it would
        // otherwise be taken for a placeholder by the next arg().
        text += QStringLiteral("\n第%1行：%2").arg(s.sheet_row).arg(s.reason);
    }
    return text;
}

// Empty when row 1 starts with the titles of the layout; else the titles expected and found.
QString wrong_layout_text(const WorkbookLayout& layout, const QStringList& first_row) {
    const QStringList& titles = layout.titles;
    QStringList found;
    for (const QString& cell : first_row) found << cell.trimmed();
    while (!found.isEmpty() && found.constLast().isEmpty()) found.removeLast();
    // Extra columns to the right of the titles are accepted, a shorter row is not. Because a short
    // row makes `same` false here, the loop below never indexes past the end of `found`.
    bool same = found.size() >= titles.size();
    for (qsizetype i = 0; same && i < titles.size(); ++i) same = found[i] == titles[i];
    if (same) return {};
    // Shows a few cells more than expected, so that a shifted or foreign header can be recognised:
    // with 6 titles, a first row of 12 cells is cut to 10 and "……".
    const qsizetype most = titles.size() + 4;
    QStringList shown;
    for (qsizetype i = 0; i < found.size() && i < most; ++i)
        shown << (found[i].isEmpty() ? QStringLiteral("（空）") : quoted(found[i]));
    if (found.size() > most) shown << QStringLiteral("……");
    // Both texts go into one arg() call, which replaces them together, so a "%2" in a cell of the
    // file is not mistaken for a placeholder.
    return QStringLiteral("第1行不是所要的列标题。\n应有的列：%1\n文件第1行：%2")
        .arg(titles.join(u'、'), shown.isEmpty() ? QStringLiteral("（空）") : shown.join(u'、'));
}

bool blank_row(const QStringList& cells, qsizetype columns) {
    // Cells beyond `columns` are ignored and cells the row lacks count as blank, so a row with
    // text only to the right of the layout is still blank.
    for (qsizetype c = 0; c < columns && c < cells.size(); ++c)
        if (!is_blank(cells[c])) return false;
    return true;
}

// Why `sheet` previews no row (preview_rows gave none).
QString empty_preview_reason(const WorkbookLayout& layout, const SheetRows& sheet) {
    const QStringList& titles = layout.titles;
    const qsizetype columns = titles.size();
    auto blank_from = [&](size_t first) {
        for (size_t r = first; r < sheet.size(); ++r)
            if (!blank_row(sheet[r], columns)) return false;
        return true;
    };
    // The order of these checks matters. An empty sheet counts as blank from row 0, so front()
    // below is reached only with a first row; likewise a sheet of one row is blank from row 1, so
    // sheet[1] is reached only when it exists.
    if (blank_from(0))
        return QStringLiteral("文件里没有数据。\n应有的列：%1").arg(titles.join(u'、'));
    if (const QString wrong = wrong_layout_text(layout, sheet.front()); !wrong.isEmpty())
        return wrong;
    if (blank_from(1)) return QStringLiteral("第1行（列标题）下面没有数据。");
    if (blank_row(sheet[1], columns))
        return QStringLiteral("第2行是空行：导入从第2行读起，读到第一个空行为止。");
    return QStringLiteral("第2行的“%1”（第1列）是空的：每一行数据从第1列有内容的行开始。")
        .arg(titles.front());
}

// Why an import added no row: the layout when row 1 is not its titles, then the rows left out.
QString nothing_imported_reason(const WorkbookLayout& layout, const QStringList& first_row,
                                const ImportOutcome& outcome) {
    QStringList parts;
    if (const QString wrong = wrong_layout_text(layout, first_row); !wrong.isEmpty())
        parts << wrong;
    // Both parts can appear together: wrong titles do not stop an import by themselves, but they
    // often explain why the rows below could not be read.
    if (!outcome.skipped.empty()) parts << left_out_text(outcome.skipped, true);
    if (parts.isEmpty()) parts << QStringLiteral("预览里没有行。");
    return parts.join(u'\n');
}

}  // namespace

QString cell_of(const PreviewRow& row, int column) {
    // Rows may hold fewer cells than the layout has columns; a missing cell reads as empty text.
    return column < row.cells.size() ? row.cells[column] : QString();
}

// The step limits progress calls to about a hundred, and its minimum of 1 keeps row_done from
// dividing by zero when there are fewer than 100 rows. With 1055 rows the step is 10.
RowTicker::RowTicker(const RowProgress& progress, int total)
    : progress_(progress), total_(total), step_(std::max(1, total / 100)) {}

void RowTicker::row_done(int done) {
    // The last row is reported even when it is no multiple of the step, so the bar ends full: 1055
    // rows report 10, 20 … 1050 and then 1055.
    if (progress_ && (done % step_ == 0 || done == total_)) progress_(done, total_);
}

BatchInsert::BatchInsert(RecordStore& store, QString head, int columns)
    : store_(store), head_(std::move(head)), columns_(columns) {}

// Collects one row's values, in the column order of the statement head, and writes when kRows rows
// are waiting. A smaller remainder stays in memory until flush() is called, so callers end with a
// flush().
Result BatchInsert::add(int sheet_row, QVariantList values) {
    if (count_ == 0) first_row_ = sheet_row;
    params_ += std::move(values);
    return ++count_ == kRows ? flush() : Result();
}

Result BatchInsert::flush() {
    if (count_ == 0) return {};
    Result r = store_.execute(head_ + placeholder_rows(columns_, count_), params_);
    // One statement covers the whole batch, so the message can name only the sheet row the batch
    // starts at, not the row that failed.
    if (!r) r = Result::failure(QStringLiteral("第%1行起：%2").arg(first_row_).arg(r.error()));
    // Cleared after a failure too, so the next add() starts a new batch and does not send the same
    // rows again.
    params_.clear();
    count_ = 0;
    return r;
}

// The order of the titles is a contract: the date callback and import_ledger_rows address cells by
// position (1 date, 2 category, 3 income, 4 expense, 5 note). Column 0 must be in the header but
// its value is not used for the new entry. Built once, on first use.
const WorkbookLayout& ledger_workbook() {
    static const WorkbookLayout layout{
        QStringLiteral("EXCEL导入"),
        {QStringLiteral("编号"), QStringLiteral("日期"), QStringLiteral("收支分类"),
         QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("备注")},
        [](PreviewRow& row) { row.cells[1] = ledger_date_cell(row.cells[1]); },
        [](RecordStore& store, const std::vector<PreviewRow>& rows, const RowProgress& progress) {
            return import_ledger_rows(store, rows, progress);
        },
        [] { refresh_ledger_list(); }};
    return layout;
}

Result ledger_export_rows(const LedgerList& list, SheetRows& rows) {
    rows.clear();
    rows.reserve(size_t(list.row_count()) + 1);
    // The import's own titles form the first row, so an exported file has the header that the
    // import looks for.
    rows.push_back(ledger_workbook().titles);
    const Result read = list.read_in_order([&](int r) {
        QStringList cells;
        cells.reserve(kLedgerSheetColumnCount);
        for (int c = 0; c < kLedgerSheetColumnCount; ++c) cells << list.cell_text(r, c);
        // The list's display text for the date gives way to the stored form; a row without a valid
        // date keeps the text the list shows.
        if (const QDateTime when = list.date_time(r); when.isValid())
            cells[kColumnDate] = stored_time_text(when);
        rows.push_back(std::move(cells));
    });
    if (!read) {
        // Rows read before the failure are dropped, so a partial ledger cannot be written out as
        // if it were whole. The failure has been shown by the time the caller gets it.
        rows.clear();
        show_store_failure(read);
    }
    return read;
}

const std::vector<CellKind>& ledger_export_kinds() {
    // One kind per title of ledger_workbook(), in the same order; a change to one list needs the
    // same change in the other.
    static const std::vector<CellKind> kinds = {CellKind::Number, CellKind::Date,   CellKind::Text,
                                                CellKind::Number, CellKind::Number, CellKind::Text};
    return kinds;
}

// Works in two phases inside one transaction: first each row is checked and becomes an entry or a
// skipped row, then add_all writes the entries together. Progress counts checked rows, skipped
// ones included, so it reaches the total before the writing starts.
ImportOutcome import_ledger_rows(RecordStore& store, const std::vector<PreviewRow>& rows,
                                 const RowProgress& progress) {
    ImportOutcome out;
    const QString book = app_state().book_name;
    RowTicker ticker(progress, int(rows.size()));
    out.result = in_transaction(store, [&]() -> Result {
        std::vector<NewEntry> entries;
        std::vector<int> sheet_rows;
        entries.reserve(rows.size());
        sheet_rows.reserve(rows.size());
        int done = 0;
        for (const PreviewRow& row : rows) {
            ticker.row_done(++done);
            const QString date_cell = cell_of(row, 1);
            const std::optional<QDateTime> when = read_import_date(date_cell);
            if (!when) {
                out.skipped.push_back(
                    {row.sheet_row,
                     is_blank(date_cell)
                         ? QStringLiteral("没有日期")
                         : QStringLiteral("日期无法识别：%1").arg(quoted(date_cell))});
                continue;
            }
            const QString income = cell_of(row, 3), expense = cell_of(row, 4);
            // A filled expense cell decides the side, even when income is filled as well: income 5
            // with expense 3 is read as an expense of 3, and the 5 is ignored.
            const bool is_expense = !is_blank(expense);
            if (!is_expense && is_blank(income)) {
                out.skipped.push_back({row.sheet_row, QStringLiteral("收入和支出都没有金额")});
                continue;
            }
            const QString amount_cell = is_expense ? expense : income;
            const AmountReading reading = read_amount(amount_cell);
            if (!reading.ok()) {
                out.skipped.push_back(
                    {row.sheet_row,
                     QStringLiteral("金额%1：%2").arg(reading.reason(), quoted(amount_cell))});
                continue;
            }
            const double amount = reading.value;
            const QString category = cell_of(row, 2);
            if (category.size() > kTextField) {
                out.skipped.push_back(
                    {row.sheet_row, QStringLiteral("收支分类超过%1个字符").arg(kTextField)});
                continue;
            }
            NewEntry& entry = entries.emplace_back();
            entry.date = *when;
            entry.side = is_expense ? kExpense : kIncome;
            entry.amount = amount;
            entry.category = category;
            entry.note = cell_of(row, 5);
            // Kept parallel to `entries`, since skipped rows make the two numberings drift apart:
            // if sheet row 3 of rows 2 to 4 is skipped, entry 1 is sheet row 4, and a failure at
            // index 1 is reported as row 4.
            sheet_rows.push_back(row.sheet_row);
            ++out.imported;
        }
        size_t failed = 0;
        if (Result r = EntryWriter(store, book).add_all(entries, &failed); !r)
            return Result::failure(
                QStringLiteral("第%1行：%2").arg(sheet_rows[failed]).arg(r.error()));
        return {};
    });
    if (!out.result) {
        // The count went up while rows were being checked, before anything was written, so a
        // failed write has to take it back.
        out.imported = 0;
        out.skipped.clear();
    }
    return out;
}

QString import_report_text(const ImportOutcome& outcome) {
    QString text = QStringLiteral("数据导入成功！共导入%1行。").arg(outcome.imported);
    if (outcome.skipped.empty()) return text;
    return text + u'\n' + left_out_text(outcome.skipped, false);
}

ImportForm ImportForm::for_file(const WorkbookLayout& layout, const QString& path) {
    ImportForm form;
    form.layout = layout;
    form.path = path;
    form.title = layout.caption;
    form.headers = layout.titles;
    return form;
}

void begin_import_preview(ImportForm& form) {
    // Separate from the loading so that the status can be shown before the file is read;
    // load_import_preview sets it again, which changes nothing.
    form.status = QStringLiteral("正在提取数据,请稍候...");
}

void begin_import(ImportForm& form) {
    form.status = QStringLiteral("正在导入数据,请稍候...");
    form.progress_visible = true;
    form.progress_maximum = int(form.rows.size());
    form.progress_value = 0;
}

Result load_import_preview(ImportForm& form) {
    begin_import_preview(form);
    const QString name = QFileInfo(form.path).fileName();
    form.title = QStringLiteral("数据导入（%1）").arg(name);
    form.headers = form.layout.titles;
    // What an earlier load left is cleared before reading, so a failed read leaves a form without
    // rows that cannot be imported.
    form.rows.clear();
    form.first_row.clear();
    form.can_import = false;
    SheetRows sheet;
    if (Result r = read_workbook(form.path, sheet); !r) {
        form.status = QStringLiteral("数据提取失败");
        show_failure(QStringLiteral("无法读取文件“%1”。").arg(name), r);
        return r;
    }
    // Kept in the form because `sheet` ends with this function, while import_preview may later
    // need the header row to explain why nothing was imported.
    if (!sheet.empty()) form.first_row = sheet.front();
    form.rows = preview_rows(sheet, int(form.headers.size()));
    if (form.rows.empty()) {
        form.status = QStringLiteral("没有可以导入的行");
        const Result empty = Result::failure(empty_preview_reason(form.layout, sheet));
        show_failure(QStringLiteral("文件“%1”里没有可以导入的行。").arg(name), empty);
        return empty;
    }
    if (form.layout.shape_preview_row)
        for (PreviewRow& row : form.rows) form.layout.shape_preview_row(row);
    form.status = QStringLiteral("数据提取完成");
    form.can_import = true;
    return {};
}

Result import_preview(ImportForm& form, const RowProgress& progress) {
    // The flag is taken away after an import that ran through, so a second call cannot book the
    // same rows twice. This failure is returned without a message, unlike the ones below.
    if (!form.can_import) return Result::failure(QStringLiteral("没有可以导入的行。"));
    begin_import(form);
    RecordStore store;
    if (Result r = store.connect(); !r) {
        form.progress_visible = false;
        form.status = QStringLiteral("数据导入失败");
        show_store_failure(r);
        return r;
    }
    // The form's value is updated first, so a callback that redraws from the form sees the current
    // count. The caller's callback may be empty.
    const RowProgress tick = [&](int done, int total) {
        form.progress_value = done;
        if (progress) progress(done, total);
    };
    const ImportOutcome outcome = form.layout.import_rows(store, form.rows, tick);
    form.progress_visible = false;
    // can_import stays set here, as after a failed connection, so the same preview can be tried
    // again.
    if (!outcome.result) {
        form.status = QStringLiteral("数据导入失败");
        show_failure(kNothingImported, outcome.result);
        return outcome.result;
    }
    if (outcome.imported == 0) {  // the same rows would be left out again
        form.status = QStringLiteral("没有导入任何行");
        form.can_import = false;
        const Result none =
            Result::failure(nothing_imported_reason(form.layout, form.first_row, outcome));
        show_failure(kNothingImported, none);
        return none;
    }
    form.status = QStringLiteral("数据导入完成");
    form.can_import = false;
    form.finished = true;
    messenger().show(import_report_text(outcome), {},
                     outcome.skipped.empty() ? MessageIcon::Information : MessageIcon::Warning);
    // Runs only after rows were imported, once the report has been handed to the messenger; a
    // layout may leave it unset.
    if (form.layout.after_import) form.layout.after_import();
    return {};
}

Result tell_export_outcome(const Result& written) {
    if (!written) {
        show_failure(kExportFailedText, written);
        return written;
    }
    messenger().show(kExportDoneText, {}, MessageIcon::Information);
    return {};
}

}  // namespace tw

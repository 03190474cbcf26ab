#include "workbook/workbook_exchange.h"

#include <QFileInfo>
#include <cmath>

#include "books/app_state.h"
#include "books/ledger_refresh.h"
#include "contacts/contacts.h"
#include "ledger/ledger_list.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/text.h"

namespace tw {
namespace {

constexpr int kTextField = 255;
constexpr int kShownSkipped = 20;

// A cell quoted in a message: long ones shortened.
QString quoted(const QString& text) {
    const QString t = text.trimmed();
    return t.size() > 24 ? t.left(24) + QStringLiteral("…") : t;
}

// Calls `progress` about a hundred times over `total` rows.
class Ticker {
  public:
    Ticker(const RowProgress& progress, int total)
        : progress_(progress), total_(total), step_(std::max(1, total / 100)) {}
    void row_done(int done) {
        if (progress_ && (done % step_ == 0 || done == total_)) progress_(done, total_);
    }

  private:
    const RowProgress& progress_;
    int total_;
    int step_;
};

QString cell_of(const PreviewRow& row, int column) {
    return column < row.cells.size() ? row.cells[column] : QString();
}

}  // namespace

QStringList workbook_titles(WorkbookKind kind) {
    if (kind == WorkbookKind::Contacts) return kContactColumnTitles;
    return {QStringLiteral("编号"), QStringLiteral("日期"), QStringLiteral("收支分类"),
            QStringLiteral("收入"), QStringLiteral("支出"), QStringLiteral("备注")};
}

SheetRows ledger_export_rows(const LedgerList& list) {
    SheetRows rows;
    rows.reserve(size_t(list.row_count()) + 1);
    rows.push_back(workbook_titles(WorkbookKind::Ledger));
    for (int r = 0; r < list.row_count(); ++r) {
        QStringList cells;
        cells.reserve(kLedgerColumnCount);
        for (int c = 0; c < kLedgerColumnCount; ++c) cells << list.cell_text(r, c);
        rows.push_back(std::move(cells));
    }
    return rows;
}

SheetRows contact_export_rows(const std::vector<ContactRow>& contacts) {
    SheetRows rows;
    rows.reserve(contacts.size() + 1);
    rows.push_back(workbook_titles(WorkbookKind::Contacts));
    for (const ContactRow& c : contacts) rows.push_back(c.cells());
    return rows;
}

namespace {

// Inserts rows a hundred at a time: one statement for many rows keeps a long import quick.
class BatchInsert {
  public:
    BatchInsert(RecordStore& store, QString head, int columns)
        : store_(store), head_(std::move(head)), columns_(columns) {}
    Result add(int sheet_row, QVariantList values) {
        if (count_ == 0) first_row_ = sheet_row;
        params_ += std::move(values);
        return ++count_ == kRows ? flush() : Result();
    }
    Result flush() {
        if (count_ == 0) return {};
        QString sql = head_;
        const QString one = QStringLiteral("(?") + QStringLiteral(",?").repeated(columns_ - 1) +
                            QStringLiteral(")");
        for (int i = 0; i < count_; ++i) sql += (i ? QStringLiteral(",") : QString()) + one;
        Result r = store_.execute(sql, params_);
        if (!r) r = Result::failure(QStringLiteral("第%1行起：%2").arg(first_row_).arg(r.error()));
        params_.clear();
        count_ = 0;
        return r;
    }

  private:
    static constexpr int kRows = 100;
    RecordStore& store_;
    QString head_;
    int columns_;
    QVariantList params_;
    int count_ = 0;
    int first_row_ = 0;
};

}  // namespace

ImportOutcome import_ledger_rows(RecordStore& store, const std::vector<PreviewRow>& rows,
                                 const RowProgress& progress) {
    ImportOutcome out;
    const QString book = app_state().book_name;
    Ticker ticker(progress, int(rows.size()));
    out.result = in_transaction(store, [&]() -> Result {
        BatchInsert insert(
            store, QStringLiteral("insert into aa_quorvindel (fl,qqqq,ttime,bs,name,lc) values "),
            6);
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
            const bool is_expense = !is_blank(expense);
            if (!is_expense && is_blank(income)) {
                out.skipped.push_back({row.sheet_row, QStringLiteral("收入和支出都没有金额")});
                continue;
            }
            const QString amount_cell = is_expense ? expense : income;
            bool found = false;
            const double amount = read_number_text(amount_cell, &found);
            if (!found) {
                out.skipped.push_back(
                    {row.sheet_row, QStringLiteral("金额不是数字：%1").arg(quoted(amount_cell))});
                continue;
            }
            if (!std::isfinite(amount) || std::fabs(amount) > kMaxCurrency) {
                out.skipped.push_back(
                    {row.sheet_row, QStringLiteral("金额超出范围：%1").arg(quoted(amount_cell))});
                continue;
            }
            const QString category = cell_of(row, 2);
            if (category.size() > kTextField) {
                out.skipped.push_back(
                    {row.sheet_row, QStringLiteral("收支分类超过%1个字符").arg(kTextField)});
                continue;
            }
            if (Result r = insert.add(row.sheet_row,
                                      {is_expense ? kExpense : kIncome, to_currency(amount),
                                       stored_time_text(*when), cell_of(row, 5), book, category});
                !r)
                return r;
            ++out.imported;
        }
        return insert.flush();
    });
    if (!out.result) {
        out.imported = 0;
        out.skipped.clear();
    }
    return out;
}

ImportOutcome import_contact_rows(RecordStore& store, const std::vector<PreviewRow>& rows,
                                  const RowProgress& progress) {
    ImportOutcome out;
    const QString book = app_state().book_name;
    // xm, xb, gj, dz, tel, qq hold at most these many characters; bs any.
    static const int limits[] = {kTextField, 6, kTextField, kTextField, kTextField, kTextField};
    const QStringList titles = workbook_titles(WorkbookKind::Contacts);
    for (const PreviewRow& row : rows)
        for (int c = 1; c <= 6; ++c)
            if (cell_of(row, c).size() > limits[c - 1]) {
                out.result = Result::failure(QStringLiteral("第%1行的“%2”超过%3个字符。")
                                                 .arg(row.sheet_row)
                                                 .arg(titles[c])
                                                 .arg(limits[c - 1]));
                return out;
            }
    Ticker ticker(progress, int(rows.size()));
    out.result = in_transaction(store, [&]() -> Result {
        BatchInsert insert(
            store,
            QStringLiteral("insert into txl_quorvindel (xm,name,xb,gj,dz,tel,qq,bs) values "), 8);
        int done = 0;
        for (const PreviewRow& row : rows) {
            ticker.row_done(++done);
            if (Result r =
                    insert.add(row.sheet_row, {cell_of(row, 1), book, cell_of(row, 2),
                                               cell_of(row, 3), cell_of(row, 4), cell_of(row, 5),
                                               cell_of(row, 6), cell_of(row, 7)});
                !r)
                return r;
            ++out.imported;
        }
        return insert.flush();
    });
    if (!out.result) out.imported = 0;
    return out;
}

QString import_report_text(const ImportOutcome& outcome) {
    QString text = QStringLiteral("数据导入成功！共导入%1行。").arg(outcome.imported);
    if (outcome.skipped.empty()) return text;
    text += QStringLiteral("\n以下%1行没有导入（按工作簿的行号）：").arg(outcome.skipped.size());
    int shown = 0;
    for (const SkippedRow& s : outcome.skipped) {
        if (shown++ == kShownSkipped) {
            text += QStringLiteral("\n……");
            break;
        }
        text += QStringLiteral("\n第%1行：%2").arg(s.sheet_row).arg(s.reason);
    }
    return text;
}

ImportForm ImportForm::for_file(WorkbookKind kind, const QString& path) {
    ImportForm form;
    form.kind = kind;
    form.path = path;
    form.title = import_window_caption(kind);
    form.headers = workbook_titles(kind);
    return form;
}

QString import_window_caption(WorkbookKind kind) {
    return kind == WorkbookKind::Contacts ? QStringLiteral("EXCEL导入-->通讯录")
                                          : QStringLiteral("EXCEL导入");
}

bool load_import_preview(ImportForm& form) {
    form.status = QStringLiteral("正在提取数据,请稍候...");
    form.title = QStringLiteral("数据导入（%1）").arg(QFileInfo(form.path).fileName());
    form.headers = workbook_titles(form.kind);
    form.rows.clear();
    form.can_import = false;
    SheetRows sheet;
    if (Result r = read_workbook(form.path, sheet); !r) {
        form.status = QStringLiteral("数据提取失败");
        show_failure(QStringLiteral("无法读取文件“%1”。").arg(QFileInfo(form.path).fileName()), r);
        return false;
    }
    form.rows = preview_rows(sheet, int(form.headers.size()));
    if (form.kind == WorkbookKind::Ledger)
        for (PreviewRow& row : form.rows) row.cells[1] = ledger_date_cell(row.cells[1]);
    form.status = QStringLiteral("数据提取完成");
    form.can_import = true;
    return true;
}

bool import_preview(ImportForm& form, const RowProgress& progress) {
    if (!form.can_import) return false;
    form.status = QStringLiteral("正在导入数据,请稍候...");
    form.progress_visible = true;
    form.progress_maximum = int(form.rows.size());
    form.progress_value = 0;
    RecordStore store;
    if (Result r = store.connect(); !r) {
        form.progress_visible = false;
        form.status = QStringLiteral("数据导入失败");
        show_store_failure(r);
        return false;
    }
    const RowProgress tick = [&](int done, int total) {
        form.progress_value = done;
        if (progress) progress(done, total);
    };
    const ImportOutcome outcome = form.kind == WorkbookKind::Contacts
                                      ? import_contact_rows(store, form.rows, tick)
                                      : import_ledger_rows(store, form.rows, tick);
    form.progress_visible = false;
    if (!outcome.result) {
        form.status = QStringLiteral("数据导入失败");
        show_failure(QStringLiteral("数据导入失败，没有导入任何行。"), outcome.result);
        return false;
    }
    form.status = QStringLiteral("数据导入完成");
    form.can_import = false;
    form.finished = true;
    messenger().show(import_report_text(outcome), {},
                     outcome.skipped.empty() ? MessageIcon::Information : MessageIcon::Warning);
    if (form.kind == WorkbookKind::Ledger) refresh_ledger_list();
    return true;
}

}  // namespace tw

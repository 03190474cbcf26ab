#pragma once
// Bill import (帐单导入): the CSV bills of WeChat Pay and Alipay, and any other CSV or workbook
// through a column mapping the user saves under a name. Rows are previewed with their side,
// a category proposed by the book's rules and a duplicate flag, then added in one transaction.
#include <QString>
#include <QStringList>
#include <vector>

#include "store/result.h"
#include "workbook/bill_parse.h"

namespace tw {

/// The window "帐单导入".
struct BillImportForm {
    QString path;
    QStringList layouts;  // 微信支付, 支付宝, the saved mappings, 新建映射…
    QString layout;       // chosen; empty: found from the header
    std::vector<BillColumns> mappings;
    bool refunds_reduce = false;

    // 新建映射…: the titles of the file and the mapping being made.
    QStringList file_columns;
    BillColumns mapping;

    QString found;  // the layout the preview was read with
    QString status;
    std::vector<BillRow> rows;
    std::vector<LeftOutRow> left_out;
    BillContext context;
    bool can_import = false;

    // Kept to judge the rows again when the refund choice changes.
    std::vector<BillLine> lines;
    std::vector<LeftOutRow> unreadable;

    /// The categories a row of `side` may take.
    QStringList categories_of(const QString& side) const;
    /// The preview's cells of row `row`: 导入 (empty: a tick box), 日期, 收支, 金额 (with what
    /// a refund reduced), 交易对方, 备注, 分类, 重复.
    QStringList preview_cells(size_t row) const;
    /// What the tick box of row `row` says to a screen reader: "导入" or "不导入".
    QString tick_text(size_t row) const;
    /// The cells of left-out row `row`: 行, 内容, 不导入的原因.
    QStringList left_out_cells(size_t row) const;
};

/// The window opens: the layouts and the book's categories. A failure is shown.
Result load_bill_import(BillImportForm& form);
/// Reads `form.path` with the chosen layout (or the one its header shows) into the preview.
/// A file that cannot be read, or holds no header of a known layout, is told; with
/// 新建映射… the file's titles are offered for the mapping instead.
Result load_bill(BillImportForm& form);
/// The refund check box changed: the rows judged again, keeping the user's ticks and categories.
void set_refunds_reduce(BillImportForm& form, bool reduce);
/// The user chose `category` for preview row `row`; other rows of that counterparty still
/// showing their proposal take it too.
void set_row_category(BillImportForm& form, int row, const QString& category);
/// "保存映射": keeps `form.mapping` under its name (replacing one of that name) and reads the
/// file with it. Refused, with why, when it lacks a name, a date or an amount.
Result save_bill_mapping(BillImportForm& form);

struct BillOutcome {
    int added = 0;
    int duplicates = 0;  // unticked duplicates
    int unticked = 0;    // other rows the user unticked
    QStringList new_categories;
};
/// "导入": the ticked rows in one transaction with the categories they need that the book
/// lacks (created), their transaction ids and the rules learned from corrected categories;
/// then tells what was added, skipped and left out. A failure adds nothing.
Result import_bill(BillImportForm& form, BillOutcome& outcome);
/// The message after an import.
QString bill_report_text(const BillOutcome& outcome, const std::vector<LeftOutRow>& left);

/// The step that makes the table the bill import keeps its ids, rules and mappings in.
Result step_bill_import();

}  // namespace tw

#pragma once
// Bill import (帐单导入): the CSV bills of WeChat Pay and Alipay, and any other CSV or workbook
// through a column mapping the user saves under a name. Rows are previewed with their side,
// a category proposed by the book's rules, the payment account their payment text stands for
// and a duplicate flag, then added in one transaction that moves the accounts' balances; a
// transfer between the user's own places moves two balances and books no entry.
#include <QString>
#include <QStringList>
#include <vector>

#include "store/result.h"
#include "workbook/bill_parse.h"

namespace tw {

/// A payment text of the bill and the account it is booked on (帐户对应).
struct AccountChoice {
    QString text;      // as the bill writes it: "招商银行信用卡(1234)", "零钱"
    QString proposed;  // what was proposed for it
    QString account;   // an account of the book, or 现金 (no account)
    int rows = 0;      // preview rows that name it
};

/// The window "帐单导入".
struct BillImportForm {
    QString path;
    QStringList layouts;  // 微信支付, 支付宝, the saved mappings, 新建映射…
    QString layout;       // chosen; empty: found from the header
    std::vector<BillColumns> mappings;
    bool refunds_reduce = false;
    bool transfers = true;  // transfers between the user's own places booked as transfers

    // 新建映射…: the titles of the file and the mapping being made.
    QStringList file_columns;
    BillColumns mapping;

    QString found;  // the layout the preview was read with
    QString status;
    std::vector<BillRow> rows;
    std::vector<LeftOutRow> left_out;
    BillContext context;
    std::vector<AccountChoice> account_choices;  // in the order the file names them
    bool can_import = false;

    // Kept to judge the rows again when the refund choice changes.
    std::vector<BillLine> lines;
    std::vector<LeftOutRow> unreadable;

    /// The categories a row of `side` may take.
    QStringList categories_of(const QString& side) const;
    /// What a payment text may be booked on: 现金, then the book's accounts.
    QStringList account_items() const;
    /// The account chosen for payment text `text` (现金 for none).
    QString account_of(const QString& text) const;
    /// The preview's cells of row `row`: 导入 (empty: a tick box), 日期, 收支, 金额 (with what
    /// a refund reduced), 交易对方, 备注, 分类, 帐户 ("A → B" for a transfer), 重复.
    QStringList preview_cells(size_t row) const;
    /// What the tick box of row `row` says to a screen reader: "导入" or "不导入".
    QString tick_text(size_t row) const;
    /// The cells of left-out row `row`: 行, 内容, 不导入的原因.
    QStringList left_out_cells(size_t row) const;
    /// The cells of 帐户对应 row `row`: 帐单中的支付方式, 帐户, 行数.
    QStringList account_cells(size_t row) const;
    /// The cells of 规则 row `row`: 收支, 包含文字, 分类.
    QStringList rule_cells(size_t row) const;
    const std::vector<CategoryRule>& rules() const { return context.rules; }
};

/// The window opens: the layouts and the book's categories. A failure is shown.
Result load_bill_import(BillImportForm& form);
/// Reads `form.path` with the chosen layout (or the one its header shows) into the preview.
/// A file that cannot be read, or holds no header of a known layout, is told; with
/// 新建映射… the file's titles are offered for the mapping instead.
Result load_bill(BillImportForm& form);
/// The refund check box changed: the rows judged again, keeping the user's ticks and categories.
void set_refunds_reduce(BillImportForm& form, bool reduce);
/// The transfer check box changed: the same.
void set_book_transfers(BillImportForm& form, bool on);
/// The user chose `account` (one of account_items()) for 帐户对应 row `row`.
void set_account_choice(BillImportForm& form, int row, const QString& account);
/// The user chose `category` for preview row `row`; other rows of that counterparty still
/// showing their proposal take it too.
void set_row_category(BillImportForm& form, int row, const QString& category);
/// "保存映射": keeps `form.mapping` under its name (replacing one of that name) and reads the
/// file with it. Refused, with why, when it lacks a name, a date or an amount.
Result save_bill_mapping(BillImportForm& form);

/// 规则 "添加": a counterparty → category rule for every later bill of either app (replacing
/// the rule of that side and text). Refused, with why, without a text or a category.
Result add_bill_rule(BillImportForm& form, const CategoryRule& rule);
/// "修改" of 规则 row `row`.
Result change_bill_rule(BillImportForm& form, int row, const CategoryRule& rule);
/// "删除" of 规则 row `row`.
Result delete_bill_rule(BillImportForm& form, int row);

struct BillOutcome {
    int added = 0;
    int transfers = 0;
    int duplicates = 0;  // unticked duplicates
    int unticked = 0;    // other rows the user unticked
    QStringList new_categories;
};
/// "导入": the ticked rows in one transaction with the categories they need that the book
/// lacks (created), their payment markers and balances, the transfers, their transaction ids
/// and the rules and accounts learned from the user's corrections; then tells what was added,
/// skipped and left out. A failure adds nothing. The import is one step of 撤销: undone, it
/// waits whole in the bin. A ticked transfer whose two ends are one place is refused.
Result import_bill(BillImportForm& form, BillOutcome& outcome);
/// The message after an import.
QString bill_report_text(const BillOutcome& outcome, const std::vector<LeftOutRow>& left);

/// The step that makes the table the bill import keeps its ids, rules and mappings in.
Result step_bill_import();

}  // namespace tw

#pragma once
// The bill files themselves: the column layouts of the two payment apps, a file's bytes read
// into rows (read_workbook_bytes), and each row judged (side, amount, date, the category the rules
// propose). No data file is touched here, so all of it can be fed any bytes.
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "workbook/workbook_rows.h"

namespace tw {

/// Which header titles hold what. A bill layout and a saved mapping are both this.
struct BillColumns {
    QString name;  // 微信支付, 支付宝, or the mapping's name
    QString date;
    QString amount;  // one amount column; or income and expense
    QString income;  // with expense: one column each side
    QString expense;
    QString side;  // 收入 / 支出 text; without it a negative amount is an expense
    QString counterparty;
    QString note;
    QString note2;  // more of the note, where there is one
    QString category;
    QString id;      // transaction id
    QString status;  // 当前状态 / 交易状态
    QString type;    // 交易类型 / 交易分类: tells a refund
    QString method;  // 支付方式 / 收/付款方式: the card, 零钱, 余额宝 it was paid from or into

    /// The titles that must be in the header row.
    QStringList required() const;
    /// "date=交易日期\namount=金额…", as a mapping is kept.
    QString to_text() const;
    static BillColumns from_text(const QString& name, const QString& text);
    /// Why it cannot be used, or empty: a date and an amount (or both sides) are needed.
    QString missing() const;
};

inline const QString kWeChatLayout = QStringLiteral("微信支付");
inline const QString kAlipayLayout = QStringLiteral("支付宝");
inline const QString kNewMapping = QStringLiteral("新建映射…");
/// The side of a preview row that moves money between two of the household's own places.
inline const QString kTransferSide = QStringLiteral("转帐");
const BillColumns& wechat_columns();
const BillColumns& alipay_columns();

/// "¥1,234.50", "-12", "1234.5\t": the amount; nothing when the text holds no number.
std::optional<double> read_bill_amount(const QString& text);
/// The row (from 0) holding every required title of `columns`, whatever comes before it; -1
/// when none does.
int find_bill_header(const SheetRows& sheet, const BillColumns& columns);
/// The titles of the row most likely to be the header of an unknown file: the first of the
/// widest rows among the first 30.
QStringList guess_header(const SheetRows& sheet);

/// A row of the file as read, before it is judged.
struct BillLine {
    int line = 0;  // in the file, from 1
    QDateTime when;
    QString side;  // 收入, 支出, or the text found when it is neither
    double amount = 0;
    QString counterparty, note, id, category_hint, status, type;
    QString method;  // the payment column as the bill writes it
    bool refund = false;
};

/// Where a transfer between the user's own places takes the money from and to, as the bill
/// names them ("零钱" → "招商银行(1234)").
struct TransferEnds {
    QString from, to;
};
/// The ends when the bill marks `line` as money moved between the user's own places: WeChat's
/// 零钱提现, 零钱充值, 零钱通 in and out and 信用卡还款; Alipay's 不计收支 rows of 余额宝 in and
/// out, 提现, 充值 and 信用卡还款. Nothing for any other row, or when the ends are not two.
std::optional<TransferEnds> own_transfer(const BillLine& line);

/// The account a bill's payment text stands for: the one learned for it (while the book still
/// has it), else the account of that name, else the one whose name holds the card's last
/// digits ("招商银行信用卡(1234)" → "招行1234"), else the longest account name the text holds
/// or that holds the text; 现金 when none does.
QString propose_account(const QString& text, const QStringList& accounts,
                        const QHash<QString, QString>& learned);

/// A row left out of the import, and why.
struct LeftOutRow {
    int line = 0;
    QString text;  // date, counterparty and amount as the file has them
    QString reason;
};

/// Reads the rows below the header row `header` of `columns`. Rows that cannot be read (no
/// date, no amount) are left out with why; rows without any text are passed over.
std::vector<BillLine> read_bill_lines(const SheetRows& sheet, int header,
                                      const BillColumns& columns, std::vector<LeftOutRow>& left);

/// A category rule: rows of `side` whose counterparty or note contains `text`.
struct CategoryRule {
    QString side;
    QString text;
    QString category;
    qint64 id = 0;  // its row; 0 while not stored
};
/// The category of the longest rule that matches; empty when none does.
QString rule_category(const std::vector<CategoryRule>& rules, const QString& side,
                      const QString& counterparty, const QString& note);

/// A row of the preview.
struct BillRow {
    int line = 0;
    QDateTime when;
    QString side;
    double amount = 0;
    QString counterparty, note, id;
    QString method;     // an entry's payment text; empty for a transfer
    TransferEnds ends;  // a transfer's (side kTransferSide)
    QString proposed;   // what the rules proposed
    QString category;   // what will be booked (the user may change it)
    QString duplicate;  // why it looks already booked; empty when it does not
    bool ticked = true;
    bool refund = false;
    QString refund_note;  // "已冲减退款20" on an expense that a refund reduced
};

/// What the preview is judged against: the book's state before the import.
struct BillContext {
    QSet<QString> imported_ids;
    /// "yyyy-MM-dd|side|cents" → the notes of the ledger's entries of that day, side and amount.
    QHash<QString, QStringList> ledger;
    std::vector<CategoryRule> rules;
    QStringList income_categories, expense_categories;
    QStringList accounts;                      // the book's payment accounts, newest first
    QHash<QString, QString> learned_accounts;  // payment text → account
};

/// How the rows are judged: the window's two check boxes.
struct BillJudging {
    /// A refund lowers the expense it refunds (the latest one before it from the same
    /// counterparty) instead of becoming income.
    bool refunds_reduce = false;
    /// A transfer between the user's own places is a transfer row instead of being left out
    /// (or booked as the income or expense the bill calls it).
    bool transfers = true;
};
/// The key of `ledger` for a row.
QString ledger_key(const QDate& day, const QString& side, double amount);

/// Judges the rows read: the left-out ones (failed, closed, not moving money, full refunds)
/// go to `left` with their reason, the others become preview rows with a proposed category
/// (none for a transfer) and a duplicate flag.
std::vector<BillRow> judge_bill_lines(const std::vector<BillLine>& lines,
                                      const BillContext& context, const BillJudging& judging,
                                      std::vector<LeftOutRow>& left);

/// The first of `candidates` whose titles `sheet` holds, with its header row in `header`;
/// null when none.
const BillColumns* find_bill_layout(const SheetRows& sheet,
                                    const std::vector<BillColumns>& candidates, int& header);

}  // namespace tw

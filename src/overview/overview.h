#pragma once
// 概览: where the month stands, each figure read through the core operation of the window it
// opens (the ledger list, 预算, 信用卡管理, 预结算管理, 人情往来, 月收支对比图), so the page
// and those windows always show the same numbers.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "books/app_state.h"
#include "charts/chart_data.h"
#include "gifts/gift_balance.h"
#include "ledger/budget.h"
#include "payment/payment_accounts.h"
#include "store/result.h"

namespace tw {

class RecordStore;

/// The settings key under which 概览 opens at login (1) or not (0).
inline constexpr QChar kOverviewAtLoginKey = u'g';
bool overview_at_login();
/// The check box "登录后显示概览"; a failure to remember it is shown.
Result set_overview_at_login(bool on);

/// What the ledger list shows when a figure opens it: its list mode, and for 查找 the
/// condition, label and days.
struct LedgerOpening {
    ListMode mode = kModeThisMonth;
    SqlCondition search;
    QString label;
    DateCondition dates;
};
/// The ledger list's own source for `opening`.
SqlCondition ledger_opening_source(const LedgerOpening& opening, QDate today);
/// Puts `opening` into the list state of AppState (the sort stays); the list is then refreshed.
void apply_ledger_opening(const LedgerOpening& opening);

/// Where a figure leads.
enum class OverviewTarget { Ledger, Budgets, Accounts, Pending, GiftsOwed, MonthChart };

/// One figure: a focusable line of the page, read out as its caption and value.
struct OverviewItem {
    QString group;    // the box it stands in
    QString caption;  // "本月收入"
    QString value;    // "3000元"
    OverviewTarget target = OverviewTarget::Ledger;
    LedgerOpening ledger;   // Ledger
    qint64 pending_id = 0;  // Pending: the item; 0 the whole due list
    bool warning = false;   // over budget, overdue
    /// caption + "：" + value, what the line shows and a screen reader says.
    QString text() const;
};

/// A month's totals as the ledger list makes them.
struct MonthTotals {
    QDate first;
    double income = 0;
    double expense = 0;
    double balance() const { return income - expense; }
    LedgerOpening opening;
};

/// A pending item that reminds within a week, or overdue.
struct DueItem {
    qint64 id = 0;
    QDate reminder;
    bool receivable = false;
    QString category;
    QString note;
    double amount = 0;
    bool overdue(QDate today) const { return reminder < today; }
};

struct OverviewFigures {
    QDate today;
    MonthTotals this_month;
    MonthTotals last_month;

    BudgetRow budget;                  // the overall budget with the month's spending
    std::vector<BudgetRow> closest;    // up to three categories nearest or over their budget
    std::vector<AccountRow> accounts;  // newest first, as 信用卡管理 lists them
    double accounts_total = 0;
    QString accounts_total_text;  // "￥： 1300.5", the window's own total label

    std::vector<DueItem> due;  // overdue first, then by day
    double due_receivable = 0;
    double due_payable = 0;
    QString due_line;  // the pending window's totals line of its due query

    std::vector<OwedGift> owed;  // 待回礼, oldest first
    QString owed_line;           // "待回礼：2笔，礼金…"

    BarChartData months;  // the last twelve months, this one last
    QString chart_title;  // "近12个月收支（2025年1月至2025年12月）"

    /// Every figure in page order.
    std::vector<OverviewItem> items() const;
};

/// Reads every figure for `today`; a failure is shown and the figures read before it stay.
Result load_overview(RecordStore& store, QDate today, OverviewFigures& figures);

/// "2025年12月"
QString month_title(QDate month);
/// The ledger opening of a whole month: the this-month mode for the month of `today`, a
/// 查找 by its days otherwise.
LedgerOpening month_opening(QDate month, QDate today);
/// The month's expense entries of the book's own category `category` (every category when
/// empty), as its budget counts them.
LedgerOpening budget_opening(const QString& category, QDate month);
/// The entries that name `account` as their payment method.
LedgerOpening account_opening(const QString& account);

}  // namespace tw

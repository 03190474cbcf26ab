/*
 * Gathers the figures of the overview and turns them into lines to show. load_overview fills
 * OverviewFigures through one reader per subject, largely with the same loading code the other
 * windows use, and items() then makes the captions and values without reading the store. A line
 * may carry a LedgerOpening, the list mode and search that show the entries behind it. The month
 * totals are summed through the very opening their line carries, so the figure and the opened list
 * rest on the same condition.
 */
#include "overview/overview.h"

#include <algorithm>

#include "charts/comparison_chart.h"
#include "ledger/ledger_list.h"
#include "ledger/ledger_search.h"
#include "pending/pending_list.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/text.h"

namespace tw {
namespace {

// The budgets are cut to their limit while reading, the due items and owed gifts only while
// listing, so the counts and sums of those two cover every row.
constexpr size_t kClosestBudgets = 3;
constexpr int kShownDueItems = 5;
constexpr int kShownOwedGifts = 3;
constexpr int kChartMonths = 12;

QDate first_of(QDate day) { return QDate(day.year(), day.month(), 1); }

QString yuan(double value) { return number_text(value) + QStringLiteral("元"); }

// The default target is the ledger; a line that keeps it needs its `ledger` opening set by the
// caller.
OverviewItem item(const QString& group, const QString& caption, const QString& value,
                  OverviewTarget target = OverviewTarget::Ledger) {
    OverviewItem i;
    i.group = group;
    i.caption = caption;
    i.value = value;
    i.target = target;
    return i;
}

QString due_description() {
    PendingQueryState query;
    query.mode = PendingQuery::Due;
    return pending_query_description(query);
}

// 查找's own condition and label for `form`; the forms made here are always accepted.
LedgerOpening search_opening(const SearchForm& form) {
    LedgerOpening o;
    o.mode = kModeSearch;
    (void)search_condition(form, o.search, o.label);  // dates in order, no bounds: no refusal
    // The form's last day is included, while the opening's range ends on the day after: February
    // 2024 runs from 02-01 to 02-29 in the form and is passed on as 02-01 and 03-01.
    if (form.by_date) o.dates = {form.date_from, form.date_to.addDays(1)};
    return o;
}

// Going to the first of the next month and one day back finds the last day whatever the month's
// length: 2024-02-15 gives 02-01 to 02-29.
SearchForm month_search(QDate month) {
    SearchForm f;
    f.by_date = true;
    f.date_from = first_of(month);
    f.date_to = f.date_from.addMonths(1).addDays(-1);
    return f;
}

// Fills a temporary list from the month's opening and keeps only its sums, so plain default
// colours will do.
Result read_month(RecordStore& store, QDate month, QDate today, MonthTotals& totals) {
    totals.first = first_of(month);
    totals.opening = month_opening(month, today);
    LedgerList list;
    if (Result r = list.fill(store, ledger_opening_source(totals.opening, today),
                             totals.opening.label, today, LedgerColours{});
        !r)
        return r;
    totals.income = list.income_sum();
    totals.expense = list.expense_sum();
    return {};
}

// Divides by the budget, so it is called only for rows that passed has_budget().
double use_share(const BudgetRow& r) { return r.spent / r.budget; }

Result read_budgets(QDate today, OverviewFigures& f) {
    BudgetForm form;
    form.month = today;
    if (Result r = load_budgets(form); !r) return r;  // shown by the window's own load
    f.budget = form.overall;
    f.closest.clear();
    for (const BudgetRow& r : form.rows)
        if (r.has_budget()) f.closest.push_back(r);
    // Over first, then the nearest to their budget; equal shares in the budget window's order.
    std::stable_sort(
        f.closest.begin(), f.closest.end(),
        [](const BudgetRow& a, const BudgetRow& b) { return use_share(a) > use_share(b); });
    // Cut after sorting, or the wrong rows could be dropped. Spent 45 of 50, 300 of 1000 and 120
    // of 100 sort as 1.2, 0.9 and 0.3.
    if (f.closest.size() > kClosestBudgets) f.closest.resize(kClosestBudgets);
    return {};
}

Result read_accounts(OverviewFigures& f) {
    AccountForm form;
    if (Result r = refresh_accounts(form); !r) return r;
    f.accounts.assign(form.rows.begin(), form.rows.end());
    f.accounts_total = form.total;
    f.accounts_total_text = form.total_text;
    return {};
}

// Copies the due rows in the list's order, of which items() shows the first few. The old rows are
// cleared only after the list was filled, so a failure leaves them alone.
Result read_due(RecordStore& store, QDate today, OverviewFigures& f) {
    PendingQueryState query;
    query.mode = PendingQuery::Due;
    PendingList list;
    Result r =
        list.fill(store, pending_source(query, today), pending_order_clause(kPendingReminder, true),
                  pending_query_description(query));
    if (!r) return r;
    f.due.clear();
    for (int row = 0; row < list.row_count(); ++row)
        f.due.push_back({list.id(row), list.reminder(row), list.receivable(row),
                         list.cell_text(row, kPendingCategory), list.note(row), list.amount(row)});
    f.due_receivable = list.receivable_sum();
    f.due_payable = list.payable_sum();
    f.due_line = list.totals_text();
    return {};
}

Result read_owed(QDate today, OverviewFigures& f) {
    GiftBalanceForm form;
    if (Result r = load_gift_balance(form, today); !r) return r;  // shown by the window's own read
    f.owed = form.owed;
    f.owed_line = form.owed_line;
    return {};
}

// The twelve months up to this one, from the month chart of last year and of this one.
Result read_months(RecordStore& store, QDate today, OverviewFigures& f) {
    const int year = today.year();
    // Twelve months in a row touch at most two calendar years, so last year and this one are
    // enough.
    BarChartData years[2] = {comparison_bars(PeriodKind::Month, year - 1, 1),
                             comparison_bars(PeriodKind::Month, year, 1)};
    for (int i = 0; i < 2; ++i)
        if (Result r = query_comparison(store, PeriodKind::Month, year - 1 + i, 1, years[i]); !r)
            return r;
    // This year's empty chart is the frame: its series stay, while labels and values are emptied
    // to be filled month by month.
    BarChartData chart = comparison_bars(PeriodKind::Month, year, 1);
    chart.labels.clear();
    for (BarSeries& s : chart.series) s.values.clear();
    // On 2024-03-05 this is 2023-04-01: April to December come from years[0], January to March
    // from years[1]. Starting from the first of the month keeps addMonths from shortening a day
    // such as the 31st.
    const QDate first = first_of(today).addMonths(1 - kChartMonths);
    for (int i = 0; i < kChartMonths; ++i) {
        const QDate month = first.addMonths(i);
        const BarChartData& from = years[month.year() == year ? 1 : 0];
        chart.labels << QStringLiteral("%1月").arg(month.month());
        for (size_t s = 0; s < chart.series.size(); ++s)
            chart.series[s].values.push_back(from.series[s].values[size_t(month.month() - 1)]);
    }
    f.months = chart;
    f.chart_title = QStringLiteral("近%1个月收支（%2至%3）")
                        .arg(kChartMonths)
                        .arg(month_title(first), month_title(today));
    return {};
}

// Tells the change against last month without a minus sign: 120 after 150 is 少 with 30. It holds
// for negative balances too, as -50 after 20 is 少 with 70.
QString compared(double now, double before) {
    const double change = now - before;
    QString text = QStringLiteral("（上月%1").arg(yuan(before));
    if (change > 0)
        text += QStringLiteral("，多") + yuan(change);
    else if (change < 0)
        text += QStringLiteral("，少") + yuan(-change);
    else
        text += QStringLiteral("，持平");
    return text + QStringLiteral("）");
}

QString budget_value(const BudgetRow& r) {
    // The percent sign after %3 has no digit behind it and stays as text. When over budget, the
    // negative remainder is turned round to show the excess.
    QString text = QStringLiteral("已用%1，预算%2，%3%")
                       .arg(yuan(r.spent), yuan(r.budget))
                       .arg(r.percent_used());
    if (r.over()) text += QStringLiteral("，超支") + yuan(-r.remaining());
    return text;
}

}  // namespace

// Only a stored 1 means on; each other value counts as off.
bool overview_at_login() { return get_setting(kOverviewAtLoginKey) == 1; }

// A failure is shown here and also returned, so the caller need not tell it again.
Result set_overview_at_login(bool on) {
    Result r = set_setting(kOverviewAtLoginKey, on ? 1 : 0);
    if (!r) show_failure(QStringLiteral("保存设置失败！"), r);
    return r;
}

// Builds the source from an AppState of its own, so totals can be read while the list mode in use
// stays untouched. The fields copied must match those in apply_ledger_opening.
SqlCondition ledger_opening_source(const LedgerOpening& opening, QDate today) {
    AppState state;
    state.list_mode = opening.mode;
    state.search_condition = opening.search;
    state.search_label = opening.label;
    state.search_dates = opening.dates;
    return ledger_source(state, today);
}

// Changes only the shared state; the list follows at its next refresh. For a mode other than the
// search, the last search's condition, label and dates are left in place.
void apply_ledger_opening(const LedgerOpening& opening) {
    AppState& s = app_state();
    s.list_mode = opening.mode;
    if (opening.mode != kModeSearch) return;
    s.search_condition = opening.search;
    s.search_label = opening.label;
    s.search_dates = opening.dates;
}

QString month_title(QDate month) {
    return QStringLiteral("%1年%2月").arg(month.year()).arg(month.month());
}

LedgerOpening month_opening(QDate month, QDate today) {
    // Any day of the current month gives the list's own mode for this month, other months a search
    // by date. On 2024-03-05, March opens as that mode and February as a search from 02-01 to
    // 02-29.
    if (first_of(month) == first_of(today)) {
        LedgerOpening o;
        o.mode = kModeThisMonth;
        o.label = list_mode_label(kModeThisMonth);
        return o;
    }
    return search_opening(month_search(month));
}

// Looks for the month's expenses in the current book alone. An empty category means any, which
// serves the overall budget.
LedgerOpening budget_opening(const QString& category, QDate month) {
    SearchForm f = month_search(month);
    f.side = kExpense;
    f.category = category;
    f.book = app_state().book_name;
    return search_opening(f);
}

// Sets no dates and no book, so the search covers the account's entries of all time in every book
// viewed.
LedgerOpening account_opening(const QString& account) {
    SearchForm f;
    f.account = account;
    return search_opening(f);
}

QString OverviewItem::text() const { return caption + QStringLiteral("：") + value; }

// Reads the parts one after another and stops at the first failure. What was read until then stays
// in `f`, so the figures are complete only when the result is good.
Result load_overview(RecordStore& store, QDate today, OverviewFigures& f) {
    f.today = today;
    if (Result r = connect_or_tell(store); !r) return r;
    Result r = read_month(store, today, today, f.this_month);
    if (r) r = read_month(store, first_of(today).addMonths(-1), today, f.last_month);
    if (r) r = read_due(store, today, f);
    if (r) r = read_months(store, today, f);
    // The four reads above do not tell their failures, so one message is shown here for whichever
    // stopped the chain.
    if (!r) {
        show_store_failure(r);
        return r;
    }
    // These tell their own failures, as their windows do.
    if (r = read_budgets(today, f); !r) return r;
    if (r = read_accounts(f); !r) return r;
    return read_owed(today, f);
}

// Works from the loaded figures, so load_overview has to succeed first. The lines come out group
// by group in the order they are shown, and the summary lines appear even when their group is
// empty.
std::vector<OverviewItem> OverviewFigures::items() const {
    std::vector<OverviewItem> out;
    const QString month_group = QStringLiteral("本月收支（%1）").arg(month_title(today));
    auto month_item = [&](const QString& caption, double now, double before) {
        OverviewItem i = item(month_group, caption, yuan(now) + compared(now, before));
        // Each of the three lines opens the whole month, not just its income or expense.
        i.ledger = this_month.opening;
        out.push_back(i);
    };
    month_item(QStringLiteral("本月收入"), this_month.income, last_month.income);
    month_item(QStringLiteral("本月支出"), this_month.expense, last_month.expense);
    month_item(QStringLiteral("本月余额"), this_month.balance(), last_month.balance());
    {
        OverviewItem i =
            item(month_group, QStringLiteral("上月（%1）").arg(month_title(last_month.first)),
                 QStringLiteral("收入%1，支出%2，余额%3")
                     .arg(yuan(last_month.income), yuan(last_month.expense),
                          yuan(last_month.balance())));
        i.ledger = last_month.opening;
        out.push_back(i);
    }

    const QString budget_group = QStringLiteral("预算");
    if (budget.has_budget()) {
        OverviewItem i = item(budget_group, QStringLiteral("本月总预算"), budget_value(budget));
        i.ledger = budget_opening(QString(), today);
        i.warning = budget.over();
        out.push_back(i);
    } else {
        // Without an overall budget there is nothing to compare with, so the line shows what was
        // spent and leads to the budgets instead of the ledger.
        out.push_back(item(budget_group, QStringLiteral("本月总预算"),
                           QStringLiteral("未设置，已用") + yuan(budget.spent),
                           OverviewTarget::Budgets));
    }
    for (const BudgetRow& r : closest) {
        OverviewItem i = item(budget_group, r.category, budget_value(r));
        i.ledger = budget_opening(r.category, today);
        i.warning = r.over();
        out.push_back(i);
    }

    const QString account_group = QStringLiteral("帐户余额");
    for (const AccountRow& a : accounts) {
        OverviewItem i = item(account_group, a.name, yuan(a.balance));
        i.ledger = account_opening(a.name);
        i.warning = a.balance < 0;
        out.push_back(i);
    }
    // Added after the loop, so a book without accounts still gets a line leading to the account
    // window.
    out.push_back(item(account_group, QStringLiteral("帐户合计"),
                       accounts.empty() ? QStringLiteral("还没有帐户") : yuan(accounts_total),
                       OverviewTarget::Accounts));

    const QString due_group = QStringLiteral("应收应付");
    int overdue = 0;
    // Each overdue item adds 1. All due items are counted, not only those listed below.
    for (const DueItem& d : due) overdue += d.overdue(today);
    {
        OverviewItem i = item(due_group, due_description(),
                              QStringLiteral("%1笔（已过期%2笔），应收%3，应付%4")
                                  .arg(due.size())
                                  .arg(overdue)
                                  .arg(yuan(due_receivable), yuan(due_payable)),
                              OverviewTarget::Pending);
        i.warning = overdue > 0;
        out.push_back(i);
    }
    // With 8 items due, the line above says 8 and five follow.
    for (size_t k = 0; k < due.size() && k < size_t(kShownDueItems); ++k) {
        const DueItem& d = due[k];
        // Overdue is asked first, then today; whatever remains falls due later.
        const QString when = d.overdue(today)      ? QStringLiteral("已过期")
                             : d.reminder == today ? QStringLiteral("今天到期")
                                                   : QStringLiteral("到期");
        OverviewItem i = item(due_group,
                              when + u' ' + date_text(d.reminder) + u' ' +
                                  (d.receivable ? QStringLiteral("应收") : QStringLiteral("应付")) +
                                  u' ' + d.category,
                              yuan(d.amount) + (d.note.isEmpty() ? QString() : u' ' + d.note),
                              OverviewTarget::Pending);
        // The id lets the pending window find this very item, which the summary line above does
        // not name.
        i.pending_id = d.id;
        i.warning = d.overdue(today);
        out.push_back(i);
    }

    const QString gift_group = QStringLiteral("待回礼");
    double owed_cash = 0;
    // Summed over all owed gifts, though only the first three get a line of their own.
    for (const OwedGift& g : owed) owed_cash += g.cash;
    out.push_back(item(gift_group, QStringLiteral("待回礼"),
                       QStringLiteral("%1笔，礼金%2").arg(owed.size()).arg(yuan(owed_cash)),
                       OverviewTarget::GiftsOwed));
    for (size_t k = 0; k < owed.size() && k < size_t(kShownOwedGifts); ++k) {
        const OwedGift& g = owed[k];
        out.push_back(
            item(gift_group, g.person,
                 date_text(g.date) + u' ' + g.occasion + QStringLiteral(" 礼金") + yuan(g.cash),
                 OverviewTarget::GiftsOwed));
    }

    // The chart is one line of text here, made from its own summary, and leads to the chart
    // itself.
    out.push_back(item(QStringLiteral("近%1个月").arg(kChartMonths), chart_title, months.summary(),
                       OverviewTarget::MonthChart));
    return out;
}

}  // namespace tw

// 概览 on a seeded book: each figure against the totals of the window it opens, read through
// that window's own core operation (the ledger list, 预算, 信用卡管理, 预结算管理, 人情往来,
// 月收支对比图), with entries of a viewed book and at the edges of the months; the page's texts;
// a failing read told once.
#include "overview/overview.h"

#include <gtest/gtest.h>

#include <set>

#include "book_fixture.h"
#include "books/app_state.h"
#include "charts/comparison_chart.h"
#include "gifts/gift_balance.h"
#include "ledger/budget.h"
#include "ledger/ledger_list.h"
#include "payment/payment_accounts.h"
#include "pending/pending_register.h"
#include "store/clock.h"
#include "store/record_store.h"
#include "store/settings.h"

using namespace tw;

namespace {

const QDate kToday(2026, 12, 14);

class OverviewTest : public ::testing::Test, protected test::BookFixture {
  protected:
    ClockOverride clock{kToday};

    void SetUp() override {
        add_book("朋友");
        app_state().visible_books = {QStringLiteral("朋友")};
        for (const char* c : {"餐饮", "交通", "房租", "娱乐"}) add_category(c, "支出");
        add_category("工资", "收入");

        // This month, with its first and last moments; the next month's first midnight is not.
        add_entry_at("收入", 8000, "2026-12-01 00:00:00", "工资", "  收支方式：工资卡");
        add_entry_at("支出", 200.5, "2026-12-02 12:00:00", "餐饮", "  收支方式：工资卡");
        add_entry_at("支出", 120, "2026-12-31 23:59:59", "餐饮");
        add_entry_at("支出", 80, "2026-12-05 08:00:00", "交通", "  收支方式：信用卡");
        add_entry_at("支出", 3000, "2026-12-03 09:00:00", "房租");
        add_entry_at("支出", 150, "2026-12-06 20:00:00", "娱乐");
        add_entry_at("支出", 99, "2027-01-01 00:00:00", "餐饮");
        // The viewed book's: in the ledger's month, never in the budget.
        add_entry_at("支出", 100, "2026-12-04 12:00:00", "餐饮", {}, "朋友");
        // Last month.
        add_entry_at("收入", 7500, "2026-11-01 00:00:00", "工资");
        add_entry_at("支出", 400, "2026-11-30 23:59:59", "餐饮", "  收支方式：工资卡");
        // Earlier, for the chart: last January (in the twelve months) and last December (not).
        add_entry_at("收入", 6000, "2026-01-15 10:00:00", "工资");
        add_entry_at("支出", 55, "2025-12-20 10:00:00", "交通");

        for (auto [category, amount] :
             {std::pair{"", 3000.0}, {"餐饮", 300}, {"交通", 100}, {"房租", 3000}, {"娱乐", 1000}})
            test::must(store.execute("insert into ys_quorvindel (name, lc, qqqq) values (?,?,?)",
                                     {book, QString::fromUtf8(category), to_currency(amount)}));

        add_account("工资卡", 1500.5);
        add_account("信用卡", -200);
        add_account("别人的卡", 999, "朋友");

        // Due: overdue, today, in six days; not: in seven days, settled, without reminder.
        add_item("应收", 1200, "工资", "2026-12-10 00:00:00", "no", "yes");
        add_item("应付", 30.5, "餐饮", "2026-12-14 00:00:00", "no", "yes");
        add_item("应付", 500, "房租", "2026-12-20 00:00:00", "no", "yes", "朋友");
        add_item("应收", 70, "工资", "2026-12-21 00:00:00", "no", "yes");
        add_item("应收", 80, "工资", "2026-12-01 00:00:00", "yes", "no");
        add_item("应付", 90, "餐饮", "2026-12-01 00:00:00", "no", "no");

        // 张三's gift is not returned yet, 李四's was.
        add_gift("收礼", "张三", "2026-03-01 00:00:00", 500);
        add_gift("收礼", "李四", "2026-04-01 00:00:00", 300);
        add_gift("送礼", "李四", "2026-05-01 00:00:00", 300);
        messages.shown.clear();
    }

    void add_item(const char* kind, double amount, const char* category, const char* reminder,
                  const char* settled, const char* reminds, const QString& owner = {}) {
        test::must(store.execute(
            "insert into dd_quorvindel (name,lb,qqqq,lc,bs,ttime1,yn,ttime3,ynbx,fp) "
            "values (?,?,?,?,'','2026-11-01 00:00:00',?,?,?,'')",
            {owner.isEmpty() ? book : owner, QString::fromUtf8(kind), to_currency(amount),
             QString::fromUtf8(category), QString::fromUtf8(settled), QString::fromUtf8(reminder),
             QString::fromUtf8(reminds)}));
    }

    void add_gift(const char* kind, const char* person, const char* when, double cash) {
        test::must(
            store.execute("insert into lp_quorvindel (lb,xm,name,lc,gj,ttime,qqqq,lp,lpqq,bs) "
                          "values (?,?,?,'结婚','',?,?,'',0,'')",
                          {QString::fromUtf8(kind), QString::fromUtf8(person), book,
                           QString::fromUtf8(when), to_currency(cash)}));
    }

    OverviewFigures load() {
        OverviewFigures f;
        EXPECT_TRUE(load_overview(store, kToday, f)) << messages.last().toStdString();
        return f;
    }

    // The ledger list as the main window shows it after a figure opened it.
    LedgerList opened(const LedgerOpening& opening) {
        apply_ledger_opening(opening);
        LedgerList list;
        EXPECT_TRUE(list.refresh(store, kToday));
        return list;
    }
};

TEST_F(OverviewTest, MonthFiguresAreTheLedgerListsTotals) {
    const OverviewFigures f = load();
    const struct {
        const MonthTotals& month;
        double income, expense;
    } cases[] = {{f.this_month, 8000, 200.5 + 120 + 80 + 3000 + 150 + 100},
                 {f.last_month, 7500, 400}};
    for (const auto& c : cases) {
        const LedgerList list = opened(c.month.opening);
        EXPECT_DOUBLE_EQ(c.month.income, list.income_sum());
        EXPECT_DOUBLE_EQ(c.month.expense, list.expense_sum());
        EXPECT_DOUBLE_EQ(c.month.income, c.income);
        EXPECT_DOUBLE_EQ(c.month.expense, c.expense);
    }
    // This month opens the list's own this-month view; the last one its days.
    EXPECT_EQ(f.this_month.opening.mode, kModeThisMonth);
    const LedgerList last = opened(f.last_month.opening);
    EXPECT_EQ(last.period(), (ListPeriod{QDate(2026, 11, 1), QDate(2026, 11, 30)}));
    EXPECT_EQ(last.row_count(), 2);
}

TEST_F(OverviewTest, BudgetLinesAreTheBudgetWindowsAndListTheirEntries) {
    const OverviewFigures f = load();
    BudgetForm window;
    window.month = kToday;
    ASSERT_TRUE(load_budgets(window));
    EXPECT_DOUBLE_EQ(f.budget.budget, window.overall.budget);
    EXPECT_DOUBLE_EQ(f.budget.spent, window.overall.spent);
    EXPECT_DOUBLE_EQ(f.budget.spent, 200.5 + 120 + 80 + 3000 + 150);  // not the viewed book's

    // Over first, then the nearest: 餐饮 107%, 房租 100%, 交通 80%; 娱乐 15% is left out.
    QStringList names;
    for (const BudgetRow& r : f.closest) names << r.category;
    EXPECT_EQ(names, QStringList({"餐饮", "房租", "交通"}));
    for (const BudgetRow& r : f.closest) {
        const BudgetRow* own = nullptr;
        for (const BudgetRow& w : window.rows)
            if (w.category == r.category) own = &w;
        ASSERT_TRUE(own);
        EXPECT_DOUBLE_EQ(r.spent, own->spent) << r.category.toStdString();
        // A click lists exactly what the line counts.
        const LedgerList list = opened(budget_opening(r.category, kToday));
        EXPECT_DOUBLE_EQ(list.expense_sum(), r.spent) << r.category.toStdString();
        EXPECT_DOUBLE_EQ(list.income_sum(), 0);
    }
    EXPECT_DOUBLE_EQ(opened(budget_opening(QString(), kToday)).expense_sum(), f.budget.spent);
}

TEST_F(OverviewTest, AccountsAreThePaymentWindowsAndOpenTheirEntries) {
    const OverviewFigures f = load();
    AccountForm window;
    ASSERT_TRUE(refresh_accounts(window));
    ASSERT_EQ(f.accounts.size(), window.rows.size());
    for (size_t i = 0; i < f.accounts.size(); ++i) {
        EXPECT_EQ(f.accounts[i].name, window.rows[i].name);
        EXPECT_DOUBLE_EQ(f.accounts[i].balance, window.rows[i].balance);
    }
    EXPECT_EQ(f.accounts_total_text, window.total_text);
    EXPECT_DOUBLE_EQ(f.accounts_total, 1300.5);

    const struct {
        QString account;
        int entries;
    } cases[] = {{"工资卡", 3}, {"信用卡", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(opened(account_opening(c.account)).row_count(), c.entries)
            << c.account.toStdString();
}

TEST_F(OverviewTest, DueItemsAreThePendingWindowsDueQuery) {
    const OverviewFigures f = load();
    PendingRegister window;
    ASSERT_TRUE(load_pending_window(window, kToday));
    ASSERT_TRUE(choose_pending_query(window, PendingQuery::Due, kToday));
    ASSERT_EQ(int(f.due.size()), window.list.row_count());
    std::set<qint64> listed, shown;
    for (int row = 0; row < window.list.row_count(); ++row) listed.insert(window.list.id(row));
    for (const DueItem& d : f.due) shown.insert(d.id);
    EXPECT_EQ(listed, shown);
    EXPECT_DOUBLE_EQ(f.due_receivable, window.list.receivable_sum());
    EXPECT_DOUBLE_EQ(f.due_payable, window.list.payable_sum());
    EXPECT_EQ(f.due_line, window.totals_text);

    // Overdue, today and in six days (the viewed book's too); oldest first.
    ASSERT_EQ(f.due.size(), 3u);
    EXPECT_EQ(f.due[0].reminder, QDate(2026, 12, 10));
    EXPECT_TRUE(f.due[0].overdue(kToday));
    EXPECT_FALSE(f.due[1].overdue(kToday));
    EXPECT_DOUBLE_EQ(f.due_receivable, 1200);
    EXPECT_DOUBLE_EQ(f.due_payable, 530.5);
}

TEST_F(OverviewTest, OwedGiftsAndMonthBarsAreTheirWindows) {
    const OverviewFigures f = load();
    GiftBalanceForm gifts;
    ASSERT_TRUE(load_gift_balance(gifts, kToday));
    ASSERT_EQ(f.owed.size(), gifts.owed.size());
    EXPECT_EQ(f.owed_line, gifts.owed_line);
    ASSERT_EQ(f.owed.size(), 1u);
    EXPECT_EQ(f.owed[0].person, "张三");

    // Each bar is the month chart's bar of its year: January to December of this year here.
    ASSERT_EQ(f.months.bar_count(), 12);
    ComparisonForm chart;
    ASSERT_TRUE(load_comparison_chart(chart, store, PeriodKind::Month, kToday));
    for (int bar = 0; bar < 12; ++bar)
        for (int s = 0; s < 2; ++s)
            EXPECT_DOUBLE_EQ(f.months.series[size_t(s)].values[size_t(bar)],
                             chart.chart.series[size_t(s)].values[size_t(bar)])
                << bar << " " << s;
    EXPECT_DOUBLE_EQ(f.months.series[0].values[0], 6000);  // January
    EXPECT_DOUBLE_EQ(f.months.total(1), 200.5 + 120 + 80 + 3000 + 150 + 100 + 400);
}

// In June the twelve months start in last July: those bars are last year's chart.
TEST_F(OverviewTest, TwelveMonthsReachIntoLastYear) {
    const QDate june(2026, 6, 10);
    OverviewFigures f;
    ASSERT_TRUE(load_overview(store, june, f));
    ComparisonForm chart;
    ASSERT_TRUE(load_comparison_chart(chart, store, PeriodKind::Month, june));
    chart.period_index -= 1;  // 2025
    ASSERT_TRUE(refresh_comparison(chart, store));
    EXPECT_EQ(f.months.labels.first(), "7月");
    EXPECT_EQ(f.months.labels.last(), "6月");
    for (int bar = 0; bar < 6; ++bar)
        EXPECT_DOUBLE_EQ(f.months.series[1].values[size_t(bar)],
                         chart.chart.series[1].values[size_t(bar + 6)]);
    EXPECT_DOUBLE_EQ(f.months.series[1].values[5], 55);  // December 2025
    EXPECT_EQ(f.chart_title, "近12个月收支（2025年7月至2026年6月）");
}

TEST_F(OverviewTest, EveryFigureIsALineWithCaptionAndValue) {
    const OverviewFigures f = load();
    const std::vector<OverviewItem> items = f.items();
    QStringList texts;
    for (const OverviewItem& i : items) {
        EXPECT_FALSE(i.caption.isEmpty());
        EXPECT_FALSE(i.value.isEmpty()) << i.caption.toStdString();
        texts << i.text();
    }
    for (const char* line : {
             "本月收入：8000元（上月7500元，多500元）",
             "本月支出：3650.5元（上月400元，多3250.5元）",
             "本月余额：4349.5元（上月7100元，少2750.5元）",
             "上月（2026年11月）：收入7500元，支出400元，余额7100元",
             "本月总预算：已用3550.5元，预算3000元，118%，超支550.5元",
             "餐饮：已用320.5元，预算300元，107%，超支20.5元",
             "工资卡：1500.5元",
             "信用卡：-200元",
             "帐户合计：1300.5元",
             "7天内到期及已过期：3笔（已过期1笔），应收1200元，应付530.5元",
             "已过期 2026年12月10日 应收 工资：1200元",
             "今天到期 2026年12月14日 应付 餐饮：30.5元",
             "待回礼：1笔，礼金500元",
             "张三：2026年3月1日 结婚 礼金500元",
         })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(line))) << line;
    // Over budget and overdue lines stand out.
    for (const OverviewItem& i : items)
        if (i.caption == "餐饮" || i.caption.startsWith("已过期") || i.caption == "信用卡") {
            EXPECT_TRUE(i.warning) << i.caption.toStdString();
        }
}

// A book without budgets or accounts: the lines say so and open the windows to set them.
TEST_F(OverviewTest, MissingBudgetsAndAccountsOpenTheirWindows) {
    test::must(store.execute("delete from ys_quorvindel"));
    test::must(store.execute("delete from xyk_quorvindel"));
    const OverviewFigures f = load();
    QStringList texts;
    for (const OverviewItem& i : f.items()) {
        if (i.group == "预算" || i.group == "帐户余额") texts << i.text();
        if (i.caption == "本月总预算") {
            EXPECT_EQ(i.target, OverviewTarget::Budgets);
        }
        if (i.caption == "帐户合计") {
            EXPECT_EQ(i.target, OverviewTarget::Accounts);
        }
    }
    EXPECT_EQ(texts, QStringList({"本月总预算：未设置，已用3550.5元", "帐户合计：还没有帐户"}));
}

TEST_F(OverviewTest, AFailedReadIsToldOnce) {
    test::fail_reads(store, "aa_quorvindel");
    OverviewFigures f;
    EXPECT_FALSE(load_overview(store, kToday, f));
    EXPECT_EQ(messages.shown.size(), 1u);
    test::restore_reads(store, "aa_quorvindel");
}

TEST_F(OverviewTest, TheLoginChoiceIsKept) {
    EXPECT_FALSE(overview_at_login());
    ASSERT_TRUE(set_overview_at_login(true));
    reload_settings();
    EXPECT_TRUE(overview_at_login());
    ASSERT_TRUE(set_overview_at_login(false));
    reload_settings();
    EXPECT_FALSE(overview_at_login());
}

}  // namespace

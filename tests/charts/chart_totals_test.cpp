// For the same books and period, what the charts add up equals what the ledger list totals.
#include <gtest/gtest.h>

#include <random>

#include "chart_fixture.h"
#include "charts/category_chart.h"
#include "charts/comparison_chart.h"
#include "charts/pie_chart.h"
#include "ledger/ledger_list.h"

using namespace tw;

namespace {

// The position in these lists is also the order number given to each category, so they double as
// the expected bar labels.
const QStringList kIncomeCategories = {"工资", "奖金", "理财", "兼职"};
const QStringList kExpenseCategories = {"餐饮", "交通", "房租", "水电", "通讯", "衣服", "医疗"};

// Every test fills the same kind of random ledger and computes each figure twice, once through a
// chart query and once through the ledger list. The two must agree, so no expected amounts are
// written down.
class ChartTotalsTest : public ::testing::Test, public test::ChartBooks {
  protected:
    const QDate today{2024, 12, 31};
    LedgerList list;

    // Two years of entries of the book, the book it views and a book it does not view; some
    // amounts are negative (refunds, corrections). No entry falls on midnight, where the
    // list's inclusive end and a month's end would part.
    void SetUp() override {
        const char* books[] = {"小明", "小红", "外人"};
        for (int i = 0; i < kIncomeCategories.size(); ++i) {
            // 理财 is a category of the viewed book only.
            add_category(kIncomeCategories[i], "收入", i, i == 2 ? "小红" : "小明");
            // The outsider's categories carry the same names; their entries must change neither
            // side of the comparison.
            add_category(kIncomeCategories[i], "收入", i, "外人");
        }
        for (int i = 0; i < kExpenseCategories.size(); ++i) {
            add_category(kExpenseCategories[i], "支出", i, i == 6 ? "小红" : "小明");
            // Odd positions exist in both visible books, so these names come up twice in the table
            // and must still give one bar.
            if (i % 2) add_category(kExpenseCategories[i], "支出", i, "小红");
        }
        // A fixed seed lets a failing run be repeated with the same entries.
        std::mt19937 random(20240229);
        // One transaction around the 3000 inserts; otherwise each would be committed by itself.
        test::must(store.execute("begin"));
        for (int n = 0; n < 3000; ++n) {
            const bool income = random() % 4 == 0;
            const QStringList& categories = income ? kIncomeCategories : kExpenseCategories;
            qint64 cents = qint64(random() % 500000);
            // About one amount in twenty is turned negative at a tenth of its size: 25000 cents
            // become -2500.
            if (random() % 20 == 0) cents = -cents / 10;
            // 365 days of 2023 and 366 of 2024 make 731, so the last possible day is 2024-12-31.
            const QDateTime when(QDate(2023, 1, 1).addDays(qint64(random() % 731)),
                                 QTime(8 + int(random() % 15), int(random() % 60)));
            add(income ? "收入" : "支出", double(cents) / 100, when,
                categories[int(random() % categories.size())], books[random() % 3]);
        }
        test::must(store.execute("commit"));
    }

    // The list of `mode` over the date condition, as the main window fills it.
    void list_totals(ListMode mode, DateCondition dc) {
        app_state().list_mode = mode;
        app_state().date_condition = dc;
        ASSERT_TRUE(list.fill(store, ledger_source(today), list_mode_label(mode), today, {}));
    }

    // The shown text must match exactly. The numbers get a small tolerance, because adding in
    // another order can change the last digits.
    static void expect_same(double chart, double listed) {
        EXPECT_EQ(number_text(chart), number_text(listed));
        EXPECT_NEAR(chart, listed, 1e-6);
    }
};

TEST_F(ChartTotalsTest, PieAndCategoryChartsAddUpToTheListTotals) {
    const std::optional<DateSpan> spans[] = {
        std::nullopt,
        DateSpan{QDate(2023, 1, 1), QDate(2024, 1, 1)},
        DateSpan{QDate(2024, 3, 1), QDate(2024, 6, 1)},
        DateSpan{QDate(2023, 11, 15), QDate(2024, 2, 10)},
    };
    for (const auto& span : spans) {
        SCOPED_TRACE(span ? span->from.toString().toStdString() : "all entries");
        // Without a span the list gets an empty date condition, the counterpart of an all-time
        // query.
        const DateCondition dc = span ? DateCondition{span->from, span->to} : DateCondition{};

        IncomeExpense totals;
        ASSERT_TRUE(query_income_expense(store, span, totals));
        list_totals(kModeAll, dc);
        // Makes sure real amounts are compared, not two empty totals.
        ASSERT_GT(list.row_count(), 100);
        expect_same(totals.income, list.income_sum());
        expect_same(totals.expense, list.expense_sum());

        for (ListMode mode : {kModeIncome, kModeExpense}) {
            const QString kind = mode == kModeIncome ? "收入" : "支出";
            BarChartData bars;
            ASSERT_TRUE(query_category_bars(store, kind, span, bars));
            EXPECT_EQ(bars.labels, mode == kModeIncome ? kIncomeCategories : kExpenseCategories);
            // The list is filled for this side first; show_category below then narrows it to one
            // category at a time.
            list_totals(mode, dc);
            expect_same(bars.total(0),
                        mode == kModeIncome ? list.income_sum() : list.expense_sum());
            // Each bar is the total of its category's list.
            for (int b = 0; b < bars.bar_count(); ++b) {
                ASSERT_TRUE(list.show_category(store, bars.labels[b], today));
                expect_same(bars.series[0].values[size_t(b)],
                            mode == kModeIncome ? list.income_sum() : list.expense_sum());
            }
        }
    }
}

// Walks the bars of a chart and the calendar side by side: each bar's period is listed on its own,
// income against the first series and expense against the second.
TEST_F(ChartTotalsTest, EveryComparisonBarIsTheListTotalOfItsPeriod) {
    struct Period {
        PeriodKind kind;
        // The count matters for the year chart: 5 bars ending in 2024 begin in 2020, and those
        // before 2023 must agree with an empty list.
        int year, count;
        int months;  // per bar
    };
    const Period periods[] = {
        {PeriodKind::Month, 2023, 1, 1},
        {PeriodKind::Month, 2024, 1, 1},
        {PeriodKind::Quarter, 2024, 1, 3},
        {PeriodKind::Year, 2024, 5, 12},
    };
    for (const Period& p : periods) {
        // The chart is created with its labels first and then filled by the query.
        BarChartData chart = comparison_bars(p.kind, p.year, p.count);
        ASSERT_TRUE(query_comparison(store, p.kind, p.year, p.count, chart));
        QDate start =
            p.kind == PeriodKind::Year ? QDate(p.year - p.count + 1, 1, 1) : QDate(p.year, 1, 1);
        // Start moves on by one bar's length, so the third quarter runs from 1 July to 1 October.
        for (int b = 0; b < chart.bar_count(); ++b, start = start.addMonths(p.months)) {
            SCOPED_TRACE(chart.labels[b].toStdString() + " " + std::to_string(p.year));
            list_totals(kModeIncome, {start, start.addMonths(p.months)});
            expect_same(chart.series[0].values[size_t(b)], list.income_sum());
            list_totals(kModeExpense, {start, start.addMonths(p.months)});
            expect_same(chart.series[1].values[size_t(b)], list.expense_sum());
        }
    }
}

}  // namespace

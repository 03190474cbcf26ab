/*
 * Checks the totals and slices of the income and expense pie, over all entries or a date range, as
 * amounts or as a ratio. Loading starts with all entries in amount mode; a dated query then reads
 * the form's own from and to, so these must be set before it. The query kind and the ratio mode
 * are separate states of the form, and changing one keeps the other. The tests run on the form
 * alone, without a window.
 */
#include "charts/pie_chart.h"

#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "store/messenger.h"

using namespace tw;

namespace {

class PieChartTest : public ::testing::Test, public test::ChartBooks {
  protected:
    PieChartForm form;
    const QDate today{2024, 3, 20};

    void open() {
        form = {};
        ASSERT_TRUE(load_pie_chart(form, store, today));
    }
    // Writes the dates into the form as the date boxes would, then runs the query that reads them.
    void by_date(QDate from, QDate to) {
        form.from = from;
        form.to = to;
        ASSERT_TRUE(query_pie_by_date(form, store));
    }
};

TEST_F(PieChartTest, OpensOnAllEntriesFromTheFirstOfTheMonthToTomorrowInAmountMode) {
    const std::pair<QDate, QDate> days[] = {
        {QDate(2024, 3, 20), QDate(2024, 3, 21)},
        {QDate(2024, 3, 31), QDate(2024, 4, 1)},  // the last day shows the next month's first
        {QDate(2024, 2, 29), QDate(2024, 3, 1)},
        {QDate(2023, 12, 31), QDate(2024, 1, 1)},
    };
    // The store is empty here, so the boxes fall back to the month's first day and tomorrow. With
    // entries they show the days covered, as the next test checks.
    for (auto [day, to] : days) {
        PieChartForm f;
        f.ratio = true;  // as left by an earlier window
        f.by_date = true;
        EXPECT_TRUE(load_pie_chart(f, store, day));
        EXPECT_EQ(f.from, QDate(day.year(), day.month(), 1));
        EXPECT_EQ(f.to, to);
        EXPECT_FALSE(f.by_date);
        EXPECT_FALSE(f.ratio);
    }
}

TEST_F(PieChartTest, AllTimeDateBoxesShowTheDaysThePieCovers) {
    add("收入", 3000, QDateTime(QDate(2023, 7, 2), QTime(6, 0)), "工资");
    add("支出", 120, QDateTime(QDate(2024, 3, 25), QTime(21, 15)), "餐饮", "小红");
    add("支出", 50, QDate(2020, 1, 1), "餐饮", "外人");  // a book not viewed
    open();
    EXPECT_EQ(form.from, QDate(2023, 7, 2));
    // One day after the last entry, though that entry is itself later than the form's day of 20
    // March.
    EXPECT_EQ(form.to, QDate(2024, 3, 26));
    // Copied, because the query below overwrites form.totals. Equal totals show that the two boxes
    // really span all the counted entries.
    const IncomeExpense all = form.totals;
    ASSERT_TRUE(query_pie_by_date(form, store));
    EXPECT_EQ(form.totals.income, all.income);
    EXPECT_EQ(form.totals.expense, all.expense);
}

TEST_F(PieChartTest, AmountAndRatioOfTheEntriesInTheRange) {
    add("收入", 3000, QDate(2024, 3, 1), "工资");
    add("支出", 1000, QDate(2024, 3, 5));
    add("支出", 200, QDate(2024, 3, 19));
    add("支出", 999, QDate(2024, 2, 28));  // before the range
    open();
    EXPECT_EQ(form.query_label, "所有收支");
    // 1000 + 200 + 999, with the February entry included.
    EXPECT_EQ(form.totals.expense, 2199);

    by_date(QDate(2024, 3, 1), QDate(2024, 3, 21));
    EXPECT_EQ(form.query_label, "按日期查询");
    ASSERT_EQ(form.chart.slices.size(), 2u);
    EXPECT_EQ(form.chart.unit, "元");
    EXPECT_EQ(form.chart.slices[0].name, "收入");
    EXPECT_EQ(form.chart.slices[0].value, 3000);
    EXPECT_EQ(form.chart.slices[1].name, "支出");
    EXPECT_EQ(form.chart.slices[1].value, 1200);

    ASSERT_TRUE(set_pie_ratio(form, store, true));
    EXPECT_EQ(form.chart.unit, "百分比");
    EXPECT_EQ(form.chart.slices[0].name, "余额");
    // 3000 - 1200 leaves 1800, which is 60% of the income; the expense is the other 40%.
    EXPECT_EQ(form.chart.slices[0].value, 60);
    EXPECT_EQ(form.chart.slices[1].value, 40);
    EXPECT_EQ(form.query_label, "按日期查询");  // the ratio box keeps the query kind

    ASSERT_TRUE(query_pie_all(form, store));
    EXPECT_EQ(form.query_label, "所有收支");
    // The ratio mode outlives the change of query: 2199 / 3000 = 73.3%.
    EXPECT_EQ(form.chart.slices[1].label, "支出：73.3%");
    EXPECT_TRUE(msg.shown.empty());
}

TEST_F(PieChartTest, TheRangeEndsAtMidnightOfTheLastDay) {
    add("支出", 1, QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    add("支出", 2, QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    add("支出", 4, QDateTime(QDate(2024, 3, 9), QTime(18, 0)));
    add("支出", 8, QDateTime(QDate(2024, 3, 10), QTime(0, 0)));  // exactly midnight: counted
    add("支出", 16, QDateTime(QDate(2024, 3, 10), QTime(0, 0, 1)));
    open();
    by_date(QDate(2024, 3, 1), QDate(2024, 3, 10));
    // The sum 14 is 2 + 4 + 8, so both midnights count, while one second before the start or after
    // the end does not. This is why the end box stands a day after the last entry: an entry made
    // during the end day itself would be missed.
    EXPECT_EQ(form.totals.expense, 14);
}

TEST_F(PieChartTest, CountsTheViewedBooksAndEverySideButIncomeAsExpense) {
    add("收入", 100, QDate(2024, 3, 2), "工资");
    add("收入", 50, QDate(2024, 3, 2), "工资", "小红");
    add("收入", 7000, QDate(2024, 3, 2), "工资", "外人");
    add("支出", 30, QDate(2024, 3, 2), "餐饮", "小红");
    add("其他", 5, QDate(2024, 3, 2));
    add("支出", 900, QDate(2024, 3, 2), "餐饮", "外人");
    add("支出", -10, QDate(2024, 3, 2));  // a refund booked as a negative expense
    open();
    EXPECT_EQ(form.totals.income, 150);
    // 30 + 5 - 10 = 25: the 其他 entry counts as expense and the refund lowers it.
    EXPECT_EQ(form.totals.expense, 25);
}

TEST_F(PieChartTest, AFailingDataFileIsShownAndTheChartKeepsItsSlices) {
    add("收入", 3000, QDate(2024, 3, 1), "工资");
    open();
    // A copy, since form.chart itself is what the failed call could have changed.
    const PieChartData before = form.chart;
    lose_data_file();
    EXPECT_FALSE(set_pie_ratio(form, store, true));
    ASSERT_EQ(msg.shown.size(), 1u);
    EXPECT_TRUE(msg.shown[0].text.startsWith(kDbErrorText));
    EXPECT_EQ(msg.shown[0].title, "错误");
    EXPECT_EQ(form.chart.slices[0].label, before.slices[0].label);
    EXPECT_EQ(form.query_label, "所有收支");
    EXPECT_FALSE(form.ratio);  // the box goes back to what the chart shows
}

}  // namespace

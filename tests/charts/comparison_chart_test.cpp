/*
 * Checks how stored entries become the paired income and expense bars of a month, quarter or year
 * chart. Each test adds entries to the fixture's store, loads a form for a fixed day, 15 August
 * 2024, and reads the bar values, labels and titles back from it. Choosing a period changes the
 * loaded form in place, so a form must be loaded first. Chosen scales are also written to a
 * settings file, through which they reach later loads.
 */
#include "charts/comparison_chart.h"

#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "store/messenger.h"

using namespace tw;

namespace {

class ComparisonChartTest : public ::testing::Test, public test::ChartBooks {
  protected:
    ComparisonForm form;
    const QDate today{2024, 8, 15};

    // Clearing the form first means that anything seen after a second open() came from the store
    // or the settings, not from the previous load. A failed ASSERT here leaves this helper, not
    // the calling test.
    void open(PeriodKind kind) {
        form = {};
        ASSERT_TRUE(load_comparison_chart(form, store, kind, today));
    }
    // Series 0 is income and series 1 is expense; both helpers return copies, so earlier results
    // survive a reload.
    std::vector<double> income() const { return form.chart.series.at(0).values; }
    std::vector<double> expense() const { return form.chart.series.at(1).values; }
};

TEST_F(ComparisonChartTest, MonthsOfTheChosenYear) {
    add("收入", 5000, QDate(2024, 3, 10), "工资");
    // The last day of March and the first of April sit on either side of a month boundary, and the
    // 77 of 2023 must stay out until that year is chosen.
    add("支出", 1200, QDate(2024, 3, 31));
    add("支出", 300, QDate(2024, 4, 1));
    add("支出", 77, QDate(2023, 3, 10));
    open(PeriodKind::Month);
    EXPECT_EQ(form.title(), "月收支对比图");
    EXPECT_EQ(form.period_items, (QStringList{"2019", "2020", "2021", "2022", "2023", "2024"}));
    EXPECT_EQ(form.period_index, 5);
    ASSERT_EQ(form.chart.bar_count(), 12);
    EXPECT_EQ(form.chart.labels[0], "(1月份)");
    EXPECT_EQ(form.chart.labels[11], "(12月份)");
    EXPECT_EQ(form.chart.series[0].name, "收入");
    // The colours are packed numbers: 65280 is 255 × 256, full green in the second byte, and 255
    // is full red in the lowest byte.
    EXPECT_EQ(form.chart.series[0].colour, 65280u);
    EXPECT_EQ(form.chart.series[1].name, "支出");
    EXPECT_EQ(form.chart.series[1].colour, 255u);
    std::vector<double> in(12, 0), out(12, 0);
    in[2] = 5000;
    out[2] = 1200;
    out[3] = 300;
    EXPECT_EQ(income(), in);
    EXPECT_EQ(expense(), out);

    EXPECT_EQ(form.print_title(), "2024年月收支对比图");
    ASSERT_TRUE(choose_period(form, store, 4));  // 2023
    EXPECT_EQ(form.print_title(), "2023年月收支对比图");
    out.assign(12, 0);
    out[2] = 77;
    // The year's new bars replace the old ones completely: income falls back to twelve zeros.
    EXPECT_EQ(income(), std::vector<double>(12, 0));
    EXPECT_EQ(expense(), out);
    EXPECT_TRUE(msg.shown.empty());
}

TEST_F(ComparisonChartTest, QuartersSplitAtTheFirstOfTheirMonth) {
    // The amounts are powers of two, so a sum shows exactly which entries it holds. The 8 and the
    // 16 lie one second before and exactly at the end of 2024, and must appear in no quarter.
    add("支出", 1, QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59)));
    add("支出", 2, QDateTime(QDate(2024, 4, 1), QTime(0, 0)));
    add("支出", 4, QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    add("支出", 8, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)));
    add("支出", 16, QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
    add("收入", 32, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), "工资");
    open(PeriodKind::Quarter);
    EXPECT_EQ(form.title(), "季度收支对比图");
    EXPECT_EQ(form.chart.labels, (QStringList{"第1季度", "第2季度", "第3季度", "第4季度"}));
    EXPECT_EQ(income(), (std::vector<double>{32, 0, 0, 0}));
    EXPECT_EQ(expense(), (std::vector<double>{1, 2, 0, 4}));
}

TEST_F(ComparisonChartTest, YearsEndWithThisYearAndTheBoxChoosesHowMany) {
    // Five years ending in 2024 start at 2020, so this entry stays out until more years are
    // chosen.
    add("收入", 10, QDate(2019, 6, 1), "工资");
    add("收入", 20, QDate(2020, 1, 1), "工资");
    // Later than the form's day but still counted: the last bar covers the whole current year.
    add("支出", 5, QDate(2024, 12, 31));
    add("支出", 6, QDate(2010, 1, 1));
    open(PeriodKind::Year);
    EXPECT_EQ(form.title(), "年度收支对比图");
    EXPECT_EQ(form.period_items.first(), "5");
    EXPECT_EQ(form.period_items.last(), "15");
    EXPECT_EQ(form.period_items.size(), 11);
    EXPECT_EQ(form.period_index, 0);
    EXPECT_EQ(form.chart.labels, (QStringList{"2020年", "2021年", "2022年", "2023年", "2024年"}));
    EXPECT_EQ(income(), (std::vector<double>{20, 0, 0, 0, 0}));
    EXPECT_EQ(expense(), (std::vector<double>{0, 0, 0, 0, 5}));

    EXPECT_EQ(form.print_title(), "年度收支对比图（2020年至2024年）");
    // Item i stands for 5 + i years, so index 10 reaches back to 2010 and the totals become 10 +
    // 20 = 30 and 5 + 6 = 11.
    ASSERT_TRUE(choose_period(form, store, 10));  // 15 years
    ASSERT_EQ(form.chart.bar_count(), 15);
    EXPECT_EQ(form.chart.labels.first(), "2010年");
    EXPECT_EQ(form.chart.labels.last(), "2024年");
    EXPECT_EQ(form.chart.total(0), 30);
    EXPECT_EQ(form.chart.total(1), 11);
}

TEST_F(ComparisonChartTest, EachKindKeepsItsOwnScale) {
    struct Case {
        PeriodKind kind;
        int index;
        QString text;
    };
    // The order matters, because the settings file carries over between cases: the Month case
    // changes the y value from 10000 to 100, and the Year case keeps that and changes n to
    // 1000000.
    const Case cases[] = {
        {PeriodKind::Quarter, 3, "p13ps10000sy10000yx100000xn10000n"},
        {PeriodKind::Month, 0, "p13ps10000sy100yx100000xn10000n"},
        {PeriodKind::Year, 4, "p13ps10000sy100yx100000xn1000000n"},
    };
    for (const Case& c : cases) {
        open(c.kind);
        ASSERT_TRUE(
            choose_chart_scale(form.chart, form.scale_index, period_scale_key(c.kind), c.index));
        EXPECT_EQ(read_text_file(run_path("quorvindel.ini")), c.text);
        open(c.kind);
        EXPECT_EQ(form.scale_index, c.index);
        EXPECT_EQ(form.chart.scale, kScaleItems[c.index].toLongLong());
    }
    // Month still has its 100 after the Year scale was saved.
    open(PeriodKind::Month);
    EXPECT_EQ(form.chart.scale, 100);
}

TEST_F(ComparisonChartTest, ViewedBooksCountAndOtherBooksAndSidesDoNot) {
    add("收入", 100, QDate(2024, 2, 1), "工资", "小红");
    add("收入", 1000, QDate(2024, 2, 1), "工资", "外人");
    add("支出", 40, QDate(2024, 2, 1), "餐饮", "小红");
    // An entry that is neither 收入 nor 支出 is left out of both series here, unlike in the pie chart,
    // which counts it as expense.
    add("其他", 9, QDate(2024, 2, 1));
    add("支出", -15, QDate(2024, 2, 1));
    open(PeriodKind::Month);
    EXPECT_EQ(income()[1], 100);
    // The negative entry is subtracted: 40 - 15 = 25. The 1000 in 外人's book is not counted.
    EXPECT_EQ(expense()[1], 25);
}

TEST_F(ComparisonChartTest, AFailingDataFileIsShownAndTheChartKeepsItsBars) {
    add("收入", 100, QDate(2024, 2, 1), "工资");
    open(PeriodKind::Month);
    lose_data_file();
    EXPECT_FALSE(choose_period(form, store, 0));
    ASSERT_EQ(msg.shown.size(), 1u);
    EXPECT_TRUE(msg.shown[0].text.startsWith(kDbErrorText));
    EXPECT_EQ(income()[1], 100);
    // The refused choice of index 0 leaves the form on 2024, so the box and the bars still agree.
    EXPECT_EQ(form.period_index, 5);
}

}  // namespace

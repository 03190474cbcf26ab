/*
 * Checks the chart that draws one bar per income or expense category, from stored entries to
 * labels, values and titles. The tests fill the data file through the ChartBooks helpers, load the
 * form for one side and compare the bars; queries on the same form then replace them for a date
 * range or for all time. An entry counts when it belongs to the side shown and to the logged-in
 * book or a viewed one. The scale tests also go through the settings file, since the chosen scale
 * outlives the form.
 */
#include "charts/category_chart.h"

#include <gtest/gtest.h>

#include "chart_fixture.h"
#include "store/messenger.h"

using namespace tw;

namespace {

class CategoryChartTest : public ::testing::Test, public test::ChartBooks {
  protected:
    CategoryChartForm form;
    // Fixed, so that the month shown when a side has no entries can be tested.
    const QDate today{2024, 5, 31};

    void open(const QString& kind) {
        // Starts from an empty form, so that nothing left from an earlier opening, such as the
        // scale index, can pass for a loaded value.
        form = {};
        ASSERT_TRUE(load_category_chart(form, store, kind, today));
    }
    std::vector<double> values() const { return form.chart.series.at(0).values; }
};

TEST_F(CategoryChartTest, OneBarPerCategoryInItsOrderWithItsTotal) {
    add_category("交通", "支出", 2);
    add_category("餐饮", "支出", 1);
    add_category("工资", "收入", 0);
    add("支出", 30, QDate(2024, 5, 1), "餐饮");
    add("支出", 20, QDate(2024, 5, 2), "餐饮");
    add("收入", 500, QDate(2024, 5, 2), "餐饮");  // the other kind
    add("支出", 70, QDate(2024, 5, 2), "交通", "外人");
    open("支出");
    EXPECT_EQ(form.title(), "支出项目图表");
    EXPECT_EQ(form.all_button_text(), "所有支出项目图表");
    EXPECT_EQ(form.query_label, "查询所有");
    EXPECT_EQ(form.chart.labels, (QStringList{"餐饮", "交通"}));
    // Only 30 + 20 count for 餐饮, as the 500 is income. 交通 keeps its bar at 0, because its 70
    // belongs to a book that is not viewed.
    EXPECT_EQ(values(), (std::vector<double>{50, 0}));
    EXPECT_EQ(form.chart.series[0].name, "支出");
    EXPECT_EQ(form.chart.unit, "元");

    open("收入");
    EXPECT_EQ(form.title(), "收入项目图表");
    EXPECT_EQ(form.chart.labels, (QStringList{"工资"}));
    EXPECT_EQ(values(), (std::vector<double>{0}));
    EXPECT_TRUE(msg.shown.empty());
}

TEST_F(CategoryChartTest, CategoriesOfViewedBooksGiveOneBarPerNameAndSimilarNamesStayApart) {
    add_category("工资", "收入", 1);
    add_category("工资", "收入", 1, "小红");
    add_category("奖金", "收入", 2, "小红");
    add_category("外快", "收入", 0, "外人");
    add_category("餐", "支出", 1);
    add_category("餐饮", "支出", 2);
    add("收入", 3000, QDate(2024, 5, 1), "工资");
    add("收入", 2500.5, QDate(2024, 5, 1), "工资", "小红");
    add("收入", 100, QDate(2024, 5, 1), "奖金", "小红");
    add("收入", 999, QDate(2024, 5, 1), "工资", "外人");
    add("支出", 8, QDate(2024, 5, 1), "餐");
    add("支出", 40, QDate(2024, 5, 1), "餐饮");
    open("收入");
    EXPECT_EQ(form.chart.labels, (QStringList{"工资", "奖金"}));
    // 3000 + 2500.5 from the two books share one bar. The 999 and the category 外快 belong to 外人 and
    // are left out.
    EXPECT_EQ(values(), (std::vector<double>{5500.5, 100}));
    open("支出");
    EXPECT_EQ(form.chart.labels, (QStringList{"餐", "餐饮"}));
    // Matching by the start of the name would give 餐 48 instead of 8.
    EXPECT_EQ(values(), (std::vector<double>{8, 40}));
}

TEST_F(CategoryChartTest, TheDateQueryTakesTheRangeAndAllTakesEverything) {
    add_category("餐饮", "支出", 1);
    add("支出", 1, QDateTime(QDate(2024, 4, 30), QTime(23, 0)));
    add("支出", 2, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    add("支出", 4, QDateTime(QDate(2024, 5, 31), QTime(9, 0)));
    add("支出", 8, QDateTime(QDate(2024, 6, 1), QTime(0, 0)));
    add("支出", 16, QDateTime(QDate(2024, 6, 1), QTime(8, 0)));
    open("支出");
    form.from = QDate(2024, 5, 1);
    form.to = QDate(2024, 6, 1);
    ASSERT_TRUE(query_categories_by_date(form, store));
    EXPECT_EQ(form.query_label, "按时间查询");
    // 2 + 4 + 8: both bounds are midnights and both are included, so the entry at 00:00 on 1 June
    // counts and the one at 08:00 does not.
    EXPECT_EQ(values(), (std::vector<double>{14}));
    EXPECT_EQ(form.print_title(), "支出项目图表（2024年5月1日至2024年6月1日）");
    ASSERT_TRUE(query_all_categories(form, store));
    EXPECT_EQ(form.query_label, "查询所有");
    EXPECT_EQ(values(), (std::vector<double>{31}));
    EXPECT_EQ(form.print_title(), "支出项目图表（所有记录）");
}

// An all-time chart's date boxes show the days it covers; querying them gives the same bars.
TEST_F(CategoryChartTest, AllTimeDateBoxesShowTheFirstAndTheDayAfterTheLastEntry) {
    add_category("餐饮", "支出", 1);
    add("支出", 5, QDateTime(QDate(2022, 3, 9), QTime(8, 30)));
    add("支出", 7, QDateTime(QDate(2024, 6, 1), QTime(23, 59)), "餐饮", "小红");
    add("支出", 9, QDate(2021, 1, 1), "餐饮", "外人");  // a book not viewed
    add("收入", 1, QDate(2025, 1, 1));                  // the other side
    open("支出");
    EXPECT_EQ(form.from, QDate(2022, 3, 9));
    // The last entry is at 23:59 on 1 June and a range ends at midnight of its end date, so the
    // box has to name 2 June to cover it.
    EXPECT_EQ(form.to, QDate(2024, 6, 2));
    EXPECT_EQ(values(), (std::vector<double>{12}));
    ASSERT_TRUE(query_categories_by_date(form, store));
    EXPECT_EQ(values(), (std::vector<double>{12}));
    form.from = QDate(2024, 1, 1);
    ASSERT_TRUE(query_categories_by_date(form, store));
    EXPECT_EQ(form.from, QDate(2024, 1, 1));  // a date query keeps the typed dates
    ASSERT_TRUE(query_all_categories(form, store));
    EXPECT_EQ(form.from, QDate(2022, 3, 9));

    // Without entries of the side the boxes keep this month.
    open("收入");
    EXPECT_EQ(form.from, QDate(2025, 1, 1));
    form = {};
    // No entry has 工资 as its side, so the boxes fall back to the month of today.
    ASSERT_TRUE(load_category_chart(form, store, "工资", today));
    EXPECT_EQ(form.from, QDate(2024, 5, 1));
    EXPECT_EQ(form.to, QDate(2024, 6, 1));
}

TEST_F(CategoryChartTest, TheChosenScaleIsKeptUnderSAndShownWhenTheWindowOpensAgain) {
    for (int index : {1, 4, 0}) {
        open("支出");
        ASSERT_TRUE(choose_chart_scale(form.chart, form.scale_index, 's', index));
        EXPECT_EQ(form.chart.scale, kScaleItems[index].toLongLong());
        // Reloading makes the next checks rest on the stored file. Its whole text is compared, so
        // the other settings must come through unchanged.
        reload_settings();
        EXPECT_EQ(get_setting('s'), kScaleItems[index].toLongLong());
        EXPECT_EQ(read_text_file(run_path("quorvindel.ini")),
                  QString("p13ps%1sy10000yx10000xn10000n").arg(kScaleItems[index]));
        // Opening the other side shows that both share one stored scale.
        open("收入");
        EXPECT_EQ(form.scale_index, index);
        EXPECT_EQ(form.chart.scale, kScaleItems[index].toLongLong());
    }
}

TEST_F(CategoryChartTest, AScaleThatCannotBeStoredIsReported) {
    open("支出");
    ASSERT_TRUE(QFile::remove(run_path("quorvindel.ini")));
    ASSERT_TRUE(QDir(home.path()).mkdir("quorvindel.ini"));  // the file cannot be written
    EXPECT_FALSE(choose_chart_scale(form.chart, form.scale_index, 's', 1));
    ASSERT_EQ(msg.shown.size(), 1u);
    EXPECT_EQ(msg.shown[0].title, "错误");
    EXPECT_EQ(form.chart.scale, 1000);  // the chart still takes it
}

TEST_F(CategoryChartTest, MoreThanAHundredCategoriesAreAllCharted) {
    for (int i = 0; i < 150; ++i) {
        add_category(QString("类%1").arg(i), "支出", i);
        add("支出", i, QDate(2024, 5, 1), QString("类%1").arg(i));
    }
    open("支出");
    ASSERT_EQ(form.chart.bar_count(), 150);
    EXPECT_EQ(form.chart.labels[149], "类149");
    EXPECT_EQ(form.chart.series[0].values[149], 149);
    // The amounts 0 to 149 add up to 11175; stopping after 100 categories would give 4950.
    EXPECT_EQ(form.chart.total(0), 149 * 150 / 2);
}

TEST_F(CategoryChartTest, AFailingDataFileIsShownAndTheChartKeepsItsBars) {
    add_category("餐饮", "支出", 1);
    add("支出", 30, QDate(2024, 5, 1));
    open("支出");
    lose_data_file();
    EXPECT_FALSE(query_categories_by_date(form, store));
    ASSERT_EQ(msg.shown.size(), 1u);
    EXPECT_TRUE(msg.shown[0].text.startsWith(kDbErrorText));
    EXPECT_EQ(values(), (std::vector<double>{30}));
    // The label describes the bars on display, so a failed query must change neither.
    EXPECT_EQ(form.query_label, "查询所有");
}

}  // namespace

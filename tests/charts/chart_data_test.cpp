#include "charts/chart_data.h"

#include <gtest/gtest.h>

#include "charts/pie_chart.h"

using namespace tw;

namespace {

TEST(ValueAxis, RunsToTheSmallestMultipleOfTheScaleThatHoldsEveryValue) {
    struct Case {
        double smallest, largest;
        qint64 scale;
        ValueAxis axis;
    };
    const Case cases[] = {
        {0, 0, 10000, {0, 10000, 10000}},  // nothing to show: one step
        {0, 5000, 10000, {0, 10000, 10000}},
        {0, 10000, 10000, {0, 10000, 10000}},
        {0, 10000.01, 10000, {0, 20000, 10000}},
        {0, 0.3, 100, {0, 100, 100}},
        {0, 95000, 10000, {0, 100000, 10000}},  // ten intervals still tick every step
        {0, 100001, 10000, {0, 110000, 20000}},
        {0, 1234567, 100, {0, 1234600, 200000}},
        {0, 4e8, 1000000, {0, 4e8, 5e7}},
        {-2500, 3000, 1000, {-3000, 3000, 1000}},
        {-0.5, 0, 100, {-100, 0, 100}},
        {0, 2500, 0, {0, 10000, 10000}},  // no scale: the default one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.smallest << ".." << c.largest << " by " << c.scale);
        EXPECT_EQ(value_axis(c.smallest, c.largest, c.scale), c.axis);
    }
}

TEST(ScaleBox, SelectsTheFirstItemBeginningWithTheStoredNumber) {
    const std::pair<qint64, int> cases[] = {
        {100, 0},
        {1000, 1},
        {10000, 2},
        {100000, 3},
        {1000000, 4},
        {1, 0},
        {10, 0},
        {10000000, kDefaultScaleIndex},  // nothing begins with it
        {0, kDefaultScaleIndex},         // a damaged or missing setting reads 0
        {5000, kDefaultScaleIndex},
    };
    for (auto [stored, index] : cases) {
        EXPECT_EQ(scale_item_index(stored), index) << stored;
        EXPECT_EQ(scale_of_item(index), kScaleItems[index].toLongLong());
    }
}

TEST(PrintedChart, StandsAtThirtyThirtyAndSevenHundredFiftySquareOrAsLargeAsThePageHolds) {
    struct Case {
        QRectF page;
        double dpi;
        QRectF rect;
    };
    const Case cases[] = {
        {QRectF(0, 0, 816, 1056), 96, QRectF(30, 30, 750, 750)},  // Letter
        {QRectF(0, 0, 10200, 13200), 1200, QRectF(375, 375, 9375, 9375)},
        {QRectF(0, 0, 793.7, 1122.5), 96, QRectF(30, 30, 733.7, 733.7)},  // A4 is narrower
        {QRectF(0, 0, 1122.5, 793.7), 96, QRectF(30, 30, 733.7, 733.7)},  // and landscape
        {QRectF(0, 0, 300, 500), 96, QRectF(30, 30, 240, 240)},
    };
    for (const Case& c : cases) {
        const QRectF r = chart_page_rect(c.page, c.dpi);
        EXPECT_NEAR(r.x(), c.rect.x(), 1e-9);
        EXPECT_NEAR(r.y(), c.rect.y(), 1e-9);
        EXPECT_NEAR(r.width(), c.rect.width(), 1e-9);
        EXPECT_NEAR(r.height(), c.rect.height(), 1e-9);
    }
}

TEST(Pie, AmountAndRatioSlices) {
    struct Case {
        double income, expense;
        bool ratio;
        QStringList labels;
        std::vector<double> sizes;
        bool notice;
    };
    const Case cases[] = {
        {3000, 1200, false, {"收入：3000元", "支出：1200元"}, {3000, 1200}, false},
        {3000, 1200, true, {"余额：60%", "支出：40%"}, {60, 40}, false},
        {3000, 1000, true, {"余额：66.67%", "支出：33.33%"}, {200.0 / 3, 100.0 / 3}, false},
        // Expense above income: no negative slice.
        {1000, 1400, true, {"余额：0%", "支出：140%"}, {0, 140}, false},
        // A negative total is named as it is and drawn as nothing.
        {500, -20, false, {"收入：500元", "支出：-20元"}, {500, 0}, false},
        {500, -20, true, {"余额：104%", "支出：-4%"}, {104, 0}, false},
        {0, 0, false, {"收入：0元", "支出：0元"}, {0, 0}, true},
        {-10, -5, false, {"收入：-10元", "支出：-5元"}, {0, 0}, true},
        // Without income there is no share to draw.
        {0, 500, true, {}, {}, true},
        {-100, 50, true, {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.income << "/" << c.expense << " ratio " << c.ratio);
        const PieChartData pie = draw_pie({c.income, c.expense}, c.ratio);
        EXPECT_EQ(pie.unit, c.ratio ? kUnitPercent : kUnitYuan);
        ASSERT_EQ(pie.slices.size(), c.labels.size());
        for (size_t i = 0; i < pie.slices.size(); ++i) {
            EXPECT_EQ(pie.slices[i].label, c.labels[int(i)]);
            EXPECT_NEAR(pie.slices[i].value, c.sizes[i], 1e-9);
        }
        EXPECT_EQ(!pie.notice.isEmpty(), c.notice) << pie.notice.toStdString();
    }
    EXPECT_TRUE(draw_pie({0, 500}, true).notice.contains("没有收入"));
}

}  // namespace

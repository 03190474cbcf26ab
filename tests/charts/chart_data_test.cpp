/*
 * Checks the arithmetic behind the charts with tables of inputs and expected results, needing
 * neither a data file nor a window. It covers the value axis and its tick labels, the placing of
 * value labels around bars, the scale box, the square a printed chart takes and the slices of the
 * pie. The label tests share a fixed plot and a helper that turns a value into a bar rectangle.
 * Coordinates are Qt's, with y growing downwards, so a higher bar has a smaller top.
 */
#include "charts/chart_data.h"

#include <gtest/gtest.h>

#include "charts/pie_chart.h"

using namespace tw;

namespace {

// The axis ends on whole steps and carries four to six ticks. For 1234567 the step is 500000 and
// the axis ends at 1500000: three steps, four ticks.
TEST(ValueAxis, NiceTicksOfOneTwoOrFiveStepsWithRoomForTheLabel) {
    // The scale decides the axis only when both values are 0. The headroom is the share of the
    // whole axis length to keep free beyond the values for their labels.
    struct Case {
        double smallest, largest;
        qint64 scale;
        double headroom;
        ValueAxis axis;
    };
    const Case cases[] = {
        {0, 17000, 10000, 0, {0, 20000, 5000}},
        {0, 175.5, 10000, 0, {0, 200, 50}},  // the scale no longer flattens small bars
        {0, 0.3, 100, 0, {0, 0.3, 0.1}},
        {0, 0, 10000, 0, {0, 10000, 2000}},  // nothing to show: up to the chosen scale
        {0, 0, 100, 0.1, {0, 100, 20}},      // zero labels sit at the bottom: no room kept
        {0, 0, 0, 0, {0, 10000, 2000}},      // no scale: the default one
        {0, 300, 10000, 0, {0, 300, 100}},
        {0, 1234567, 100, 0, {0, 1500000, 500000}},
        {-2500, 3000, 1000, 0, {-4000, 4000, 2000}},
        {-0.5, 0, 100, 0, {-0.5, 0, 0.1}},
        // A value on a tick leaves no room for its label: the axis grows.
        {0, 20000, 10000, 0.1, {0, 25000, 5000}},
        {0, 0.3, 100, 0.1, {0, 0.4, 0.1}},
        {0, 17000, 10000, 0.1, {0, 20000, 5000}},  // 15% free already
        {0, 300, 10000, 0.2, {0, 400, 100}},
        {-3000, 0, 10000, 0.1, {-4000, 0, 1000}},
    };
    // Worked case for headroom: 20000 with 0.1 on an axis to 20000 leaves nothing free, so it
    // grows to 25000; a tenth of that is 2500, and 20000 stays below 22500. The 17000 bar needs no
    // growth, as 20000 - 2000 = 18000 is still above it.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.smallest << ".." << c.largest << " by " << c.scale
                                        << " headroom " << c.headroom);
        const ValueAxis a = value_axis(c.smallest, c.largest, c.scale, c.headroom);
        // The tolerance follows the step, so that axes of 0.3 and of 1500000 are held to the same
        // relative precision.
        EXPECT_NEAR(a.min, c.axis.min, 1e-9 * c.axis.tick_interval);
        EXPECT_NEAR(a.max, c.axis.max, 1e-9 * c.axis.tick_interval);
        EXPECT_DOUBLE_EQ(a.tick_interval, c.axis.tick_interval);
        // Rounding is needed because 0.3 / 0.1 comes out just under 3 in floating point.
        const double ticks = std::round((a.max - a.min) / a.tick_interval) + 1;
        EXPECT_GE(ticks, 4);
        EXPECT_LE(ticks, 6);
        const double free = c.headroom * (a.max - a.min);
        // Only a side that has values needs free space. With both values at 0 neither check
        // applies.
        if (c.largest > 0) {
            EXPECT_LE(c.largest, a.max - free + 1e-9);
        }
        if (c.smallest < 0) {
            EXPECT_GE(c.smallest, a.min + free - 1e-9);
        }
    }
}

// As many decimals as the step itself needs: 0.05 takes two, 5000 none.
TEST(ValueAxis, TickLabelsShowTheDecimalsOfTheStep) {
    const std::pair<double, int> cases[] = {
        {5000, 0}, {50, 0}, {1, 0}, {0.5, 1}, {0.1, 1}, {0.2, 1}, {0.05, 2}, {0.0001, 4},
    };
    for (const auto& [step, decimals] : cases) EXPECT_EQ(tick_decimals(step), decimals) << step;
}

namespace {

// Bars standing on the bottom of a 400 × 300 plot whose axis runs 0..400.
const QRectF kPlot(50, 20, 400, 300);
// The value is scaled to the plot height and measured up from the bottom edge at 320: 300 of 400
// is 225 high, so its top lies at 95.
QRectF bar_at(double left, double width, double value) {
    const double top = kPlot.bottom() - value / 400 * kPlot.height();
    return QRectF(QPointF(left, top), QPointF(left + width, kPlot.bottom()));
}

// A label is readable when it lies wholly in the plot, keeps its measured size and overlaps
// neither another label nor any bar, its own included. Edges that merely touch do not count as
// overlap, and a bar of no height overlaps nothing.
void expect_readable(const std::vector<LabelBox>& boxes, const std::vector<QRectF>& labels) {
    ASSERT_EQ(labels.size(), boxes.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "label " << i);
        EXPECT_TRUE(kPlot.contains(labels[i]));
        EXPECT_EQ(labels[i].size(), boxes[i].text);
        for (size_t j = 0; j < labels.size(); ++j)
            if (j != i) {
                EXPECT_FALSE(labels[i].intersects(labels[j])) << "over label " << j;
            }
        for (const LabelBox& b : boxes) EXPECT_FALSE(labels[i].intersects(b.bar));
    }
}

}  // namespace

// Labels are 44 wide over bars of 16 or 20, so centring alone is not enough. In the quarter pair a
// label centred over the lower bar would run from 208 to 252 and cut into the taller bar, which
// reaches 220. At the edges a 60 wide label centred on a bar at 50 to 60 would begin at 25,
// outside the plot that starts at 50.
TEST(ValueLabels, StayApartOutsideTheBarsAndInsideThePlot) {
    const QSizeF text(44, 14);  // "175.5元"
    const struct {
        const char* name;
        std::vector<LabelBox> boxes;
    } cases[] = {
        // 第4季度: 300 and 175.5 side by side, each label wider than its bar.
        {"quarter pair", {{bar_at(200, 20, 300), text}, {bar_at(220, 20, 175.5), text}}},
        {"lower bar first", {{bar_at(200, 20, 175.5), text}, {bar_at(220, 20, 300), text}}},
        {"equal pair", {{bar_at(200, 20, 300), text}, {bar_at(220, 20, 300), text}}},
        {"three close bars",
         {{bar_at(200, 16, 290), text},
          {bar_at(216, 16, 300), text},
          {bar_at(232, 16, 280), text}}},
        {"wide label at the edges",
         {{bar_at(50, 10, 100), QSizeF(60, 14)}, {bar_at(440, 10, 100), QSizeF(60, 14)}}},
        {"a zero bar", {{bar_at(200, 20, 0), text}, {bar_at(220, 20, 300), text}}},
        {"tallest bar under the headroom", {{bar_at(300, 40, 360), text}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto labels = place_value_labels(c.boxes, kPlot);
        // The result is one optional for the whole set, so it must be present before the labels
        // are taken out.
        ASSERT_TRUE(labels.has_value());
        expect_readable(c.boxes, *labels);
        // Each label stays over its own bar.
        for (size_t i = 0; i < labels->size(); ++i) {
            // Above the bar's top and sharing some of its width: a label may slide sideways but
            // not lose touch with its bar.
            EXPECT_LE((*labels)[i].bottom(), c.boxes[i].bar.top());
            EXPECT_LT((*labels)[i].left(), c.boxes[i].bar.right());
            EXPECT_GT((*labels)[i].right(), c.boxes[i].bar.left());
        }
    }
}

TEST(ValueLabels, UnderANegativeBar) {
    // Axis -200..200: zero in the middle of the plot.
    const double zero = kPlot.center().y();
    // The last member marks a bar that hangs down. This one ends at 270, so its label has to fit
    // between there and the plot's bottom at 320, while the neighbour's label stays above.
    const LabelBox down{QRectF(QPointF(100, zero), QPointF(120, zero + 100)), QSizeF(44, 14), true};
    const LabelBox up{QRectF(QPointF(120, zero - 60), QPointF(140, zero)), QSizeF(44, 14)};
    const auto labels = place_value_labels({down, up}, kPlot);
    ASSERT_TRUE(labels.has_value());
    expect_readable({down, up}, *labels);
    EXPECT_GE((*labels)[0].top(), down.bar.bottom());
}

// One label without room empties the whole result; no partial list comes back. A bar of 400
// reaches the plot's top edge at 20, and one of 390 leaves 7.5 above it, less than the 14 a label
// needs.
TEST(ValueLabels, NothingWhenALabelWouldLeaveThePlot) {
    const QSizeF text(44, 14);
    // The tallest bar touches the top: its label has no room, the caller turns or shrinks it.
    EXPECT_FALSE(place_value_labels({{bar_at(200, 20, 400), text}}, kPlot).has_value());
    // Stacked over a neighbour they would rise out of the plot.
    EXPECT_FALSE(
        place_value_labels({{bar_at(200, 20, 390), text}, {bar_at(220, 20, 385), text}}, kPlot)
            .has_value());
    // Wider than the plot.
    EXPECT_FALSE(place_value_labels({{bar_at(200, 20, 100), QSizeF(500, 14)}}, kPlot).has_value());
}

// The stored number is matched as text against the start of each item. A stored 10 fits all five
// items and selects the first, 100; 5000 fits none and falls back to the default.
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
        // Going back from the box gives the item's own number, so a stored 1 turns into a scale of
        // 100.
        EXPECT_EQ(scale_of_item(index), kScaleItems[index].toLongLong());
    }
}

// Sizes are given for 96 dpi and grow with the resolution: at 1200 dpi the factor is 12.5, so 30
// becomes 375 and 750 becomes 9375. On a smaller page the square shrinks to the shorter side less
// both margins, as in 793.7 - 60 = 733.7.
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

// As a ratio the slices are shares of income: 3000 and 1200 leave 1800, so 60% and 40%. Labels
// state the true figures, rounded to two decimals, while slice sizes stop at 0, since a pie cannot
// draw a negative share. Thus 500 and -20 read 104% and -4% but are drawn as 104 and 0.
TEST(Pie, AmountAndRatioSlices) {
    struct Case {
        double income, expense;
        bool ratio;
        QStringList labels;
        std::vector<double> sizes;
        // True where nothing can be drawn: no positive amount, or a ratio without positive income.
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
        // The counts must match before the loop indexes the expected labels.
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

#pragma once
// What every chart window hands to the chart: slices or bars with their labels and values, the
// unit text and the value axis. Made here without widgets; the windows only draw it.
#include <QDate>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "books/app_state.h"
#include "store/result.h"

namespace tw {

class RecordStore;

inline const QString kUnitYuan = QStringLiteral("元");
inline const QString kUnitPercent = QStringLiteral("百分比");

/// Colours as 0x00BBGGRR.
inline constexpr quint32 kIncomeColour = 65280;  // pure green
inline constexpr quint32 kExpenseColour = 255;   // pure red

/// The scale box of the bar charts; the settings hold the chosen number.
inline const QStringList kScaleItems = {QStringLiteral("100"), QStringLiteral("1000"),
                                        QStringLiteral("10000"), QStringLiteral("100000"),
                                        QStringLiteral("1000000")};
inline constexpr int kDefaultScaleIndex = 2;  // 10000

/// The item of the scale box for a stored scale: the first one that begins with its digits;
/// the default item when none does (a damaged or missing setting).
int scale_item_index(qint64 stored);
qint64 scale_of_item(int index);
/// The scale stored under `key` (settings reloaded first), as a scale box index.
int stored_scale_index(QChar key);

/// A chart window's date boxes when it opens: the first of this month to tomorrow.
QDate first_of_month(QDate today);

/// From midnight of `from` to midnight at the start of `to` (that moment included).
struct DateSpan {
    QDate from;
    QDate to;
};
/// " and <date>>=? and <date><=?" with its values; nothing for all entries.
void append_date_span(SqlCondition& c, const std::optional<DateSpan>& span);

/// The value axis: from `min` to `max` with a tick every `tick_interval`.
struct ValueAxis {
    double min = 0;
    double max = 0;
    double tick_interval = 0;
    bool operator==(const ValueAxis&) const = default;
};

/// The axis holding every value: it runs to the smallest multiple of the scale that holds the
/// largest value (at least one scale step), and down to a multiple below the smallest value
/// when one is negative. Ticks fall on multiples of the scale, widened (×2, ×5, ×10, …) so
/// that no more than ten intervals are drawn.
ValueAxis value_axis(double smallest, double largest, qint64 scale);

struct BarSeries {
    QString name;
    quint32 colour = kIncomeColour;
    std::vector<double> values;  // one per bar
};

/// Bars along the axis, each with one value per series.
struct BarChartData {
    QStringList labels;
    std::vector<BarSeries> series;
    QString unit = kUnitYuan;
    qint64 scale = 10000;

    int bar_count() const { return int(labels.size()); }
    double total(int series) const;
    ValueAxis axis() const;
    /// "3000元"
    QString value_text(int series, int bar) const;
    /// Every bar with its values, for screen readers: "(3月份) 收入 5000元 支出 1200元；…"
    QString summary() const;
};

struct PieSlice {
    QString name;
    double value = 0;  // the size drawn, never below 0
    QString label;     // name and the value as computed, with its unit
};

struct PieChartData {
    std::vector<PieSlice> slices;
    QString unit = kUnitYuan;
    QString title;
    /// When set, no pie is drawn and the chart shows this text instead.
    QString notice;
    QString summary() const;
};

/// An item chosen in a scale box: the chart takes it and the settings file keeps it under
/// `key`. A failure (shown) when the file could not be written.
Result choose_chart_scale(BarChartData& chart, int& scale_index, QChar key, int index);

/// Where a printed chart goes on the page: at 30,30 and 750 wide and high, in units of
/// 1/96 inch from the page's corner, made smaller (keeping it square) when the page cannot
/// hold it with the same margin on the far sides. `page` is the whole page in device pixels.
QRectF chart_page_rect(const QRectF& page, double dpi);

}  // namespace tw

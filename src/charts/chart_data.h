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
/// The dates an all-time chart covers, as its date boxes show them: from the day of the first
/// entry of the visible books (of side `kind`; every side when empty) to the day after the
/// last, so that querying those dates gives the same totals. Nothing without entries.
Result query_entry_span(RecordStore& store, const QString& kind, std::optional<DateSpan>& out);

/// The value axis: from `min` to `max` with a tick every `tick_interval`.
struct ValueAxis {
    double min = 0;
    double max = 0;
    double tick_interval = 0;
    bool operator==(const ValueAxis&) const = default;
};

/// The axis holding every value with ticks a reader can use: steps of 1, 2 or 5 times a power
/// of ten, 4 to 6 ticks from 0, the axis widened a step at a time until `headroom` (a share of
/// its height) stays free above the largest value, and below a negative smallest one, for the
/// value's label. With nothing but zeros it runs from 0 to the chosen scale.
ValueAxis value_axis(double smallest, double largest, qint64 scale, double headroom = 0);
/// Decimals the tick labels of an axis need: none for whole steps, 1 for 0.1 or 0.5, …
int tick_decimals(double tick_interval);

/// A bar and the size of its value's text, in the drawing's pixels (y grows downwards).
struct LabelBox {
    QRectF bar;
    QSizeF text;
    bool below = false;  // a negative bar: its label goes under it
};

/// Where each value label goes: centred over its bar (under a negative one), moved further out
/// past every bar or label it would cover, and within `plot`. Nothing when they cannot all be
/// placed so (the caller turns or shrinks the text and tries again).
std::optional<std::vector<QRectF>> place_value_labels(const std::vector<LabelBox>& boxes,
                                                      const QRectF& plot, double gap = 2);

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
    /// `headroom` as in value_axis.
    ValueAxis axis(double headroom = 0) const;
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

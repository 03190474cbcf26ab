/*
 * Supplies the calculations and queries that charts share: scale settings, date conditions, the
 * value axis, label positions, text summaries and the printed area. BarChartData finds the
 * extremes of its series and passes them with its scale to value_axis, which picks round steps.
 * The query helpers extend an SqlCondition whose text and values must stay in the same order. The
 * geometry works on plain rectangles and needs no chart widget.
 */
#include "charts/chart_data.h"

#include <algorithm>
#include <cmath>

#include "store/messenger.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {

// The first item whose text starts with the stored digits wins, so a shortened number also
// matches. Zero, negative and unmatched values give the default.
int scale_item_index(qint64 stored) {
    if (stored > 0) {
        const QString digits = QString::number(stored);
        for (int i = 0; i < kScaleItems.size(); ++i)
            if (kScaleItems[i].startsWith(digits)) return i;
    }
    return kDefaultScaleIndex;
}

qint64 scale_of_item(int index) {
    if (index < 0 || index >= kScaleItems.size()) index = kDefaultScaleIndex;
    return kScaleItems[index].toLongLong();
}

int stored_scale_index(QChar key) {
    reload_settings();
    return scale_item_index(get_setting(key));
}

// The new scale takes effect before it is saved, so the chart uses it even when the settings file
// cannot be written.
Result choose_chart_scale(BarChartData& chart, int& scale_index, QChar key, int index) {
    scale_index = index;
    chart.scale = scale_of_item(index);
    if (!set_setting(key, chart.scale)) {
        const Result r = Result::failure(QStringLiteral("无法写入 quorvindel.ini"));
        show_failure(QStringLiteral("图表刻度未能保存到设置文件。"), r);
        return r;
    }
    return {};
}

QDate first_of_month(QDate today) { return QDate(today.year(), today.month(), 1); }

// The added text starts with "and", so the SQL must already end in a condition and must not yet
// have a group by. Both ends are inclusive; without a span nothing changes.
void append_date_span(SqlCondition& c, const std::optional<DateSpan>& span) {
    static const QString within = QStringLiteral(" and %1>=? and %1<=?").arg(db::entries::date);
    if (!span) return;
    c.sql += within;
    c.params << stored_date_text(span->from) << stored_date_text(span->to);
}

Result query_entry_span(RecordStore& store, const QString& kind, std::optional<DateSpan>& out) {
    SqlCondition c = visible_books_condition();
    c.sql = QStringLiteral("select min(%1), max(%1) from %2 where ")
                .arg(db::entries::date, db::entries::table) +
            c.sql;
    // An empty kind leaves the side out, so the span covers entries of both kinds.
    if (!kind.isEmpty()) {
        c.sql += QStringLiteral(" and %1=?").arg(db::entries::side);
        c.params << kind;
    }
    Query q(store, c.sql, c.params);
    std::optional<DateSpan> span;
    // min() over no entries still returns one row, holding null, hence the test for empty text.
    // `out` then becomes empty, while a failed read leaves it untouched.
    if (q.next() && !q.text(0).isEmpty()) {
        const QDate first = parse_stored_time(q.text(0)).date();
        const QDate last = parse_stored_time(q.text(1)).date();
        // The end is one day past the last entry, matching the range that starts at the first of
        // the month and ends tomorrow.
        if (first.isValid() && last.isValid()) span = DateSpan{first, last.addDays(1)};
    }
    if (Result r = q.status(); !r) return r;
    out = span;
    return {};
}

// Tries steps of 1, 2 and 5 times a power of ten until at most five intervals cover the values and
// zero. For 0 to 730 without headroom, step 100 needs eight intervals and 200 needs four, so the
// axis is 0 to 800. With headroom 0.1, 730 lies above 720, so one more step makes it 1000.
ValueAxis value_axis(double smallest, double largest, qint64 scale, double headroom) {
    const double lo = std::min(smallest, 0.0);
    double hi = std::max(largest, 0.0);
    // Zeros put their labels at the bottom: no room is kept above.
    headroom = lo == 0 && hi == 0 ? 0 : std::clamp(headroom, 0.0, 0.45);
    // The scale matters only when there is nothing but zeros: 5000 gives an axis from 0 to 5000 in
    // steps of 1000.
    if (lo == 0 && hi == 0) hi = scale > 0 ? double(scale) : 10000.0;
    // Counting in steps keeps 0.1 × 3 from becoming 0.30000000000000004 above the value.
    constexpr double kSlack = 1e-9;
    // Dividing by 50 starts the search with steps too fine to be accepted, so the first step that
    // fits is the smallest one.
    double power = std::pow(10.0, std::floor(std::log10((hi - lo) / 50)));
    for (;; power *= 10) {
        for (int f : {1, 2, 5}) {
            const double step = f * power;
            double top = std::ceil(hi / step - kSlack), bottom = std::floor(lo / step + kSlack);
            for (int i = 0; i < 3 && hi > 0 && hi / step > top - headroom * (top - bottom); ++i)
                ++top;
            for (int i = 0; i < 3 && lo < 0 && lo / step < bottom + headroom * (top - bottom); ++i)
                --bottom;
            if (top - bottom <= 5) return {bottom * step, top * step, step};
        }
    }
}

// Multiplies by ten until the step is whole: 0.05 becomes 0.5, then 5, giving two decimals. The
// tolerance absorbs binary rounding, and kAmountDecimals is the upper limit.
int tick_decimals(double tick_interval) {
    int decimals = 0;
    for (double v = tick_interval; decimals < kAmountDecimals; v *= 10, ++decimals)
        if (std::fabs(v - std::round(v)) < 1e-9 * std::max(1.0, v)) break;
    return decimals;
}

// Places labels in the order of the boxes, and those already placed do not move again. With a bar
// top at 100, a gap of 2 and a label 12 high, the label spans 86 to 98. One label that cannot fit
// inside the plot gives up the whole placement.
std::optional<std::vector<QRectF>> place_value_labels(const std::vector<LabelBox>& boxes,
                                                      const QRectF& plot, double gap) {
    std::vector<QRectF> placed;
    placed.reserve(boxes.size());
    for (const LabelBox& b : boxes) {
        QRectF r(QPointF(0, 0), b.text);
        r.moveCenter(QPointF(b.bar.center().x(), 0));
        // Within the plot sideways: a wide label over the first or last bar moves inwards.
        if (r.right() > plot.right()) r.moveRight(plot.right());
        if (r.left() < plot.left()) r.moveLeft(plot.left());
        if (b.below)
            r.moveTop(b.bar.bottom() + gap);
        else
            r.moveBottom(b.bar.top() - gap);
        // Out past whatever it covers: each move goes one way, so this ends.
        for (bool moved = true; moved;) {
            // Clearing one obstacle can push the label onto another checked earlier, so the passes
            // repeat until one moves nothing.
            moved = false;
            auto clear_of = [&](const QRectF& other) {
                if (!r.intersects(other)) return;
                if (b.below)
                    r.moveTop(other.bottom() + gap);
                else
                    r.moveBottom(other.top() - gap);
                moved = true;
            };
            for (const LabelBox& other : boxes) clear_of(other.bar);
            for (const QRectF& other : placed) clear_of(other);
        }
        if (!plot.contains(r)) return std::nullopt;
        placed.push_back(r);
    }
    return placed;
}

// `s` must be a valid series index; it is not checked.
double BarChartData::total(int s) const {
    double sum = 0;
    for (double v : series[size_t(s)].values) sum += v;
    return sum;
}

ValueAxis BarChartData::axis(double headroom) const {
    double lo = 0, hi = 0;
    for (const BarSeries& s : series) {
        for (double v : s.values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return value_axis(lo, hi, scale, headroom);
}

QString BarChartData::value_text(int s, int bar) const {
    return number_text(series[size_t(s)].values[size_t(bar)]) + unit;
}

// Joins one part per bar: its label, then the name and value of each series. Every series
// therefore needs a value for each bar.
QString BarChartData::summary() const {
    QStringList bars;
    for (int b = 0; b < bar_count(); ++b) {
        QString text = labels[b];
        for (size_t s = 0; s < series.size(); ++s)
            text += u' ' + series[s].name + u' ' + value_text(int(s), b);
        bars << text;
    }
    return bars.join(QStringLiteral("；"));
}

QString PieChartData::summary() const {
    // A notice replaces the whole summary, title and slices included.
    if (!notice.isEmpty()) return notice;
    QStringList parts;
    for (const PieSlice& s : slices) parts << s.label;
    return title + QStringLiteral("：") + parts.join(QStringLiteral("，"));
}

// Gives a square at the top left inside the margins. At 96 dpi a page of 800 by 1000 has a margin
// of 30 and a side of 740; larger pages stop at 750. A page smaller than its margins gives an
// empty square, not a negative one.
QRectF chart_page_rect(const QRectF& page, double dpi) {
    const double unit = dpi / 96.0;
    const double margin = 30 * unit;
    const double room = std::min(page.width(), page.height()) - 2 * margin;
    const double side = std::max(0.0, std::min(750 * unit, room));
    return QRectF(page.left() + margin, page.top() + margin, side, side);
}

}  // namespace tw

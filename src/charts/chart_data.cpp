#include "charts/chart_data.h"

#include <algorithm>
#include <cmath>

#include "store/messenger.h"
#include "store/settings.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {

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

void append_date_span(SqlCondition& c, const std::optional<DateSpan>& span) {
    static const QString within = QStringLiteral(" and %1>=? and %1<=?").arg(db::entries::date);
    if (!span) return;
    c.sql += within;
    c.params << stored_date_text(span->from) << stored_date_text(span->to);
}

ValueAxis value_axis(double smallest, double largest, qint64 scale) {
    const double step = scale > 0 ? double(scale) : 10000.0;
    ValueAxis a;
    a.max = std::ceil(std::max(largest, 0.0) / step) * step;
    a.min = std::floor(std::min(smallest, 0.0) / step) * step;
    if (a.max == a.min) a.max = a.min + step;
    // 1, 2, 5, 10, 20, 50, … scale steps between ticks.
    const double range = a.max - a.min;
    double interval = step;
    for (double decade = 1; range / interval > 10; decade *= 10) {
        for (int f : {1, 2, 5}) {
            interval = step * f * decade;
            if (range / interval <= 10) break;
        }
    }
    a.tick_interval = interval;
    return a;
}

double BarChartData::total(int s) const {
    double sum = 0;
    for (double v : series[size_t(s)].values) sum += v;
    return sum;
}

ValueAxis BarChartData::axis() const {
    double lo = 0, hi = 0;
    for (const BarSeries& s : series) {
        for (double v : s.values) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    return value_axis(lo, hi, scale);
}

QString BarChartData::value_text(int s, int bar) const {
    return number_text(series[size_t(s)].values[size_t(bar)]) + unit;
}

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
    if (!notice.isEmpty()) return notice;
    QStringList parts;
    for (const PieSlice& s : slices) parts << s.label;
    return title + QStringLiteral("：") + parts.join(QStringLiteral("，"));
}

QRectF chart_page_rect(const QRectF& page, double dpi) {
    const double unit = dpi / 96.0;
    const double margin = 30 * unit;
    const double room = std::min(page.width(), page.height()) - 2 * margin;
    const double side = std::max(0.0, std::min(750 * unit, room));
    return QRectF(page.left() + margin, page.top() + margin, side, side);
}

}  // namespace tw

/*
 * Prepares the data of the charts that compare income with expense by month, quarter or year.
 * load_comparison_chart fills the form with its period choices, stored scale and empty bars, then
 * calls refresh_comparison; choose_period calls the same function after a new choice.
 * refresh_comparison makes zeroed bars with comparison_bars and has query_comparison add the
 * totals. The form's chart is replaced only when the query succeeds, so a failure leaves the
 * former one standing.
 */
#include "charts/comparison_chart.h"

#include "charts/category_chart.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {

QString period_kind_text(PeriodKind kind) {
    switch (kind) {
        case PeriodKind::Month:
            return QStringLiteral("月");
        case PeriodKind::Quarter:
            return QStringLiteral("季度");
        case PeriodKind::Year:
            break;
    }
    return QStringLiteral("年度");
}

// Each kind of period has its own key, so the three windows remember their scales separately.
QChar period_scale_key(PeriodKind kind) {
    switch (kind) {
        case PeriodKind::Month:
            return u'y';
        case PeriodKind::Quarter:
            return u'x';
        case PeriodKind::Year:
            break;
    }
    return u'n';
}

BarChartData comparison_bars(PeriodKind kind, int year, int count) {
    BarChartData chart;
    switch (kind) {
        case PeriodKind::Month:
            for (int i = 1; i <= 12; ++i) chart.labels << QStringLiteral("(%1月份)").arg(i);
            break;
        case PeriodKind::Quarter:
            for (int i = 1; i <= 4; ++i) chart.labels << QStringLiteral("第%1季度").arg(i);
            break;
        case PeriodKind::Year:
            // The years end with `year`: 2024 with a count of 5 gives 2020 to 2024. The other
            // kinds ignore both arguments.
            for (int y = year - count + 1; y <= year; ++y)
                chart.labels << QStringLiteral("%1年").arg(y);
            break;
    }
    const std::vector<double> zeros(size_t(chart.labels.size()), 0.0);
    // query_comparison relies on this order, income at 0 and expense at 1, and on one value per
    // label.
    chart.series = {{QStringLiteral("收入"), kIncomeColour, zeros},
                    {QStringLiteral("支出"), kExpenseColour, zeros}};
    return chart;
}

// `chart` must come from comparison_bars with the same kind, year and count, since rows are
// matched to its bars by position.
Result query_comparison(RecordStore& store, PeriodKind kind, int year, int count,
                        BarChartData& chart) {
    // Months of one year, or years ending with `year`; the rows are taken by their date
    // range, which the (book, date) index serves, and grouped by month or year.
    const bool by_year = kind == PeriodKind::Year;
    const int first_year = by_year ? year - count + 1 : year;
    namespace entry = db::entries;
    SqlCondition v = visible_books_condition();
    const QString sql =
        QStringLiteral(
            "select cast(substr(%1,%2) as integer), %3=?, total(%4) from %5 where "
            "(%3=? or %3=?) and %6 and %1>=? and %1<? group by 1, 2")
            .arg(entry::date, by_year ? QStringLiteral("1,4") : QStringLiteral("6,2"), entry::side,
                 entry::amount, entry::table, v.sql);
    // The values follow the question marks from left to right: the side compared in the select
    // list, the two sides allowed, the visible books' own values, then the date range.
    QVariantList params{entry::income, entry::income, entry::expense};
    params += v.params;
    // The end is exclusive: for 2024 the range stops before 1 January 2025, so the whole of 31
    // December counts.
    params << stored_date_text(QDate(first_year, 1, 1)) << stored_date_text(QDate(year + 1, 1, 1));
    Query q(store, sql, params);

    BarChartData filled = chart;
    for (BarSeries& s : filled.series) s.values.assign(size_t(filled.bar_count()), 0.0);
    while (q.next()) {
        const int period = int(q.integer(0));
        int bar = -1;
        switch (kind) {
            case PeriodKind::Month:
                bar = period - 1;
                break;
            case PeriodKind::Quarter:
                // Integer division puts months 4 to 6 into bar 1; the three monthly rows of a
                // quarter are added up there.
                bar = (period - 1) / 3;
                break;
            case PeriodKind::Year:
                bar = period - first_year;
                break;
        }
        if (bar < 0 || bar >= filled.bar_count()) continue;  // a malformed date
        // A stored sum of 12345000 is shown as 1234.5.
        filled.series[q.integer(1) ? 0 : 1].values[size_t(bar)] += q.real(2) / 10000.0;
    }
    if (Result r = q.status(); !r) return r;
    chart = filled;
    return {};
}

QString ComparisonForm::title() const {
    return period_kind_text(kind) + QStringLiteral("收支对比图");
}

// Gives "2024年月收支对比图" for months, and for years the first and last bar, as in
// "年度收支对比图（2020年至2024年）".
QString ComparisonForm::print_title() const {
    const QString chosen = period_items.value(period_index);
    if (kind != PeriodKind::Year) return chosen + QStringLiteral("年") + title();
    return title() + QStringLiteral("（") + chart.labels.value(0) + QStringLiteral("至") +
           chart.labels.value(chart.bar_count() - 1) + QStringLiteral("）");
}

Result load_comparison_chart(ComparisonForm& form, RecordStore& store, PeriodKind kind,
                             QDate today) {
    form.kind = kind;
    form.current_year = today.year();
    form.period_items.clear();
    if (kind == PeriodKind::Year) {
        // For years the box holds how many years to show, not which one; 5 is preselected and
        // matches the count used for the empty bars below.
        for (int n = 5; n <= 15; ++n) form.period_items << QString::number(n);
        form.period_index = 0;
    } else {
        for (int y = today.year() - 5; y <= today.year(); ++y)
            form.period_items << QString::number(y);
        form.period_index = int(form.period_items.size()) - 1;
    }
    form.three_d = false;
    form.scale_index = stored_scale_index(period_scale_key(kind));
    form.chart = comparison_bars(kind, form.current_year, 5);
    // Must be set before the refresh, which carries the scale over from this chart.
    form.chart.scale = scale_of_item(form.scale_index);
    return refresh_comparison(form, store);
}

Result refresh_comparison(ComparisonForm& form, RecordStore& store) {
    if (Result r = connect_or_tell(store); !r) return r;
    // A number of years for the yearly chart, a calendar year for the others.
    const int chosen = form.period_items.value(form.period_index).toInt();
    const int year = form.kind == PeriodKind::Year ? form.current_year : chosen;
    const int count = form.kind == PeriodKind::Year ? chosen : 1;
    BarChartData chart = comparison_bars(form.kind, year, count);
    chart.scale = form.chart.scale;
    if (Result r = query_comparison(store, form.kind, year, count, chart); !r) {
        show_store_failure(r);
        return r;
    }
    form.chart = chart;
    return {};
}

Result choose_period(ComparisonForm& form, RecordStore& store, int index) {
    const int old = form.period_index;
    // Set before the refresh because refresh_comparison reads the period from the form.
    form.period_index = index;
    Result r = refresh_comparison(form, store);
    if (r) return r;
    form.period_index = old;  // the box goes back to the period the chart shows
    return r;
}

}  // namespace tw

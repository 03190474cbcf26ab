/*
 * Builds the bar chart of one kind's categories and keeps its form in step with the query.
 * load_category_chart sets the defaults and the two query functions switch between a date range
 * and all entries; all of them go through refresh_category_chart. That reads the names and sums by
 * query_category_bars, then updates the dates and the label.
 */
#include "charts/category_chart.h"

#include <QHash>

#include "store/messenger.h"
#include "store/record_store.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

// Text columns compare like SQLite's NOCASE: Latin letters without regard to case.
QString nocase_key(const QString& text) {
    QString key = text;
    // Only A to Z change: 'A' is 65, and 65 + 32 = 97 is 'a'. QChar::toLower would also fold
    // letters such as É, which NOCASE leaves alone.
    for (QChar& c : key)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    return key;
}

}  // namespace

Result query_category_names(RecordStore& store, const QString& kind, QStringList& out) {
    SqlCondition v = visible_books_condition();
    Query q(store,
            QStringLiteral("select %1 from %2 where %3=? and %4 order by %5 asc")
                .arg(db::categories::category, db::categories::table, db::categories::side, v.sql,
                     db::categories::position),
            QVariantList{kind} + v.params);
    QStringList names;
    while (q.next()) {
        QString name = q.text(0);
        // The visible books may share a category name; it keeps the place of its first occurrence.
        if (!names.contains(name)) names << name;
    }
    if (Result r = q.status(); !r) return r;
    out = names;
    return {};
}

Result query_category_bars(RecordStore& store, const QString& kind,
                           const std::optional<DateSpan>& span, BarChartData& out) {
    QStringList names;
    if (Result r = query_category_names(store, kind, names); !r) return r;

    static const QString sums_of =
        QStringLiteral("select %1, total(%2) from %3 where %4=? and ")
            .arg(db::entries::category, db::entries::amount, db::entries::table, db::entries::side);
    static const QString by_category = QStringLiteral(" group by %1").arg(db::entries::category);
    SqlCondition c = visible_books_condition();
    c.sql = sums_of + c.sql;
    // The kind's placeholder is now the first in the statement. The date span adds its condition
    // at the end, so it must come before the group by.
    c.params.prepend(kind);
    append_date_span(c, span);
    c.sql += by_category;
    Query q(store, c.sql, c.params);
    // Rows group as the category compares (without Latin case), so a category matches its group the
    // same way; 餐 and 餐饮 stay apart.
    QHash<QString, double> sums;
    while (q.next()) sums[nocase_key(q.text(0))] += q.real(1) / 10000.0;
    if (Result r = q.status(); !r) return r;

    BarChartData chart;
    // The new chart replaces `out` as a whole, so the scale chosen earlier is carried over. `out`
    // stays unchanged if either query fails.
    chart.scale = out.scale;
    chart.labels = names;
    BarSeries series{kind, kind == db::entries::income ? kIncomeColour : kExpenseColour, {}};
    series.values.reserve(size_t(names.size()));
    // Bars follow the category names, not the groups: a category without entries gets 0, and a
    // group whose name is no listed category gets no bar.
    for (const QString& name : names) series.values.push_back(sums.value(nocase_key(name), 0.0));
    chart.series = {series};
    out = chart;
    return {};
}

QString CategoryChartForm::title() const { return kind + QStringLiteral("项目图表"); }

QString CategoryChartForm::all_button_text() const {
    return QStringLiteral("所有") + kind + QStringLiteral("项目图表");
}

QString CategoryChartForm::print_title() const {
    // For all entries of 支出 this gives 支出项目图表（所有记录）.
    if (!by_date) return title() + QStringLiteral("（所有记录）");
    return title() + QStringLiteral("（") + date_text(from) + QStringLiteral("至") + date_text(to) +
           QStringLiteral("）");
}

Result load_category_chart(CategoryChartForm& form, RecordStore& store, const QString& kind,
                           QDate today) {
    form.kind = kind;
    // On 15 May the range runs from 1 May to 16 May. The first read covers all entries, so the
    // dates they span replace it if there are any to show.
    form.from = first_of_month(today);
    form.to = today.addDays(1);
    form.by_date = false;
    form.scale_index = stored_scale_index(QChar::fromLatin1(kCategoryScaleKey));
    // Set before the refresh, because query_category_bars takes the scale from the chart it is
    // given.
    form.chart.scale = scale_of_item(form.scale_index);
    return refresh_category_chart(form, store);
}

Result refresh_category_chart(CategoryChartForm& form, RecordStore& store) {
    if (Result r = connect_or_tell(store); !r) return r;
    std::optional<DateSpan> span;
    if (form.by_date) span = DateSpan{form.from, form.to};
    std::optional<DateSpan> covered;
    Result r = query_category_bars(store, form.kind, span, form.chart);
    // The covered dates are needed for an all-time chart only; a date query keeps the range the
    // user chose.
    if (r && !form.by_date) r = query_entry_span(store, form.kind, covered);
    if (!r) {
        show_store_failure(r);
        return r;
    }
    // An all-time chart's boxes show the dates it covers, not this month's.
    if (covered) {
        form.from = covered->from;
        form.to = covered->to;
    }
    form.query_label = form.by_date ? QStringLiteral("按时间查询") : QStringLiteral("查询所有");
    return {};
}

namespace {
// A failed refresh leaves the chart as it was, and the query kind with it.
Result refresh_with(CategoryChartForm& form, RecordStore& store, bool by_date) {
    const bool old = form.by_date;
    // refresh_category_chart reads the query kind from the form, so it has to be set before the
    // call.
    form.by_date = by_date;
    Result r = refresh_category_chart(form, store);
    if (r) return r;
    form.by_date = old;
    return r;
}
}  // namespace

// Reads form.from and form.to, so the chosen dates must be in the form before the call.
Result query_categories_by_date(CategoryChartForm& form, RecordStore& store) {
    return refresh_with(form, store, true);
}

// On success the dates in the form may be overwritten by the span of all entries.
Result query_all_categories(CategoryChartForm& form, RecordStore& store) {
    return refresh_with(form, store, false);
}

}  // namespace tw

/*
 * Reads total income and expense of the visible books and turns them into the slices, labels and
 * notices of a pie. The window's actions (by date, all entries, ratio box) go through
 * refresh_with, which sets the mode and calls refresh_pie. That function runs the queries and
 * passes the totals to draw_pie, which needs no store. Results are put in the form after the
 * queries have succeeded, so a failure leaves the old chart in place.
 */
#include "charts/pie_chart.h"

#include <algorithm>
#include <cmath>

#include "store/messenger.h"
#include "store/record_store.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {

Result query_income_expense(RecordStore& store, const std::optional<DateSpan>& span,
                            IncomeExpense& out) {
    // total() never overflows and stays exact for sums of money below 2^53 ten-thousandths.
    static const QString sums =
        QStringLiteral("select %1='%4', total(%2) from %3 where ")
            .arg(db::entries::side, db::entries::amount, db::entries::table, db::entries::income);
    // The select part has no placeholders of its own, so the book parameters stay first and those
    // of the date span follow them. The grouping has to come after both conditions.
    SqlCondition c = visible_books_condition();
    c.sql = sums + c.sql;
    append_date_span(c, span);
    // Groups by the comparison with 收入, so income and everything else come back as separate rows.
    // A side without entries gives no row and its total stays 0.
    c.sql += QStringLiteral(" group by 1");
    Query q(store, c.sql, c.params);
    // Summed in a local first, so `out` is untouched when reading stops with an error. Amounts are
    // stored in ten-thousandths: 125000 becomes 12.5.
    IncomeExpense totals;
    while (q.next()) (q.integer(0) ? totals.income : totals.expense) += q.real(1) / 10000.0;
    if (Result r = q.status(); !r) return r;
    out = totals;
    return {};
}

namespace {

// A slice cannot have a negative size, so the value is cut to 0, while the label still states the
// real amount: -50 gives an empty slice labelled with -50.
PieSlice slice(const QString& name, double value, const QString& unit) {
    return {name, std::max(0.0, value), name + QStringLiteral("：") + number_text(value) + unit};
}

// Shares are read to two decimals: 33.33% rather than thirteen digits.
PieSlice share_slice(const QString& name, double share) {
    // The slice keeps the exact share for its size; the rounding touches the label alone.
    PieSlice s = slice(name, share, QStringLiteral("%"));
    s.label = name + QStringLiteral("：") + number_text(std::round(share * 100) / 100) + u'%';
    return s;
}

}  // namespace

PieChartData draw_pie(const IncomeExpense& totals, bool ratio) {
    PieChartData pie;
    if (!ratio) {
        pie.unit = kUnitYuan;
        pie.title = QStringLiteral("收入与支出（单位：元）");
        pie.slices = {slice(QStringLiteral("收入"), totals.income, kUnitYuan),
                      slice(QStringLiteral("支出"), totals.expense, kUnitYuan)};
        // Both totals at 0 are taken as no entries. The second case covers refunds or corrections
        // that leave neither side above 0, where no slice would have any size.
        if (totals.income == 0 && totals.expense == 0)
            pie.notice = QStringLiteral("这段时间没有收支记录。");
        else if (totals.income <= 0 && totals.expense <= 0)
            pie.notice = QStringLiteral("收入和支出都不大于0，画不出饼图。");
        return pie;
    }
    pie.unit = kUnitPercent;
    pie.title = QStringLiteral("支出占收入比例（单位：百分比）");
    // Must come before the division below; a negative income would also give a meaningless share.
    if (totals.income <= 0) {
        pie.notice = QStringLiteral("这段时间没有收入，无法算出支出占收入的比例。");
        return pie;
    }
    // Multiplying first keeps whole shares whole (1200 of 3000 is 40, not 40.000000000000007).
    const double share = totals.expense * 100 / totals.income;
    // Income 3000 and expense 1200 give 支出 40 and 余额 60. Income 2000 and expense 3000 give 支出 150
    // and 余额 0 instead of -50.
    pie.slices = {share_slice(QStringLiteral("余额"), std::max(0.0, 100 - share)),
                  share_slice(QStringLiteral("支出"), share)};
    return pie;
}

Result load_pie_chart(PieChartForm& form, RecordStore& store, QDate today) {
    // These dates are the starting values of the boxes. As the first query covers all entries,
    // refresh_pie replaces them with the dates of the entries when it finds a span.
    form.from = first_of_month(today);
    form.to = today.addDays(1);
    form.by_date = false;
    form.ratio = false;
    return refresh_pie(form, store);
}

Result refresh_pie(PieChartForm& form, RecordStore& store) {
    if (Result r = connect_or_tell(store); !r) return r;
    std::optional<DateSpan> span;
    if (form.by_date) span = DateSpan{form.from, form.to};
    IncomeExpense totals;
    std::optional<DateSpan> covered;
    Result r = query_income_expense(store, span, totals);
    // The covered dates are needed for the all-time pie alone; a date query leaves `covered`
    // empty, and so keeps the dates the user chose.
    if (r && !form.by_date) r = query_entry_span(store, {}, covered);
    if (!r) {
        show_store_failure(r);
        return r;
    }
    // An all-time pie's boxes show the dates it covers, not this month's.
    if (covered) {
        form.from = covered->from;
        form.to = covered->to;
    }
    // From here on nothing can fail, so label, totals and chart change together.
    form.query_label = form.by_date ? QStringLiteral("按日期查询") : QStringLiteral("所有收支");
    form.totals = totals;
    form.chart = draw_pie(totals, form.ratio);
    return {};
}

namespace {
// A failed refresh leaves the chart as it was, so the boxes go back to what it shows.
Result refresh_with(PieChartForm& form, RecordStore& store, bool by_date, bool ratio) {
    // refresh_pie reads the mode from the form, so the new one has to be set before the call and
    // the old one kept for a failure.
    const bool old_by_date = form.by_date, old_ratio = form.ratio;
    form.by_date = by_date;
    form.ratio = ratio;
    Result r = refresh_pie(form, store);
    if (r) return r;
    form.by_date = old_by_date;
    form.ratio = old_ratio;
    return r;
}
}  // namespace

Result query_pie_by_date(PieChartForm& form, RecordStore& store) {
    return refresh_with(form, store, true, form.ratio);
}

Result query_pie_all(PieChartForm& form, RecordStore& store) {
    return refresh_with(form, store, false, form.ratio);
}

Result set_pie_ratio(PieChartForm& form, RecordStore& store, bool ratio) {
    return refresh_with(form, store, form.by_date, ratio);
}

}  // namespace tw

/*
 * Turns the pending window's query state into SQL and keeps the resulting rows and totals for
 * display. pending_source builds the table and condition, pending_order_clause the ordering, and
 * PendingList::fill takes both: it sums the amounts in one query, then hands the same source to
 * the paged rows, so totals and rows follow one condition. read_row converts a stored record into
 * a compact Row, and cell_text turns that back into text when a cell is asked for. Titles, order
 * keys and cells share the column numbers of PendingColumn, so a new column has to be added to
 * them together.
 */
#include "pending/pending_list.h"

#include <algorithm>
#include <cmath>

#include "books/name_list.h"
#include "pending/settlement.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

// "YYYY-MM-DD…" → Julian day; 0 when the text is not a date.
qint32 julian_day_of(QStringView t) {
    // The first ten characters are read by position, so a time after the day is ignored and
    // "2024-3-5", eight characters long, gives 0.
    if (t.size() < 10) return 0;
    int v[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k) {
        for (int i = from[k]; i < from[k] + len[k]; ++i) {
            const char16_t c = t[i].unicode();
            if (c < '0' || c > '9') return 0;
            v[k] = v[k] * 10 + (c - '0');
        }
    }
    // QDate refuses days the calendar lacks, such as 2023-02-30. Returning 0 for "no date" cannot
    // clash with a real day, since Julian day 0 lies long before year 1.
    const QDate date(v[0], v[1], v[2]);
    return date.isValid() ? qint32(date.toJulianDay()) : 0;
}

}  // namespace

// The keys are indexed by column number and must stay in PendingColumn order up to kPendingNote.
// In the two amount keys the comparison is 0 for the wanted kind and 1 for the others, and the
// direction appended later binds to the amount alone: column 5 descending becomes
// "kind<>'应收',amount desc,id desc".
QString pending_order_clause(int sort_column, bool ascending) {
    namespace item = db::pending;
    // The rows of the sorted kind come first in either direction, then the others.
    static const QString keys[] = {
        item::registered,
        item::settled_on,
        item::remind_on,
        item::category,
        item::invoice,
        QStringLiteral("%1<>'应收',%2").arg(item::kind, item::amount),
        QStringLiteral("%1<>'应付',%2").arg(item::kind, item::amount),
        item::settled,
        item::note,
    };
    // The id breaks ties, so items with equal keys keep a fixed order from one refresh to the
    // next.
    static const QString newest_first = QStringLiteral(",%1 desc").arg(item::id);
    // The id column (9) has no key, and neither has a negative column: the list then gets no order
    // clause at all.
    if (sort_column < 0 || sort_column > kPendingNote) return {};
    return QStringLiteral(" order by ") + keys[sort_column] +
           (ascending ? QStringLiteral(" asc") : QStringLiteral(" desc")) + newest_first;
}

QStringList pending_column_titles(int sort_column, bool ascending) {
    QStringList titles = {QStringLiteral("登记日期"),
                          QStringLiteral("结算日期"),
                          QStringLiteral("提醒日期"),
                          QStringLiteral("分类"),
                          QStringLiteral("发票编号"),
                          kReceivable,
                          kPayable,
                          QStringLiteral("状态"),
                          QStringLiteral("备注"),
                          QStringLiteral("编号")};
    if (sort_column >= 0 && sort_column <= kPendingNote)
        titles[sort_column] += ascending ? QStringLiteral(" ↑") : QStringLiteral(" ↓");
    return titles;
}

// Placeholders are positional: the parameters of the visible-books condition come first, and each
// mode appends its own in the order its question marks appear in the text. The settled filter is
// added by the first three modes; the others state their own condition and ignore show_settled.
SqlCondition pending_source(const PendingQueryState& query, QDate today) {
    namespace item = db::pending;
    SqlCondition c = visible_books_condition();
    c.sql = QStringLiteral("%1 where %2").arg(item::table, c.sql);
    // With settled items shown, any non-empty mark passes, so open and settled items are both
    // listed.
    const QString settled_filter =
        query.show_settled ? QStringLiteral(" and %1<>''").arg(item::settled)
                           : QStringLiteral(" and %1='%2'").arg(item::settled, item::no);
    switch (query.mode) {
        case PendingQuery::All:
            c.sql += settled_filter;
            break;
        case PendingQuery::Receivable:
            c.sql += settled_filter + QStringLiteral(" and %1='应收'").arg(item::kind);
            break;
        case PendingQuery::Payable:
            c.sql += settled_filter + QStringLiteral(" and %1='应付'").arg(item::kind);
            break;
        case PendingQuery::RecentDays: {
            // Whole days back, the fraction dropped toward zero; far dates are clamped.
            const qint64 back = qint64(std::clamp(std::trunc(query.days - 1), -1.0e5, 1.0e6));
            // Today counts as the first day: 7 days gives back = 6, so on 10 May the start is 4
            // May; 1 day starts today, and 2.5 days gives trunc(1.5) = 1, yesterday. An item
            // qualifies by its registration or its settlement day.
            const QString start = stored_date_text(today.addDays(-back));
            c.sql +=
                QStringLiteral(" and (%1>=? or %2>=?)").arg(item::registered, item::settled_on);
            c.params << start << start;
            break;
        }
        case PendingQuery::DateRange: {
            const QString from = stored_date_text(query.from);
            const QString to = stored_date_text(query.to.addDays(1));
            c.sql += QStringLiteral(" and ((%1>=? and %1<=?) or (%2>=? and %2<=?))")
                         .arg(item::registered, item::settled_on);
            // The same two bounds serve both date columns, so they are bound twice.
            c.params << from << to << from << to;
            break;
        }
        case PendingQuery::SplitCode:
            // instr, not like: a code holding "%" or quotes is matched as it stands.
            c.sql += QStringLiteral(" and instr(%1,?)>0").arg(item::note);
            c.params << split_marker(query.split_code);
            break;
        case PendingQuery::Category:
            c.sql += QStringLiteral(" and %1=?").arg(item::category);
            c.params << query.category;
            break;
        case PendingQuery::Due:
            // There is no lower bound, so overdue items stay in. On 10 May the limit is 17 May,
            // excluded, which makes 16 May the last day listed.
            c.sql +=
                QStringLiteral(" and %1='%2' and %3='%4' and %5<?")
                    .arg(item::settled, item::no, item::reminder_due, item::yes, item::remind_on);
            c.params << stored_date_text(today.addDays(kPendingDueDays));
            break;
    }
    return c;
}

QString pending_query_description(const PendingQueryState& query) {
    switch (query.mode) {
        case PendingQuery::All:
            return QStringLiteral("所有");
        case PendingQuery::Receivable:
            return kReceivable;
        case PendingQuery::Payable:
            return kPayable;
        case PendingQuery::RecentDays:
            // The text as the user typed it, not the number read from it.
            return query.days_text + QStringLiteral("天内的帐目");
        case PendingQuery::DateRange:
            return date_text(query.from) + QStringLiteral("到") + date_text(query.to);
        case PendingQuery::SplitCode:
            return QStringLiteral("分摊结算代号为：") + query.split_code;
        case PendingQuery::Category:
            return query.category;
        case PendingQuery::Due:
            return QStringLiteral("%1天内到期及已过期").arg(kPendingDueDays);
    }
    return {};
}

// Const for callers, yet it fills the mutable cache on a miss. Day 0 gives an empty cell and is
// not cached.
QString PendingList::day_text(qint32 day) const {
    if (day == 0) return {};
    auto it = day_texts_.find(day);
    if (it == day_texts_.end()) it = day_texts_.insert(day, date_text(QDate::fromJulianDay(day)));
    return *it;
}

// The index condition uses the same column and value as the open-items filter in pending_source.
// Change one without the other and the index no longer matches the default list.
Result step_pending_sort_indexes() {
    RecordStore store;
    if (Result r = store.connect(); !r) return r;
    namespace item = db::pending;
    // The window opens on a book's unsettled items, newest first: (book, registered, id) lists
    // their ids in that order without a sort, and kind, amount and settled let the totals be
    // summed from the index alone. Only unsettled items are indexed, so the queries without
    // that filter keep scanning the table rather than look each row up from the index.
    return ensure_index(
        store, item::by_book_settled_registered, item::table,
        QStringList{item::book, item::registered, item::id, item::kind, item::amount, item::settled}
            .join(u','),
        QStringLiteral("%1='%2'").arg(item::settled, item::no));
}

// Anything other than the "no" mark counts as settled, an empty mark included. The settlement day
// is read for settled items and the reminder day for open ones that remind, so the other cells
// stay blank whatever the record holds there. A kind other than kReceivable is treated as payable,
// as in the totals query of fill.
PendingList::Row PendingList::read_row(const RecordSet& rs) {
    namespace item = db::pending;
    Row r;
    r.id = rs.integer(item::id);
    r.registered = julian_day_of(rs.text(item::registered));
    r.settled = rs.text(item::settled) != item::no;
    if (r.settled) r.settled_on = julian_day_of(rs.text(item::settled_on));
    r.reminds = !r.settled && rs.text(item::reminder_due) == item::yes;
    if (r.reminds) r.reminder = julian_day_of(rs.text(item::remind_on));
    r.receivable = rs.text(item::kind) == kReceivable;
    r.category = rs.text(item::category);
    r.invoice = rs.text(item::invoice);
    r.note = rs.text(item::note);
    r.amount = to_currency(rs.number(item::amount));
    r.own = same_book_name(rs.text(item::book), app_state().book_name);
    return r;
}

void PendingList::clear() {
    rows_.clear();
    day_texts_.clear();
    receivable_ = payable_ = 0;
    totals_text_.clear();
}

Result PendingList::fill(RecordStore& store, const SqlCondition& source, const QString& order,
                         const QString& description) {
    clear();
    namespace item = db::pending;
    // Each amount rounded to a whole stored unit, as a row's cell shows it, then summed as
    // integers: the totals stay exact over any number of items.
    static const QString sums =
        QStringLiteral(
            "select sum(case when %1=? then cast(round(%2) as bigint) end),"
            "sum(case when %1=? then null else cast(round(%2) as bigint) end) from ")
            .arg(item::kind, item::amount);
    // The two kind placeholders stand in the select list, ahead of the condition, so their values
    // must precede source.params. Each case yields null for the other kind, which sum skips.
    Query q(store, sums + source.sql, QVariantList{kReceivable, kReceivable} + source.params);
    if (q.next()) {
        receivable_ = q.integer(0);
        payable_ = q.integer(1);
    }
    Result status = q.status();
    // The rows are listed once the totals have been read; either failure ends in an empty list.
    if (status) status = rows_.fill(item::table, source.sql + order, source.params, read_row);
    if (!status) clear();
    // Built after the clear, which would wipe it. After a failure the line still appears, with
    // both sums at zero.
    totals_text_ = description + QStringLiteral("-总应收：") + number_text(receivable_sum()) +
                   QStringLiteral("元，总应付：") + number_text(payable_sum()) +
                   QStringLiteral("元");
    return status;
}

// The row must lie between 0 and row_count() - 1; this and the other row accessors do not check
// it.
double PendingList::amount(int row) const { return from_currency(rows_[size_t(row)].amount); }

QDate PendingList::reminder(int row) const {
    const qint32 day = rows_[size_t(row)].reminder;
    return day ? QDate::fromJulianDay(day) : QDate();
}

double PendingList::receivable_sum() const { return from_currency(receivable_); }
double PendingList::payable_sum() const { return from_currency(payable_); }

QString PendingList::status_text(int row) const {
    return rows_[size_t(row)].settled ? kSettledText : kUnsettledText;
}

QString PendingList::cell_text(int row, int column) const {
    const Row& r = rows_[size_t(row)];
    switch (column) {
        case kPendingRegistered:
            return day_text(r.registered);
        case kPendingSettled:
            return day_text(r.settled_on);
        case kPendingReminder:
            return day_text(r.reminder);
        case kPendingCategory:
            return r.category;
        case kPendingInvoice:
            return r.invoice;
        case kPendingReceivable:
            // An amount appears in one of the two columns, chosen by the kind, and the other stays
            // empty.
            return r.receivable ? number_text(from_currency(r.amount)) : QString();
        case kPendingPayable:
            return r.receivable ? QString() : number_text(from_currency(r.amount));
        case kPendingStatus:
            return status_text(row);
        case kPendingNote:
            return r.note;
        case kPendingId:
            return QString::number(r.id);
    }
    return {};
}

}  // namespace tw

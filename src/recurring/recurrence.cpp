/*
 * Computes the dates of a repeating rule. Each date comes from the start and a zero-based index k,
 * never from the date before, so short months cause no drift: 31 January, 29 February, 31 March.
 * The other functions step through next_occurrence, which returns an invalid date once the rule
 * has ended.
 */
#include "recurring/recurrence.h"

#include <algorithm>

namespace tw {
namespace {

// Day 31 in February 2023 gives the 28th.
QDate clamped(int year, int month, int day) {
    const QDate first(year, month, 1);
    return first.addDays(std::min(day, first.daysInMonth()) - 1);
}

// The month (as year*12 + month-1) of the first monthly occurrence.
qint64 first_month(const Recurrence& rule) {
    // Start 20 January with day 15 begins in February, as 15 January is already past.
    const qint64 m = qint64(rule.start.year()) * 12 + rule.start.month() - 1;
    return clamped(rule.start.year(), rule.start.month(), rule.day) < rule.start ? m + 1 : m;
}

// Days no period of the rule is longer than: an estimate of k from it never overshoots.
qint64 longest_period(const Recurrence& rule, int every) {
    switch (rule.kind) {
        case RepeatKind::Days:
            return every;
        case RepeatKind::Weeks:
            return 7LL * every;
        case RepeatKind::Months:
            return 31LL * every;
        case RepeatKind::Years:
            return 366LL * every;
    }
    return every;
}

bool within_limits(const Recurrence& rule, qint64 k, const QDate& date) {
    // k starts at 0, so count 3 allows 0, 1 and 2; a count of 0 sets no limit.
    if (rule.count > 0 && k >= rule.count) return false;
    return !rule.end.isValid() || date <= rule.end;
}

}  // namespace

QDate occurrence_date(const Recurrence& rule, qint64 k) {
    if (!rule.start.isValid() || k < 0) return {};
    const int every = std::max(1, rule.every);
    switch (rule.kind) {
        case RepeatKind::Days:
            return rule.start.addDays(k * every);
        case RepeatKind::Weeks:
            return rule.start.addDays(7 * k * every);
        case RepeatKind::Months: {
            const qint64 m = first_month(rule) + k * every;
            return clamped(int(m / 12), int(m % 12) + 1, std::clamp(rule.day, 1, 31));
        }
        case RepeatKind::Years:
            return rule.start.addYears(int(k * every));
    }
    return {};
}

QDate next_occurrence(const Recurrence& rule, const QDate& after) {
    if (!rule.start.isValid()) return {};
    qint64 k = 0;
    // Jumps close to the answer, then steps. The -1 allows for a first monthly date up to a month
    // after the start.
    if (after.isValid() && after >= rule.start)
        k = std::max<qint64>(
            0, rule.start.daysTo(after) / longest_period(rule, std::max(1, rule.every)) - 1);
    QDate date = occurrence_date(rule, k);
    while (after.isValid() && date <= after) date = occurrence_date(rule, ++k);
    return within_limits(rule, k, date) ? date : QDate();
}

// Includes today, oldest first.
std::vector<QDate> due_occurrences(const Recurrence& rule, const QDate& last, const QDate& today) {
    std::vector<QDate> out;
    for (QDate d = next_occurrence(rule, last); d.isValid() && d <= today;
         d = next_occurrence(rule, d))
        out.push_back(d);
    return out;
}

// Stops before today, so an occurrence falling today still comes due; with nothing to skip, last
// is returned unchanged.
QDate last_before_resume(const Recurrence& rule, const QDate& last, const QDate& today) {
    QDate handled = last;
    for (QDate d = next_occurrence(rule, last); d.isValid() && d < today;
         d = next_occurrence(rule, d))
        handled = d;
    return handled;
}

}  // namespace tw

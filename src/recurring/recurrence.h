#pragma once
// When a recurring entry falls due: pure date arithmetic, no data file.
#include <QDate>
#include <vector>

namespace tw {

enum class RepeatKind { Days, Weeks, Months, Years };

struct Recurrence {
    RepeatKind kind = RepeatKind::Months;
    int every = 1;  // every N days, weeks, months or years; below 1 counts as 1
    int day = 1;    // Months: the day of the month; a shorter month uses its last day
    QDate start;    // the first occurrence is the first rule date on or after it
    QDate end;      // invalid: no end date
    int count = 0;  // at most this many occurrences; 0: no limit
};

/// The `k`th date of the rule (from 0), before the end date and count are applied. Years
/// keep the start's month and day (29 February falls on the 28th in other years).
QDate occurrence_date(const Recurrence& rule, qint64 k);
/// The first occurrence after `after` (an invalid date: the first of all); invalid when the
/// rule has none left by its end date or count.
QDate next_occurrence(const Recurrence& rule, const QDate& after);
/// Every occurrence after `last` (invalid: from the first) up to and including `today`, in
/// date order.
std::vector<QDate> due_occurrences(const Recurrence& rule, const QDate& last, const QDate& today);
/// The last occurrence to count as handled when a paused rule is resumed on `today`: what
/// fell due while it was paused is passed over, today's own occurrence is not.
QDate last_before_resume(const Recurrence& rule, const QDate& last, const QDate& today);

}  // namespace tw

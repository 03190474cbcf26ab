// When recurring entries fall due: month ends, leap years, weeks, the end of a rule by date or
// by count, a long absence and a pause.
#include "recurring/recurrence.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

// A space follows each date, the last one too, so an expected list ends in a space and an empty
// list is the empty string.
std::string text(const std::vector<QDate>& dates) {
    std::string out;
    for (const QDate& date : dates)
        out += date.toString(QStringLiteral("yyyy-MM-dd ")).toStdString();
    return out;
}

// The day is given apart from the start and may be later in the month: monthly(31, 2024-01-01)
// first falls due on 2024-01-31. The interval keeps the default of Recurrence.
Recurrence monthly(int day, QDate start) {
    Recurrence r;
    r.kind = RepeatKind::Months;
    r.day = day;
    r.start = start;
    return r;
}

// The day is taken from the start, so a yearly rule from 29 February remembers the 29th even in
// years where it falls on the 28th.
Recurrence of(RepeatKind kind, int every, QDate start) {
    Recurrence r;
    r.kind = kind;
    r.every = every;
    r.start = start;
    r.day = start.day();
    return r;
}

// Each case gives a rule, the last handled date and today, and lists what is due after the first
// up to and including the second.
TEST(RecurrenceTest, DueOccurrencesFollowTheRule) {
    // The rule comes in by value, so the lambda changes its own copy and can wrap a builder call
    // right in the table.
    auto ending = [](Recurrence r, QDate end) {
        r.end = end;
        return r;
    };
    auto counted = [](Recurrence r, int count) {
        r.count = count;
        return r;
    };
    struct Case {
        const char* what;
        Recurrence rule;
        QDate last;  // invalid: nothing handled yet
        QDate today;
        const char* due;
    };
    // A short month moves the date to its last day, but the next date is worked out from the
    // rule's day again. Day 31 gives 2024-04-30 and then 2024-05-31; stepping from the 30th would
    // lose the 31st for good. Likewise the yearly rule from 2024-02-29 gives the 28th three times
    // and is back on the 29th in 2028.
    const Case cases[] = {
        {"the 31st in short months, February of a leap year",
         monthly(31, d(2024, 1, 1)),
         {},
         d(2024, 6, 30),
         "2024-01-31 2024-02-29 2024-03-31 2024-04-30 2024-05-31 2024-06-30 "},
        {"the 31st in February of a common year",
         monthly(31, d(2023, 1, 31)),
         {},
         d(2023, 3, 31),
         "2023-01-31 2023-02-28 2023-03-31 "},
        {"2100 is not a leap year",
         monthly(30, d(2100, 1, 30)),
         {},
         d(2100, 3, 30),
         "2100-01-30 2100-02-28 2100-03-30 "},
        {"the 29th after a 28th keeps the 29th",
         monthly(29, d(2023, 2, 1)),
         {},
         d(2023, 4, 1),
         "2023-02-28 2023-03-29 "},
        {"a start after this month's day begins next month",
         monthly(5, d(2024, 3, 6)),
         {},
         d(2024, 5, 5),
         "2024-04-05 2024-05-05 "},
        {"every two months",
         of(RepeatKind::Months, 2, d(2024, 11, 15)),
         {},
         d(2025, 6, 1),
         "2024-11-15 2025-01-15 2025-03-15 2025-05-15 "},
        {"yearly on 29 February",
         of(RepeatKind::Years, 1, d(2024, 2, 29)),
         {},
         d(2029, 3, 1),
         "2024-02-29 2025-02-28 2026-02-28 2027-02-28 2028-02-29 2029-02-28 "},
        {"yearly, nothing before its day",
         of(RepeatKind::Years, 1, d(2024, 6, 1)),
         {},
         d(2025, 5, 31),
         "2024-06-01 "},
        {"weekly from a Friday",
         of(RepeatKind::Weeks, 1, d(2024, 2, 23)),
         {},
         d(2024, 3, 15),
         "2024-02-23 2024-03-01 2024-03-08 2024-03-15 "},
        {"every 3 days across February",
         of(RepeatKind::Days, 3, d(2024, 2, 26)),
         {},
         d(2024, 3, 5),
         "2024-02-26 2024-02-29 2024-03-03 "},
        {"after the last handled only", of(RepeatKind::Weeks, 2, d(2024, 1, 1)), d(2024, 1, 15),
         d(2024, 2, 12), "2024-01-29 2024-02-12 "},
        {"ends on its end date, inclusive",
         ending(monthly(10, d(2024, 1, 1)), d(2024, 3, 10)),
         {},
         d(2024, 12, 31),
         "2024-01-10 2024-02-10 2024-03-10 "},
        {"an end date between two occurrences",
         ending(monthly(10, d(2024, 1, 1)), d(2024, 3, 9)),
         {},
         d(2024, 12, 31),
         "2024-01-10 2024-02-10 "},
        {"ends after its count",
         counted(of(RepeatKind::Days, 1, d(2024, 1, 1)), 3),
         {},
         d(2024, 12, 31),
         "2024-01-01 2024-01-02 2024-01-03 "},
        {"the count counts from the first, not from the last handled",
         counted(of(RepeatKind::Days, 1, d(2024, 1, 1)), 3), d(2024, 1, 2), d(2024, 12, 31),
         "2024-01-03 "},
        {"nothing after the count is used up", counted(monthly(1, d(2024, 1, 1)), 2), d(2024, 2, 1),
         d(2030, 1, 1), ""},
        {"nothing before the start", monthly(1, d(2024, 5, 1)), {}, d(2024, 4, 30), ""},
        {"today's own occurrence is due",
         of(RepeatKind::Days, 7, d(2024, 3, 5)),
         {},
         d(2024, 3, 5),
         "2024-03-05 "},
    };
    // Comparing the whole text checks dates, order and number at once, and a mismatch prints both
    // lists.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text(due_occurrences(c.rule, c.last, c.today)), c.due);
    }
}

// Months away: every missed occurrence, once, in order, and the same list whether it is
// worked out from the start or step by step.
TEST(RecurrenceTest, A400DayCatchUpListsEveryMissedOccurrenceOnce) {
    // The expected number counts both ends, the start and, where an occurrence falls on it, today.
    struct Case {
        Recurrence rule;
        size_t expected;
    };
    const QDate start(2023, 1, 31);
    const QDate today = start.addDays(399);  // 2024-03-05
    // Offsets run from 0 to 399 days, which makes 400 daily dates. Weekly, 57 * 7 = 399, so the
    // last one is today itself and there are 58. The monthly rule stops at 14 because 2024-03-31
    // is after today, and the yearly one has 2023-01-31 and 2024-01-31.
    const Case cases[] = {
        {of(RepeatKind::Days, 1, start), 400},
        {of(RepeatKind::Weeks, 1, start), 58},
        {monthly(31, start), 14},  // 2023-01-31 … 2024-02-29
        {of(RepeatKind::Years, 1, start), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.rule.kind));
        const std::vector<QDate> due = due_occurrences(c.rule, {}, today);
        // This must stop the test on a mismatch, since due.front() below needs a list that is not
        // empty.
        ASSERT_EQ(due.size(), c.expected);
        std::vector<QDate> stepped;
        // An invalid date asks for the first occurrence; each result is then fed back as the last
        // one handled. These rules have no end, so it is the comparison with today that ends the
        // loop.
        for (QDate x = next_occurrence(c.rule, {}); x.isValid() && x <= today;
             x = next_occurrence(c.rule, x))
            stepped.push_back(x);
        EXPECT_EQ(due, stepped);
        // Strictly rising dates rule out a duplicate as well as a wrong order.
        for (size_t i = 1; i < due.size(); ++i) EXPECT_LT(due[i - 1], due[i]);
        EXPECT_EQ(due.front(), start);
        // occurrence_date counts from 0, so index 0 is the first occurrence.
        for (size_t i = 0; i < due.size(); ++i) EXPECT_EQ(due[i], occurrence_date(c.rule, i));
    }
    // A date between two occurrences leads to the next one, not to one already passed.
    EXPECT_EQ(next_occurrence(monthly(31, start), d(2023, 3, 30)), d(2023, 3, 31));
    // The given date is excluded: 31 March leads on to April, whose last day is the 30th.
    EXPECT_EQ(next_occurrence(monthly(31, start), d(2023, 3, 31)), d(2023, 4, 30));
}

// last_before_resume turns a pause into a handled date, and next_occurrence goes on from there, so
// a resumed rule needs no memory of how long it was paused.
TEST(RecurrenceTest, ResumingPassesOverWhatFellDueWhilePaused) {
    struct Case {
        const char* what;
        Recurrence rule;
        QDate last;
        QDate resumed;
        QDate handled;  // what counts as handled after the resume
        QDate next;     // what falls due next
    };
    // With 5 January handled and a resume on 20 March, 5 February and 5 March are passed over and
    // 5 April is next. A resume on 5 March itself stops at 5 February, so that the day's own
    // occurrence is still due. Where nothing was missed, the handled date stays as it was, even
    // when it is invalid.
    const Case cases[] = {
        {"two months paused", monthly(5, d(2024, 1, 1)), d(2024, 1, 5), d(2024, 3, 20),
         d(2024, 3, 5), d(2024, 4, 5)},
        {"resumed on an occurrence: it is still booked", monthly(5, d(2024, 1, 1)), d(2024, 1, 5),
         d(2024, 3, 5), d(2024, 2, 5), d(2024, 3, 5)},
        {"resumed before anything was missed", monthly(5, d(2024, 1, 1)), d(2024, 1, 5),
         d(2024, 1, 20), d(2024, 1, 5), d(2024, 2, 5)},
        {"paused before the first occurrence",
         of(RepeatKind::Days, 1, d(2024, 1, 1)),
         {},
         d(2024, 1, 10),
         d(2024, 1, 9),
         d(2024, 1, 10)},
        {"paused before its start",
         of(RepeatKind::Days, 1, d(2024, 5, 1)),
         {},
         d(2024, 4, 1),
         {},
         d(2024, 5, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The handled date goes straight into next_occurrence, as the two have to agree on which
        // date is excluded.
        const QDate handled = last_before_resume(c.rule, c.last, c.resumed);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(next_occurrence(c.rule, handled), c.next);
    }
}

}  // namespace
}  // namespace tw

/*
 * Turns repeating rules into ledger entries, either by itself in a catch-up run or one at a time
 * after the user confirms, and backs the window that edits those rules. A rule's stored last
 * booked date is the one mark of progress: the due dates are worked out from it, and
 * handle_occurrence moves it forward in the same transaction that writes the entry. The catch-up
 * and the window's confirm and skip all go through that function, so they share its check of
 * order. The window functions work on a RecurringForm, a snapshot of the tables; after a write
 * they normally read it again, so a row number or a pointer into the form is good only until then.
 */
#include "recurring/recurring.h"

#include <algorithm>
#include <cmath>

#include "books/app_state.h"
#include "books/book_categories.h"
#include "books/ledger_refresh.h"
#include "entries/entry_writer.h"
#include "payment/payment_marker.h"
#include "store/amount_text.h"
#include "store/clock.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/row_version.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace r = db::recurring;

namespace {

const QString kRuleGoneText = QStringLiteral("该周期帐目已经不存在！");
const QString kOutOfOrderText = QStringLiteral("这一期已经处理过，或者还有更早的一期没有处理！");

QString account_gone_text(const QString& method) {
    return QStringLiteral("支付帐户“%1”已经不存在！").arg(method);
}

// The order is a contract with rule_of, which reads these 16 columns by position, 0 to 15. A
// column put in the middle shifts every index after it there.
QString columns() {
    return QStringList{r::id,        r::side,   r::category,    r::amount,     r::note, r::method,
                       r::kind,      r::every,  r::day,         r::start,      r::end,  r::count,
                       r::automatic, r::paused, r::last_booked, r::row_version}
        .join(u',');
}

// A null column becomes an invalid date, which the rule takes as "no end date" or "nothing booked
// yet".
QDate date_of(const Query& q, int column) {
    return q.is_null(column) ? QDate() : parse_stored_time(q.text(column)).date();
}

// The inverse of date_of: an invalid date is stored as null, so "no date" survives a round trip.
QVariant stored(const QDate& date) {
    return date.isValid() ? QVariant(stored_date_text(date)) : QVariant();
}

// Brings stored values into the range the date arithmetic expects, whatever the table holds: an
// interval of 0 is read as 1, a day of 40 as 31, a count of -2 as 0 (no limit).
RecurringRule rule_of(const Query& q) {
    RecurringRule rule;
    rule.id = q.integer(0);
    rule.side = q.text(1);
    rule.category = q.text(2);
    rule.amount = q.real(3);
    rule.note = q.text(4);
    rule.method = q.text(5).isEmpty() ? kCash : q.text(5);
    // The position in kRepeatKindTexts is the enum value, so the list and RepeatKind must keep the
    // same order: "月" is found at 2, which is Months. An unknown text gives -1, raised to 0, and
    // the rule is read as Days.
    rule.when.kind = RepeatKind(std::max<qsizetype>(0, kRepeatKindTexts.indexOf(q.text(6))));
    rule.when.every = int(std::max<qint64>(1, q.integer(7)));
    rule.when.day = int(std::clamp<qint64>(q.integer(8), 1, 31));
    rule.when.start = date_of(q, 9);
    rule.when.end = date_of(q, 10);
    rule.when.count = int(std::max<qint64>(0, q.integer(11)));
    rule.automatic = q.integer(12) != 0;
    rule.paused = q.integer(13) != 0;
    rule.last_booked = date_of(q, 14);
    rule.row_version = q.integer(15);
    return rule;
}

// `where` is pasted into the statement as it is, so callers build it from column names and
// question marks and pass the values in `params`. `out` is emptied first, also when the query then
// fails.
Result read_rules(RecordStore& store, const QString& where, const QVariantList& params,
                  std::vector<RecurringRule>& out) {
    out.clear();
    Query q(store,
            QStringLiteral("select %1 from %2 where %3 order by %4")
                .arg(columns(), r::table, where, r::id),
            params);
    while (q.next()) out.push_back(rule_of(q));
    return q.status();
}

// A missing rule is not a failure: the result is ok, `found` is false and `rule` is left as it
// was. The book is part of the condition, so an id of another book counts as missing.
Result read_rule(RecordStore& store, const QString& book, qint64 id, RecurringRule& rule,
                 bool& found) {
    std::vector<RecurringRule> rules;
    if (Result res = read_rules(store, QStringLiteral("%1=? and %2=?").arg(r::book, r::id),
                                {book, id}, rules);
        !res)
        return res;
    found = !rules.empty();
    if (found) rule = rules.front();
    return {};
}

// Inside the caller's transaction: the rule as stored now decides whether `date` is next.
Result handle_occurrence(RecordStore& store, const QString& book, qint64 id, const QDate& date,
                         bool book_it, QString& refusal) {
    // Read again here because the caller's copy comes from before this transaction, and another
    // booking may have moved the rule on since.
    RecurringRule rule;
    bool found = false;
    if (Result res = read_rule(store, book, id, rule, found); !res) return res;
    // With a monthly rule on the 15th last booked on 15 March, only 15 April passes; 15 March
    // again or 15 May is refused. An ended rule has an invalid next date, and two invalid dates
    // compare equal, so an invalid `date` has to be turned away first.
    if (!found)
        refusal = kRuleGoneText;
    else if (!date.isValid() || rule.next_date() != date)
        refusal = kOutOfOrderText;
    // The text goes out twice: the failure makes the transaction roll back, while `refusal` lets
    // answer_due tell a refused date from a store error.
    if (!refusal.isEmpty()) return Result::failure(refusal);
    if (book_it) {
        // Booked onto a name that is gone, the entry would move no balance at all.
        bool exists = false;
        if (Result res = payment_method_exists(store, book, rule.method, exists); !res) return res;
        if (!exists) {
            refusal = account_gone_text(rule.method);
            return Result::failure(refusal);
        }
        NewEntry entry;
        entry.date = date.startOfDay();
        entry.side = rule.side;
        entry.amount = rule.amount;
        entry.category = rule.category;
        // The rule keeps its note without the payment marker, so the marker is added here, for the
        // entry alone.
        entry.note = marked_note(rule.note, rule.method);
        entry.method = rule.method;
        entry.recurring = id;
        if (Result res = EntryWriter(store, book).add(entry); !res) return res;
    }
    // Runs for a skipped occurrence as well, since this date is what makes next_date move on. If
    // it fails, the entry added above is undone with it; otherwise the same date would still be
    // next and could be booked again. The id alone is enough here, as read_rule has already
    // matched the book.
    return store.execute(
        QStringLiteral("update %1 set %2=? where %3=?").arg(r::table, r::last_booked, r::id),
        {stored_date_text(date), id});
}

// The separate refusal text can be dropped because the returned failure carries the same words.
Result handle(RecordStore& store, const QString& book, qint64 id, const QDate& date, bool book_it) {
    QString refusal;
    const Result done = in_transaction(store, [&]() -> Result {
        return handle_occurrence(store, book, id, date, book_it, refusal);
    });
    return done;
}

}  // namespace

Result load_rules(RecordStore& store, const QString& book, std::vector<RecurringRule>& out) {
    return read_rules(store, QStringLiteral("%1=?").arg(r::book), {book}, out);
}

// The last booked date is not among the columns written, so saving a rule leaves its progress
// alone, while the pause flag is written from `rule`. Interval, day and count are limited the same
// way as in rule_of.
Result store_rule(RecordStore& store, const QString& book, RecurringRule& rule) {
    // Bound by position: these 13 values must stay in the order of `names` below, which serves
    // both the update and the insert.
    const QVariantList values = {rule.side,
                                 rule.category,
                                 to_currency(rule.amount),
                                 rule.note,
                                 rule.method,
                                 kRepeatKindTexts.value(int(rule.when.kind)),
                                 std::max(1, rule.when.every),
                                 std::clamp(rule.when.day, 1, 31),
                                 stored(rule.when.start),
                                 stored(rule.when.end),
                                 std::max(0, rule.when.count),
                                 rule.automatic ? 1 : 0,
                                 rule.paused ? 1 : 0};
    const QStringList names = {r::side,  r::category,  r::amount, r::note,  r::method,
                               r::kind,  r::every,     r::day,    r::start, r::end,
                               r::count, r::automatic, r::paused};
    if (rule.id > 0) {
        QStringList sets;
        for (const QString& n : names) sets << n + QStringLiteral("=?");
        if (Result res = store.execute(QStringLiteral("update %1 set %2 where %3=? and %4=?")
                                           .arg(r::table, sets.join(u','), r::id, r::book),
                                       values + QVariantList{rule.id, book});
            !res)
            return res;
        // An update that matches no row is not an error to the store, so a rule deleted in the
        // meantime shows up only in the number of changed rows.
        return store.changes() == 1 ? Result() : Result::failure(kRuleGoneText);
    }
    // One placeholder more than there are names, 14 in all, for the book that is appended to both
    // lists.
    if (Result res = store.execute(
            QStringLiteral("insert into %1 (%2,%3) values (%4)")
                .arg(r::table, names.join(u','), r::book, placeholders(names.size() + 1)),
            values + QVariantList{book});
        !res)
        return res;
    rule.id = store.last_insert_id();
    return {};
}

Result book_occurrence(RecordStore& store, const QString& book, qint64 id, const QDate& date) {
    return handle(store, book, id, date, true);
}

Result skip_occurrence(RecordStore& store, const QString& book, qint64 id, const QDate& date) {
    return handle(store, book, id, date, false);
}

Result catch_up_recurring(const QDate& today, CatchUp& done) {
    done = {};
    RecordStore store;
    if (Result res = store.connect(); !res) {
        show_store_failure(res);
        return res;
    }
    const QString book = app_state().book_name;
    std::vector<RecurringRule> rules;
    Result res = load_rules(store, book, rules);
    // The `res` in the condition is what ends the run after a failed booking or a failed pause:
    // the break in the date loop below leaves that loop alone.
    for (size_t i = 0; res && i < rules.size(); ++i) {
        const RecurringRule& rule = rules[i];
        if (rule.paused) continue;
        // For a daily rule last booked on 1 January and a today of 4 January this gives the 2nd,
        // 3rd and 4th. Each must be booked in that order, because every booking is what makes the
        // following date acceptable to handle_occurrence.
        const std::vector<QDate> due = due_occurrences(rule.when, rule.last_booked, today);
        if (!rule.automatic) {
            done.waiting += int(due.size());
            continue;
        }
        // The account is looked up only when something is due, so a rule whose account is gone
        // keeps running until its next date arrives.
        if (due.empty()) continue;
        bool exists = false;
        res = payment_method_exists(store, book, rule.method, exists);
        // A failed lookup says nothing about the account; taking it for a missing one would pause
        // a rule that is in order.
        if (!res) break;
        if (!exists) {
            // It stops rather than book onto a name that no longer moves a balance.
            res = store.execute(
                QStringLiteral("update %1 set %2=1 where %3=?").arg(r::table, r::paused, r::id),
                {rule.id});
            // Named as stopped only once the pause is stored, so the message below does not report
            // a pause that failed.
            if (res) done.stopped << rule_name(rule);
            continue;
        }
        for (const QDate& date : due) {
            res = book_occurrence(store, book, rule.id, date);
            if (!res) break;
            ++done.booked;
        }
    }
    if (!res) show_failure(QStringLiteral("周期帐目记帐失败！"), res);
    // Comes after the failure message rather than instead of it: rules paused before the failure
    // stay paused, and the user has to learn of them. For the same reason the ledger is refreshed
    // below even if a later booking failed.
    if (!done.stopped.isEmpty())
        messenger().show(QStringLiteral("以下周期帐目的支付帐户已经不存在，已暂停，没有记帐：\n%1\n"
                                        "请在“周期帐目”中改选支付方式后继续。")
                             .arg(done.stopped.join(u'\n')),
                         QStringLiteral("提示"));
    if (done.booked > 0) refresh_ledger_list();
    return res;
}

// The five values are filled in by a single arg call, so a percent sign followed by a digit in a
// note is not taken for a placeholder. simplified() turns line breaks and runs of spaces in the
// note into single spaces, keeping the name on one line.
QString rule_name(const RecurringRule& rule) {
    return QStringLiteral("%1 %2 %3元 %4（%5）")
        .arg(rule.side, rule.category, number_text(rule.amount), rule.note.trimmed(), rule.method)
        .simplified();
}

// Two booked and one waiting give "周期帐目已自动记帐2笔，1笔周期帐目待确认"; a part whose count is 0 is left out.
QString catch_up_text(const CatchUp& done) {
    QStringList parts;
    if (done.booked > 0) parts << QStringLiteral("周期帐目已自动记帐%1笔").arg(done.booked);
    if (done.waiting > 0) parts << QStringLiteral("%1笔周期帐目待确认").arg(done.waiting);
    if (!done.stopped.isEmpty())
        parts << QStringLiteral("%1条周期帐目因帐户不存在已暂停").arg(done.stopped.size());
    return parts.join(QStringLiteral("，"));
}

QString rule_text(const Recurrence& when) {
    const int n = std::max(1, when.every);
    const QString every = n == 1 ? QStringLiteral("每") : QStringLiteral("每%1").arg(n);
    switch (when.kind) {
        case RepeatKind::Days:
            return every + QStringLiteral("天");
        case RepeatKind::Weeks:
            return every + QStringLiteral("周");
        case RepeatKind::Months:
            // The measure word appears only with a number: an interval of 1 gives "每月15日", an
            // interval of 2 gives "每2个月15日".
            return every + (n == 1 ? QStringLiteral("月") : QStringLiteral("个月")) +
                   QStringLiteral("%1日").arg(when.day);
        case RepeatKind::Years:
            // A yearly rule takes its month and day from the start date and ignores `day`: a start
            // on 5 March every 2 years reads "每2年3月5日".
            return every +
                   QStringLiteral("年%1月%2日").arg(when.start.month()).arg(when.start.day());
    }
    return {};
}

// ---------------------------------------------------------------- the window

QString RecurringForm::button_caption() const {
    return modify_id > 0 ? QStringLiteral("修  改") : QStringLiteral("添  加");
}

// `row` is not checked here or in row_cells; the caller must pass an index below the size of the
// list.
QStringList RecurringForm::due_cells(size_t row) const {
    return {date_text(due[row].date), due[row].text};
}

QStringList RecurringForm::row_cells(size_t row) const {
    const RecurringRule& rule = rules[row];
    const QDate next = rule.next_date();
    QString next_text = next.isValid() ? date_text(next) : QStringLiteral("已结束");
    // Set after the next date, so a paused rule shows as paused even if it has also ended.
    if (rule.paused) next_text = QStringLiteral("暂停");
    return {rule.side,
            rule.category,
            number_text(rule.amount),
            rule.method,
            rule_text(rule.when),
            next_text,
            rule.automatic ? QStringLiteral("自动记帐") : QStringLiteral("先询问"),
            rule.note};
}

namespace {

// Depends on form.side being set beforehand. A chosen category or method survives if it is still
// listed; otherwise the category falls back to the first of the side (empty if there is none) and
// the method to cash.
Result read_choices(RecordStore& store, RecurringForm& form) {
    const QString book = app_state().book_name;
    form.categories.clear();
    namespace c = db::categories;
    Query cats(store,
               QStringLiteral("select %1 from %2 where %3=? and %4=? order by %5")
                   .arg(c::category, c::table, c::book, c::side, c::position),
               {book, form.side});
    while (cats.next()) form.categories << cats.text(0);
    if (Result res = cats.status(); !res) return res;
    if (!form.categories.contains(form.category))
        form.category = form.categories.isEmpty() ? QString() : form.categories.first();

    // Cash has no row in the accounts table, so it is put in by hand as the first choice.
    form.methods = {kCash};
    namespace a = db::accounts;
    Query accounts(store,
                   QStringLiteral("select %1 from %2 where %3=? order by %4 desc")
                       .arg(a::account, a::table, a::book, a::id),
                   {book});
    while (accounts.next()) form.methods << accounts.text(0);
    if (Result res = accounts.status(); !res) return res;
    if (!form.methods.contains(form.method)) form.method = kCash;
    return {};
}

Result read_window(RecordStore& store, RecurringForm& form) {
    if (Result res = load_rules(store, app_state().book_name, form.rules); !res) return res;
    form.due.clear();
    for (const RecurringRule& rule : form.rules) {
        // Automatic rules belong to the catch-up and paused ones wait for nothing, so neither gets
        // a row to confirm.
        if (rule.automatic || rule.paused) continue;
        for (const QDate& d : due_occurrences(rule.when, rule.last_booked, form.today))
            form.due.push_back(
                {rule.id, d,
                 QStringLiteral("%1 %2 %3元  %4")
                     .arg(rule.side, rule.category, number_text(rule.amount), rule.note)
                     .trimmed()});
    }
    // Stable, so occurrences on the same date stay in rule order, oldest rule first.
    std::stable_sort(
        form.due.begin(), form.due.end(),
        [](const DueOccurrence& a, const DueOccurrence& b) { return a.date < b.date; });
    return read_choices(store, form);
}

// Tells the user of a failure itself, which is why callers that have their own outcome to return
// can ignore its result.
Result reload(RecurringForm& form) {
    RecordStore store;
    if (Result res = connect_or_tell(store); !res) return res;
    if (Result res = read_window(store, form); !res) {
        show_store_failure(res);
        return res;
    }
    return {};
}

// Null for -1 or a row past the end. The pointer leads into form.rules and dangles once a reload
// replaces the list, so callers copy the rule if they need it longer.
const RecurringRule* rule_at(const RecurringForm& form, int row) {
    return row >= 0 && row < int(form.rules.size()) ? &form.rules[size_t(row)] : nullptr;
}

// `ok` turns false, with 0 returned, for an empty text, for "1.5" and for a number too large for
// int, so callers must test it before the range.
int whole_number(const QString& text, bool& ok) {
    const QString t = text.trimmed();
    const int n = t.toInt(&ok);
    return n;
}

}  // namespace

// Fills only the dates that are not set yet, so a `today` supplied beforehand is kept and a later
// call does not reset the date boxes.
Result load_recurring(RecurringForm& form) {
    if (!form.today.isValid()) form.today = clock_today();
    if (!form.start.isValid()) form.start = form.today;
    if (!form.end.isValid()) form.end = form.today;
    return reload(form);
}

Result choose_recurring_side(RecurringForm& form, const QString& side) {
    // Whatever is not income counts as expense, so the side is one of the two known texts when the
    // categories are looked up.
    form.side = side == kIncome ? kIncome : kExpense;
    return reload(form);
}

// Starts from a fresh form so that each box, including ones added later, returns to its declared
// default, and modify_id returns to 0. What belongs to the window instead of the rule is carried
// over by hand: today, the lists and the side, which must stay together with its categories.
void new_recurring(RecurringForm& form) {
    RecurringForm fresh;
    fresh.today = form.today;
    fresh.start = form.today;
    fresh.end = form.today;
    fresh.rules = std::move(form.rules);
    fresh.due = std::move(form.due);
    fresh.categories = form.categories;
    fresh.category = form.categories.isEmpty() ? QString() : form.categories.first();
    fresh.methods = form.methods;
    fresh.method = kCash;
    fresh.side = form.side;
    form = std::move(fresh);
}

Result modify_recurring(RecurringForm& form, int row) {
    const RecurringRule* rule = rule_at(form, row);
    if (!rule) return refuse(QStringLiteral("未选择要修改的记录"), QStringLiteral("错误："));
    // A copy, because reload below replaces form.rules and would leave the pointer dangling.
    const RecurringRule r = *rule;
    form.modify_id = r.id;
    // Taken from the same copy as the boxes, before the reload. If the reload brings in a newer
    // rule, the older version kept here still makes the save notice the change.
    form.modify_version = r.row_version;
    form.side = r.side;
    form.category = r.category;
    form.method = r.method;
    form.amount_text = number_text(r.amount);
    form.note = r.note;
    form.kind = int(r.when.kind);
    form.every_text = QString::number(r.when.every);
    form.day_text = QString::number(r.when.day);
    form.start = r.when.start;
    form.has_end = r.when.end.isValid();
    // Without an end date the box still needs a valid one to show; has_end decides whether it
    // counts.
    form.end = r.when.end.isValid() ? r.when.end : r.when.start;
    form.count_text = QString::number(r.when.count);
    form.automatic = r.automatic;
    if (Result res = reload(form); !res) return res;
    // The rule's own category and account, also when they are no longer listed.
    form.category = r.category;
    form.method = r.method;
    return {};
}

namespace {

// The rule was written by someone else (a pause, a booking, another copy's save) after its
// boxes were filled, and the save rolled back: the user sees it as it is now, and the form
// takes it (its version and pause), keeping what was typed.
Result tell_rule_changed(RecordStore& store, RecurringForm& form) {
    RecurringRule now;
    bool found = false;
    if (Result res = read_rule(store, app_state().book_name, form.modify_id, now, found); !res) {
        show_failure(QStringLiteral("保存失败！"), res);
        return res;
    }
    if (!found) return refuse(kRuleGoneText, kErrorTitle);
    // With the current version taken over, saving again passes the check: the user has now seen
    // the other change and may write over it.
    form.modify_version = now.row_version;
    for (RecurringRule& listed : form.rules)
        if (listed.id == now.id) listed = now;
    const QString current = QStringLiteral("%1 %2 %3 %4，每%5%6%7")
                                .arg(now.side, now.category, number_text(now.amount), now.method)
                                .arg(now.when.every)
                                .arg(kRepeatKindTexts.value(int(now.when.kind)),
                                     now.paused ? QStringLiteral("，已暂停") : QString());
    return refuse(row_changed_text(QStringLiteral("周期帐目"), current), kErrorTitle);
}

}  // namespace

Result save_recurring(RecurringForm& form) {
    if (form.amount_text.trimmed().isEmpty()) return refuse(QStringLiteral("金额不能为空！"));
    const AmountReading reading = read_amount(form.amount_text);
    if (!reading.ok())
        return refuse(amount_refusal_text(kAmountCaption, form.amount_text, reading));
    const double amount = reading.value;
    bool ok = false;
    const int every = whole_number(form.every_text, ok);
    if (!ok || every < 1 || every > 999) return refuse(QStringLiteral("间隔必须是1到999的整数！"));
    // The day box matters for monthly rules alone, so with another kind its content does not block
    // the save; the start date's day is stored instead.
    const int day = whole_number(form.day_text, ok);
    if (form.kind == int(RepeatKind::Months) && (!ok || day < 1 || day > 31))
        return refuse(QStringLiteral("每月的日期必须是1到31！"));
    const int count =
        whole_number(form.count_text.isEmpty() ? QStringLiteral("0") : form.count_text, ok);
    if (!ok || count < 0) return refuse(QStringLiteral("次数必须是0或正整数（0为不限）！"));
    if (!form.start.isValid()) return refuse(QStringLiteral("请选择开始日期！"));
    // An end on the start date itself is allowed.
    if (form.has_end && form.end < form.start)
        return refuse(QStringLiteral("结束日期不能早于开始日期！"));

    // While adding, modify_id is 0 and matches no stored rule, so the defaults stay: not paused
    // and nothing booked.
    RecurringRule rule;
    for (const RecurringRule& old : form.rules)
        if (old.id == form.modify_id) rule = old;  // its pause and last booked date stay
    rule.id = form.modify_id;
    rule.side = form.side;
    rule.category = form.category;
    rule.amount = amount;
    rule.note = form.note.trimmed();
    rule.method = form.method.isEmpty() ? kCash : form.method;
    rule.when.kind = RepeatKind(std::clamp(form.kind, 0, 3));
    rule.when.every = every;
    rule.when.day = form.kind == int(RepeatKind::Months) ? day : form.start.day();
    rule.when.start = form.start;
    rule.when.end = form.has_end ? form.end : QDate();
    rule.when.count = count;
    rule.automatic = form.automatic;

    RecordStore store;
    if (Result res = connect_or_tell(store); !res) return res;
    LoadedRow found = LoadedRow::Unchanged;
    // The update runs first and the version is compared afterwards in the same transaction, so the
    // failure returned for a changed row takes the update back. A new rule has no earlier version
    // to compare.
    const Result saved = in_transaction(store, [&]() -> Result {
        if (Result res = store_rule(store, app_state().book_name, rule); !res) return res;
        if (form.modify_id == 0) return {};
        if (Result res = check_saved_over(store, r::table, rule.id, form.modify_version, found);
            !res)
            return res;
        return found == LoadedRow::Unchanged ? Result()
                                             : Result::failure(QStringLiteral("changed"));
    });
    // Tested before `saved`, so that a changed row gets its own explanation; the word "changed"
    // returned above is not meant for the user.
    if (found == LoadedRow::Changed) return tell_rule_changed(store, form);
    if (!saved) {
        show_failure(QStringLiteral("保存失败！"), saved);
        (void)reload(form);  // told; the outcome above is the answer
        return saved;
    }
    messenger().show(QStringLiteral("操作成功!"), QStringLiteral("恭喜"));
    new_recurring(form);
    (void)reload(form);  // a failure was told
    return {};
}

Result toggle_pause(RecurringForm& form, int row) {
    const RecurringRule* found = rule_at(form, row);
    if (!found) return refuse(QStringLiteral("请先选择一条周期帐目！"));
    RecurringRule rule = *found;
    RecordStore store;
    if (Result res = connect_or_tell(store); !res) return res;
    // Resuming moves the date past what fell due during the pause. A rule for the 1st of each
    // month, last booked on 1 March and resumed on 1 June, gets 1 May, so that 1 June is next and
    // still due.
    const QDate last = rule.paused ? last_before_resume(rule.when, rule.last_booked, form.today)
                                   : rule.last_booked;
    const Result done =
        store.execute(QStringLiteral("update %1 set %2=?, %3=? where %4=? and %5=?")
                          .arg(r::table, r::paused, r::last_booked, r::id, r::book),
                      {rule.paused ? 0 : 1, stored(last), rule.id, app_state().book_name});
    if (!done) show_failure(QStringLiteral("保存失败！"), done);
    (void)reload(form);  // told; the outcome above is the answer
    return done;
}

Result delete_recurring(RecurringForm& form, const std::vector<int>& rows) {
    QVariantList ids;
    QStringList terms;
    // Rows outside the list are passed over, and ids and terms grow together so that each question
    // mark has its value. Two rows give "id=? or id=?"; the brackets in the statement keep that
    // `or` from escaping the book condition.
    for (int row : rows)
        if (const RecurringRule* rule = rule_at(form, row)) {
            ids << rule->id;
            terms << QStringLiteral("%1=?").arg(r::id);
        }
    if (ids.isEmpty()) return refuse(QStringLiteral("最少要选择1个记录才能删除！"));
    if (!messenger().ask(QStringLiteral("确定要删除吗？"), QStringLiteral("提示")))
        return Result::failure(kCancelledText);
    RecordStore store;
    if (Result res = connect_or_tell(store); !res) return res;
    const Result done =
        store.execute(QStringLiteral("delete from %1 where %2=? and (%3)")
                          .arg(r::table, r::book, terms.join(QStringLiteral(" or "))),
                      QVariantList{app_state().book_name} + ids);
    if (!done) show_failure(QStringLiteral("删除失败！"), done);
    // The boxes would otherwise go on modifying a rule that no longer exists, and saving them
    // would be refused.
    if (done && form.modify_id > 0 && ids.contains(form.modify_id)) new_recurring(form);
    (void)reload(form);  // told; the outcome above is the answer
    return done;
}

namespace {

Result answer_due(RecurringForm& form, int row, bool book_it) {
    if (row < 0 || row >= int(form.due.size()))
        return refuse(QStringLiteral("请先选择一笔待确认的周期帐目！"));
    // A copy, since the reloads below rebuild form.due.
    const DueOccurrence due = form.due[size_t(row)];
    RecordStore store;
    if (Result res = connect_or_tell(store); !res) return res;
    QString refusal;
    const Result done = in_transaction(store, [&]() -> Result {
        // Called directly instead of through book_occurrence, because the refusal text is needed
        // apart from other failures.
        return handle_occurrence(store, app_state().book_name, due.rule_id, due.date, book_it,
                                 refusal);
    });
    // Happens when the row is out of date or an earlier one of the same rule is open: with 1 April
    // and 1 May both listed, May is refused until April is answered. The lists are read again
    // before the message, so they are current when the user returns to them.
    if (!refusal.isEmpty()) {
        (void)reload(form);  // told; the outcome above is the answer
        return refuse(refusal);
    }
    if (!done) {
        show_failure(book_it ? QStringLiteral("记帐失败！") : QStringLiteral("保存失败！"), done);
        (void)reload(form);  // told; the outcome above is the answer
        return done;
    }
    // Skipping writes no entry, so the ledger list has nothing new to show.
    if (book_it) {
        messenger().show(QStringLiteral("记帐成功！"), QStringLiteral("恭喜"));
        refresh_ledger_list();
    }
    (void)reload(form);  // told; the outcome above is the answer
    return {};
}

}  // namespace

Result confirm_due(RecurringForm& form, int row) { return answer_due(form, row, true); }
Result skip_due(RecurringForm& form, int row) { return answer_due(form, row, false); }

Result step_recurring_row_version() {
    return with_data_file([](RecordStore& store) { return ensure_row_version(store, r::table); });
}

// The rules' table comes first, then the column in the entries table that holds the id of the
// booking rule. The column's type is taken from the schema's own list, so it is not spelled out a
// second time here.
Result step_recurring_entries() {
    if (Result res = ensure_store_table(r::table); !res) return res;
    RecordStore store;
    if (Result res = store.connect(); !res) return res;
    for (const db::Column& c : db::all_columns())
        if (c.table == db::entries::table && c.name == db::entries::recurring)
            return ensure_column(store, c.table, c.name, c.type);
    return {};
}

}  // namespace tw

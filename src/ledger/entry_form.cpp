/*
 * Holds the rules for adding or changing one ledger entry, working on an EntryForm value and not
 * on any control. Loading fills the form in a fixed order (payment methods, note history, the
 * stored entry when modifying, then categories) because later steps read what earlier ones set.
 * Confirming checks the amount and category, writes the entry inside one transaction, records the
 * undo step and, after an add, readies the form for the next entry. Inner loaders return their
 * Result unshown, so the outermost call reports one failure instead of several.
 */
#include "ledger/entry_form.h"

#include <algorithm>

#include "books/app_state.h"
#include "books/book_categories.h"
#include "books/changed_row.h"
#include "books/entry_history.h"
#include "books/ledger_refresh.h"
#include "entries/entry_writer.h"
#include "ledger/budget.h"
#include "ledger/category_search.h"
#include "payment/payment_marker.h"
#include "store/amount_text.h"
#include "store/clock.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/row_version.h"
#include "store/schema.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

// One entry, by the id bound to its "?", as a RecordSet source.
QString entry_source() {
    return QStringLiteral("%1 where %2=?").arg(db::entries::table, db::entries::id);
}

// The first failure of a sequence of loads; later ones usually repeat its cause.
Result first_failure(const Result& a, const Result& b) { return a ? b : a; }

// The stored entry being modified, read into the form.
Result load_entry(EntryForm& form) {
    RecordStore store;
    if (Result r = store.connect(); !r) return r;
    RecordSet rs;
    rs.bind(store);
    if (Result r = rs.open(entry_source(), {form.record_id}); !r) return r;
    if (rs.eof()) return {};  // gone: confirming says so
    QDateTime time;
    // A time that is missing or invalid leaves the one load_entry_form took from the clock.
    if (rs.read_time(db::entries::date, time) && time.isValid()) form.date = time;
    // Any side text other than kIncome reads as an expense.
    form.side = rs.text(db::entries::side) == kIncome ? EntrySide::Income : EntrySide::Expense;
    form.amount_text = number_text(rs.number(db::entries::amount));
    form.entry_category = rs.text(db::entries::category);
    form.note = rs.text(db::entries::note);
    // Passed back to EntryWriter::modify on saving, which is how a write made by someone else in
    // the meantime gets noticed.
    form.row_version = rs.integer(db::entries::row_version);
    if (form.note.contains(kPaymentLabel)) {
        // Account names compare without Latin case, as the balance is found.
        const QString method = payment_method_of(form.note);
        // Needs payment_methods filled beforehand. The listed spelling is taken, not the note's,
        // so the choice matches an item of the box; without a match the method stays at the
        // default set by load_payment_methods.
        for (const QString& listed : form.payment_methods)
            if (listed.compare(method, Qt::CaseInsensitive) == 0) {
                form.payment_method = listed;
                break;
            }
    }
    return rs.status();
}

}  // namespace

// The same text serves as the stored value of an entry's side, as the query parameter for its
// categories and as the key into the note history.
QString EntryForm::side_text() const { return side == EntrySide::Income ? kIncome : kExpense; }

Result load_payment_methods(EntryForm& form) {
    // Set before the store is opened, so a failed connection still leaves one usable method. This
    // also discards the earlier choice; a caller that wants to keep it must save it first.
    form.payment_methods = QStringList{kCash};
    form.payment_method = kCash;
    RecordStore store;
    if (Result r = store.connect(); !r) return r;
    RecordSet rs;
    rs.bind(store);
    if (Result r = rs.open(QStringLiteral("%1 where %2=? order by %3 desc")
                               .arg(db::accounts::table, db::accounts::book, db::accounts::id),
                           {app_state().book_name});
        !r)
        return r;
    for (; !rs.eof(); rs.move_next()) form.payment_methods << rs.text(db::accounts::account);
    return rs.status();
}

// Every load is tried even after one has failed, so the form opens with as much as could be read,
// and only the first failure is shown. load_entry has to follow load_payment_methods, whose list
// it searches, and precede load_entry_categories, which depends on the entry's side and category.
Result load_entry_form(EntryForm& form, EntryRequest request) {
    form.record_id = request.id;
    form.preselect_entry_category = request.modifies();
    form.date = clock_now();
    form.side = EntrySide::Expense;
    Result loaded = load_payment_methods(form);
    {
        // The inner scope ends this store before the next loaders open their own.
        RecordStore store;
        Result read = store.connect();
        if (read) read = form.history.load(store, app_state().book_name);
        loaded = first_failure(loaded, read);
    }
    if (request.modifies()) {
        form.title = QStringLiteral("修改收支");
        // Continuous mode is for adding several entries in a row, so a modify request turns it off
        // and locks it.
        form.continuous = false;
        form.continuous_enabled = false;
        loaded = first_failure(loaded, load_entry(form));
    }
    return show_if_failed(first_failure(loaded, load_entry_categories(form)), kDbErrorText);
}

Result load_entry_categories(EntryForm& form) {
    RecordStore store;
    if (Result r = store.connect(); !r) return r;
    const SqlCondition books = visible_books_condition();
    QVariantList params = books.params;
    // The parameters must follow the order of the question marks in the statement: first those of
    // the visible-books condition, then the side.
    params << form.side_text();
    RecordSet rs;
    rs.bind(store);
    if (Result r = rs.open(QStringLiteral("%1 where %2 and %3=? order by %4 asc")
                               .arg(db::categories::table, books.sql, db::categories::side,
                                    db::categories::position),
                           params);
        !r)
        return r;
    QStringList categories;
    for (; !rs.eof(); rs.move_next()) categories << rs.text(db::categories::category);
    // Checked before the form is touched: a read that breaks off leaves the old items and the old
    // choice in place.
    if (Result r = rs.status(); !r) return r;
    // The ones used last first, the others after them in their order.
    QStringList recent;
    // Remembered names that are no longer listed are skipped and do not use up one of the
    // kRecentCategories places. With A, B, C, D stored and C, X, A used last, X is dropped and the
    // box shows C, A, B, D.
    for (const QString& c : form.history.recent_categories(form.side_text())) {
        if (recent.size() == kRecentCategories) break;
        if (categories.contains(c)) recent << c;
    }
    QStringList ordered = recent;
    for (const QString& c : std::as_const(categories))
        if (!recent.contains(c)) ordered << c;
    categories = ordered;
    form.categories = categories;
    // A new entry starts on the side's first everyday category: the gift register books gifts.
    const auto everyday = std::find_if_not(categories.begin(), categories.end(), is_gift_category);
    // Searched in the reordered list, so a recently used everyday category comes before the
    // others. If the list holds gift categories alone its first one is taken, and an empty list
    // gives an empty text.
    form.category = everyday != categories.end() ? *everyday
                    : categories.isEmpty()       ? QString()
                                                 : categories.first();
    const QString wanted =
        form.preselect_entry_category ? form.entry_category : app_state().remembered_category;
    // A wanted name that this side does not list is ignored, and the default chosen above stands.
    if (!wanted.isEmpty() && categories.contains(wanted)) form.category = wanted;
    return {};
}

Result choose_side(EntryForm& form, EntrySide side) {
    // The side has to be set before the reload, which queries by it. With the flag cleared, the
    // remembered category takes the place of the stored entry's own one.
    form.side = side;
    form.preselect_entry_category = false;
    return show_if_failed(load_entry_categories(form), kDbErrorText);
}

Result refill_entry_choices(EntryForm& form) {
    // Both loaders choose defaults of their own, so the choices are saved here and put back
    // afterwards if the new lists still have them. The categories are reloaded even when the
    // payment methods failed.
    const QString method = form.payment_method;
    const QString category = form.category;
    const Result methods = load_payment_methods(form);
    if (form.payment_methods.contains(method)) form.payment_method = method;
    const Result categories = load_entry_categories(form);
    if (form.categories.contains(category)) form.category = category;
    return show_if_failed(first_failure(methods, categories), kDbErrorText);
}

std::vector<NoteCompletion> note_completions(const EntryForm& form) {
    return form.history.complete(form.side_text(), form.note);
}

void accept_note_completion(EntryForm& form, const NoteCompletion& completion) {
    form.note = completion.note;
    // A category that is no longer listed leaves the current choice alone, and so does an unknown
    // payment method below.
    if (form.categories.contains(completion.category)) form.category = completion.category;
    for (const QString& listed : form.payment_methods)
        if (listed.compare(completion.method, Qt::CaseInsensitive) == 0) {
            form.payment_method = listed;
            break;
        }
}

QStringList matching_categories(const EntryForm& form, const QString& typed) {
    return find_categories(form.categories, typed);
}

QString settle_typed_category(const EntryForm& form, const QString& typed) {
    // An exact name wins outright, even where the search would put another category first.
    if (form.categories.contains(typed)) return typed;
    const QStringList found = matching_categories(form, typed);
    return found.isEmpty() || typed.trimmed().isEmpty() ? form.category : found.first();
}

QString typing_choice_text(const QString& list, int row, int count, const QString& item) {
    // Rows count from 0 but are spoken from 1: row 0 of 4 reads "1/4". The item is filled in last,
    // so a "%1" inside a note is not taken for a placeholder.
    return QStringLiteral("%1 %2/%3：%4").arg(list).arg(row + 1).arg(count).arg(item);
}

namespace {

// The note stored with the entry (see the payment marker).
QString note_to_store(const EntryForm& form, const QString& method, const QString& old_note) {
    // When modifying, the marker must follow the chosen method. Cash removes a marker that is
    // present; another method replaces the old marker if the stored note had one, and is otherwise
    // appended. A note of "午饭" plus the marker of account A, saved under account B, becomes "午饭"
    // plus the marker of B.
    if (!form.modifies()) return marked_note(form.note, method);
    if (method == kCash)
        return form.note.contains(kPaymentLabel) ? note_without_marker(form.note).trimmed()
                                                 : form.note.trimmed();
    if (old_note.contains(kPaymentLabel))
        return (note_without_marker(form.note).trimmed() + payment_marker(method)).trimmed();
    return form.note + payment_marker(method);
}

// The entry and the balances it moves, stored whole or not at all, and in `step` how to undo
// it. `refusal` is set when the entry may not be written; nothing is shown here.
Result store_entry(RecordStore& store, const EntryForm& form, double amount, QString& refusal,
                   bool& changed, EntryStep& step) {
    // An empty choice counts as cash, for the entry as well as for its note.
    const QString method = form.payment_method.isEmpty() ? kCash : form.payment_method;
    EntryWriter writer(store, app_state().book_name, EntryWriter::Undo::Keep);
    const Result done = in_transaction(store, [&]() -> Result {
        NewEntry entry;
        entry.date = form.date;
        entry.side = form.side_text();
        entry.amount = amount;
        entry.category = form.category;
        entry.method = method;
        if (!form.modifies()) {
            entry.note = note_to_store(form, method, {});
            return writer.add(entry);
        }
        QString old_note;
        Query q(store,
                QStringLiteral("select %1 from %2 where %3=?")
                    .arg(db::entries::note, db::entries::table, db::entries::id),
                {form.record_id});
        // No row found leaves the old note empty, while a failed read ends the transaction on the
        // next line. The two must stay apart, or a failure would pass for a note without a marker.
        if (q.next()) old_note = q.text(0);
        if (Result r = q.status(); !r) return r;
        entry.note = note_to_store(form, method, old_note);
        return writer.modify(form.record_id, entry, form.row_version);
    });
    // The writer is asked after the transaction has ended, whatever its result, because the Result
    // alone does not tell a refusal or a changed row from a store failure.
    refusal = writer.refusal();
    changed = writer.changed_since_loaded();
    step.before = std::move(writer.step().before);
    step.after = std::move(writer.step().after);
    step.balances = std::move(writer.step().balances);
    return done;
}

// Someone wrote the entry after the form loaded it: the save was rolled back. The user is
// shown the entry as it is now, and the form takes its version, keeping what was typed, so
// that confirming again saves over it.
ConfirmOutcome tell_entry_changed(RecordStore& store, EntryForm& form) {
    (void)tell_row_changed(  // told; the save was refused either way
        store,
        {db::entries::table, form.record_id, QStringLiteral("帐目"), kEntryGoneText,
         QStringLiteral("修改失败！")},
        [](const StoredRows& row) { return entry_summary(row, 0); }, form.row_version);
    return ConfirmOutcome::Refused;
}

}  // namespace

ConfirmOutcome confirm_entry(EntryForm& form) {
    // Cleared before any check, so a refused attempt does not leave the previous entry's budget
    // warning on display.
    form.budget_note.clear();
    if (form.amount_text.trimmed().isEmpty()) {
        messenger().show(QStringLiteral("金额不能为空！"));
        return ConfirmOutcome::Refused;
    }
    const AmountReading reading = read_amount(form.amount_text);
    if (!reading.ok()) {
        messenger().show(amount_refusal_text(kAmountCaption, form.amount_text, reading));
        return ConfirmOutcome::Refused;
    }
    const double amount = reading.value;
    // The category box can be typed in: what it holds must be one of its categories.
    if (!form.categories.isEmpty() && !form.categories.contains(form.category)) {
        messenger().show(
            form.category.trimmed().isEmpty()
                ? QStringLiteral("请选择收支分类！")
                : QStringLiteral("没有“%1”这个收支分类，请从列表中选择！").arg(form.category));
        return ConfirmOutcome::Refused;
    }
    RecordStore store;
    if (Result r = store.connect(); !r) {
        show_store_failure(r);
        return ConfirmOutcome::Refused;
    }
    QString refusal;
    bool changed = false;
    EntryStep step{
        form.modifies() ? QStringLiteral("修改帐目") : QStringLiteral("添加帐目"), {}, {}, {}, {}};
    // The causes are tried from the most specific to the least: a changed row, then a refusal with
    // its own text, then a general store failure. The order decides which message the user gets.
    if (Result stored = store_entry(store, form, amount, refusal, changed, step); !stored) {
        if (changed) return tell_entry_changed(store, form);
        if (!refusal.isEmpty()) {
            messenger().show(refusal, kErrorTitle);
            return ConfirmOutcome::Refused;
        }
        show_failure(form.modifies() ? QStringLiteral("修改失败！") : QStringLiteral("记帐失败！"),
                     stored);
        return ConfirmOutcome::Failed;
    }
    // Reached only once the entry is stored, so the undo history gains no step for a write that
    // was rolled back.
    entry_history().record(std::move(step));
    if (form.modifies()) {
        messenger().show(QStringLiteral("修改成功！"), QStringLiteral("恭喜"));
        return ConfirmOutcome::Modified;
    }
    // Adds only, since a modification has returned above. Both this and the history must be
    // updated before the categories are reloaded below, which reads them for the order and the
    // preselection, and before the note is cleared.
    app_state().remembered_category = form.category;
    form.history.add(form.side_text(), form.note, form.category, form.payment_method);
    if (form.side == EntrySide::Expense) {
        const QDate day = form.date.isValid() ? form.date.date() : clock_today();
        // The entry is stored; a budget that cannot be read only leaves the note out.
        (void)over_budget_note(store, app_state().book_name, form.category, day, form.budget_note);
    }
    // Just the amount and the note are emptied; date, side, category and payment method carry over
    // to the next entry.
    form.amount_text.clear();
    form.note.clear();
    messenger().show(QStringLiteral("记帐成功！"), QStringLiteral("恭喜"));
    refresh_ledger_list();
    // A budget note keeps the form open even without continuous mode, because closing it would
    // hide the warning.
    if (form.continuous || !form.budget_note.isEmpty()) {
        // The entry is stored; a box that cannot be refilled keeps its items.
        if (Result r = load_entry_categories(form); !r) show_store_failure(r);
        return ConfirmOutcome::AddedStayOpen;
    }
    return ConfirmOutcome::Added;
}

}  // namespace tw

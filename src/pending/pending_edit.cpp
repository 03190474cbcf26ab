/*
 * Loads one pending item into a PendingEditForm and writes the edited form back. Loading decides
 * whether saving is allowed and records the row's version; saving reads the item again inside a
 * transaction, writes it and compares versions. If someone else wrote the item meanwhile, the
 * write is rolled back and the form takes the newer version, so a second save can go through.
 */
#include "pending/pending_edit.h"

#include "books/app_state.h"
#include "books/changed_row.h"
#include "books/recycle_bin.h"
#include "pending/pending_register.h"
#include "pending/settlement.h"
#include "store/amount_text.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/row_version.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

const QString kSettledTitle = QStringLiteral("已结算的不可修改");

// Compares by beginning and without case, so the first of several fitting items wins. An empty
// `start` fits every item and yields the first one; no match yields an empty string.
QString first_beginning_with(const QStringList& items, const QString& start) {
    for (const QString& item : items)
        if (item.startsWith(start, Qt::CaseInsensitive)) return item;
    return {};
}

const QString kPendingChangedText = QStringLiteral("该预结算帐目已被别人修改。");

// The item was written by someone else after the form loaded it, and the save rolled back:
// the user sees the item as it is now, and the form takes its version, keeping what was typed.
Result tell_pending_changed(RecordStore& store, PendingEditForm& form) {
    namespace p = db::pending;
    return tell_row_changed(
        store,
        {p::table, form.id, QStringLiteral("预结算帐目"), kPendingGoneText,
         QStringLiteral("修改失败！")},
        [](const StoredRows& row) {
            return stored_cell(row, 0, p::registered).toString().left(10) + u' ' +
                   stored_summary(row, 0, {p::kind, p::category}, {p::amount}) + u' ' +
                   stored_cell(row, 0, p::note).toString().simplified();
        },
        form.row_version);
}

}  // namespace

Result load_pending_for_edit(PendingEditForm& form) {
    // A settled item is still read and shown; only saving is switched off.
    if (form.status == kSettledText) {
        form.save_enabled = false;
        form.title = kSettledTitle;
    }
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) {
        form.save_enabled = false;
        return r;
    }
    RecordSet rs;
    rs.bind(store);
    Result read = rs.open(pending_item_source(), {form.id});
    // Nothing may be saved over an item that was not read.
    if (read && rs.eof()) {
        form.save_enabled = false;
        return refuse(kPendingGoneText, kErrorTitle);
    }
    const QString kind = rs.text(db::pending::kind);
    // The categories depend on the item's kind, so they can be read only after the item itself.
    if (read) read = read_pending_categories(store, kind, form.categories);
    if (!read) {
        form.save_enabled = false;
        show_store_failure(read);
        return read;
    }
    const QString found = first_beginning_with(kPendingKinds, kind);
    form.kind = found.isEmpty() ? kPendingKinds.first() : found;
    // The stored category is kept apart from the chosen one, so choose_edit_kind can select it
    // again when the user returns to the original kind.
    form.stored_category = rs.text(db::pending::category);
    form.category = first_beginning_with(form.categories, form.stored_category);
    QDateTime time;
    // A date that is missing or unreadable leaves the form's own date in place; the same holds for
    // the reminder date.
    if (rs.read_time(db::pending::registered, time) && time.isValid())
        form.registered = time.date();
    form.remind = rs.text(db::pending::reminder_due) == db::pending::yes;
    if (form.remind && rs.read_time(db::pending::remind_on, time) && time.isValid())
        form.remind_date = time.date();
    form.invoice = rs.text(db::pending::invoice);
    form.amount_text = number_text(rs.number(db::pending::amount));
    form.note = rs.text(db::pending::note);
    // Comes from the same record as the values above, so the version matches exactly what the form
    // shows.
    form.row_version = rs.integer(db::pending::row_version);
    return {};
}

Result choose_edit_kind(PendingEditForm& form, const QString& kind) {
    // The kind is set before the read, so it stays as chosen even if the categories cannot be
    // loaded.
    form.kind = kind;
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) return r;
    if (Result r = read_pending_categories(store, kind, form.categories); !r) {
        show_store_failure(r);
        return r;
    }
    form.category = first_beginning_with(form.categories, form.stored_category);
    return {};
}

Result save_pending_changes(PendingEditForm& form) {
    // Also false after a failed load, not only for a settled item.
    if (!form.save_enabled) {
        return refuse(kSettledTitle, kErrorTitle);
    }
    if (form.amount_text.trimmed().isEmpty()) {
        return refuse(QStringLiteral("金额不能为空！"));
    }
    const AmountReading reading = read_amount(form.amount_text);
    if (!reading.ok())
        return refuse(amount_refusal_text(kAmountCaption, form.amount_text, reading));
    const double amount = reading.value;
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) {
        return r;
    }
    QString refusal;
    LoadedRow found = LoadedRow::Unchanged;
    const Result saved = in_transaction(store, [&]() -> Result {
        RecordSet rs;
        rs.bind(store);
        if (Result r = rs.open(pending_item_source(), {form.id}); !r) return r;
        // The missing row must be ruled out before any column is read. The book and the settled
        // mark are checked on the stored row because either may differ from what the form was
        // loaded with.
        if (rs.eof())
            refusal = kPendingGoneText;
        else if (rs.text(db::pending::book).compare(app_state().book_name, Qt::CaseInsensitive) !=
                 0)
            refusal = kSharedPendingText;
        else if (rs.text(db::pending::settled) != db::pending::no)
            refusal = kSettledTitle;
        if (!refusal.isEmpty()) return Result::failure(refusal);
        rs.write_text(db::pending::registered, stored_date_text(form.registered));
        rs.write_text(db::pending::kind, form.kind);
        rs.write_number(db::pending::amount, amount);
        rs.write_text(db::pending::note, form.note);
        rs.write_text(db::pending::category, form.category);
        rs.write_text(db::pending::remind_on, stored_date_text(form.remind_date));
        rs.write_text(db::pending::reminder_due, form.remind ? db::pending::yes : db::pending::no);
        rs.write_text(db::pending::invoice, form.invoice);
        if (Result r = rs.update(); !r) return r;
        // Runs after the write in the same transaction; both Deleted and Changed set `refusal`,
        // and the failure returned for it undoes the write.
        if (Result r =
                check_saved_over(store, db::pending::table, form.id, form.row_version, found);
            !r)
            return r;
        if (found == LoadedRow::Deleted) refusal = kPendingGoneText;
        if (found == LoadedRow::Changed) refusal = kPendingChangedText;
        return refusal.isEmpty() ? Result() : Result::failure(refusal);
    });
    // Comes before the general refusal, which a changed item has set as well, so the user sees the
    // item's present values instead of a bare message.
    if (found == LoadedRow::Changed) return tell_pending_changed(store, form);
    if (!refusal.isEmpty()) {
        return refuse(refusal, kErrorTitle);
    }
    if (!saved) {
        show_failure(QStringLiteral("修改失败！"), saved);
        return saved;
    }
    messenger().show(QStringLiteral("修改成功!"), QStringLiteral("恭喜"));
    return {};
}

}  // namespace tw

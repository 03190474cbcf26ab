/*
 * Fills the split form from a pending item, recomputes the remainder while the part is typed, and
 * stores the settlement on confirmation. Loading and confirming each open their own connection, so
 * the item can change in between, and confirm_split checks it again inside its transaction. The
 * form is the state the steps share: the remainder has to be recomputed after the part changes,
 * because confirm_split reads remainder_text as it stands. Its size then decides between settling
 * the item's own row and splitting off a new one.
 */
#include "pending/split_settlement.h"

#include "books/app_state.h"
#include "pending/pending_register.h"
#include "pending/settlement.h"
#include "store/amount_text.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {

// form.id is set before anything can fail, so a form whose loading failed still names its item and
// confirm_split looks that row up again.
Result load_split_window(SplitForm& form, qint64 id) {
    form.id = id;
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) return r;
    RecordSet rs;
    rs.bind(store);
    if (Result r = rs.open(pending_item_source(), {id}); !r) {
        show_store_failure(r);
        return r;
    }
    if (rs.eof()) return refuse(kSplitGoneText, kErrorTitle);
    const QString kind = rs.text(db::pending::kind);
    form.kind = kPendingKinds.first();
    // The first listed kind that begins with the stored text wins, so a shortened kind becomes the
    // full list entry. Empty or unknown text ends up as the first kind in the list.
    for (const QString& k : kPendingKinds) {
        if (k.startsWith(kind)) {
            form.kind = k;
            break;
        }
    }
    form.total_text = number_text(rs.number(db::pending::amount));
    form.remainder_text = form.total_text;
    form.invoice = rs.text(db::pending::invoice);
    form.category = rs.text(db::pending::category);
    form.note = rs.text(db::pending::note);
    // The test looks for the marker's words, not for this id, so a note that already carries a
    // code keeps it. Item 42 without one gets "（分摊结算代号：42）"; the addition reaches the store only
    // on confirmation.
    if (!form.note.contains(QStringLiteral("分摊结算代号")))
        form.note += split_marker(QString::number(id));
    return {};
}

// Calculates from the form's texts without reading the store: a total of 100 and a part of 30
// leave 70, while a part of 130 leaves -30, which confirm_split turns down.
void update_remainder(SplitForm& form) {
    // What the boxes would store; a part that is not an amount yet takes nothing off.
    form.remainder_text =
        number_text(read_amount(form.total_text).value - read_amount(form.part_text).value);
}

SplitOutcome confirm_split(SplitForm& form, const QDateTime& now) {
    const AmountReading part_reading = read_amount(form.part_text);
    const AmountReading left = read_amount(form.remainder_text);
    if (!left.ok()) {
        messenger().show(amount_refusal_text(kRemainderCaption, form.remainder_text, left),
                         kErrorTitle);
        return SplitOutcome::Stay;
    }
    const double remainder = left.value;
    // Only a shortfall beyond the tolerance counts: -0.00000001 passes as nothing left, -0.01 is
    // refused.
    if (remainder < -kSplitTolerance) {
        messenger().show(QStringLiteral("余额不足"), kErrorTitle);
        return SplitOutcome::Stay;
    }
    // An empty part takes nothing off the total, so the remainder checks above let it through and
    // it has to be caught here.
    if (form.part_text.trimmed().isEmpty()) {
        messenger().show(QStringLiteral("金额不能为空！"));
        return SplitOutcome::Stay;
    }
    if (!part_reading.ok()) {
        messenger().show(amount_refusal_text(kPartCaption, form.part_text, part_reading));
        return SplitOutcome::Stay;
    }
    const double part = part_reading.value;
    RecordStore store;
    if (!connect_or_tell(store)) {
        return SplitOutcome::Stay;
    }
    // With a total of 100, a part of 30 leaves 70 and splits the item; a part of 100 leaves 0 and
    // settles the row itself.
    const bool partial = remainder > kSplitTolerance;
    const QString book = app_state().book_name;
    // Lives outside the lambda so that, after the transaction, a refusal can be told from a store
    // failure.
    QString refusal;
    const Result done = in_transaction(store, [&]() -> Result {
        // The book is compared in the select list rather than in the where clause, so an item of
        // another book still yields a row and gets its own message instead of passing for a
        // deleted one.
        Query item(
            store,
            QStringLiteral("select %1=?,%2 from %3 where %4=?")
                .arg(db::pending::book, db::pending::settled, db::pending::table, db::pending::id),
            {book, form.id});
        // No row can also mean a failed read, so the status is checked before the item is called
        // gone.
        if (!item.next()) {
            if (Result r = item.status(); !r) return r;
            refusal = kSplitGoneText;
        } else if (item.integer(0) == 0) {
            refusal = kSharedPendingText;
        } else if (item.text(1) != db::pending::no) {
            refusal = QStringLiteral("该记录已结算过，不能再分摊结算");
        }
        if (!refusal.isEmpty()) return Result::failure(refusal);

        if (!partial) {
            if (Result r = write_settlement_entry(store, form.id, form.kind, part, form.category,
                                                  form.note, now);
                !r)
                return r;
            // The time is bound first because the statement's own "?" precedes the one in the
            // condition.
            return store.execute(
                settle_items_statement(QStringLiteral("%1=?").arg(db::pending::id)),
                {stored_time_text(now), form.id});
        }
        // A condition that matches nothing opens the table's columns without rows, ready for
        // add_new.
        RecordSet rs;
        rs.bind(store);
        if (Result r = rs.open(db::pending::table + QStringLiteral(" where 1=0")); !r) return r;
        rs.add_new();
        rs.write_text(db::pending::registered, stored_date_text(form.date));
        rs.write_text(db::pending::settled_on, stored_date_text(form.date));
        rs.write_text(db::pending::kind, form.kind);
        rs.write_number(db::pending::amount, part);
        rs.write_text(db::pending::settled, db::pending::yes);
        rs.write_text(db::pending::note, form.note);
        rs.write_text(db::pending::book, book);
        rs.write_text(db::pending::invoice, form.invoice);
        rs.write_text(db::pending::category, form.category);
        if (Result r = rs.update(); !r) return r;
        // Read before the ledger entry is written, since that insert would replace the last id.
        // The entry must link to the new part, not to the item being split.
        const qint64 part_id = store.last_insert_id();
        if (Result r = write_settlement_entry(store, part_id, form.kind, part, form.category,
                                              form.note, now);
            !r)
            return r;
        // A vanished original counts as a failure too; otherwise the part would be stored without
        // the original being reduced.
        if (!rs.open(pending_item_source(), {form.id}) || rs.eof())
            return Result::failure(rs.last_error());
        rs.write_text(db::pending::kind, form.kind);
        // The original row shrinks to the rest: 100 becomes 70 beside the new settled row of 30,
        // so the two still add up to the old amount.
        rs.write_number(db::pending::amount, remainder);
        rs.write_text(db::pending::note, form.note);
        rs.write_text(db::pending::reminder_due, db::pending::no);
        return rs.update();
    });
    // Tested before done, because a refusal makes done a failure as well and would otherwise be
    // shown as a failed split.
    if (!refusal.isEmpty()) {
        messenger().show(refusal, kErrorTitle);
        return SplitOutcome::Stay;
    }
    if (!done) {
        show_failure(QStringLiteral("分摊失败！"), done);
        return SplitOutcome::Stay;
    }
    if (partial) {
        messenger().show(QStringLiteral("分摊成功！"),
                         QStringLiteral("恭喜") + QString::number(form.id));
        return SplitOutcome::Split;
    }
    messenger().show(QStringLiteral("结算成功！"), QStringLiteral("恭喜"));
    return SplitOutcome::Settled;
}

}  // namespace tw

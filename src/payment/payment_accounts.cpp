/*
 * Runs the account window's actions on an AccountForm, which carries the boxes' text, the listed
 * rows and the add or modify state from one call to the next. read_accounts rebuilds the list, the
 * total and the transfer boxes together. modify_account has to come before a save that modifies,
 * because it puts the row's id and version on the form for save_account to check against. Saving,
 * deleting and transferring write inside in_transaction and then reload through refresh_accounts,
 * which also returns the form to add mode. step_cash_account_name needs no form and renames stored
 * accounts that carry the cash name.
 */
#include "payment/payment_accounts.h"

#include <cmath>

#include "books/app_state.h"
#include "books/changed_row.h"
#include "books/ledger_refresh.h"
#include "payment/payment_marker.h"
#include "store/amount_text.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/row_version.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

// Appends to `names` without clearing it, which lets fill_transfer_targets put cash in first. A
// null `except` keeps every name. With accounts "A" and "b" and `except` "B", only "A" is
// appended.
Result read_account_names(RecordStore& store, const QString& except, QStringList& names) {
    Query q(
        store,
        QStringLiteral("select %1 from %2 where %3=? order by %4 desc")
            .arg(db::accounts::account, db::accounts::table, db::accounts::book, db::accounts::id),
        {app_state().book_name});
    while (q.next()) {
        const QString name = q.text(0);
        // Account names compare without Latin case, as the column does.
        if (except.isNull() || name.compare(except, Qt::CaseInsensitive) != 0) names << name;
    }
    // The loop's end does not say whether the read finished or failed, so callers need this
    // status; after a failure `names` may hold only part of the list.
    return q.status();
}

// The balances summed one by one in list order, as the list adds them up: a sum of doubles
// depends on its order, and the total must not change with the way it is read.
Result read_account_total(RecordStore& store, const QVariantList& book, double& total) {
    Query q(
        store,
        QStringLiteral(
            "select sum(%1) from (select %1 from %2 where %3=? order by %4 desc) as listed")
            .arg(db::accounts::balance, db::accounts::table, db::accounts::book, db::accounts::id),
        book);
    // Without a row the total is 0, and only the status tells a failed read from a real zero.
    total = q.next() ? q.real(0) : 0;
    return q.status();
}

// form.rows.fill uses this to turn a record into a list row. The braces fill AccountRow by
// position, so the values must stay in the order of its fields; swapping the name and the note
// would still compile.
AccountRow read_row(const RecordSet& rs) {
    return {rs.integer(db::accounts::id), rs.text(db::accounts::account),
            rs.number(db::accounts::balance), rs.text(db::accounts::note),
            rs.integer(db::accounts::row_version)};
}

// Id and version are reset along with the flag so that nothing of the last modified account
// lingers. The amount box opens again because modify_account locks it. The typed text is left
// alone; new_account clears it.
void add_mode(AccountForm& form) {
    form.modify = false;
    form.modify_id = 0;
    form.modify_version = 0;
    form.amount_enabled = true;
}

// Shared by the two moments a missing account can show up in save_account, before the write and at
// the version check, and by tell_account_changed.
const QString kAccountGoneText = QStringLiteral("该帐户已经不存在，无法修改！");

// The account was written by someone else after its values were read, and the save rolled
// back: the user sees it as it is now, and the form takes its version, keeping what was typed.
Result tell_account_changed(RecordStore& store, AccountForm& form) {
    namespace a = db::accounts;
    return tell_row_changed(
        store,
        {a::table, form.modify_id, QStringLiteral("帐户"), kAccountGoneText,
         QStringLiteral("保存失败！")},
        [](const StoredRows& row) {
            // The three values go into one arg call, so a "%2" inside an account's name is not
            // taken for a placeholder. simplified() puts a note of several lines on one line, and
            // trimmed() drops the blank that an empty note leaves at the end.
            return QStringLiteral("%1，余额 %2 %3")
                .arg(stored_cell(row, 0, a::account).toString(),
                     number_text(stored_cell(row, 0, a::balance).toDouble()),
                     stored_cell(row, 0, a::note).toString().simplified())
                .trimmed();
        },
        form.modify_version);
}

}  // namespace

QStringList AccountRow::cells(int number) const {
    return {QString::number(id), QString::number(number), name, number_text(balance), note};
}

QString AccountForm::button_caption() const {
    return modify ? QStringLiteral("修  改") : QStringLiteral("添  加");
}

namespace {

// The list, the total and the transfer boxes' items; a chosen source or target that is still
// listed stays chosen when `keep_choice`.
Result read_accounts(AccountForm& form, bool keep_choice) {
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) return r;
    const QVariantList book{app_state().book_name};
    double total = 0;
    QStringList names;
    // The reads form a chain in which a failure skips the ones after it. If the total or the names
    // fail, the old rows are cleared instead of standing beside figures they do not belong to.
    Result r = read_account_total(store, book, total);
    if (r) r = read_account_names(store, QString(), names);
    if (r)
        r = form.rows.fill(db::accounts::table,
                           QStringLiteral("%1 where %2=? order by %3 desc")
                               .arg(db::accounts::table, db::accounts::book, db::accounts::id),
                           book, read_row);
    else
        form.rows.clear();
    // The form is filled in after a failed read as well. When the total could not be read, it
    // shows 0 and offers cash as the only source, since the names were then not read.
    form.total = total;
    form.total_text = QStringLiteral("￥： ") + number_text(total);
    form.from_items = QStringList{kCash} + names;
    // The source is settled before the targets, which depend on it. With accounts B and A, source
    // B gives the targets cash and A, while source cash gives B and A.
    if (!keep_choice || !form.from_items.contains(form.from)) form.from = kCash;
    // The source's targets, as fill_transfer_targets lists them.
    form.to_items.clear();
    if (form.from != kCash) form.to_items << kCash;
    for (const QString& name : names)
        if (name.compare(form.from, Qt::CaseInsensitive) != 0) form.to_items << name;
    // A book without accounts has cash as its only source and so no target at all; `to` is then
    // empty, and transfer refuses it.
    if (!keep_choice || !form.to_items.contains(form.to))
        form.to = form.to_items.isEmpty() ? QString() : form.to_items.first();
    if (!r) {
        show_store_failure(r);
        return r;
    }
    return {};
}

}  // namespace

// Add mode is set before the read, so it holds even when the store cannot be reached.
Result refresh_accounts(AccountForm& form) {
    add_mode(form);
    return read_accounts(form, false);
}

// The form's modify_version is deliberately not renewed here: the boxes still show the older
// values, and save_account must be able to notice the change.
Result reread_accounts(AccountForm& form) { return read_accounts(form, true); }

void new_account(AccountForm& form) {
    add_mode(form);
    form.name_text.clear();
    form.amount_text.clear();
    form.note_text.clear();
}

Result modify_account(AccountForm& form, int row) {
    // Both ends are checked before the row is cast to size_t and used as an index, so -1 never
    // reaches the list. A default-built row has id 0 and is refused too.
    if (row < 0 || row >= int(form.rows.size()) || form.rows[size_t(row)].id <= 0) {
        return refuse(QStringLiteral("未选择要修改的记录"), QStringLiteral("错误："));
    }
    const AccountRow& r = form.rows[size_t(row)];
    form.modify = true;
    form.modify_id = r.id;
    // The version comes from the list row, not from a new read, so it belongs to the values placed
    // in the boxes. A write made since the list was read is therefore found when saving.
    form.modify_version = r.row_version;
    form.name_text = r.name;
    form.amount_text = number_text(r.balance);
    form.note_text = r.note;
    // The balance is shown but cannot be typed over; save_account ignores this box while
    // modifying.
    form.amount_enabled = false;
    return {};
}

// Input that can be judged without the store is refused before connecting. The name check, the
// write and the version check then share one transaction, so a refusal at any of them leaves
// nothing stored.
Result save_account(AccountForm& form) {
    // Blanks around a name would make a second "现金" or "信用卡" that only looks the same.
    const QString name = form.name_text.trimmed();
    if (name.isEmpty()) {
        return refuse(QStringLiteral("帐户名称不能为空！"));
    }
    // Cash is the payment method without an account; an account of that name never moves.
    if (is_cash_name(name)) {
        return refuse(QStringLiteral("“现金”不是帐户，不能用作帐户名称！"), kErrorTitle);
    }
    double amount = 0;
    // Only a new account takes its balance from the box, so the text is neither required nor read
    // when modifying.
    if (!form.modify) {
        if (form.amount_text.trimmed().isEmpty()) {
            return refuse(QStringLiteral("金额不能为空！"));
        }
        const AmountReading reading = read_amount(form.amount_text);
        if (!reading.ok())
            return refuse(amount_refusal_text(kAmountCaption, form.amount_text, reading));
        amount = reading.value;
    }
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) return r;
    const QString book = app_state().book_name;
    // The lambda only records why it refused; the message is shown after in_transaction has
    // returned, so no transaction stays open while the user reads it.
    QString refusal;
    QString refusal_title = kErrorTitle;
    LoadedRow found = LoadedRow::Unchanged;
    const Result saved = in_transaction(store, [&]() -> Result {
        // The bound values follow the order of the placeholders: the name match takes the blanks
        // and the name, then come the book and the id. Excluding the own id lets account 5 be
        // saved under its unchanged name; when adding, 0 is bound instead.
        Query taken(
            store,
            QStringLiteral("select count(*) from %1 where %2 and %3=? and %4<>?")
                .arg(db::accounts::table, trimmed_name_matches(store, db::accounts::account),
                     db::accounts::book, db::accounts::id),
            {kNameBlanks, name, book, form.modify ? form.modify_id : qint64(0)});
        if (!taken.next()) return taken.status();
        if (taken.integer(0) > 0) {
            refusal = QStringLiteral("该名称已经存在！");
            return Result::failure(refusal);
        }
        RecordSet rs;
        rs.bind(store);
        if (form.modify) {
            if (Result r =
                    rs.open(QStringLiteral("%1 where %2=? and %3=?")
                                .arg(db::accounts::table, db::accounts::id, db::accounts::book),
                            {form.modify_id, book});
                !r)
                return r;
            // An id that is not in the current book ends here as well. The record also supplies
            // the old name by which the recurring rules are found below, so that update has to run
            // before write_text sets the new name.
            if (rs.eof()) {
                refusal = kAccountGoneText;
                return Result::failure(refusal);
            }
            // Recurring rules name their account: they follow it, as entries follow a renamed
            // category, so no rule books onto a name that is gone.
            if (Result r = store.execute(
                    QStringLiteral("update %1 set %2=? where %3=? and %2=?")
                        .arg(db::recurring::table, db::recurring::method, db::recurring::book),
                    {name, book, rs.text(db::accounts::account)});
                !r)
                return r;
        } else {
            // The condition matches no row: the record set is opened on the table only so that
            // add_new can append to it.
            if (Result r = rs.open(db::accounts::table + QStringLiteral(" where 1=0")); !r)
                return r;
            rs.add_new();
            // The balance is typed once, when the account is made; modifying keeps it exact.
            rs.write_number(db::accounts::balance, amount);
        }
        rs.write_text(db::accounts::account, name);
        rs.write_text(db::accounts::note, form.note_text);
        rs.write_text(db::accounts::book, book);
        // Adding ends here, since a new account has no earlier version to compare with.
        if (Result r = rs.update(); !r || !form.modify) return r;
        // The check follows the write inside the same transaction, so a mismatch has to come back
        // as a failure for the write to be undone.
        if (Result r = check_saved_over(store, db::accounts::table, form.modify_id,
                                        form.modify_version, found);
            !r)
            return r;
        if (found == LoadedRow::Unchanged) return {};
        // The text "changed" is not shown to the user: it only makes the result a failure, and the
        // Changed case is answered first after the transaction.
        refusal = found == LoadedRow::Deleted ? kAccountGoneText : QStringLiteral("changed");
        return Result::failure(refusal);
    });
    // The order matters: a changed account also sets `refusal`, and a refusal also makes `saved` a
    // failure, so the most specific case is tested first.
    if (found == LoadedRow::Changed) return tell_account_changed(store, form);
    if (!refusal.isEmpty()) {
        return refuse(refusal, refusal_title);
    }
    if (!saved) {
        show_failure(QStringLiteral("保存失败！"), saved);
        return saved;
    }
    messenger().show(QStringLiteral("操作成功!"), QStringLiteral("恭喜"));
    refresh_ledger_list();
    (void)refresh_accounts(form);  // a failure was told
    // The account is stored by now, so a failed reload does not turn the result into a failure.
    return {};
}

Result delete_accounts(AccountForm& form, const std::vector<int>& rows) {
    const QString term = QStringLiteral("%1=?").arg(db::accounts::id);
    QVariantList ids;
    QStringList terms;
    for (int row : rows) {
        // Rows outside the list are skipped, not refused; the request fails only when no valid row
        // is left.
        if (row < 0 || row >= int(form.rows.size())) continue;
        // `ids` and `terms` grow together, which keeps the number of placeholders equal to the
        // number of bound ids.
        ids << form.rows.id(size_t(row));
        terms << term;
    }
    if (ids.isEmpty()) {
        return refuse(QStringLiteral("最少要选择1个记录才能删除！"));
    }
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) return r;
    const QString book = app_state().book_name;
    const Result done = in_transaction(store, [&]() -> Result {
        // Each account goes to the bin on its own.
        for (const QVariant& id : ids) {
            RemovedRows removed;
            if (Result r = capture_rows(
                    store, db::accounts::table,
                    QStringLiteral("%1=? and %2=?").arg(db::accounts::book, db::accounts::id),
                    {book, id}, removed);
                !r)
                return r;
            // Nothing was captured, so the account is no longer in this book; the others are still
            // deleted.
            if (removed.tables.empty()) continue;
            const StoredRows& row = removed.tables.front();
            const QString summary =
                stored_cell(row, 0, db::accounts::account).toString() + QStringLiteral(" 余额 ") +
                number_text(stored_cell(row, 0, db::accounts::balance).toDouble());
            // The bin copy and the deletion share the transaction, so a failure in either leaves
            // both the accounts and the bin as they were.
            if (Result r = move_to_bin(store, book, kBinAccount, summary, removed); !r) return r;
        }
        // For three rows the condition is the book and (id=? or id=? or id=?), bound to the book
        // followed by three ids. The parentheses keep the book condition on every id.
        return store.execute(
            QStringLiteral("delete from %1 where %2=? and (%3)")
                .arg(db::accounts::table, db::accounts::book, terms.join(QStringLiteral(" or "))),
            QVariantList{book} + ids);
    });
    // The list is read again after a failure too, while the caller still gets the result of the
    // deletion.
    if (!done) show_failure(QStringLiteral("删除失败！"), done);
    (void)refresh_accounts(form);  // a failure was told
    return done;
}

// Unlike a reread, this does not keep the earlier target: `to` becomes the first item, which is
// cash unless cash is the source.
Result fill_transfer_targets(AccountForm& form) {
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) return r;
    form.to_items.clear();
    if (form.from != kCash) form.to_items << kCash;
    const Result read = read_account_names(store, form.from, form.to_items);
    if (!read) show_store_failure(read);
    form.to = form.to_items.isEmpty() ? QString() : form.to_items.first();
    return read;
}

// After a transfer the typed amount stays on the form, because refresh_accounts does not touch
// transfer_text, while the source goes back to cash and the target to the first item.
Result transfer(AccountForm& form) {
    const AmountReading reading = read_amount(form.transfer_text);
    // An empty box passes this test and is left to the greater-than-zero check, which has the
    // plainer message.
    if (!reading.ok() && !reading.empty())
        return refuse(amount_refusal_text(kTransferCaption, form.transfer_text, reading),
                      kErrorTitle);
    const double amount = reading.value;
    if (amount <= 0) {
        return refuse(QStringLiteral("转帐金额必须是大于0的数字！"), kErrorTitle);
    }
    if (form.from.isEmpty() || form.to.isEmpty()) {
        return refuse(QStringLiteral("请选择转出和转入的帐户！"), kErrorTitle);
    }
    // Case is ignored as in the target list, so "visa" and "Visa" count as one account.
    if (form.from.compare(form.to, Qt::CaseInsensitive) == 0) {
        return refuse(QStringLiteral("不能在同一个帐户之间转帐！"), kErrorTitle);
    }
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) return r;
    const QString book = app_state().book_name;
    const Result done = in_transaction(
        store, [&] { return move_between_accounts(store, book, form.from, form.to, amount); });
    if (!done) {
        show_failure(QStringLiteral("转帐失败！"), done);
        return done;
    }
    messenger().show(QStringLiteral("转帐成功！"), QStringLiteral("恭喜："));
    (void)refresh_accounts(form);  // a failure was told
    return {};
}

// The source is changed first. If the target then fails, the source has already moved and `moved`
// may already hold its change, so the caller must roll back. Moving 100 from A to cash takes 100
// from A and writes nothing else.
Result move_between_accounts(RecordStore& store, const QString& book, const QString& from,
                             const QString& to, double amount, std::vector<BalanceChange>* moved) {
    if (Result r = change_account_balance(store, book, from, -amount, moved); !r) return r;
    return change_account_balance(store, book, to, amount, moved);
}

Result step_cash_account_name() {
    RecordStore store;
    // Uses plain connect, not connect_or_tell, and passes the failure to the caller.
    if (Result r = store.connect(); !r) return r;
    namespace a = db::accounts;
    return in_transaction(store, [&]() -> Result {
        struct Found {
            qint64 id;
            QString book;
            QString name;
        };
        // The matches are collected first and the inner block ends the query, so the table is not
        // being read while its rows are renamed.
        std::vector<Found> found;
        {
            Query q(store,
                    QStringLiteral("select %1,%2,%3 from %4 where %5")
                        .arg(a::id, a::book, a::account, a::table,
                             trimmed_name_matches(store, a::account)),
                    {kNameBlanks, kCash});
            while (q.next()) found.push_back({q.integer(0), q.text(1), q.text(2)});
            if (Result r = q.status(); !r) return r;
        }
        for (const Found& f : found) {
            QString name = kCashAccountName;
            // Tries the plain name, then the same name with 2, 3 and so on, within the account's
            // own book. Each rename is already visible to the next count, so two such accounts in
            // one book end as "现金（帐户）" and "现金（帐户）2".
            for (int n = 2;; ++n) {
                Query taken(store,
                            QStringLiteral("select count(*) from %1 where %2=? and %3")
                                .arg(a::table, a::book, trimmed_name_matches(store, a::account)),
                            {f.book, kNameBlanks, name});
                if (!taken.next()) return taken.status();
                if (taken.integer(0) == 0) break;
                name = kCashAccountName + QString::number(n);
            }
            if (Result r = store.execute(QStringLiteral("update %1 set %2=? where %3=?")
                                             .arg(a::table, a::account, a::id),
                                         {name, f.id});
                !r)
                return r;
            // Rules naming exactly "现金" always paid in cash; one with blanks paid this account.
            if (f.name != kCash)
                if (Result r = store.execute(
                        QStringLiteral("update %1 set %2=? where %3=? and %2=?")
                            .arg(db::recurring::table, db::recurring::method, db::recurring::book),
                        {name, f.book, f.name});
                    !r)
                    return r;
        }
        return {};
    });
}

}  // namespace tw

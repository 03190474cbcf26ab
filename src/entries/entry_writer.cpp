/*
 * Turns entries into ledger rows and keeps the payment account balances in step, inside a
 * transaction the caller owns. An add or modify is checked, then moves the balance, then writes
 * the row; a removal captures the rows, takes their effect back and deletes them last. step_
 * gathers the balance changes and, with Undo::Keep, the rows before and after, for the undo
 * history. Nothing is rolled back here: a failed Result can leave earlier statements done, so the
 * caller must abandon the transaction.
 */
#include "entries/entry_writer.h"

#include <cmath>
#include <utility>

#include "payment/payment_marker.h"
#include "store/amount_text.h"
#include "store/clock.h"
#include "store/record_store.h"
#include "store/row_version.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace e = db::entries;

namespace {

// What the entry form says instead, with the entry as it is now.
const QString kEntryChangedText = QStringLiteral("该帐目已被别人修改。");
const QString kSharedEntryText = QStringLiteral("这是其他帐本共享的帐目，只能查看，不能修改！");
// A text(255) column.
constexpr int kTextLimit = 255;

QString stored_date(const NewEntry& entry) {
    return stored_time_text(entry.date.isValid() ? entry.date : clock_now());
}

// One entry row's own columns, `book` first when it is written.
struct Row {
    QStringList columns;
    QVariantList values;
};

// A null `book` leaves the book column out, as modify wants it. Links that are skipped behave
// alike: an update with an empty gift or a zero id leaves the stored link as it was. add_all binds
// its values in this same column order, so a change to the order here has to be made there too.
Row row_of(const NewEntry& entry, const QString* book) {
    Row r{{e::date, e::side, e::amount, e::category, e::note},
          {stored_date(entry), entry.side, to_currency(entry.amount), entry.category, entry.note}};
    if (book) {
        r.columns << e::book;
        r.values << *book;
    }
    // Links only where there is one: a data file from before a link column lacks it.
    if (!entry.gift.isEmpty()) {
        r.columns << e::gift;
        r.values << entry.gift;
    }
    if (entry.pending_item > 0) {
        r.columns << e::pending_item;
        r.values << entry.pending_item;
    }
    if (entry.recurring > 0) {
        r.columns << e::recurring;
        r.values << entry.recurring;
    }
    return r;
}

}  // namespace

// An empty method is written as kCash, the same default the two balance functions use, so the note
// and the balance change name one account.
QString marked_note(const QString& note, const QString& method) {
    return note.trimmed() + payment_marker(method.isEmpty() ? kCash : method);
}

// The effect is worked out again from side and amount and then negated: where account_effect gives
// 50, the account moves by -50. The caller must pass the values as they were stored, not the new
// ones.
Result revert_account_effect(RecordStore& store, const QString& book, const QString& method,
                             const QString& side, double amount,
                             std::vector<BalanceChange>* moved) {
    return change_account_balance(store, book, method.isEmpty() ? kCash : method,
                                  -account_effect(side, amount), moved);
}

Result apply_account_effect(RecordStore& store, const QString& book, const QString& method,
                            const QString& side, double amount, std::vector<BalanceChange>* moved) {
    return change_account_balance(store, book, method.isEmpty() ? kCash : method,
                                  account_effect(side, amount), moved);
}

QString entry_amount_refusal(double amount) {
    if (std::isfinite(amount) && std::fabs(amount) <= kMaxCurrency) return {};
    return kAmountCaption + AmountReading{0, AmountRefusal::OutOfRange}.reason() + u'。';
}

EntryWriter::EntryWriter(RecordStore& store, QString book, Undo undo)
    : store_(store), book_(std::move(book)), keep_undo_(undo == Undo::Keep) {}

// An error from the store returns its own Result without passing through here, so refusal_ stays
// empty and the caller can tell the two apart.
Result EntryWriter::refuse(const QString& why) {
    refusal_ = why;
    return Result::failure(why);
}

Result EntryWriter::check(const NewEntry& entry) {
    refusal_.clear();
    if (const QString why = entry_amount_refusal(entry.amount); !why.isEmpty()) return refuse(why);
    for (const QString* text : {&entry.side, &entry.category, &entry.gift, &std::as_const(book_)})
        if (text->size() > kTextLimit)
            return Result::failure(QStringLiteral("内容太长：最多%1个字符。").arg(kTextLimit));
    return {};
}

Result EntryWriter::add(const NewEntry& entry, qint64* id) {
    if (Result r = check(entry); !r) return r;
    // The balance moves before the entry is stored; both go or neither with the transaction.
    if (Result r = apply_account_effect(store_, book_, entry.method, entry.side, entry.amount,
                                        &step_.balances);
        !r)
        return r;
    const Row row = row_of(entry, &book_);
    if (Result r = store_.execute(
            QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(e::table, row.columns.join(u','), placeholders(row.columns.size())),
            row.values);
        !r)
        return r;
    const qint64 added = store_.last_insert_id();
    if (id) *id = added;
    if (keep_undo_) return capture_rows_by_id(store_, e::table, {added}, step_.after);
    return {};
}

// With undo kept, entries go one by one through add, because the rows are captured by id and each
// insert yields one last id. Otherwise runs of up to kRows entries with the same links share a
// statement: 250 alike entries become runs of 100, 100 and 50, the second reusing the SQL text of
// the first. An empty batch succeeds without a statement.
Result EntryWriter::add_all(const std::vector<NewEntry>& entries, size_t* failed) {
    // Rows per statement: one statement for many rows keeps a long import quick.
    constexpr size_t kRows = 100;
    size_t at = 0;
    auto fail = [&](size_t index, Result r) {
        if (failed) *failed = index;
        return r;
    };
    if (keep_undo_) {
        for (; at < entries.size(); ++at)
            if (Result r = add(entries[at]); !r) return fail(at, r);
        return {};
    }
    // Which link columns a row has; a run of rows that share them goes in one statement.
    auto links = [](const NewEntry& n) {
        // One bit per link column: a gift and a recurring entry give 1 | 4 = 5. The mask tells
        // which columns are present, not what they hold.
        return (n.gift.isEmpty() ? 0 : 1) | (n.pending_item > 0 ? 2 : 0) |
               (n.recurring > 0 ? 4 : 0);
    };
    QString sql;
    int sql_links = -1;
    size_t sql_rows = 0;
    QVariantList values;
    while (at < entries.size()) {
        const size_t first = at;
        const int run_links = links(entries[first]);
        values.clear();
        for (size_t i = first; i < entries.size() && i - first < kRows; ++i) {
            const NewEntry& n = entries[i];
            if (i > first && links(n) != run_links) break;
            // When an entry in the middle of a run is refused, the balances of those before it
            // have moved although their rows are not inserted yet.
            if (Result r = check(n); !r) return fail(i, r);
            if (Result r = apply_account_effect(store_, book_, n.method, n.side, n.amount,
                                                &step_.balances);
                !r)
                return fail(i, r);
            values << stored_date(n) << n.side << to_currency(n.amount) << n.category << n.note
                   << book_;
            if (!n.gift.isEmpty()) values << n.gift;
            if (n.pending_item > 0) values << n.pending_item;
            if (n.recurring > 0) values << n.recurring;
            at = i + 1;
        }
        const size_t rows = at - first;
        if (rows != sql_rows || run_links != sql_links) {
            const QStringList columns = row_of(entries[first], &book_).columns;
            sql = QStringLiteral("insert into %1 (%2) values ").arg(e::table, columns.join(u',')) +
                  placeholder_rows(columns.size(), qsizetype(rows));
            sql_rows = rows;
            sql_links = run_links;
        }
        // The statement covers the whole run, so the index reported is that of its first entry,
        // not necessarily of the row at fault.
        if (Result r = store_.execute(sql, values); !r) return fail(first, r);
    }
    return {};
}

// When an entry of 50 on account A is saved as 80 on account B, the effect of 50 is reversed on A
// and the effect of 80 is put on B. The old side, amount and note come from the stored row,
// because the caller passes only the new values.
Result EntryWriter::modify(qint64 id, const NewEntry& entry, qint64 loaded_version) {
    changed_since_loaded_ = false;
    if (Result r = check(entry); !r) return r;
    QString old_side, old_note;
    double old_amount = 0;
    {
        Query q(store_,
                QStringLiteral("select %1,%2,%3,%4,%5 from %6 where %7=?")
                    .arg(e::book, e::side, e::amount, e::note, e::row_version, e::table, e::id),
                {id});
        // No row can mean a missing entry or a failed query. The status is asked first, or a store
        // error would be reported as a deleted entry.
        if (!q.next()) {
            if (Result r = q.status(); !r) return r;
            return refuse(kEntryGoneText);
        }
        if (q.text(0).compare(book_, Qt::CaseInsensitive) != 0) return refuse(kSharedEntryText);
        old_side = q.text(1);
        old_amount = q.real(2);
        old_note = q.text(3);
        // Without a version a window loaded, the one read here: the old effect taken back below
        // must be that of the row the update writes over.
        if (loaded_version == kAnyVersion) loaded_version = q.integer(4);
    }
    if (keep_undo_)
        if (Result r = capture_rows_by_id(store_, e::table, {id}, step_.before); !r) return r;
    // The old effect goes back whenever the entry named an account, whatever it names now.
    if (Result r = revert_account_effect(store_, book_, payment_method_of(old_note), old_side,
                                         old_amount, &step_.balances);
        !r)
        return r;
    if (Result r = apply_account_effect(store_, book_, entry.method, entry.side, entry.amount,
                                        &step_.balances);
        !r)
        return r;
    const Row row = row_of(entry, nullptr);
    QStringList sets;
    for (const QString& c : row.columns) sets << c + QStringLiteral("=?");
    if (Result r = store_.execute(
            QStringLiteral("update %1 set %2 where %3=?").arg(e::table, sets.join(u','), e::id),
            row.values + QVariantList{id});
        !r)
        return r;
    LoadedRow found = LoadedRow::Unchanged;
    // The version is compared after the update, when the balances have moved and the row is
    // overwritten; a refusal from here on needs the caller's rollback to undo both.
    if (Result r = check_saved_over(store_, e::table, id, loaded_version, found); !r) return r;
    if (found == LoadedRow::Deleted) return refuse(kEntryGoneText);
    if (found == LoadedRow::Changed) {
        changed_since_loaded_ = true;
        return refuse(kEntryChangedText);
    }
    if (keep_undo_) return capture_rows_by_id(store_, e::table, {id}, step_.after);
    return {};
}

// `moved` may already hold the changes of earlier rows, and `before` marks where this call's
// begin. With three there already, only those from index 3 on are copied to step_, so no change is
// recorded twice.
Result EntryWriter::take_back(const StoredRows& rows, size_t row,
                              std::vector<BalanceChange>& moved) {
    const size_t before = moved.size();
    if (Result r = revert_account_effect(
            store_, book_, payment_method_of(stored_cell(rows, row, e::note).toString()),
            stored_cell(rows, row, e::side).toString(), stored_money(rows, row, e::amount), &moved);
        !r)
        return r;
    step_.balances.insert(step_.balances.end(), moved.begin() + qsizetype(before), moved.end());
    return {};
}

// Ids that are gone or belong to another book do not match the condition and are passed over
// without an error. The rows are captured before the delete because `each` works from their stored
// note, side and amount, and its failure stops the chunk from being deleted.
Result EntryWriter::remove_rows(const std::vector<qint64>& ids,
                                const std::function<Result(const StoredRows&)>& each) {
    refusal_.clear();
    return for_each_chunk(ids, [&](const QString& terms, const QVariantList& chunk) -> Result {
        const QString where = QStringLiteral("%1=? and (%2)").arg(e::book, terms);
        const QVariantList params = QVariantList{book_} + chunk;
        RemovedRows rows;
        if (Result r = capture_rows(store_, e::table, where, params, rows); !r) return r;
        if (rows.tables.empty()) return {};
        const StoredRows& t = rows.tables.front();
        if (Result r = each(t); !r) return r;
        if (keep_undo_) {
            // Later chunks append to the same table entry, so the undo step keeps one list of rows
            // however many chunks there were.
            if (step_.before.tables.empty())
                step_.before.tables.push_back({t.table, t.columns, {}});
            auto& kept = step_.before.tables.front().rows;
            kept.insert(kept.end(), t.rows.begin(), t.rows.end());
        }
        return store_.execute(QStringLiteral("delete from %1 where %2").arg(e::table, where),
                              params);
    });
}

Result EntryWriter::remove(const std::vector<qint64>& ids, RemovedRows& removed) {
    return remove_rows(ids, [&](const StoredRows& t) -> Result {
        for (size_t i = 0; i < t.rows.size(); ++i)
            if (Result r = take_back(t, i, removed.balances); !r) return r;
        // An earlier chunk may have put this table into `removed` already; its rows then join that
        // entry instead of listing the table twice.
        for (StoredRows& held : removed.tables)
            if (held.table == t.table) {
                held.rows.insert(held.rows.end(), t.rows.begin(), t.rows.end());
                return {};
            }
        removed.tables.push_back(t);
        return {};
    });
}

Result EntryWriter::remove_to_bin(const std::vector<qint64>& ids) {
    return remove_rows(ids, [&](const StoredRows& t) -> Result {
        for (size_t i = 0; i < t.rows.size(); ++i) {
            // Each entry goes to the bin on its own, with the balance change it made.
            BinnedEntry binned;
            binned.summary = entry_summary(t, i);
            binned.removed.tables.push_back({t.table, t.columns, {t.rows[i]}});
            // The effect is taken back before the bin row is written, so binned.removed already
            // holds the balance change when move_to_bin gets it.
            if (Result r = take_back(t, i, binned.removed.balances); !r) return r;
            if (Result r = move_to_bin(store_, book_, kBinEntry, binned.summary, binned.removed,
                                       &binned.bin_id);
                !r)
                return r;
            step_.binned.push_back(std::move(binned));
        }
        return {};
    });
}

}  // namespace tw

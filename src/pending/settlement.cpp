/*
 * Settles, cancels and deletes pending items while keeping the ledger in step: settling gives an
 * item an entry whose pending_item column holds the item's id. settle_pending writes that entry
 * and marks the item; cancel_pending and delete_pending find it again through
 * find_settlement_entry and remove it. The three share a pattern: one transaction, read_items to
 * load the rows and refuse another book's, then the writes, with a change count that falls to 0 on
 * failure. step_settlement_link has to run before them, as it adds the link column and matches
 * older entries to their items.
 */
#include "pending/settlement.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <deque>

#include "books/app_state.h"
#include "books/recycle_bin.h"
#include "entries/entry_writer.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

// Text columns compare without Latin case, as every comparison in the data file does.
QString fold(const QString& text) {
    // Lowers A to Z only, by the 32 that separates the cases in ASCII: "RENT" and "Rent" both give
    // "rent", while Chinese and accented letters pass unchanged. QString::toLower would fold more
    // than that.
    QString out = text;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    return out;
}

// An item and an entry match when their keys are equal. The 0x1F between fields keeps neighbours
// apart: without it "ab" next to "c" would equal "a" next to "bc". The amount goes in as the whole
// number from to_currency, so no doubles are compared.
QString match_key(const QString& book, const QString& side, qint64 amount, const QString& category,
                  const QString& day) {
    return fold(book) + u'\x1f' + side + u'\x1f' + QString::number(amount) + u'\x1f' +
           fold(category) + u'\x1f' + day;
}

// An empty column list is taken to mean that there is no table. The flags are set even when the
// read failed, so a caller has to look at the result first.
Result read_link_column(RecordStore& store, bool& table_exists, bool& has_link) {
    QStringList columns;
    const Result read = table_columns(store, db::entries::table, columns);
    table_exists = !columns.isEmpty();
    has_link = columns.contains(db::entries::pending_item, Qt::CaseInsensitive);
    return read;
}

// Entries settled before the link existed: each settled item takes the first unclaimed entry
// with its side, amount, category, book and settlement day.
Result link_old_settlements(RecordStore& store) {
    // Item ids by match key, each queue in ascending order because the select sorts by id. A queue
    // is needed since several equal items can be settled on the same day.
    QHash<QString, std::deque<qint64>> waiting;
    bool has_items = false;
    if (Result r = table_exists(store, db::pending::table, has_items); !r) return r;
    if (!has_items) return {};  // a data file from before the pending items
    {
        Query items(store,
                    QStringLiteral("select %1,%2,%3,%4,%5,%6 from %7 where %8<>'%9' order by %1")
                        .arg(db::pending::id, db::pending::book, db::pending::kind,
                             db::pending::amount, db::pending::category, db::pending::settled_on,
                             db::pending::table, db::pending::settled, db::pending::no));
        // left(10) keeps the day of the stored time, so 2024-03-05 14:20:00 counts as 2024-03-05;
        // substr makes the same cut for the entries below.
        while (items.next())
            waiting[match_key(items.text(1), settlement_side(items.text(2)),
                              to_currency(items.real(3)), items.text(4), items.text(5).left(10))]
                .push_back(items.integer(0));
        if (Result r = items.status(); !r) return r;
    }
    if (waiting.isEmpty()) return {};
    // The pairs are collected first and written after the select has ended, so the entries table
    // is not updated while it is being read.
    std::vector<std::pair<qint64, qint64>> links;  // entry, item
    {
        Query entries(
            store,
            QStringLiteral("select %1,%2,%3,%4,%5,substr(%6,1,10) from %7 order by %1")
                .arg(db::entries::id, db::entries::book, db::entries::side, db::entries::amount,
                     db::entries::category, db::entries::date, db::entries::table));
        while (entries.next()) {
            auto it = waiting.find(match_key(entries.text(1), entries.text(2),
                                             to_currency(entries.real(3)), entries.text(4),
                                             entries.text(5)));
            // A queue emptied by earlier entries stays in the hash, hence the second test. With
            // items 4 and 9 under one key and entries 20, 31 and 40, entry 20 takes 4, 31 takes 9
            // and 40 stays unlinked.
            if (it == waiting.end() || it->empty()) continue;
            links.emplace_back(entries.integer(0), it->front());
            it->pop_front();
        }
        if (Result r = entries.status(); !r) return r;
    }
    const QString link = QStringLiteral("update %1 set %2=? where %3=?")
                             .arg(db::entries::table, db::entries::pending_item, db::entries::id);
    for (const auto& [entry, item] : links)
        if (Result r = store.execute(link, {item, entry}); !r) return r;
    return {};
}

// One pending row as read inside the running transaction; `own` tells whether it belongs to the
// current book.
struct ItemState {
    qint64 id = 0;
    bool own = false;
    bool settled = false;
    QString kind;
    double amount = 0;
    QString category;
    QString note;
};

// The items `ids` as stored; fails with the shared-row text when one is not the book's own.
Result read_items(RecordStore& store, const std::vector<qint64>& ids, std::vector<ItemState>& out,
                  bool& refused_shared) {
    const QString book = app_state().book_name;
    Result r = for_each_chunk(ids, [&](const QString& terms, const QVariantList& chunk) -> Result {
        // The book is bound first because its placeholder stands in the select list, ahead of
        // those in the where terms. An id that no longer exists gives no row and no error, so it
        // drops out of the work.
        Query q(store,
                QStringLiteral("select %1,%2=?,%3,%4,%5,%6,%7 from %8 where %9")
                    .arg(db::pending::id, db::pending::book, db::pending::settled,
                         db::pending::kind, db::pending::amount, db::pending::category,
                         db::pending::note, db::pending::table, terms),
                QVariantList{book} + chunk);
        while (q.next()) {
            ItemState s;
            s.id = q.integer(0);
            s.own = q.integer(1) != 0;
            s.settled = q.text(2) != db::pending::no;
            s.kind = q.text(3);
            s.amount = q.real(4);
            s.category = q.text(5);
            s.note = q.text(6);
            out.push_back(std::move(s));
        }
        return q.status();
    });
    if (!r) return r;
    // Checked once all chunks are in and before the callers write anything, so one foreign item
    // refuses the whole selection. refused_shared lets a caller tell this refusal from a failed
    // read.
    for (const ItemState& s : out) {
        if (!s.own) {
            refused_shared = true;
            return Result::failure(kSharedPendingText);
        }
    }
    return {};
}

}  // namespace

// The link column's presence marks the step as done, and without an entries table there is nothing
// to link.
Result step_settlement_link() {
    RecordStore store;
    if (Result r = store.connect(); !r) return r;
    bool ledger_exists = false, has_link = false;
    if (Result r = read_link_column(store, ledger_exists, has_link); !r) return r;
    if (has_link || !ledger_exists) return {};
    // Column and links share a transaction: a column left behind by a failed matching would make
    // the next run return early, and the old settlements would stay unlinked.
    return in_transaction(store, [&]() -> Result {
        if (Result r = store.execute(QStringLiteral("alter table %1 add column %2 INTEGER")
                                         .arg(db::entries::table, db::entries::pending_item));
            !r)
            return r;
        return link_old_settlements(store);
    });
}

// Any kind other than kReceivable counts as expense.
QString settlement_side(const QString& kind) {
    return kind == kReceivable ? db::entries::income : db::entries::expense;
}

QString split_marker(const QString& code) { return kSplitMarkerStart + code + kSplitMarkerEnd; }

// A table and a condition, not a full statement; the item id has to be bound to its one
// placeholder.
QString pending_item_source() {
    return QStringLiteral("%1 where %2=?").arg(db::pending::table, db::pending::id);
}

// The first placeholder is the settling time and those in `condition` follow, so values are bound
// in that order. Settling also sets the reminder flag to no.
QString settle_items_statement(const QString& condition) {
    return QStringLiteral("update %1 set %2='%3',%4=?,%5='%6' where %7")
        .arg(db::pending::table, db::pending::settled, db::pending::yes, db::pending::settled_on,
             db::pending::reminder_due, db::pending::no, condition);
}

// Success with an empty `entry` means that the current book has no linked entry, which the callers
// accept. If several entries carry the id, the lowest entry id is taken.
Result find_settlement_entry(RecordStore& store, qint64 item_id, std::optional<qint64>& entry) {
    entry.reset();
    Query q(
        store,
        QStringLiteral("select %1 from %2 where %3=? and %4=? order by %1 limit 1")
            .arg(db::entries::id, db::entries::table, db::entries::pending_item, db::entries::book),
        {item_id, app_state().book_name});
    if (q.next()) entry = q.integer(0);
    return q.status();
}

// Adds the ledger side of a settlement to the current book, dated `now`. pending_item is what
// find_settlement_entry later searches by; marking the item as settled is left to the caller.
Result write_settlement_entry(RecordStore& store, qint64 item_id, const QString& kind,
                              double amount, const QString& category, const QString& note,
                              const QDateTime& now) {
    NewEntry entry;
    entry.date = now;
    entry.side = settlement_side(kind);
    entry.amount = amount;
    entry.category = category;
    entry.note = note;
    entry.pending_item = item_id;
    return EntryWriter(store, app_state().book_name).add(entry);
}

PendingChange settle_pending(RecordStore& store, const std::vector<qint64>& ids,
                             const QDateTime& now) {
    PendingChange out;
    out.result = in_transaction(store, [&]() -> Result {
        std::vector<ItemState> items;
        if (Result r = read_items(store, ids, items, out.refused_shared); !r) return r;
        std::vector<qint64> settled;
        for (const ItemState& s : items) {
            // Settled items are passed over and so get no second entry: of five items with two
            // settled, three entries are written and changed becomes 3.
            if (s.settled) continue;
            if (Result r =
                    write_settlement_entry(store, s.id, s.kind, s.amount, s.category, s.note, now);
                !r)
                return r;
            settled.push_back(s.id);
        }
        out.changed = int(settled.size());
        const QString when = stored_time_text(now);
        return for_each_chunk(settled, [&](const QString& terms, const QVariantList& chunk) {
            return store.execute(settle_items_statement(terms), QVariantList{when} + chunk);
        });
    });
    // The count was set before the last statements ran, so a failed transaction has to bring it
    // back to 0.
    if (!out.result) out.changed = 0;
    return out;
}

// Undoes the settlement of the settled items among `ids` and passes over the open ones. An item
// without a linked entry is still set back to open.
PendingChange cancel_pending(RecordStore& store, const std::vector<qint64>& ids) {
    PendingChange out;
    out.result = in_transaction(store, [&]() -> Result {
        std::vector<ItemState> items;
        if (Result r = read_items(store, ids, items, out.refused_shared); !r) return r;
        std::vector<qint64> settled, entries;
        for (const ItemState& s : items) {
            if (!s.settled) continue;
            settled.push_back(s.id);
            std::optional<qint64> entry;
            if (Result r = find_settlement_entry(store, s.id, entry); !r) return r;
            if (entry) entries.push_back(*entry);
        }
        out.changed = int(settled.size());
        RemovedRows gone;  // not kept: cancelling is undone by settling again
        if (Result r = EntryWriter(store, app_state().book_name).remove(entries, gone); !r)
            return r;
        // Only the settled flag is written here; the stored settling time stays until the next
        // settling overwrites it.
        return for_each_chunk(settled, [&](const QString& terms, const QVariantList& chunk) {
            return store.execute(
                QStringLiteral("update %1 set %2='%3' where %4")
                    .arg(db::pending::table, db::pending::settled, db::pending::no, terms),
                chunk);
        });
    });
    if (!out.result) out.changed = 0;
    return out;
}

// Takes open and settled items alike. A failure on one item undoes the whole call, bin records of
// earlier items included, since the loop and the final delete share the transaction.
PendingChange delete_pending(RecordStore& store, const std::vector<qint64>& ids) {
    PendingChange out;
    out.result = in_transaction(store, [&]() -> Result {
        std::vector<ItemState> items;
        if (Result r = read_items(store, ids, items, out.refused_shared); !r) return r;
        std::vector<qint64> all;
        const QString book = app_state().book_name;
        EntryWriter entries(store, book);
        for (const ItemState& s : items) {
            all.push_back(s.id);
            // Each item goes to the bin with the entry that settled it.
            RemovedRows removed;
            // The row is captured while it still exists; the delete comes after the loop.
            if (Result r = capture_rows_by_id(store, db::pending::table, {s.id}, removed); !r)
                return r;
            if (s.settled) {
                std::optional<qint64> entry;
                if (Result r = find_settlement_entry(store, s.id, entry); !r) return r;
                if (entry)
                    if (Result r = entries.remove({*entry}, removed); !r) return r;
            }
            // The amount is written with two decimals: 应收, 房租, 1200 and the note 三月 give "应收 房租
            // 1200.00 三月".
            const QString summary = s.kind + u' ' + s.category + u' ' +
                                    QString::number(s.amount, 'f', 2) + u' ' + s.note;
            if (Result r = move_to_bin(store, book, kBinPending, summary, removed); !r) return r;
        }
        out.changed = int(all.size());
        return for_each_chunk(all, [&](const QString& terms, const QVariantList& chunk) {
            return store.execute(
                QStringLiteral("delete from %1 where %2").arg(db::pending::table, terms), chunk);
        });
    });
    if (!out.result) out.changed = 0;
    return out;
}

}  // namespace tw

#pragma once
// Settling pending items: each settlement writes one ledger entry that carries the item's id
// in db::entries::pending_item, so cancelling or deleting removes exactly that entry. Every
// action runs in one transaction and touches only the current book's items.
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "store/result.h"
#include "store/tables.h"

namespace tw {

class RecordStore;

inline const QString kReceivable = QStringLiteral("应收");
inline const QString kPayable = QStringLiteral("应付");
inline const QString kUnsettledText = QStringLiteral("×未结算");
inline const QString kSettledText = QStringLiteral("√已结算");
inline const QString kSplitMarkerStart = db::pending::split_marker_start;
inline const QString kSplitMarkerEnd = db::pending::split_marker_end;
inline const QString kSharedPendingText = QStringLiteral(
    "所选记录中有其他帐本共享给本帐本查看的预结算帐目，只能查看，不能修改、结算或删除！");

/// Adds the column db::entries::pending_item (the pending item a settlement entry belongs to)
/// when it is missing. Adding it links the settlement entries already in the file by a value
/// match (side, amount, category, calendar day of the settlement, book), each entry to
/// at most one item. Repeating it is harmless.
Result step_settlement_link();

/// "收入" for a receivable, "支出" for every other kind.
QString settlement_side(const QString& kind);
/// "（分摊结算代号：" + code + "）"
QString split_marker(const QString& code);

/// One pending item, by the id bound to its "?", as a RecordSet source.
QString pending_item_source();
/// Marks the items that meet `condition` settled at the time bound to its first "?".
QString settle_items_statement(const QString& condition);

/// The settlement entry of item `item_id`: the current book's entry linked to it, or none.
/// A failed read is a failure, never "no entry".
Result find_settlement_entry(RecordStore& store, qint64 item_id, std::optional<qint64>& entry);

/// One settlement ledger entry of the current book, dated `now`, linked to `item_id`.
Result write_settlement_entry(RecordStore& store, qint64 item_id, const QString& kind,
                              double amount, const QString& category, const QString& note,
                              const QDateTime& now);

/// What an action over selected items did, or why it did nothing.
struct PendingChange {
    Result result;
    bool refused_shared = false;  // an item of another book was selected: nothing changed
    int changed = 0;              // items settled, cancelled or deleted
};

/// Settles the unsettled items among `ids`: a ledger entry each, then yn, ttime2 and ynbx.
PendingChange settle_pending(RecordStore& store, const std::vector<qint64>& ids,
                             const QDateTime& now);
/// Returns the settled items among `ids` to unsettled, deleting their settlement entries.
PendingChange cancel_pending(RecordStore& store, const std::vector<qint64>& ids);
/// Deletes the items `ids` and the settlement entries of the settled ones.
PendingChange delete_pending(RecordStore& store, const std::vector<qint64>& ids);

}  // namespace tw

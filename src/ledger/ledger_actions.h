#pragma once
// What the main window does with the listed entries and around them: modify and delete,
// the statistics of a selection, the pending-item reminder, the skin step and the
// store preparation at opening. Windows pass control values in; messages go to messenger().
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

#include "store/result.h"

namespace tw {

class RecordStore;
class LedgerList;

/// Gives the shared connection a page cache that holds the indexes the ledger list reads
/// most: every page read otherwise costs a decryption. The list no longer reads its rows
/// whole, so a larger cache would only grow the program.
void prepare_ledger_store();
inline constexpr int kLedgerCacheKiB = 32768;

/// Modify the entry `id` (0: no row): ok when the entry form may open for
/// EntryRequest::modify(id); otherwise the user was told why.
Result modify_entry(RecordStore& store, qint64 id);

/// Ctrl+D on the entry `id` (0: no row): a copy dated now, with its side, category, amount,
/// note and payment method, added through the entry writer, so its account's balance moves
/// and Ctrl+Z takes it back. `status` says what was added, for the status bar; a refusal or
/// failure was shown.
struct DuplicateOutcome {
    Result result;
    QString status;
    qint64 id = 0;  // the copy
};
DuplicateOutcome duplicate_entry(RecordStore& store, qint64 id);

enum class DeleteOutcome { Cancelled, NotDeleted, Deleted };
/// Asks, then deletes the entries `ids` in one transaction, each account paid through getting
/// its effect back. Entries of other books are refused and nothing changes.
DeleteOutcome delete_entries(RecordStore& store, const std::vector<qint64>& ids);

/// The statistics text of the selected rows of `list`, or nothing (with a message) when
/// fewer than two are selected.
std::optional<QString> selection_totals(const LedgerList& list, const std::vector<int>& rows);

/// The visible books' pending items due on a day with a reminder.
struct DuePending {
    Result result;
    int count = 0;
};
/// Counts them for `today`; a data file without the pending table has none. Nothing is shown:
/// the reminder decides, as it asks again at every tick.
DuePending due_pending_count(RecordStore& store, QDate today);
/// "您今天有 N 条预结算帐目!"
QString pending_reminder_text(int count);
inline const QString kReminderTitle = QStringLiteral("Tallowick提醒您：");
inline constexpr int kReminderFirstPeriod = 2000;
inline constexpr int kReminderLaterPeriod = 1800000;

/// The next skin (1 after 33), as use_skin does it.
Result next_skin();

}  // namespace tw

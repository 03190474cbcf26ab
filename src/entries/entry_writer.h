#pragma once
// The one way ledger entries are written. Every window and import that adds, modifies or
// deletes entries goes through an EntryWriter, so each entry gets the same checks (an amount a
// money column holds, texts that fit), the same balance effect on the payment account its
// marker names, and, where the caller keeps one, the same undo step and bin rows.
#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

#include "books/entry_history.h"
#include "books/recycle_bin.h"
#include "store/result.h"

namespace tw {

class RecordStore;

/// An entry as it is to be stored.
struct NewEntry {
    QDateTime date;
    QString side;  // 收入 or 支出
    double amount = 0;
    QString category;
    QString note;             // as stored; marked_note() puts the payment marker on
    QString method;           // the account the entry is paid from or into; empty or 现金: none
    QString gift;             // the gift it books (lpid); empty: none
    qint64 pending_item = 0;  // the pending item it settles; 0: none
    qint64 recurring = 0;     // the recurring entry that booked it; 0: none
};

/// "note  收支方式：method": the note of an entry that names its payment method.
QString marked_note(const QString& note, const QString& method);

/// Takes the balance effect of an entry of `book` off the account `method` names (nothing for
/// cash or an account that is gone), adding the change to `moved`.
Result revert_account_effect(RecordStore& store, const QString& book, const QString& method,
                             const QString& side, double amount, std::vector<BalanceChange>* moved);
/// Puts it on.
Result apply_account_effect(RecordStore& store, const QString& book, const QString& method,
                            const QString& side, double amount, std::vector<BalanceChange>* moved);

/// A modified entry that is no longer there.
inline const QString kEntryGoneText = QStringLiteral("该帐目已经不存在，无法修改！");

/// Why an amount cannot be an entry's; empty when it can.
QString entry_amount_refusal(double amount);

/// Writes entries of `book` inside the caller's transaction (one for a whole import): the
/// statements are prepared once and reused for every row. Nothing is shown here.
class EntryWriter {
  public:
    enum class Undo { Skip, Keep };
    EntryWriter(RecordStore& store, QString book, Undo undo = Undo::Skip);

    /// Adds one entry and moves its account's balance (none when the account is gone). A
    /// refusal (the amount) fails and writes nothing; refusal() then tells it from a failure
    /// of the data file.
    Result add(const NewEntry& entry, qint64* id = nullptr);
    /// Adds a batch (an import's rows) the same way, many rows to a statement; `failed` is
    /// set to the index of the entry that was refused or could not be written.
    Result add_all(const std::vector<NewEntry>& entries, size_t* failed = nullptr);
    /// Overwrites entry `id`: the old balance effect, named by its stored note, is taken
    /// back, the new one applied. Refused when the entry is gone or another book's, and when
    /// it was written since the version a window loaded (changed_since_loaded()); without one,
    /// when another connection wrote it while this save ran, whose effect would be taken back
    /// twice.
    static constexpr qint64 kAnyVersion = -1;
    Result modify(qint64 id, const NewEntry& entry, qint64 loaded_version = kAnyVersion);
    /// Deletes the book's entries `ids`, each giving its account its amount back; their rows
    /// and the balances moved are added to `removed`, for the caller's bin row.
    Result remove(const std::vector<qint64>& ids, RemovedRows& removed);
    /// The same, each entry into the bin on its own.
    Result remove_to_bin(const std::vector<qint64>& ids);

    /// Set when the last write was refused: why, in the user's words.
    const QString& refusal() const { return refusal_; }
    /// Set when the last modify was refused because someone else wrote the entry after its
    /// window loaded it.
    bool changed_since_loaded() const { return changed_since_loaded_; }
    /// What the writes did, for the undo history (rows only with Undo::Keep).
    EntryStep& step() { return step_; }

  private:
    Result refuse(const QString& why);
    Result check(const NewEntry& entry);
    // The balance effect of row `row` taken back, added to `moved` and to the step.
    Result take_back(const StoredRows& rows, size_t row, std::vector<BalanceChange>& moved);
    // Deletes the book's rows among `ids` a chunk at a time, after `each` saw each chunk.
    Result remove_rows(const std::vector<qint64>& ids,
                       const std::function<Result(const StoredRows&)>& each);

    RecordStore& store_;
    QString book_;
    bool keep_undo_;
    QString refusal_;
    bool changed_since_loaded_ = false;
    EntryStep step_;
};

}  // namespace tw

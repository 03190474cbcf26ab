#pragma once
// Undo and redo of the session's changes to entries (Ctrl+Z, Ctrl+Y in the main window). Each
// step keeps the entry rows before and after the change and the balances it moved, and is
// undone or redone whole in one transaction, or not at all when the rows or accounts have
// changed since.
#include <deque>

#include "books/recycle_bin.h"

namespace tw {

/// A deleted entry's bin row, so undoing the deletion takes it back out of the bin.
struct BinnedEntry {
    qint64 bin_id = 0;
    QString summary;
    RemovedRows removed;
};

struct EntryStep {
    QString what;        // 添加帐目, 修改帐目, 删除帐目 or 帐单导入
    RemovedRows before;  // the entry rows before the change (none for an add)
    RemovedRows after;   // and after it (none for a delete)
    std::vector<BalanceChange> balances;  // what the change moved
    std::vector<BinnedEntry> binned;
    /// A bill import: undoing it keeps what it added in the bin as one item of this summary,
    /// so 还原 brings the whole import back; redoing takes that item out again.
    QString undo_bin_summary = {};
    qint64 undo_bin_id = 0;
};

class EntryHistory {
  public:
    /// Steps kept; older ones are forgotten.
    static constexpr size_t kSteps = 50;
    /// A change just stored: it can be undone; what was undone can no longer be redone.
    void record(EntryStep step);
    bool can_undo() const { return !done_.empty(); }
    bool can_redo() const { return !undone_.empty(); }
    /// The step Ctrl+Z would undo, or Ctrl+Y redo.
    const EntryStep* next_undo() const { return done_.empty() ? nullptr : &done_.back(); }
    const EntryStep* next_redo() const { return undone_.empty() ? nullptr : &undone_.back(); }
    /// One step back or forward in one transaction; nothing is shown. A refusal leaves the
    /// step where it was.
    Result undo(RecordStore& store, const QString& book, RestoreRefusal& refusal);
    Result redo(RecordStore& store, const QString& book, RestoreRefusal& refusal);
    /// Forgets the step Ctrl+Z (or Ctrl+Y) would take.
    void drop_next(bool undo);
    void clear();

  private:
    std::deque<EntryStep> done_;
    std::deque<EntryStep> undone_;
};

/// The session's history (part of AppState, so a new login starts it empty).
EntryHistory& entry_history();

/// What Ctrl+Z or Ctrl+Y did. A step that no longer applies (its rows or accounts changed
/// since, as after 回收站 ▸ 还原) changes nothing and leaves the history, and `status` says
/// so for the status bar: no box. Any other failure was shown.
struct EntryStepOutcome {
    Result result;
    QString status;
    bool ok() const { return result.ok(); }
};

/// Ctrl+Z and Ctrl+Y: the step, told to the user.
EntryStepOutcome undo_entry_change();
EntryStepOutcome redo_entry_change();

/// "2024-03-05 支出 餐饮 35 午饭", what a bin row of a deleted entry says.
QString entry_summary(const StoredRows& entries, size_t row);

}  // namespace tw

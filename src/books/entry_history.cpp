/*
 * Keeps two stacks of entry steps and replays them against the store: undo swaps a step's after
 * rows for its before rows, redo does the reverse. A step changes stacks only once its transaction
 * has succeeded, and recording a new step empties the redo stack. Ctrl+Z and Ctrl+Y share one
 * routine, which finds the next step, connects, runs it and tells a refusal from other failures.
 */
#include "books/entry_history.h"

#include "books/app_state.h"
#include "books/ledger_refresh.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/tables.h"

namespace tw {

void EntryHistory::record(EntryStep step) {
    done_.push_back(std::move(step));
    // With 50 steps held, recording another makes 51, and the oldest leaves from the front.
    if (done_.size() > kSteps) done_.pop_front();
    undone_.clear();
}

void EntryHistory::drop_next(bool undo) {
    std::deque<EntryStep>& steps = undo ? done_ : undone_;
    if (!steps.empty()) steps.pop_back();
}

void EntryHistory::clear() {
    done_.clear();
    undone_.clear();
}

Result EntryHistory::undo(RecordStore& store, const QString& book, RestoreRefusal& refusal) {
    if (done_.empty()) return Result::failure(QStringLiteral("没有可以撤销的操作"));
    EntryStep& step = done_.back();
    const Result done = in_transaction(store, [&]() -> Result {
        if (Result r = swap_rows(store, book, step.after, step.before, step.balances, -1, refusal);
            !r)
            return r;
        // The swap has put these entries back in the ledger, so their bin rows go in the same
        // transaction; otherwise the bin would still offer them.
        for (const BinnedEntry& e : step.binned)
            if (Result r = store.execute(
                    QStringLiteral("delete from %1 where %2=?").arg(db::bin::table, db::bin::id),
                    {e.bin_id});
                !r)
                return r;
        if (step.undo_bin_summary.isEmpty()) return {};
        // The bin puts back by taking each change off again: it keeps the opposite moves.
        RemovedRows added{step.after.tables, {}};
        // An import that moved an account by 35 is binned with -35, so taking that off again adds
        // the 35 back.
        for (BalanceChange c : step.balances) {
            c.delta = -c.delta;
            added.balances.push_back(c);
        }
        return move_to_bin(store, book, kBinImport, step.undo_bin_summary, added,
                           &step.undo_bin_id);
    });
    if (!done) return done;
    // step refers to the last element of done_, so it must be moved out before pop_back destroys
    // it.
    undone_.push_back(std::move(step));
    done_.pop_back();
    return {};
}

Result EntryHistory::redo(RecordStore& store, const QString& book, RestoreRefusal& refusal) {
    if (undone_.empty()) return Result::failure(QStringLiteral("没有可以重做的操作"));
    // A copy, unlike in undo: the new bin ids set below reach the history only if the transaction
    // succeeds.
    EntryStep step = undone_.back();
    const Result done = in_transaction(store, [&]() -> Result {
        if (Result r = swap_rows(store, book, step.before, step.after, step.balances, 1, refusal);
            !r)
            return r;
        // Each deletion gets a new bin row, and its id replaces the old one so that the next undo
        // removes the right row.
        for (BinnedEntry& e : step.binned)
            if (Result r = move_to_bin(store, book, kBinEntry, e.summary, e.removed, &e.bin_id); !r)
                return r;
        if (step.undo_bin_id > 0)
            return store.execute(
                QStringLiteral("delete from %1 where %2=?").arg(db::bin::table, db::bin::id),
                {step.undo_bin_id});
        return {};
    });
    if (!done) return done;
    undone_.pop_back();
    done_.push_back(std::move(step));
    return {};
}

EntryHistory& entry_history() { return app_state().entry_history; }

namespace {

EntryStepOutcome step_and_tell(bool undo) {
    EntryHistory& history = entry_history();
    const EntryStep* step = undo ? history.next_undo() : history.next_redo();
    if (!step) {
        const QString text =
            undo ? QStringLiteral("没有可以撤销的操作。") : QStringLiteral("没有可以重做的操作。");
        messenger().show(text);
        return {Result::failure(text), {}};
    }
    // Copied because undo, redo and drop_next move or destroy the step that the pointer refers to.
    const QString what = step->what;
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) return {r, {}};
    RestoreRefusal refusal;
    const QString book = app_state().book_name;
    const Result done =
        undo ? history.undo(store, book, refusal) : history.redo(store, book, refusal);
    const QString verb = undo ? QStringLiteral("撤销") : QStringLiteral("重做");
    // Tested before the general failure, so a refused step gives only status text and no box.
    if (refusal.refused()) {
        // It can never apply again: the next Ctrl+Z goes on to the step before it.
        history.drop_next(undo);
        const QString text =
            QStringLiteral("“%2”已不能%1：%3，帐目没有改变。").arg(verb, what, refusal.text);
        return {Result::failure(text), text};
    }
    if (!done) {
        show_failure(verb + QStringLiteral("失败！"), done);
        return {done, {}};
    }
    refresh_ledger_list();
    return {};
}

}  // namespace

EntryStepOutcome undo_entry_change() { return step_and_tell(true); }
EntryStepOutcome redo_entry_change() { return step_and_tell(false); }

QString entry_summary(const StoredRows& entries, size_t row) {
    namespace e = db::entries;
    const QString date = stored_cell(entries, row, e::date).toString().left(10);
    // simplified() turns line breaks and runs of spaces in the note into single spaces, keeping
    // the summary on one line.
    return date + u' ' + stored_summary(entries, row, {e::side, e::category}, {e::amount}) + u' ' +
           stored_cell(entries, row, e::note).toString().simplified();
}

}  // namespace tw

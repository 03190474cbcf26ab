#pragma once
// "删除" in a list of rows that may include rows of viewed books: only the current book's own
// rows are deleted, after the user agreed, in one transaction.
#include <QString>
#include <functional>
#include <vector>

#include "store/result.h"

namespace tw {

class RecordStore;

/// A selected row: its id and the book it belongs to.
struct SelectedRow {
    qint64 id = 0;
    QString book;
};

/// The selected rows among `rows` (anything with `id` and `book`), in selection order. A
/// selection can outlast the list it was made in: indexes past the list are left out.
template <class Rows>
std::vector<SelectedRow> selected_rows(const Rows& rows, const std::vector<int>& picked) {
    std::vector<SelectedRow> out;
    for (int row : picked)
        if (row >= 0 && row < int(rows.size()))
            out.push_back({rows[size_t(row)].id, rows[size_t(row)].book});
    return out;
}

/// The question before rows go to the bin: "确定要删除选中的 3 条帐目吗？删除的内容会放入回收
/// 站，可以还原。"; `kind` is the measure word and the kind ("条帐目"). With no count given
/// (nothing selected yet) it is "确定要删除吗？".
QString bin_delete_question(size_t count, const QString& kind);

/// How one kind of row is deleted.
struct OwnRowsDeletion {
    QString shared_text;  // the refusal when a selected row is another book's
    QString none_title;   // the title of "select at least one"
    /// Deletes the row `id` of `book` (and what belongs to it); runs inside the transaction.
    std::function<Result(RecordStore& store, qint64 id, const QString& book)> delete_one;
    /// Refills the list; after a deletion, a failed one, and an empty selection.
    std::function<void()> refresh;
    /// What the question calls the rows ("条礼金记录").
    QString kind;
};

/// Refuses an empty selection or one holding another book's row, asks bin_delete_question, then
/// deletes every selected row in one transaction. Ok when they were deleted.
Result delete_own_rows(const std::vector<SelectedRow>& selected, const OwnRowsDeletion& how);

}  // namespace tw

#pragma once
// The pending window's behaviour over the values of its controls: the queries, the list and
// its totals, adding an item, and the context menu's actions on the selected rows.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "pending/pending_list.h"
#include "store/result.h"

namespace tw {

class RecordStore;

/// The pending window's controls.
struct PendingRegister {
    PendingQueryState query;
    QString days_text = QStringLiteral("1");  // the days box as typed
    QDate from, to;                           // the top bar's date boxes
    QString split_code_text;
    QString search_category;
    QStringList search_categories;  // "分类搜索": the book's categories by px

    // The add group.
    QDate add_date;
    bool add_remind = false;
    QDate add_remind_date;
    QString add_invoice;
    QString add_kind = QStringLiteral("应收");
    QStringList add_categories;
    QString add_category;
    QString add_amount_text;
    QString add_note;

    PendingList list;
    QStringList titles;
    QString totals_text;
};

inline const QStringList kPendingKinds = {QStringLiteral("应收"), QStringLiteral("应付")};

/// The window opens: the link column step, the sort reset to 登记日期 newest first, the
/// search categories, query mode all and the list.
Result load_pending_window(PendingRegister& form, QDate today);
/// Rebuilds the list for the current query, then the ledger list and the add group's
/// categories. False when the data file could not be read (the list is then empty).
Result refresh_pending_list(PendingRegister& form, QDate today);

/// A query control was used: "所有", "应收", "应付", the days button, a date box, the
/// split-code button, a search category. The days button refuses a days box without a number
/// and keeps the list as it was.
Result choose_pending_query(PendingRegister& form, PendingQuery mode, QDate today);
/// A column header was clicked: the same column flips, another starts descending.
Result sort_pending_by(PendingRegister& form, int column, QDate today);

/// The current book's categories of the side of `kind` ("应收": income), in px order.
Result read_pending_categories(RecordStore& store, const QString& kind, QStringList& names);
/// A kind chosen in the add group: its categories, the first selected.
Result choose_add_kind(PendingRegister& form, const QString& kind);
/// "添 加". Ok when an item was stored.
Result add_pending_item(PendingRegister& form, QDate today);

/// What "修改" or a double click hands the edit window.
struct PendingEditTarget {
    qint64 id = 0;
    QString status;
};
/// "修改" on list row `row` (-1: no current row): the item to edit, or nothing after a message.
std::optional<PendingEditTarget> modify_pending(const PendingRegister& form, int row);

/// "删除" on the selected rows: asks first; deletes the items and the entries of the settled
/// ones in one transaction. Ok when something was deleted.
Result delete_pending_items(PendingRegister& form, const std::vector<int>& rows, QDate today);
/// "结算" on the selected rows.
Result settle_items(PendingRegister& form, const std::vector<int>& rows, const QDateTime& now,
                    QDate today);
/// "取消结算" on the selected rows.
Result cancel_settlement(PendingRegister& form, const std::vector<int>& rows, QDate today);
/// "分摊结算" on list row `row`: the id of the item the split window opens on, or nothing
/// after a message.
std::optional<qint64> open_split_window(const PendingRegister& form, int row);
/// "查看相关分摊" on list row `row`: lists every item carrying that row's split code.
Result show_related_splits(PendingRegister& form, int row, QDate today);

}  // namespace tw

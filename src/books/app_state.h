#pragma once
// The state that lives for the whole program, in one object with one reset.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "books/entry_history.h"

namespace tw {

/// The ledger list's further date condition: rows with ttime >= from (midnight), and, when
/// `to` is set, ttime <= to (midnight). Both unset means no condition.
struct DateCondition {
    QDate from;
    QDate to;
    bool empty() const { return !from.isValid(); }
};

/// A piece of SQL with its bound values.
struct SqlCondition {
    QString sql;
    QVariantList params;
};

/// Which entries the ledger list shows.
enum ListMode : int {
    kModeAll = 0,
    kModeThisMonth = 1,
    kModeIncome = 2,
    kModeExpense = 3,
    kModeCategory = 4,
    kModeToday = 7,
    kModeYesterday = 8,
    kModeDateRange = 9,  // the date boxes or the days box used in a mode that ignores them
    kModeSearch = 10,    // the entries 查找 found (AppState::search_condition)
};

/// A list's order: the column its rows are sorted by (0: the list's own order) and the
/// direction.
struct ListSort {
    int column = 0;
    bool ascending = false;
    /// A header click: the same column flips the direction, another starts descending.
    void click(int clicked);
};

struct AppState {
    /// The logged-in book.
    QString book_name;
    /// The other books whose rows this book views, in clause order (see login).
    QStringList visible_books;
    bool store_open = false;
    /// The ledger list: which entries, in which order.
    ListMode list_mode = kModeThisMonth;
    DateCondition date_condition;
    ListSort ledger_sort;
    /// The category the category mode lists (the "查询" box).
    QString query_category;
    /// The last 查找: " and …" after the visible books' condition, and its totals label.
    SqlCondition search_condition;
    QString search_label;
    /// The days the last 查找 was bounded to; empty when it was not.
    DateCondition search_dates;
    /// Each other list keeps its own order.
    ListSort pending_sort;
    ListSort gift_sort;
    ListSort contact_sort;
    /// The category of the last entry the entry form added; later adds preselect it.
    QString remembered_category;
    /// The category window's view (1 all, 2 income, 3 expense), kept for later openings.
    int category_view = 1;
    /// Rebuilds the main window's ledger list; set while the main window exists.
    std::function<void()> ledger_refresh;
    /// Undo and redo of this session's changes to entries.
    EntryHistory entry_history;
    /// Where a server checks the recovery answers: the question answered right on the
    /// recovery tab and the answer's proof, for setting the new password there.
    int recovery_question = 0;
    QString recovery_proof;
};

AppState& app_state();
/// Back to the state before any login: the AppState and the settings held in memory
/// (store/settings.h), with their skin routine and list refresh.
void reset_session();
/// Logging out (切换帐本): as reset_session, but what belongs to the run stays: the data
/// file's own password and the skin routine. The login window's start-up reads the settings
/// files again.
void end_session();

/// "(name=? or name=? …)" for the current book and the books it views.
SqlCondition visible_books_condition();
/// "name=?" for the current book alone.
SqlCondition own_book_condition();

}  // namespace tw

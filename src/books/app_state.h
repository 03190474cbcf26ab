#pragma once
// The state that lives for the whole program, in one object with one reset.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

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

struct AppState {
    /// The logged-in book.
    QString book_name;
    /// The other books whose rows this book views, in clause order (see login).
    QStringList visible_books;
    bool store_open = false;
    /// The ledger list: which entries, in which order.
    int list_mode = 1;
    DateCondition date_condition;
    int sort_column = 0;
    bool sort_ascending = false;
    /// The category of the last entry the entry form added; later adds preselect it.
    QString remembered_category;
    /// The category window's view (1 all, 2 income, 3 expense), kept for later openings.
    int category_view = 1;
    /// Rebuilds the main window's ledger list; set while the main window exists.
    std::function<void()> ledger_refresh;
};

AppState& app_state();
/// Back to the state before any login.
void reset_app_state();

/// "(name=? or name=? …)" for the current book and the books it views.
SqlCondition visible_books_condition();
/// "name=?" for the current book alone.
SqlCondition own_book_condition();

}  // namespace tw

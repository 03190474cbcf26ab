#pragma once
// Process-wide state of the logged-in book.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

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
    QString book_name;
    /// The other books whose rows this book views, in clause order (see login).
    QStringList visible_books;
    bool store_open = false;
    int list_mode = 1;
    DateCondition date_condition;
    int sort_column = 0;
    bool sort_ascending = false;
    qint64 selected_record_id = 0;
    bool edit_mode = false;
};

AppState& app_state();

/// "(name=? or name=? …)" for the current book and the books it views.
SqlCondition visible_books_condition();
/// "name=?" for the current book alone.
SqlCondition own_book_condition();

}  // namespace tw

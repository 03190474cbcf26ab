#include "books/app_state.h"

#include "store/settings.h"

namespace tw {

void ListSort::click(int clicked) {
    if (clicked == column) {
        ascending = !ascending;
    } else {
        column = clicked;
        ascending = false;
    }
}

AppState& app_state() {
    static AppState state;
    return state;
}

void reset_session() {
    app_state() = AppState{};
    settings_state() = SettingsState{};
}

SqlCondition visible_books_condition() {
    const AppState& s = app_state();
    SqlCondition c{QStringLiteral("(name=?"), {s.book_name}};
    for (const QString& book : s.visible_books) {
        c.sql += QStringLiteral(" or name=?");
        c.params << book;
    }
    c.sql += u')';
    return c;
}

SqlCondition own_book_condition() { return {QStringLiteral("name=?"), {app_state().book_name}}; }

}  // namespace tw

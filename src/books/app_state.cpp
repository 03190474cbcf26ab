/*
 * Keeps the program's one AppState, resets it between logins, and builds from it the SQL
 * conditions that limit rows to the current book or to the books it views.
 */
#include "books/app_state.h"

#include "store/server_books.h"
#include "store/settings.h"
#include "store/tables.h"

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

void end_session() {
    log_out_of_book();  // the next login starts at the door
    // The reference stays good across the reset, which assigns into the same object; the two
    // values kept must be copied out first.
    SettingsState& settings = settings_state();
    const QString file_password = settings.file_password;
    auto skin_hook = settings.skin_hook;
    reset_session();
    settings.file_password = file_password;
    settings.skin_hook = std::move(skin_hook);
}

// Placeholders and values grow together: with two viewed books the clause has three marks, bound
// to the current book first. The brackets let callers append " and …" safely to the or-chain.
SqlCondition visible_books_condition() {
    static const QString first = QStringLiteral("(%1=?").arg(db::book);
    static const QString more = QStringLiteral(" or %1=?").arg(db::book);
    const AppState& s = app_state();
    SqlCondition c{first, {s.book_name}};
    for (const QString& book : s.visible_books) {
        c.sql += more;
        c.params << book;
    }
    c.sql += u')';
    return c;
}

SqlCondition own_book_condition() {
    static const QString own = QStringLiteral("%1=?").arg(db::book);
    return {own, {app_state().book_name}};
}

}  // namespace tw

#include "books/live_changes.h"

#include "books/app_state.h"
#include "store/tables.h"

namespace tw {
namespace {

// Book names compare as the stores compare them: Latin letters without their case.
bool shown_book(const QString& book) {
    const AppState& s = app_state();
    if (book.compare(s.book_name, Qt::CaseInsensitive) == 0) return true;
    for (const QString& viewed : s.visible_books)
        if (book.compare(viewed, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

LiveRefresh live_refresh_for(const std::vector<SeenChange>& changes) {
    LiveRefresh what;
    for (const SeenChange& c : changes) {
        if (!shown_book(c.book)) continue;
        what.shown = true;
        if (c.table == db::entries::table) what.entries = true;
        if (c.table == db::categories::table) what.categories = true;
        if (c.table == db::budgets::table) what.budgets = true;
    }
    return what;
}

LiveRefresh live_refresh_everything() { return {true, true, true, true}; }

}  // namespace tw

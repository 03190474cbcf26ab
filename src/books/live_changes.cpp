/*
 * Works out which open views another copy's commits concern, matching each change's book against
 * the books shown and its table against what a view reads. One part folds the changes into flags;
 * the other walks a shared registry, which LiveList objects join when constructed and leave when
 * destroyed, and runs the matching callbacks.
 */
#include "books/live_changes.h"

#include <algorithm>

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

std::vector<LiveList*>& open_lists() {
    static std::vector<LiveList*> lists;
    return lists;
}

}  // namespace

LiveRefresh live_refresh_for(const std::vector<SeenChange>& changes) {
    LiveRefresh what;
    for (const SeenChange& c : changes) {
        if (!shown_book(c.book)) continue;
        // Set for a change to any table of a shown book, even one that sets none of the flags
        // below.
        what.shown = true;
        if (c.table == db::entries::table) what.entries = true;
        if (c.table == db::categories::table) what.categories = true;
        if (c.table == db::budgets::table) what.budgets = true;
    }
    return what;
}

LiveRefresh live_refresh_everything() { return {true, true, true, true}; }

LiveList::LiveList(std::vector<QString> tables, std::function<void()> refresh)
    : tables_(std::move(tables)), refresh_(std::move(refresh)) {
    open_lists().push_back(this);
}

LiveList::~LiveList() { std::erase(open_lists(), this); }

void refresh_live_lists(const std::vector<SeenChange>& changes, bool missed) {
    // A copy: a refresh may open or close a window.
    const std::vector<LiveList*> lists = open_lists();
    for (LiveList* list : lists) {
        // The copied pointer may dangle by now, so it is only compared, not dereferenced, until
        // found in the registry.
        if (std::find(open_lists().begin(), open_lists().end(), list) == open_lists().end())
            continue;  // closed by an earlier refresh
        // missed is tested first, so the list refreshes even when changes is empty.
        const bool touched =
            missed || std::any_of(changes.begin(), changes.end(), [&](const SeenChange& c) {
                return shown_book(c.book) && std::find(list->tables_.begin(), list->tables_.end(),
                                                       c.table) != list->tables_.end();
            });
        if (touched) list->refresh_();
    }
}

}  // namespace tw

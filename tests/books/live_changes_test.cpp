// Which open lists another copy's commits touch: only the books shown, and per list only the
// tables it is made from.
#include "books/live_changes.h"

#include <gtest/gtest.h>

#include "books/app_state.h"
#include "store/tables.h"

namespace tw {
namespace {

// One round of the table: a list of changes, each a book name with a table name, and the refresh
// they must lead to. An empty expected means that nothing is refreshed.
struct LiveCase {
    const char* what;
    std::vector<SeenChange> changes;
    LiveRefresh expected;
};

TEST(LiveChangesTest, OnlyTheBooksShownAndTheTablesOfEachListCount) {
    const QString aa = db::entries::table, bb = db::categories::table, ys = db::budgets::table,
                  dd = db::pending::table;
    // In the expected values the fourth flag is set as soon as a shown book has a change, even in
    // a table behind none of the first three.
    const LiveCase cases[] = {
        {"the book's entries", {{"家", aa}}, {true, false, false, true}},
        {"a viewed book's categories", {{"爸", bb}}, {false, true, false, true}},
        {"a book's name without its Latin case", {{"tom", aa}}, {true, false, false, true}},
        {"a book not shown", {{"客", aa}, {"客", bb}}, {}},
        {"a table no list of the main window shows", {{"家", dd}}, {false, false, false, true}},
        {"budgets and entries at once",
         {{"客", aa}, {"家", ys}, {"Tom", aa}},
         {true, false, true, true}},
        {"nothing", {}, {}},
    };
    AppState& s = app_state();
    s.book_name = QStringLiteral("家");
    // Stored as "TOM" while the cases say "tom" and "Tom", so they match only if Latin case is
    // ignored.
    s.visible_books = {QStringLiteral("爸"), QStringLiteral("TOM")};
    for (const LiveCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(live_refresh_for(c.changes), c.expected);
    }
    reset_session();
}

}  // namespace
}  // namespace tw

#pragma once
// What another copy's commits (store/change_feed.h) ask of this session's open lists: only
// the tables of the books it shows matter, and of those only what each list is made from.
#include <QString>
#include <functional>
#include <vector>

#include "store/change_feed.h"

namespace tw {

struct LiveRefresh {
    bool entries = false;     // the ledger list, its totals, the budget use
    bool categories = false;  // the "查询" box
    bool budgets = false;     // the budget use in the status bar
    bool shown = false;       // anything of the books shown (the overview's figures)
    bool operator==(const LiveRefresh&) const = default;
};

/// For the changes seen, over the logged-in book and the books it views.
LiveRefresh live_refresh_for(const std::vector<SeenChange>& changes);
/// After notices may have been missed (a connection made anew): everything.
LiveRefresh live_refresh_everything();

/// An open list window that follows other copies' commits: while it lives, `refresh` runs when
/// one of `tables` changed for a book shown (or when notices may have been missed).
class LiveList {
  public:
    LiveList(std::vector<QString> tables, std::function<void()> refresh);
    ~LiveList();
    LiveList(const LiveList&) = delete;
    LiveList& operator=(const LiveList&) = delete;

  private:
    friend void refresh_live_lists(const std::vector<SeenChange>&, bool);
    std::vector<QString> tables_;
    std::function<void()> refresh_;
};
/// Refreshes the open lists the changes touch (the main window's own list is not one of them).
void refresh_live_lists(const std::vector<SeenChange>& changes, bool missed);

}  // namespace tw

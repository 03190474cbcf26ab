#include "books/ledger_refresh.h"

#include "books/app_state.h"

namespace tw {

void refresh_ledger_list() {
    // A copy: the refresh may replace the routine (a window closing on the way).
    if (auto refresh = app_state().ledger_refresh) refresh();
}

void set_ledger_refresh(std::function<void()> refresh) {
    app_state().ledger_refresh = std::move(refresh);
}

}  // namespace tw

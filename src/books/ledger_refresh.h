#pragma once
// Every window that changes entries, categories, sharing or colours ends with
// refresh_ledger_list(); the main window registers the routine that rebuilds its list
// (kept in AppState, so a reset forgets it).
#include <functional>

namespace tw {

void refresh_ledger_list();
void set_ledger_refresh(std::function<void()> refresh);

}  // namespace tw

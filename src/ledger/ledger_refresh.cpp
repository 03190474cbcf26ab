/*
 * Holds one replaceable callback and runs it on request, if one is set.
 */
#include "ledger/ledger_refresh.h"

namespace tw {
namespace {
std::function<void()> g_refresh;
}

void refresh_ledger_list() {
    if (g_refresh) g_refresh();
}

void set_ledger_refresh(std::function<void()> refresh) { g_refresh = std::move(refresh); }

}  // namespace tw

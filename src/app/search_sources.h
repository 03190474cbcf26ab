#pragma once
// The lists 查找 searches besides the ledger, registered for the search dialog.

namespace tw {

/// Registers every list's search, in the order the dialog counts them; repeating it is
/// harmless.
void register_search_sources();

}  // namespace tw

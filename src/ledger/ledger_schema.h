#pragma once
// The schema steps of the categories and the ledger list, registered for start-up.
#include "store/result.h"

namespace tw {

/// Adds the categories' display position.
Result step_category_order();
/// The index the ledger list reads by (book, date).
Result step_ledger_index();
/// The entries' row version, which the entry form saves against.
Result step_entry_row_version();
/// The categories' row version, which the category window saves against.
Result step_category_row_version();

}  // namespace tw

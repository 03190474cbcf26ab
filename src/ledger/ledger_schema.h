#pragma once
// The schema steps of the categories and the ledger list, registered for start-up.
#include "store/result.h"

namespace tw {

/// Adds the categories' display position.
Result step_category_order();
/// The index the ledger list reads by (book, date).
Result step_ledger_index();

}  // namespace tw

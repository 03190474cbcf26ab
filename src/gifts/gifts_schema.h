#pragma once
// The gift register's schema step, registered for start-up.
#include "store/result.h"

namespace tw {

/// Adds the gift link to a ledger table made before it and creates the gift table.
Result step_gifts();
/// The gifts' row version, which the gift window saves against.
Result step_gift_row_version();

}  // namespace tw

#pragma once
// The pending items' schema step, registered for start-up.
#include "store/result.h"

namespace tw {

/// Creates the pending-item table and adds the columns it gained later (category, invoice,
/// reminder date and reminder flag).
Result step_pending_items();
/// The pending items' row version, which the edit window saves against.
Result step_pending_row_version();

}  // namespace tw

#pragma once
// The diary's schema step, registered for start-up.
#include "store/result.h"

namespace tw {

/// Creates the diary table.
Result step_diary();
/// The diary pages' row version, which the page window saves against.
Result step_diary_row_version();

}  // namespace tw

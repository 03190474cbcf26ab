#pragma once
// The diary's schema step, registered for start-up.
#include "store/result.h"

namespace tw {

/// Creates the diary table.
Result step_diary();

}  // namespace tw

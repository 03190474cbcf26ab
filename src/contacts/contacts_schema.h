#pragma once
// The address book's schema step, registered for start-up.
#include "store/result.h"

namespace tw {

/// Creates the contact table.
Result step_contacts();

}  // namespace tw

#pragma once
// The address book's schema step, registered for start-up.
#include "store/result.h"

namespace tw {

/// Creates the contact table.
Result step_contacts();
/// The contacts' row version, which the address book saves against.
Result step_contact_row_version();

}  // namespace tw

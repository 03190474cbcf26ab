#pragma once
// The schema steps of the books' sharing and password recovery, registered for start-up.
#include "store/result.h"

namespace tw {

/// Adds the sharing lists to a book table made before them.
Result step_sharing_columns();
/// Creates the security-question table.
Result step_security_questions();

}  // namespace tw

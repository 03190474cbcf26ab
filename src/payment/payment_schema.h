#pragma once
// The payment accounts' schema step, registered for start-up.
#include "store/result.h"

namespace tw {

/// Creates the payment-account table.
Result step_payment_accounts();

}  // namespace tw

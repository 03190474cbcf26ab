#pragma once
// The payment accounts' schema step, registered for start-up.
#include "store/result.h"

namespace tw {

/// Creates the payment-account table.
Result step_payment_accounts();
/// The accounts' row version, which the account window saves against.
Result step_account_row_version();

}  // namespace tw

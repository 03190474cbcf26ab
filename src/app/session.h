#pragma once
// What a login starts before the main window lists anything.
#include <QDate>

#include "recurring/recurring.h"
#include "store/result.h"

namespace tw {

/// The session's start: the list in its this-month mode, the ledger's connection prepared,
/// the recurring entries due by `today` booked (said in `caught_up`), and the bin's rows older
/// than its days purged. A failure of the catch-up was shown; a purge that fails waits for a
/// later login.
Result start_session(QDate today, CatchUp& caught_up);

}  // namespace tw

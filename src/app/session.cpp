#include "app/session.h"

#include "books/app_state.h"
#include "books/recycle_bin.h"
#include "ledger/ledger_actions.h"
#include "store/record_store.h"

namespace tw {

Result start_session(QDate today, CatchUp& caught_up) {
    app_state().list_mode = kModeThisMonth;
    prepare_ledger_store();
    const Result booked = catch_up_recurring(today, caught_up);
    // Housekeeping only: what cannot be purged now goes at a later login.
    if (RecordStore bin; bin.connect()) (void)purge_recycle_bin(bin, today);
    return booked;
}

}  // namespace tw

/*
 * Runs each start-up step through with_data_file, which supplies the store whose accounts table or
 * row version is ensured.
 */
#include "payment/payment_schema.h"

#include "store/schema.h"
#include "store/tables.h"

namespace tw {

Result step_account_row_version() {
    return with_data_file(
        [](RecordStore& store) { return ensure_row_version(store, db::accounts::table); });
}

Result step_payment_accounts() {
    return with_data_file(
        [](RecordStore& store) { return ensure_table(store, db::accounts::table); });
}

}  // namespace tw

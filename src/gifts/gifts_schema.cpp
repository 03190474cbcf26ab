/*
 * Brings the data file up to what the gift register needs: the ledger's gift link, the gift table
 * and its row version, stopping at the first failure.
 */
#include "gifts/gifts_schema.h"

#include "store/schema.h"
#include "store/tables.h"

namespace tw {

Result step_gift_row_version() {
    return with_data_file(
        [](RecordStore& store) { return ensure_row_version(store, db::gifts::table); });
}

Result step_gifts() {
    return with_data_file([](RecordStore& store) -> Result {
        if (Result r = ensure_column(store, db::entries::table, db::entries::gift, "text(255)"); !r)
            return r;
        return ensure_table(store, db::gifts::table);
    });
}

}  // namespace tw

/*
 * Brings the pending-item table up to its current shape in two separate steps, each run inside
 * with_data_file and each handing back the first failure it meets.
 */
#include "pending/pending_schema.h"

#include "store/schema.h"
#include "store/tables.h"

namespace tw {

Result step_pending_row_version() {
    return with_data_file(
        [](RecordStore& store) { return ensure_row_version(store, db::pending::table); });
}

Result step_pending_items() {
    return with_data_file([](RecordStore& store) -> Result {
        namespace p = db::pending;
        // The table comes first, because the column loop below adds to a table that must already
        // exist.
        if (Result r = ensure_table(store, p::table); !r) return r;
        const std::pair<QLatin1StringView, const char*> columns[] = {
            {p::category, "text(255)"},
            {p::invoice, "text(255)"},
            {p::remind_on, "time"},
            {p::reminder_due, "text(255)"},
        };
        for (const auto& [column, type] : columns)
            if (Result r = ensure_column(store, p::table, column, type); !r) return r;
        return {};
    });
}

}  // namespace tw

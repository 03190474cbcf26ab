/*
 * Two schema steps, each run through with_data_file, whose Result goes back to the caller.
 */
#include "books/books_schema.h"

#include "store/schema.h"
#include "store/tables.h"

namespace tw {

Result step_sharing_columns() {
    return with_data_file([](RecordStore& store) -> Result {
        namespace b = db::books;
        // A failed column ends the step, so viewing is not tried after granted_by fails.
        for (QLatin1StringView column : {b::granted_by, b::viewing})
            if (Result r = ensure_column(store, b::table, column, "Memo"); !r) return r;
        return {};
    });
}

Result step_security_questions() {
    return with_data_file(
        [](RecordStore& store) { return ensure_table(store, db::security::table); });
}

}  // namespace tw

/*
 * Adds the diary's two steps on the data file: one ensures its table exists, the other its row
 * version.
 */
#include "diary/diary_schema.h"

#include "store/schema.h"
#include "store/tables.h"

namespace tw {

Result step_diary_row_version() {
    return with_data_file(
        [](RecordStore& store) { return ensure_row_version(store, db::diary::table); });
}

Result step_diary() {
    return with_data_file([](RecordStore& store) { return ensure_table(store, db::diary::table); });
}

}  // namespace tw

/*
 * Adds the address book's two steps on the data file: one ensures the contacts table exists, the
 * other its row version.
 */
#include "contacts/contacts_schema.h"

#include "store/schema.h"
#include "store/tables.h"

namespace tw {

Result step_contact_row_version() {
    return with_data_file(
        [](RecordStore& store) { return ensure_row_version(store, db::contacts::table); });
}

Result step_contacts() {
    return with_data_file(
        [](RecordStore& store) { return ensure_table(store, db::contacts::table); });
}

}  // namespace tw

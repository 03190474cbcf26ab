/*
 * Each step hands a lambda to with_data_file, which supplies the store, and returns the outcome of
 * the schema helper it calls.
 */
#include "ledger/ledger_schema.h"

#include "store/record_store.h"
#include "store/schema.h"
#include "store/tables.h"

namespace tw {

Result step_category_order() {
    return with_data_file([](RecordStore& store) {
        return ensure_column(store, db::categories::table, db::categories::position, "Short");
    });
}

Result step_entry_row_version() {
    return with_data_file(
        [](RecordStore& store) { return ensure_row_version(store, db::entries::table); });
}

Result step_category_row_version() {
    return with_data_file(
        [](RecordStore& store) { return ensure_row_version(store, db::categories::table); });
}

Result step_ledger_index() {
    return with_data_file([](RecordStore& store) -> Result {
        namespace e = db::entries;
        // With book leading, the entries of one book sit together in date order, so a condition on
        // a book and a date range reads one stretch.
        if (Result r = ensure_index(store, e::by_book_and_date, e::table, e::book + u',' + e::date);
            !r)
            return Result::failure(QStringLiteral("创建帐目索引失败：") + r.error());
        return {};
    });
}

}  // namespace tw

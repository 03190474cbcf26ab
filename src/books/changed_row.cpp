/*
 * Re-reads one row by its id after a refused save and words the refusal from what it finds; the
 * caller's version changes only when the row still exists.
 */
#include "books/changed_row.h"

#include "store/messenger.h"
#include "store/record_store.h"
#include "store/row_version.h"
#include "store/tables.h"

namespace tw {

Result tell_row_changed(RecordStore& store, const ChangedRow& row,
                        const std::function<QString(const StoredRows&)>& describe,
                        qint64& version) {
    RemovedRows now;
    if (Result r =
            capture_rows(store, row.table, QStringLiteral("%1=?").arg(db::id), {row.id}, now);
        !r) {
        show_failure(row.failed_text, r);
        return r;
    }
    // Checked before front() is used; version keeps its old value here.
    if (now.tables.empty() || now.tables.front().empty()) return refuse(row.gone_text, kErrorTitle);
    const StoredRows& current = now.tables.front();
    version = stored_cell(current, 0, db::row_version).toLongLong();
    return refuse(row_changed_text(row.what, describe(current)), kErrorTitle);
}

}  // namespace tw

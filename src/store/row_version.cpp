/*
 * Tells a save whether its row was written by others since it was loaded. The save updates the row
 * first; check_saved_over then reads the version through the same store and compares.
 */
#include "store/row_version.h"

#include "store/record_store.h"
#include "store/tables.h"

namespace tw {

Result read_row_version(RecordStore& store, const QString& table, qint64 id, qint64& version,
                        bool& found) {
    found = false;
    version = 0;
    // Table names come from the registry only.
    Query q(store,
            QStringLiteral("select %1 from %2 where %3=?").arg(db::row_version, table, db::id),
            {id});
    if (q.next()) {
        found = true;
        version = q.integer(0);
    }
    // A missing row and a failed read both leave `found` false; only this status separates them.
    return q.status();
}

Result check_saved_over(RecordStore& store, const QString& table, qint64 id, qint64 loaded,
                        LoadedRow& state) {
    qint64 now = 0;
    bool found = false;
    if (Result r = read_row_version(store, table, id, now, found); !r) return r;
    // Loaded at version 7, the save's own update makes it 8: Unchanged. Reading 9 means another
    // write: Changed.
    state = !found              ? LoadedRow::Deleted
            : now == loaded + 1 ? LoadedRow::Unchanged
                                : LoadedRow::Changed;
    return {};
}

QString row_changed_text(const QString& what, const QString& current) {
    return QStringLiteral(
               "没有保存：这条%1在你打开之后已被别人修改（另一个窗口或另一台电脑）。\n"
               "它现在是：%2\n你输入的内容还在，再保存一次就以你输入的为准。")
        .arg(what, current);
}

}  // namespace tw

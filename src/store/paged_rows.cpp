/*
 * Reads the ordered ids that a paged list keeps, and builds the source that later fetches one page
 * of its rows.
 */
#include "store/paged_rows.h"

namespace tw {

Result read_ids(RecordStore& store, const QString& source, const QVariantList& params,
                std::vector<qint64>& ids) {
    ids.clear();
    Query q(store, QStringLiteral("select %1 from ").arg(db::id) + source, params);
    while (q.next()) ids.push_back(q.integer(0));
    // The loop also ends on a failed step; only this tells.
    return q.status();
}

QString rows_by_id_source(QLatin1StringView table, size_t count) {
    return QStringLiteral("%1 where %2 in (%3)").arg(table, db::id, placeholders(qsizetype(count)));
}

}  // namespace tw

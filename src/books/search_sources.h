#pragma once
// 查找 in the other lists: each subsystem registers the search of its own list, as it
// registers its schema steps, so the search dialog reaches no table above it.
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "store/result.h"

namespace tw {

class RecordStore;

/// A row that 查找 found.
struct SearchHit {
    QString where;  // the list it is in: 帐目, 礼尚往来, 通讯录, 日记
    qint64 id = 0;
    QString summary;  // one line
};

/// A list's search: its rows of the visible books holding `pattern` (a like pattern with the
/// escape character '\'), appended to `hits`.
using SearchSource =
    std::function<Result(RecordStore& store, const QString& pattern, std::vector<SearchHit>& hits)>;

/// Registers the search of the list `where`; the lists are searched and counted in the order
/// they were registered, and registering a name again replaces its search.
void register_search_source(const QString& where, SearchSource source);
/// The registered lists, in order.
QStringList search_source_names();
/// Every registered list's rows holding `text`; none for empty text.
Result find_registered_hits(RecordStore& store, const QString& text, std::vector<SearchHit>& hits);

/// The common search over one table: rows of the visible books where any `searched` column
/// holds the pattern, newest first, summarised by the `shown` columns (`date_column` shows
/// its day only). A table an older data file lacks has no rows.
struct TableSearch {
    QString where;
    QLatin1StringView table;
    QList<QLatin1StringView> searched;
    QList<QLatin1StringView> shown;
    QLatin1StringView date_column;
};
Result search_table(RecordStore& store, const TableSearch& search, const QString& pattern,
                    std::vector<SearchHit>& hits);

}  // namespace tw

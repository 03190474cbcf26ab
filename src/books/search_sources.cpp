/*
 * Holds one process-wide list of named searches and runs them all for a piece of text.
 * find_registered_hits turns the text into a like pattern and passes it to the sources in turn,
 * which append to one shared vector. search_table can do the work of such a source: it builds one
 * select from a TableSearch and makes a one-line hit of each row.
 */
#include "books/search_sources.h"

#include "books/app_state.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

struct Registered {
    QString where;
    SearchSource source;
};

std::vector<Registered>& registered() {
    // Built on the first call, so a source may register during static initialisation.
    static std::vector<Registered> sources;
    return sources;
}

}  // namespace

void register_search_source(const QString& where, SearchSource source) {
    for (Registered& r : registered())
        if (r.where == where) {
            // Replacing in place keeps the list's position, and with it the order of names and
            // hits.
            r.source = std::move(source);
            return;
        }
    registered().push_back({where, std::move(source)});
}

QStringList search_source_names() {
    QStringList names;
    for (const Registered& r : registered()) names << r.where;
    return names;
}

Result find_registered_hits(RecordStore& store, const QString& text, std::vector<SearchHit>& hits) {
    // Hits gather here first, so a failing source leaves the caller's `hits` untouched. Blank text
    // skips the loop and empties `hits`.
    std::vector<SearchHit> found;
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        const QString pattern = contains_pattern(t);
        for (const Registered& r : registered())
            if (Result res = r.source(store, pattern, found); !res) return res;
    }
    hits = std::move(found);
    return {};
}

Result search_table(RecordStore& store, const TableSearch& search, const QString& pattern,
                    std::vector<SearchHit>& hits) {
    bool exists = false;
    if (Result r = table_exists(store, search.table, exists); !r) return r;
    if (!exists) return {};
    const SqlCondition books = visible_books_condition();
    QStringList likes, columns{db::id};
    // Placeholders bind by position: the visible-books condition comes first in the select, then
    // one pattern per searched column.
    QVariantList params = books.params;
    for (QLatin1StringView col : search.searched) {
        likes << QStringLiteral("%1 like ? escape '\\'").arg(col);
        params << pattern;
    }
    for (QLatin1StringView col : search.shown) columns << col;
    Query q(store,
            QStringLiteral("select %1 from %2 where %3 and (%4) order by %5 desc")
                .arg(columns.join(u','), search.table, books.sql,
                     likes.join(QStringLiteral(" or ")), db::id),
            params);
    while (q.next()) {
        QStringList words;
        for (int i = 0; i < search.shown.size(); ++i) {
            // Column 0 is the id, so shown[i] is read from column i + 1.
            QString w = q.text(i + 1).simplified();
            if (!search.date_column.isEmpty() && search.shown[i] == search.date_column)
                w = w.left(10);  // the day is enough
            if (!w.isEmpty()) words << w;
        }
        hits.push_back({search.where, q.integer(0), words.join(u' ')});
    }
    return q.status();
}

}  // namespace tw

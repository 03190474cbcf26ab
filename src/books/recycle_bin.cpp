/*
 * Keeps rows and balance changes taken out of a book as one bin row, and puts them back later
 * under checks that refuse a clash with the live data. capture_rows collects rows into a
 * RemovedRows, and move_to_bin stores that as JSON text. Restoring runs the other way:
 * decode_bin_rows rebuilds the RemovedRows, swap_rows checks and writes it, and the bin row goes
 * in the same transaction. The load, restore, erase and empty functions for the window work on the
 * current book and show their own messages, while those that are handed a store leave telling the
 * user to the caller.
 */
#include "books/recycle_bin.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "books/app_state.h"
#include "books/ledger_refresh.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

namespace b = db::bin;
namespace a = db::accounts;

// A stored value in the JSON of a bin row: integers and reals as text with a type letter, so
// an amount or an id keeps every digit.
QJsonValue encode(const QVariant& v) {
    // Null stays apart from empty text, which is written as the single letter "t".
    if (!v.isValid() || v.isNull()) return QJsonValue::Null;
    // The test is for the 64-bit type alone. A variant holding a plain int falls through to the
    // text case and would come back as a string, so integers must arrive as qint64.
    if (v.typeId() == QMetaType::LongLong)
        return QStringLiteral("i") + QString::number(v.toLongLong());
    // Seventeen significant digits are enough for a double to read back as the same value: 0.1 is
    // written as r0.10000000000000001.
    if (v.typeId() == QMetaType::Double)
        return QStringLiteral("r") + QString::number(v.toDouble(), 'g', 17);
    return QStringLiteral("t") + v.toString();
}

// The reverse of encode(): "i42" gives a qint64 42 and "t42" the string "42". The types matter
// because swap_rows compares decoded cells with live ones as variants.
QVariant decode(const QJsonValue& j) {
    if (!j.isString()) return QVariant();
    const QString s = j.toString();
    const QString rest = s.mid(1);
    if (s.startsWith(u'i')) return QVariant(rest.toLongLong());
    if (s.startsWith(u'r')) return QVariant(rest.toDouble());
    return QVariant(rest);
}

}  // namespace

// The text is one object with "tables" and "balances". Each table lists its column names once, and
// its rows are plain arrays in that column order, so cells are matched to columns by position
// alone.
QString encode_bin_rows(const RemovedRows& removed) {
    QJsonArray tables;
    for (const StoredRows& t : removed.tables) {
        QJsonArray rows;
        for (const QVariantList& row : t.rows) {
            QJsonArray cells;
            for (const QVariant& v : row) cells.append(encode(v));
            rows.append(cells);
        }
        tables.append(
            QJsonObject{{QStringLiteral("table"), t.table},
                        {QStringLiteral("columns"), QJsonArray::fromStringList(t.columns)},
                        {QStringLiteral("rows"), rows}});
    }
    QJsonArray balances;
    // The account id is written as text and the delta through encode(), so neither depends on how
    // JSON numbers are read; decode_bin_rows must undo the same two forms.
    for (const BalanceChange& c : removed.balances)
        balances.append(QJsonObject{{QStringLiteral("account"), QString::number(c.account)},
                                    {QStringLiteral("name"), c.name},
                                    {QStringLiteral("delta"), encode(QVariant(c.delta))}});
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("tables"), tables},
                                                       {QStringLiteral("balances"), balances}})
                                 .toJson(QJsonDocument::Compact));
}

// Appends to `out`, so callers pass an empty one. After a failure `out` may already hold the
// tables read before the bad one and must not be used. A missing "tables" or "balances" key reads
// as an empty list.
Result decode_bin_rows(const QString& text, RemovedRows& out) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (!doc.isObject())
        return Result::failure(QStringLiteral("回收站记录已损坏：") + error.errorString());
    const QJsonObject o = doc.object();
    for (const QJsonValue& t : o.value(QStringLiteral("tables")).toArray()) {
        StoredRows rows;
        rows.table = t[QStringLiteral("table")].toString();
        for (const QJsonValue& c : t[QStringLiteral("columns")].toArray())
            rows.columns << c.toString();
        for (const QJsonValue& r : t[QStringLiteral("rows")].toArray()) {
            QVariantList row;
            for (const QJsonValue& v : r.toArray()) row << decode(v);
            // Cells have no names of their own, so a row longer or shorter than the column list
            // can't be matched up. Letting it through would also break the indexing by column in
            // stored_cell and swap_rows.
            if (row.size() != rows.columns.size())
                return Result::failure(QStringLiteral("回收站记录已损坏"));
            rows.rows.push_back(row);
        }
        // Only the data file's own tables are ever written back.
        if (!find_table(rows.table)) return Result::failure(QStringLiteral("回收站记录已损坏"));
        // The table name later becomes part of SQL text in swap_rows, where a bound parameter
        // can't stand for it, so it has to be a known table before it gets here.
        out.tables.push_back(std::move(rows));
    }
    for (const QJsonValue& c : o.value(QStringLiteral("balances")).toArray())
        out.balances.push_back({c[QStringLiteral("account")].toString().toLongLong(),
                                c[QStringLiteral("name")].toString(),
                                decode(c[QStringLiteral("delta")]).toDouble()});
    return {};
}

namespace {

// Gives -1 when the rows were captured without an id column; swap_rows fails on that before it
// writes anything.
int id_column(const StoredRows& t) { return int(t.columns.indexOf(QString(db::id))); }

const QString kChangedText = QStringLiteral("记录已在别处修改或删除");
const QString kTakenText = QStringLiteral("记录已经存在（可能已还原过）");

// Tables whose rows a book tells apart by name: a restore may not bring back a second one.
struct NamedTable {
    QLatin1StringView table;
    QLatin1StringView name;
    const char16_t* taken;  // the refusal, with the name for %1
};
const NamedTable kNamedTables[] = {
    {db::accounts::table, db::accounts::account, u"已经有名为“%1”的支付帐户"},
    {db::contacts::table, db::contacts::person, u"通讯录中已经有“%1”"},
};

// The text of the first row of `wanted` whose name a live row of its book already uses
// (other than the rows in `held`, which the swap removes); empty when there is none.
Result name_taken(RecordStore& store, const RemovedRows& wanted,
                  const QHash<QString, QSet<qint64>>& held, QString& refusal) {
    // The Result tells of query failures alone. A name clash is a success with `refusal` filled
    // in, so the caller has to look at both.
    for (const StoredRows& t : wanted.tables)
        for (const NamedTable& named : kNamedTables) {
            if (t.table != named.table) continue;
            const qsizetype name_at = t.columns.indexOf(QString(named.name));
            const qsizetype book_at = t.columns.indexOf(QString(db::book));
            const int id_at = id_column(t);
            // Without a name and a book column there is nothing to compare, so the rows pass.
            if (name_at < 0 || book_at < 0) continue;
            for (const QVariantList& row : t.rows) {
                const QString name = row[name_at].toString().trimmed();
                // The name is compared trimmed on the stored side here, and the blanks to ignore
                // on the live side are bound as kNameBlanks just before it. The order of the
                // parameters follows the placeholders: book, blanks, name.
                Query q(
                    store,
                    QStringLiteral("select %1 from %2 where %3=? and %4")
                        .arg(db::id, t.table, db::book, trimmed_name_matches(store, named.name)),
                    {row[book_at], kNameBlanks, name});
                bool taken = false;
                // Several live rows may match, so the loop goes on past those that don't count:
                // rows the swap is about to delete, and the row with the same id. With id 7 in
                // `held` and matches 7 and 12, row 7 is passed over and 12 makes the name taken.
                while (!taken && q.next())
                    taken = !held.value(t.table).contains(q.integer(0)) &&
                            (id_at < 0 || q.integer(0) != row[id_at].toLongLong());
                if (Result r = q.status(); !r) return r;
                if (taken) {
                    refusal = QString::fromUtf16(named.taken).arg(name);
                    return {};
                }
            }
        }
    return {};
}

}  // namespace

// `row` must be below t.rows.size(); only a missing column is handled.
QVariant stored_cell(const StoredRows& t, size_t row, QLatin1StringView column) {
    const qsizetype at = t.columns.indexOf(QString(column));
    return at < 0 ? QVariant() : t.rows[row][at];
}

// An integer cell goes through from_currency. Any other type is read as a number counted in
// ten-thousandths, so 125000.0 gives 12.5. A null or missing cell gives 0.
double stored_money(const StoredRows& t, size_t row, QLatin1StringView column) {
    const QVariant v = stored_cell(t, row, column);
    return v.typeId() == QMetaType::LongLong ? from_currency(v.toLongLong())
                                             : v.toDouble() / 10000.0;
}

// The texts come first and the amounts after them, whatever their order in the table. simplified()
// closes the gaps that empty cells leave and turns line breaks into blanks, so the summary stays
// on one line.
QString stored_summary(const StoredRows& t, size_t row,
                       std::initializer_list<QLatin1StringView> columns,
                       std::initializer_list<QLatin1StringView> money) {
    QStringList parts;
    for (QLatin1StringView c : columns) parts << stored_cell(t, row, c).toString();
    for (QLatin1StringView c : money) parts << number_text(stored_money(t, row, c));
    return parts.join(u' ').simplified();
}

// A table entry without rows counts as nothing, but a single balance change makes the whole
// non-empty, even with no rows.
bool RemovedRows::empty() const {
    for (const StoredRows& t : tables)
        if (!t.empty()) return false;
    return balances.empty();
}

// Can be called repeatedly on one `out`: rows of a table already there join its entry, and a query
// without matches adds no entry. Duplicates are not dropped, so calls for the same table should
// match different rows. On failure the rows read so far stay in `out`.
Result capture_rows(RecordStore& store, const QString& table, const QString& where,
                    const QVariantList& params, RemovedRows& out) {
    Query q(store,
            QStringLiteral("select * from %1 where %2 order by %3").arg(table, where, db::id),
            params);
    StoredRows* rows = nullptr;
    for (StoredRows& t : out.tables)
        if (t.table == table) rows = &t;
    while (q.next()) {
        if (!rows) {
            out.tables.push_back({table, {}, {}});
            // The pointer is taken after push_back, which may move the vector's elements. Nothing
            // is added to out.tables afterwards in this call, so it stays valid.
            rows = &out.tables.back();
        }
        // The column names are taken once, from the first row. Later calls for the same table rely
        // on "select *" giving the same columns in the same order.
        if (rows->columns.isEmpty())
            for (int i = 0; i < q.column_count(); ++i) rows->columns << q.column_name(i);
        QVariantList row;
        for (int i = 0; i < q.column_count(); ++i) row << q.stored_value(i);
        rows->rows.push_back(std::move(row));
    }
    return q.status();
}

Result capture_rows_by_id(RecordStore& store, const QString& table, const std::vector<qint64>& ids,
                          RemovedRows& out) {
    // Each chunk's `terms` serve as the where clause. The chunks all land in the same table entry,
    // so rows are ordered by id within a chunk but not across chunks.
    return for_each_chunk(ids, [&](const QString& terms, const QVariantList& chunk) {
        return capture_rows(store, table, terms, chunk, out);
    });
}

Result move_to_bin(RecordStore& store, const QString& book, const QString& kind,
                   const QString& summary, const RemovedRows& removed, qint64* bin_id,
                   const QDateTime& deleted) {
    if (Result r =
            store.execute(QStringLiteral("insert into %1 (%2,%3,%4,%5,%6) values (?,?,?,?,?)")
                              .arg(b::table, b::book, b::kind, b::deleted, b::summary, b::rows),
                          {book, kind, stored_time_text(deleted), summary.simplified(),
                           encode_bin_rows(removed)});
        !r)
        return r;
    // The id has to be read before another insert on this store replaces it. `bin_id` is left
    // alone when the insert failed.
    if (bin_id) *bin_id = store.last_insert_id();
    return {};
}

// Works in two passes: it reads and changes the decoded snapshots in memory, then writes back
// those that changed. One snapshot that can't be decoded stops the call before anything is
// written. Integers in `set` must be qint64 variants, or encode() stores them as text.
Result update_bin_rows(RecordStore& store, const QString& book, QLatin1StringView table,
                       const ColumnValues& match, const ColumnValues& set) {
    // New texts wait here until the query's block has closed, so the bin table is not updated
    // while it is still being read.
    std::vector<std::pair<qint64, QString>> changed;
    {
        Query q(store,
                QStringLiteral("select %1,%2 from %3 where %4=?")
                    .arg(b::id, b::rows, b::table, b::book),
                {book});
        while (q.next()) {
            RemovedRows removed;
            if (Result r = decode_bin_rows(q.text(1), removed); !r) return r;
            bool any = false;
            for (StoredRows& t : removed.tables) {
                if (t.table != table) continue;
                for (QVariantList& row : t.rows) {
                    // All pairs of `match` must hold, and a column the snapshot lacks counts as no
                    // match. An empty `match` therefore takes in every held row of the table.
                    bool matches = true;
                    for (const auto& [column, value] : match) {
                        const qsizetype at = t.columns.indexOf(QString(column));
                        matches =
                            matches && at >= 0 &&
                            row[at].toString().compare(value.toString(), Qt::CaseInsensitive) == 0;
                    }
                    if (!matches) continue;
                    for (const auto& [column, value] : set) {
                        const qsizetype at = t.columns.indexOf(QString(column));
                        // A column the snapshot lacks is skipped, not added, so rows and column
                        // list keep the same length.
                        if (at >= 0) row[at] = value;
                    }
                    any = true;
                }
            }
            if (any) changed.push_back({q.integer(0), encode_bin_rows(removed)});
        }
        if (Result r = q.status(); !r) return r;
    }
    for (const auto& [id, rows] : changed)
        if (Result r = store.execute(
                QStringLiteral("update %1 set %2=? where %3=?").arg(b::table, b::rows, b::id),
                {rows, id});
            !r)
            return r;
    return {};
}

// All checks come before the first write, and the first one that fails decides the message. To
// undo an edit of row 7, `now` holds the edited row 7 and `wanted` the old one: the live row is
// compared with `now`, deleted, and the old one inserted under the same id. With `sign` -1, a
// delta of +50 takes 50 off the account again.
Result swap_rows(RecordStore& store, const QString& book, const RemovedRows& now,
                 const RemovedRows& wanted, const std::vector<BalanceChange>& balances, int sign,
                 RestoreRefusal& refusal) {
    // Sets refusal.text as well as failing. Database errors return without it, which is how
    // restore_from_bin tells "can't be restored" from "something broke".
    auto refuse_with = [&](const QString& text) {
        refusal.text = text;
        return Result::failure(text);
    };
    QHash<QString, QSet<qint64>> held;  // ids `now` holds, per table
    for (const StoredRows& t : now.tables) {
        const int at = id_column(t);
        if (at < 0) return Result::failure(QStringLiteral("记录没有编号"));
        for (const QVariantList& row : t.rows) {
            // Selecting the snapshot's own columns in its own order makes result column i line up
            // with row[i] in the comparison below.
            Query q(store,
                    QStringLiteral("select %1 from %2 where %3=?")
                        .arg(t.columns.join(u','), t.table, db::id),
                    {row[at]});
            // No row can mean a failed query or a row that is gone; only the second is a refusal.
            if (!q.next()) {
                if (Result r = q.status(); !r) return r;
                return refuse_with(kChangedText);
            }
            for (int i = 0; i < row.size(); ++i)
                if (q.stored_value(i) != row[i]) return refuse_with(kChangedText);
            held[t.table].insert(row[at].toLongLong());
        }
    }
    for (const StoredRows& t : wanted.tables) {
        const int at = id_column(t);
        if (at < 0) return Result::failure(QStringLiteral("记录没有编号"));
        for (const QVariantList& row : t.rows) {
            // This id is in use now but is freed by the deletes below, so finding it live is no
            // clash.
            if (held.value(t.table).contains(row[at].toLongLong())) continue;
            Query q(store,
                    QStringLiteral("select count(*) from %1 where %2=?").arg(t.table, db::id),
                    {row[at]});
            // count(*) gives one row even when nothing matches, so a missing row here means the
            // query failed.
            if (!q.next()) return q.status();
            if (q.integer(0) != 0) return refuse_with(kTakenText);
        }
    }
    {
        QString taken;
        if (Result r = name_taken(store, wanted, held, taken); !r) return r;
        if (!taken.isEmpty()) return refuse_with(taken);
    }
    // An update that matches no account would change nothing and report no error, so the balance
    // would be lost quietly. The book is checked here because the update further down goes by
    // account id alone.
    for (const BalanceChange& c : balances) {
        Query q(store,
                QStringLiteral("select count(*) from %1 where %2=? and %3=?")
                    .arg(a::table, a::id, a::book),
                {c.account, book});
        if (!q.next()) return q.status();
        if (q.integer(0) == 0)
            return refuse_with(QStringLiteral("支付帐户“%1”已不存在").arg(c.name));
    }
    // Deletes have to come before the inserts, since `wanted` may bring back the same ids.
    for (const StoredRows& t : now.tables) {
        const int at = id_column(t);
        for (const QVariantList& row : t.rows)
            if (Result r = store.execute(
                    QStringLiteral("delete from %1 where %2=?").arg(t.table, db::id), {row[at]});
                !r)
                return r;
    }
    for (const StoredRows& t : wanted.tables)
        for (const QVariantList& row : t.rows)
            if (Result r =
                    store.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(t.table, t.columns.join(u','), placeholders(row.size())),
                                  row);
                !r)
                return r;
    // One statement each, so another copy's change to the same account is never overwritten.
    for (const BalanceChange& c : balances)
        if (Result r = store.execute(QStringLiteral("update %1 set %2=coalesce(%2,0)+? where %3=?")
                                         .arg(a::table, a::balance, a::id),
                                     {sign * c.delta, c.account});
            !r)
            return r;
    return {};
}

// The order of the cells must follow kTitles, and the time is cut to minutes for display.
QStringList RecycleBinForm::row_cells(size_t row) const {
    const BinRow& r = rows[row];
    return {r.kind, r.deleted.toString(QStringLiteral("yyyy-MM-dd HH:mm")), r.summary};
}

Result load_recycle_bin(RecycleBinForm& form) {
    // Only what the list shows: a bin row's stored rows may be long.
    auto read = [](RecordStore& store, const QVariantList& ids, std::vector<BinRow>& rows) {
        Query q(
            store,
            QStringLiteral("select %1,%2,%3,%4 from %5 where %1 in (%6)")
                .arg(b::id, b::kind, b::deleted, b::summary, b::table, placeholders(ids.size())),
            ids);
        while (q.next())
            rows.push_back({q.integer(0), q.text(1), parse_stored_time(q.text(2)), q.text(3)});
        return q.status();
    };
    // The order is set in this tail, not in `read`, which selects by id without one. The id breaks
    // ties, so of two items deleted at the same stored time the one with the higher id comes
    // first.
    if (Result r = form.rows.fill(QStringLiteral("%1 where %2=? order by %3 desc, %4 desc")
                                      .arg(b::table, b::book, b::deleted, b::id),
                                  {app_state().book_name}, read);
        !r) {
        show_store_failure(r);
        return r;
    }
    return {};
}

// The bin row is deleted in the same transaction as the restore, so an item can't be both live
// again and still in the bin. restore_from_bin calls this inside a transaction of its own, so
// in_transaction has to nest.
Result restore_bin_item(RecordStore& store, const QString& book, qint64 id,
                        RestoreRefusal& refusal) {
    return in_transaction(store, [&]() -> Result {
        QString text;
        {
            // The book is part of the condition: an id that belongs to another book is refused as
            // no longer in the bin.
            Query q(store,
                    QStringLiteral("select %1 from %2 where %3=? and %4=?")
                        .arg(b::rows, b::table, b::id, b::book),
                    {id, book});
            if (!q.next()) {
                if (Result r = q.status(); !r) return r;
                refusal.text = QStringLiteral("该项已不在回收站中");
                return Result::failure(refusal.text);
            }
            text = q.text(0);
        }
        RemovedRows removed;
        if (Result r = decode_bin_rows(text, removed); !r) return r;
        // `now` is empty, so nothing live is replaced and any live row that has one of the
        // restored ids leads to a refusal. The sign -1 takes back the balance changes the deletion
        // made.
        if (Result r = swap_rows(store, book, {}, removed, removed.balances, -1, refusal); !r)
            return r;
        return store.execute(QStringLiteral("delete from %1 where %2=?").arg(b::table, b::id),
                             {id});
    });
}

namespace {

// Copies: the list's pages may be read again while the items are handled.
std::vector<BinRow> picked(const RecycleBinForm& form, const std::vector<int>& rows) {
    std::vector<BinRow> out;
    // Row numbers outside the list are dropped without a word; callers see the result as a shorter
    // or empty list.
    for (int row : rows)
        if (row >= 0 && row < int(form.rows.size())) out.push_back(form.rows[size_t(row)]);
    return out;
}

const QString kPickText = QStringLiteral("最少要选择1个项目！");

}  // namespace

// Wraps the items in one outer transaction, so a failure in the last item also takes back the ones
// before it.
Result restore_from_bin(RecycleBinForm& form, const std::vector<int>& rows) {
    const std::vector<BinRow> items = picked(form, rows);
    if (items.empty()) return refuse(kPickText);
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) return r;
    const QString book = app_state().book_name;
    QString refused;  // which item, and why
    const Result done = in_transaction(store, [&]() -> Result {
        // Items go in the order given, and each one sees what the earlier ones restored. Of two
        // deleted contacts with the same name, the first goes in, the second then finds the name
        // taken, and neither is restored.
        for (const BinRow& item : items) {
            RestoreRefusal refusal;
            if (Result r = restore_bin_item(store, book, item.id, refusal); !r) {
                // Both texts go into one arg() call, so a "%2" inside a summary is not taken for a
                // placeholder.
                if (refusal.refused())
                    refused = QStringLiteral("无法还原“%1”：%2，没有还原任何项目。")
                                  .arg(item.summary, refusal.text);
                return r;
            }
        }
        return {};
    });
    // A refusal names the item and the reason, other failures get the general message, and the
    // ledger list is refreshed only on success.
    if (!refused.isEmpty()) {
        messenger().show(refused, kErrorTitle);
    } else if (!done) {
        show_failure(QStringLiteral("还原失败！"), done);
    } else {
        messenger().show(QStringLiteral("还原成功！"), QStringLiteral("恭喜"));
        refresh_ledger_list();
    }
    (void)load_recycle_bin(form);  // a failure was told
    return refused.isEmpty() ? done : Result::failure(refused);
}

namespace {

Result erase_bin_rows(RecycleBinForm& form, const QString& where, const QVariantList& params,
                      const QString& question) {
    // Answering no gives a failure with kCancelledText, before the store is opened and without
    // reloading the list.
    if (!messenger().ask(question, QStringLiteral("提示"))) return Result::failure(kCancelledText);
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) return r;
    // The brackets around `where` matter: "and" binds tighter than "or", so without them "book=?
    // and id=? or id=?" would erase the second id from whatever book holds it. The book's value is
    // bound first, ahead of `params`.
    const Result done = store.execute(
        QStringLiteral("delete from %1 where %2=? and (%3)").arg(b::table, b::book, where),
        QVariantList{app_state().book_name} + params);
    if (!done) show_failure(QStringLiteral("删除失败！"), done);
    (void)load_recycle_bin(form);  // a failure was told
    return done;
}

}  // namespace

Result erase_from_bin(RecycleBinForm& form, const std::vector<int>& rows) {
    const std::vector<BinRow> items = picked(form, rows);
    if (items.empty()) return refuse(kPickText);
    QStringList terms;
    QVariantList ids;
    // One "id=?" term and one value per item, in the same order; two picked items give two terms
    // joined by "or".
    for (const BinRow& item : items) {
        terms << QStringLiteral("%1=?").arg(b::id);
        ids << item.id;
    }
    return erase_bin_rows(form, terms.join(QStringLiteral(" or ")), ids,
                          QStringLiteral("彻底删除后不能再还原，确定要删除吗？"));
}

Result empty_recycle_bin(RecycleBinForm& form) {
    if (form.rows.empty()) return refuse(QStringLiteral("回收站是空的。"));
    // The condition 1=1 leaves the book as the sole limit, so items that reached the bin after the
    // list was read go too.
    return erase_bin_rows(form, QStringLiteral("1=1"), {},
                          QStringLiteral("清空后回收站中的项目都不能再还原，确定要清空吗？"));
}

Result purge_recycle_bin(RecordStore& store, const QDate& today) {
    // Times are compared in their stored form, so the texts from stored_date_text and
    // stored_time_text must sort in time order. With kBinDays at 30, a purge on 31 March has 1
    // March as its cutoff.
    return store.execute(
        QStringLiteral("delete from %1 where %2=? and %3<?").arg(b::table, b::book, b::deleted),
        {app_state().book_name, stored_date_text(today.addDays(-kBinDays))});
}

Result step_recycle_bin() { return ensure_store_table(b::table); }

}  // namespace tw

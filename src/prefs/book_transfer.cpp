/*
 * Copies every book, with its rows in all registered tables, from one record store into another,
 * and takes passwords out of server addresses or puts them back. transfer_books checks the form,
 * connects, and hands over to upload_books or download_books; both go through copy_books, which
 * runs one BookCopier. The copier works in stages that share a map from old to new row numbers:
 * rows that others link to go first and fill the map, the rest are then written with their links
 * translated. A comparison of counts and money ends the copy inside the target's transaction, so a
 * mismatch undoes everything.
 */
#include "prefs/book_transfer.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "books/name_list.h"
#include "books/recycle_bin.h"
#include "prefs/backup.h"
#include "prefs/data_file_password.h"
#include "store/data_file_copy.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/server_books.h"
#include "store/settings.h"
#include "store/store_choice.h"
#include "store/tables.h"

namespace tw {
namespace {

namespace e = db::entries;
namespace p = db::pending;

// Bound values per insert, well within any engine's limit.
constexpr qsizetype kValuesPerStatement = 400;

// Tables whose rows other rows name by id: copied a row at a time to learn the new ids.
bool is_numbered(const QString& table) {
    // Tables missing here are copied in batches, and their rows' new numbers are not recorded. A
    // table whose id starts to be used as a link must be added here as well as in relink_row, or
    // its links become null.
    return table == db::accounts::table || table == db::gifts::table || table == p::table ||
           table == db::recurring::table;
}

// What the user calls a table, for the check's message.
QString table_label(const QString& table) {
    static const QHash<QString, QString> labels{
        {e::table, QStringLiteral("收支帐目")},
        {db::categories::table, QStringLiteral("收支分类")},
        {db::books::table, QStringLiteral("帐本")},
        {p::table, QStringLiteral("预结算")},
        {db::diary::table, QStringLiteral("日记")},
        {db::security::table, QStringLiteral("密码问题")},
        {db::gifts::table, QStringLiteral("礼金")},
        {db::contacts::table, QStringLiteral("通讯录")},
        {db::accounts::table, QStringLiteral("支付帐户")},
        {db::recurring::table, QStringLiteral("周期帐目")},
        {db::bills::table, QStringLiteral("帐单导入")},
        {db::budgets::table, QStringLiteral("预算")},
        {db::bin::table, QStringLiteral("回收站")},
    };
    // A table without a label appears under its stored name, so the check's message still says
    // where the counts differ.
    return labels.value(table, table);
}

// The columns of `table` other than id, in the registry's order. Not the row version: copied
// rows are new rows of the target, whose versions count the writes made there.
QStringList data_columns(const QString& table) {
    // The position of a name in this list is also the position of its value in every row the
    // copier builds, so select, insert and indexOf lookups must all use this same list.
    QStringList out;
    for (const db::Column& c : db::all_columns())
        if (c.table == table && c.name != db::id && c.name != db::row_version) out << c.name;
    return out;
}

// Both kinds are summed by the check, but Currency is compared as whole units and Double as a
// sorted sum, which is why is_currency is asked again per column.
QStringList money_columns(const QString& table) {
    QStringList out;
    for (const db::Column& c : db::all_columns())
        if (c.table == table &&
            (c.type == QLatin1StringView("Currency") || c.type == QLatin1StringView("Double")))
            out << c.name;
    return out;
}

bool is_currency(const QString& table, const QString& column) {
    for (const db::Column& c : db::all_columns())
        if (c.table == table && c.name == column) return c.type == QLatin1StringView("Currency");
    // A column the registry does not know counts as not currency.
    return false;
}

// The new number of every copied row, and of every row the recycle bin holds, per table.
class IdMap {
  public:
    // A second add for the same table and old number would replace the first; reserve_held_ids
    // asks has() beforehand to avoid that.
    void add(const QString& table, qint64 from, qint64 to) { ids_[table].insert(from, to); }
    bool has(const QString& table, qint64 from) const { return ids_.value(table).contains(from); }
    /// 0 when the row was not copied.
    qint64 find(const QString& table, qint64 from) const {
        return ids_.value(table).value(from, 0);
    }

  private:
    QHash<QString, QHash<qint64, qint64>> ids_;
};

// A link to a row of `table`: the row's new number, or nothing when it names no copied row
// (kept, it could name an unrelated row on the target). Empty and 0 mean no link.
QVariant relinked(const IdMap& ids, QLatin1StringView table, const QVariant& value, bool as_text) {
    // Null, text that is no number, and 0 pass through unchanged. With old row 7 copied as 52, "7"
    // becomes the text "52" or the number 52, depending on as_text; if 7 is not in the map the
    // result is null.
    if (value.isNull()) return value;
    bool number = false;
    const qint64 old = value.toString().trimmed().toLongLong(&number);
    if (!number || old == 0) return value;
    const qint64 now = ids.find(table, old);
    // Relies on 0 never being a real row number, since find() uses it for "not copied".
    if (now == 0) return QVariant();
    return as_text ? QVariant(QString::number(now)) : QVariant(now);
}

// A split group's code is the number of its first item, so it follows that item.
QString relinked_note(const IdMap& ids, const QString& note) {
    static const QRegularExpression marker(QRegularExpression::escape(p::split_marker_start) +
                                           QStringLiteral("(\\d+)") +
                                           QRegularExpression::escape(p::split_marker_end));
    // Skips the regular expression for the many notes that can hold no code.
    if (!note.contains(p::split_marker_start)) return note;
    QString out;
    qsizetype at = 0;
    // Only the digits are replaced; markers and surrounding text are taken over as they stand. If
    // item 12 became 80, the text up to the digits is copied, 80 is added, and copying resumes
    // behind the old digits.
    for (auto it = marker.globalMatch(note); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qint64 now = ids.find(p::table, m.captured(1).toLongLong());
        out += note.mid(at, m.capturedStart(1) - at);
        // Unlike a link column, a code with no new number keeps its old digits, so the marker
        // stays well formed.
        out += now ? QString::number(now) : m.captured(1);
        at = m.capturedEnd(1);
    }
    return out + note.mid(at);
}

// Every link a row of `table` holds to another row. A table that gains a link to another
// row's id adds it here.
void relink_row(const IdMap& ids, const QString& table, const QStringList& columns,
                QVariantList& row) {
    // A column that the row does not have is passed over. This matters for recycle bin rows, which
    // bring their own column list instead of the registry's.
    auto relink = [&](QLatin1StringView column, QLatin1StringView to, bool as_text) {
        if (const qsizetype i = columns.indexOf(QString(column)); i >= 0)
            row[i] = relinked(ids, to, row[i], as_text);
    };
    auto renote = [&](QLatin1StringView column) {
        if (const qsizetype i = columns.indexOf(QString(column)); i >= 0 && !row[i].isNull())
            row[i] = relinked_note(ids, row[i].toString());
    };
    // Only entries and pending items hold links; rows of other tables leave this function
    // unchanged.
    if (table == e::table) {
        relink(e::gift, db::gifts::table, true);
        relink(e::pending_item, p::table, false);
        relink(e::recurring, db::recurring::table, false);
        renote(e::note);
    } else if (table == p::table) {
        renote(p::note);
    }
}

// A name list (gx, wk) with only the names of `books`.
QString kept_names(const QString& list, const QStringList& books) {
    // Names keep the spelling they have in the list, and each one is followed by the separator,
    // the last included. No match gives an empty string.
    QString out;
    for (const QString& name : split_name_list(list))
        if (std::any_of(books.begin(), books.end(),
                        [&](const QString& b) { return same_book_name(b, name); }))
            out += name + kNameSeparator;
    return out;
}

// Row count and money of one book in one table.
struct BookTotals {
    qint64 rows = 0;
    // Whole numbers add up exactly, so the order in which rows are read cannot change the total:
    // 12.3456 is held as 123456.
    std::vector<qint64> currency;              // per money column, in 1/10000
    std::vector<std::vector<double>> doubles;  // per money column, every value
};

// Taken by value because it is sorted here. Each addition of doubles rounds, so 0.1+0.2+0.3 and
// 0.3+0.2+0.1 differ in the last digit, and the two stores may return their rows in different
// orders.
double ordered_sum(std::vector<double> values) {
    // The same values summed in the same order give the same double on both sides.
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double v : values) sum += v;
    return sum;
}

// For messages only; the comparison itself never uses this rounded text.
QString money_text(double value) { return QString::number(value, 'f', 4); }

// Carries the state of a single copy: the book list, the number map and the held rows only grow,
// so an instance serves one call of copy(). The two stores are held by reference and must outlive
// it.
class BookCopier {
  public:
    BookCopier(RecordStore& source, RecordStore& target) : source_(source), target_(target) {}

    // The order of stages is binding. Numbered tables and the numbers reserved for the recycle bin
    // must both be in the map before any link is translated, because a link or split code can name
    // a row from either. The check comes last so that it sees all the writes.
    Result copy(BookCopyReport& report) {
        // A data file made by its first start lacks the tables later starts add: it has no
        // rows there. A target without one fails as soon as a row is written to it.
        for (const TableInfo& t : tables()) {
            bool there = false;
            if (Result r = table_exists(source_, t.name, there); !r) return r;
            if (there) in_source_.insert(t.name);
            if (Result r = table_exists(target_, t.name, there); !r) return r;
            if (there) in_target_.insert(t.name);
        }
        // A source without the books table and one whose table names no book get the same answer,
        // before a transaction is opened on either store.
        if (!in_source_.contains(db::books::table)) return Result::failure(kNoBooksText);
        if (Result r = read_books(); !r) return r;
        if (books_.isEmpty()) return Result::failure(kNoBooksText);
        // The source is read in one transaction too, so its rows agree with each other.
        return in_transaction(source_, [&]() -> Result {
            return in_transaction(target_, [&]() -> Result {
                // Must precede the first write: afterwards the target would hold these names
                // because of the copy itself. It also lets the check treat every target row under
                // these names as a copied one.
                if (Result r = refuse_taken_names(); !r) return r;
                if (Result r = copy_book_rows(); !r) return r;
                for (const TableInfo& t : tables())
                    if (is_numbered(t.name))
                        if (Result r = copy_numbered(t.name); !r) return r;
                if (Result r = reserve_held_ids(); !r) return r;
                if (Result r = relink_split_codes(); !r) return r;
                for (const TableInfo& t : tables())
                    if (t.name != db::books::table && t.name != db::bin::table &&
                        !is_numbered(t.name))
                        if (Result r = copy_table(t.name); !r) return r;
                if (Result r = copy_bin_rows(); !r) return r;
                if (Result r = drop_stale_grants(); !r) return r;
                if (Result r = check(); !r) return r;
                // Filled only after the check has passed, so a copy that fails earlier leaves the
                // caller's report untouched.
                report.books = books_;
                report.rows = written_;
                return {};
            });
        });
    }

  private:
    // For three books the condition has three placeholders, so every statement using it must bind
    // book_values(), and books_ must not change between the two calls. An empty list is ruled out
    // in copy().
    QString of_books() const {
        return QStringLiteral("%1 in (%2)").arg(db::book, placeholders(books_.size()));
    }
    QVariantList book_values() const {
        QVariantList out;
        for (const QString& b : books_) out << b;
        return out;
    }
    // The id is result column 0 and the data columns start at 1, which is why the reading loops
    // begin at 1. Ordering by id makes the target's new rows follow the source's order.
    QString select_rows(const QString& table, const QStringList& columns) const {
        return QStringLiteral("select %1,%2 from %3 where %4 order by %1")
            .arg(db::id, columns.join(u','), table, of_books());
    }

    Result read_books() {
        Query q(source_, QStringLiteral("select %1 from %2 order by %3")
                             .arg(db::books::book, db::books::table, db::books::id));
        // Rows with a null or empty name are passed over, so they are not copied as books. The
        // order read here is the order of the report.
        while (q.next())
            if (!q.is_null(0) && !q.text(0).isEmpty()) books_ << q.text(0);
        return q.status();
    }

    Result refuse_taken_names() {
        for (const TableInfo& t : tables()) {
            if (!in_target_.contains(t.name)) continue;
            // One hit per table is enough to refuse the whole copy, so no more is fetched.
            Query q(target_,
                    QStringLiteral("select %1 from %2 where %3 limit 1")
                        .arg(t.book_column, t.name, of_books()),
                    book_values());
            if (q.next()) {
                const QString taken = q.text(0);
                // The target may spell the name in another letter case; the message then uses the
                // source's spelling, which the user knows from the books being copied. The
                // target's spelling is the fallback.
                for (const QString& b : books_)
                    if (same_book_name(b, taken)) return Result::failure(kBookTakenText.arg(b));
                return Result::failure(kBookTakenText.arg(taken));
            }
            if (Result r = q.status(); !r) return r;
        }
        return {};
    }

    Result insert(const QString& table, const QStringList& columns,
                  const std::vector<QVariantList>& rows) {
        // With 12 columns, 400 / 12 gives 33 rows per statement, so 70 rows go out as 33, 33 and
        // 4. The inner max avoids a division by zero, the outer one sends a very wide table one
        // row at a time.
        const qsizetype per_statement =
            std::max<qsizetype>(1, kValuesPerStatement / std::max<qsizetype>(1, columns.size()));
        const QString head =
            QStringLiteral("insert into %1 (%2) values ").arg(table, columns.join(u','));
        // An empty list of rows runs no statement and succeeds, so callers need not test for a
        // last batch with nothing in it.
        for (size_t at = 0; at < rows.size(); at += size_t(per_statement)) {
            const size_t n = std::min(size_t(per_statement), rows.size() - at);
            QVariantList values;
            // The values are joined row after row, matching the order of the placeholder groups.
            for (size_t i = at; i < at + n; ++i) values += rows[i];
            if (Result r =
                    target_.execute(head + placeholder_rows(columns.size(), qsizetype(n)), values);
                !r)
                return r;
            written_ += qint64(n);
        }
        return {};
    }

    Result copy_book_rows() {
        namespace b = db::books;
        const QStringList columns = data_columns(b::table);
        // Either index is -1 when the registry lacks the column, and the list is then left alone.
        const qsizetype gx = columns.indexOf(QString(b::granted_by));
        const qsizetype wk = columns.indexOf(QString(b::viewing));
        std::vector<QVariantList> rows;
        Query q(source_, select_rows(b::table, columns), book_values());
        while (q.next()) {
            QVariantList row;
            // Dropping the id at position 0 makes row[i] belong to columns[i].
            for (int i = 1; i < q.column_count(); ++i) row << q.stored_value(i);
            // Sharing stays among the copied books: a name of another book could be a
            // stranger's on the target.
            for (qsizetype list : {gx, wk})
                if (list >= 0 && !row[list].isNull())
                    row[list] = kept_names(row[list].toString(), books_);
            rows.push_back(std::move(row));
        }
        if (Result r = q.status(); !r) return r;
        return insert(b::table, columns, rows);
    }

    // Each row has its own insert because last_insert_id() tells only about the latest one;
    // batching here would lose the pairs of old and new numbers that every later stage needs.
    Result copy_numbered(const QString& table) {
        if (!in_source_.contains(table)) return {};
        const QStringList columns = data_columns(table);
        const QString insert_row =
            QStringLiteral("insert into %1 (%2) values (%3)")
                .arg(table, columns.join(u','), placeholders(columns.size()));
        const qsizetype note = table == p::table ? columns.indexOf(QString(p::note)) : -1;
        Query q(source_, select_rows(table, columns), book_values());
        while (q.next()) {
            QVariantList row;
            for (int i = 1; i < q.column_count(); ++i) row << q.stored_value(i);
            if (Result r = target_.execute(insert_row, row); !r) return r;
            const qint64 id = target_.last_insert_id();
            ids_.add(table, q.integer(0), id);
            ++written_;
            // The note is written with its old codes for now, since it may name an item that has
            // not been copied yet. It is remembered under the row's new number for
            // relink_split_codes.
            if (note >= 0 && row[note].toString().contains(p::split_marker_start))
                split_notes_.push_back({id, row[note].toString()});
        }
        return q.status();
    }

    // The recycle bin puts its rows back under their own numbers, so each needs a number that
    // no row takes on the target: one is drawn for it, as an insert would, and left free.
    Result reserve_held_ids() {
        if (!in_source_.contains(db::bin::table)) return {};
        const QStringList columns = data_columns(db::bin::table);
        // Position of the column that holds the removed rows in encoded form; copy_bin_rows writes
        // the translated rows back to the same place.
        const qsizetype rows_at = columns.indexOf(QString(db::bin::rows));
        Query q(source_, select_rows(db::bin::table, columns), book_values());
        while (q.next()) {
            HeldBin bin;
            for (int i = 1; i < q.column_count(); ++i) bin.row << q.stored_value(i);
            // A damaged bin row goes as it is: it cannot be restored on either side.
            bin.damaged = !decode_bin_rows(bin.row[rows_at].toString(), bin.removed);
            // Drops whatever the failed decoding left behind, so the loops below find nothing to
            // reserve for this row.
            if (bin.damaged) bin.removed = {};
            for (const StoredRows& t : bin.removed.tables) {
                const qsizetype id_at = t.columns.indexOf(QString(db::id));
                const qsizetype book_at = t.columns.indexOf(QString(db::book));
                // Rows stored without an id have no number to keep, so none is drawn.
                if (id_at < 0) continue;
                for (const QVariantList& row : t.rows) {
                    const qint64 old = row[id_at].toLongLong();
                    // A number that already has a partner is not drawn again: the same row held in
                    // two bin entries, or one also copied as a live row, ends up with one number
                    // everywhere.
                    if (ids_.has(t.table, old)) continue;
                    // The temporary row needs some book name; it is deleted straight away, so the
                    // first copied book serves when the stored row names none.
                    const QVariant book = book_at >= 0 ? row[book_at] : QVariant(books_.first());
                    if (Result r = target_.execute(
                            QStringLiteral("insert into %1 (%2) values (?)").arg(t.table, db::book),
                            {book});
                        !r)
                        return r;
                    // Must be read before the next insert. If the bin holds row 7 and the target
                    // draws 41, the temporary row 41 is deleted and the map keeps 7 to 41, which
                    // copy_bin_rows uses to renumber the stored row.
                    const qint64 drawn = target_.last_insert_id();
                    if (Result r = target_.execute(
                            QStringLiteral("delete from %1 where %2=?").arg(t.table, db::id),
                            {drawn});
                        !r)
                        return r;
                    ids_.add(t.table, old, drawn);
                }
            }
            held_.push_back(std::move(bin));
        }
        return q.status();
    }

    Result relink_split_codes() {
        // The ids here are already the target's, while the codes inside the notes are still the
        // source's.
        for (const auto& [id, note] : split_notes_) {
            const QString now = relinked_note(ids_, note);
            // Notes whose codes happen to keep their numbers, or have no new ones, cost no update.
            if (now == note) continue;
            if (Result r = target_.execute(
                    QStringLiteral("update %1 set %2=? where %3=?").arg(p::table, p::note, p::id),
                    {now, id});
                !r)
                return r;
        }
        return {};
    }

    Result copy_table(const QString& table) {
        if (!in_source_.contains(table)) return {};
        const QStringList columns = data_columns(table);
        // The same figure that insert() works out, so each full batch is one statement and only
        // one batch is in memory.
        const qsizetype batch = std::max<qsizetype>(1, kValuesPerStatement / columns.size());
        std::vector<QVariantList> rows;
        Query q(source_, select_rows(table, columns), book_values());
        while (q.next()) {
            QVariantList row;
            for (int i = 1; i < q.column_count(); ++i) row << q.stored_value(i);
            // Every numbered table must have been copied and the held numbers reserved by now,
            // since a link not found in the map is dropped for good.
            relink_row(ids_, table, columns, row);
            rows.push_back(std::move(row));
            if (qsizetype(rows.size()) == batch) {
                if (Result r = insert(table, columns, rows); !r) return r;
                rows.clear();
            }
        }
        // A read that broke off is reported before the last, partial batch is written.
        if (Result r = q.status(); !r) return r;
        return insert(table, columns, rows);
    }

    Result copy_bin_rows() {
        const QStringList columns = data_columns(db::bin::table);
        const qsizetype rows_at = columns.indexOf(QString(db::bin::rows));
        std::vector<QVariantList> rows;
        // Works on the rows kept by reserve_held_ids, which already decoded them; the source is
        // not read a second time.
        for (HeldBin& bin : held_) {
            if (bin.damaged) {
                rows.push_back(bin.row);
                continue;
            }
            for (StoredRows& t : bin.removed.tables) {
                const qsizetype id_at = t.columns.indexOf(QString(db::id));
                for (QVariantList& row : t.rows) {
                    // The row's own number is replaced first, then its links to others. Both come
                    // from the same map, so an entry and the pending item it names still match
                    // after being restored.
                    if (id_at >= 0) row[id_at] = ids_.find(t.table, row[id_at].toLongLong());
                    relink_row(ids_, t.table, t.columns, row);
                }
            }
            // An account that was not copied is no account: restoring then says it is gone.
            for (BalanceChange& c : bin.removed.balances)
                c.account = ids_.find(db::accounts::table, c.account);
            // Encoded again only after all numbers and accounts are translated, because this text
            // is what a later restore reads.
            bin.row[rows_at] = encode_bin_rows(bin.removed);
            rows.push_back(bin.row);
        }
        return insert(db::bin::table, columns, rows);
    }

    // A target book whose lists name a copied book named one that was not there: left, it
    // would let that book see the copy's rows.
    Result drop_stale_grants() {
        namespace b = db::books;
        // Changes are collected first and written after the inner block has ended the query, so
        // the table is not updated while it is being read.
        std::vector<std::pair<qint64, std::pair<QString, QString>>> changed;
        {
            // The copied books are excluded: their lists were already cut down by copy_book_rows,
            // and the names left there are meant to stay.
            Query q(target_,
                    QStringLiteral("select %1,%2,%3 from %4 where not (%5)")
                        .arg(b::id, b::granted_by, b::viewing, b::table, of_books()),
                    book_values());
            while (q.next()) {
                QString gx = q.text(1), wk = q.text(2);
                for (const QString& book : books_) {
                    gx = remove_from_name_list(gx, book);
                    wk = remove_from_name_list(wk, book);
                }
                // Only rows that lost a name are updated, and both lists are written together even
                // if one of them did not change.
                if (gx != q.text(1) || wk != q.text(2)) changed.push_back({q.integer(0), {gx, wk}});
            }
            if (Result r = q.status(); !r) return r;
        }
        for (const auto& [id, lists] : changed)
            if (Result r = target_.execute(QStringLiteral("update %1 set %2=?,%3=? where %4=?")
                                               .arg(b::table, b::granted_by, b::viewing, b::id),
                                           {lists.first, lists.second, id});
                !r)
                return r;
        return {};
    }

    // Groups by the book name exactly as stored. The name is result column 0, so money column i is
    // read from i + 1.
    Result totals(RecordStore& store, const QString& table, const QStringList& money,
                  std::map<QString, BookTotals>& out) const {
        const QString columns = money.isEmpty() ? QString() : u',' + money.join(u',');
        Query q(store,
                QStringLiteral("select %1%2 from %3 where %4")
                    .arg(db::book, columns, table, of_books()),
                book_values());
        while (q.next()) {
            BookTotals& t = out[q.text(0)];
            // The first row of a book sizes its vectors; a book without rows has none, and they
            // must not be indexed.
            if (t.rows == 0) {
                t.currency.assign(size_t(money.size()), 0);
                t.doubles.assign(size_t(money.size()), {});
            }
            ++t.rows;
            for (qsizetype i = 0; i < money.size(); ++i) {
                // A null amount counts as a row but adds nothing to the money.
                if (q.is_null(int(i) + 1)) continue;
                if (is_currency(table, money[i]))
                    t.currency[size_t(i)] += to_currency(q.real(int(i) + 1));
                else
                    t.doubles[size_t(i)].push_back(q.real(int(i) + 1));
            }
        }
        return q.status();
    }

    // Reads the target within the open transaction, so it sees the copied rows before they are
    // committed. A table absent from a store counts as having no rows there.
    Result check() const {
        for (const TableInfo& t : tables()) {
            const QStringList money = money_columns(t.name);
            std::map<QString, BookTotals> before, after;
            if (in_source_.contains(t.name))
                if (Result r = totals(source_, t.name, money, before); !r) return r;
            if (in_target_.contains(t.name))
                if (Result r = totals(target_, t.name, money, after); !r) return r;
            // Every name the rows carry, as stored: a row may spell its book in another case.
            std::set<QString> names;
            for (const auto& [name, totals] : before) names.insert(name);
            for (const auto& [name, totals] : after) names.insert(name);
            for (const QString& book : names) {
                // A name found on one side only gets an empty entry here, with 0 rows, and is then
                // reported as a count mismatch.
                const BookTotals& a = before[book];
                const BookTotals& b = after[book];
                if (a.rows != b.rows)
                    return Result::failure(
                        QStringLiteral("复制后核对不一致：帐本“%1”的%2原有 %3 条，复制后是 %4 条。")
                            .arg(book, table_label(t.name))
                            .arg(a.rows)
                            .arg(b.rows));
                // The condition on rows guards the indexing below. Equal counts were established
                // above, so both sides have their vectors whenever this loop runs.
                for (qsizetype i = 0; a.rows > 0 && i < money.size(); ++i) {
                    const bool currency = is_currency(t.name, money[i]);
                    const double was = currency ? from_currency(a.currency[size_t(i)])
                                                : ordered_sum(a.doubles[size_t(i)]);
                    const double is = currency ? from_currency(b.currency[size_t(i)])
                                               : ordered_sum(b.doubles[size_t(i)]);
                    // Currency is compared in whole units; the doubles made from it above serve
                    // only the message. Double columns can be compared exactly because both sums
                    // add equal values in equal order.
                    const bool same =
                        currency ? a.currency[size_t(i)] == b.currency[size_t(i)] : was == is;
                    if (!same)
                        return Result::failure(
                            QStringLiteral("复制后核对不一致：帐本“%1”的%2金额合计原为 %3，"
                                           "复制后是 %4。")
                                .arg(book, table_label(t.name), money_text(was), money_text(is)));
                }
            }
        }
        return {};
    }

    // A recycle bin row waiting between reserve_held_ids, which fills it, and copy_bin_rows, which
    // writes it.
    struct HeldBin {
        QVariantList row;  // the bin row's columns other than id
        RemovedRows removed;
        bool damaged = false;
    };

    RecordStore& source_;
    RecordStore& target_;
    // Both sets are fixed before the transactions start, and later stages use them to leave out
    // tables that a store does not have.
    QSet<QString> in_source_, in_target_;  // the tables each has
    QStringList books_;
    IdMap ids_;
    std::vector<std::pair<qint64, QString>> split_notes_;  // copied items' new ids and notes
    std::vector<HeldBin> held_;
    // Counts the rows that stay on the target; the temporary rows of reserve_held_ids are not
    // included.
    qint64 written_ = 0;
};

}  // namespace

// A new copier for each call, as its state must start empty. Without a report from the caller a
// local one takes the result.
Result copy_books(RecordStore& source, RecordStore& target, BookCopyReport* report) {
    BookCopyReport ignored;
    return BookCopier(source, target).copy(report ? *report : ignored);
}

Result upload_books(RecordStore& server) {
    RecordStore local;
    // The data file is opened as a separate store with the password in effect; a failure here is
    // shown before the server is touched.
    if (Result r = local.connect(data_file_path(), database_password()); !r) {
        show_store_failure(r);
        return r;
    }
    BookCopyReport report;
    // On a secured server the copied books get their roles with them: each awaits its first
    // login, where the book's own password gives it one.
    if (Result r = in_transaction(server,
                                  [&]() -> Result {
                                      // The copy opens a transaction on the same server inside
                                      // this one. Success therefore depends on the roles too: if
                                      // they cannot be given, the upload counts as failed.
                                      if (Result c = copy_books(local, server, &report); !c)
                                          return c;
                                      return give_roleless_books_roles(server);
                                  });
        !r) {
        show_failure(kUploadFailedText, r);
        return r;
    }
    // Reached only after the outer transaction has ended well, so the user is never told of books
    // that were not kept.
    messenger().show(
        kUploadDoneText.arg(report.books.size()).arg(report.books.join(QStringLiteral("、"))),
        kDoneTitle);
    return {};
}

Result download_books(RecordStore& server, const QString& file, const QString& password) {
    BookCopyReport report;
    // Both paths are made absolute first, so a relative name for the data file in use is
    // recognised as well. The refusal takes the same way out as any other failure, including its
    // message.
    Result r = QFileInfo(file).absoluteFilePath() == QFileInfo(data_file_path()).absoluteFilePath()
                   ? Result::failure(QStringLiteral("不能写入正在使用的数据文件。"))
                   : write_data_file(file, password, [&](RecordStore& local) {
                         // The copy and its check run while write_data_file is still preparing the
                         // file; a failure returned from here makes the download fail.
                         return copy_books(server, local, &report);
                     });
    if (!r) {
        show_failure(kDownloadFailedText, r);
        return r;
    }
    messenger().show(kDownloadDoneText.arg(report.books.size()).arg(file), kDoneTitle);
    return {};
}

}  // namespace tw

namespace tw {

QString url_without_password(const QString& url, QString& password) {
    // Cleared at once, so an empty result tells the caller that no password was taken out.
    password.clear();
    if (url.contains(QStringLiteral("://"))) {
        QUrl u(url.trimmed(), QUrl::StrictMode);
        // An address that does not parse is handed back untouched, with nothing taken from it.
        if (!u.isValid()) return url;
        QUrlQuery query(u);
        const QString key = QStringLiteral("password");
        // Returning the original here keeps the user's spelling, which going through QUrl could
        // alter.
        if (u.password().isEmpty() && !query.hasQueryItem(key)) return url;
        if (!u.password().isEmpty()) password = u.password(QUrl::FullyDecoded);
        if (query.hasQueryItem(key)) {
            // A password before the host wins over one in the query, but the query item is removed
            // in either case, so neither stays visible.
            if (password.isEmpty()) password = query.queryItemValue(key, QUrl::FullyDecoded);
            query.removeAllQueryItems(key);
            u.setQuery(query);
        }
        u.setPassword({});
        return u.toString();
    }
    // key=value words: password=value or password='quoted value'.
    static const QRegularExpression word(
        QStringLiteral("(^|\\s)password\\s*=\\s*('((?:[^'\\\\]|\\\\.)*)'|(\\S*))"));
    const QRegularExpressionMatch m = word.match(url);
    if (!m.hasMatch()) return url;
    // The first character of the value selects the group. In a quoted value each backslash pair is
    // reduced to its second character, so 'a\'b' gives a'b; a bare value runs to the next space.
    password = m.captured(2).startsWith(u'\'')
                   ? m.captured(3).replace(QRegularExpression(QStringLiteral("\\\\(.)")),
                                           QStringLiteral("\\1"))
                   : m.captured(4);
    QString out = url;
    // The match includes the one space before the word, so "host=db password=x user=ann" becomes
    // "host=db user=ann" with a single space left between the words.
    out.remove(m.capturedStart(0), m.capturedLength(0));
    return out.trimmed();
}

QString url_with_password(const QString& url, const QString& password) {
    // An empty password adds nothing, leaving an address that needs none as it was typed.
    if (password.isEmpty()) return url;
    // Percent encoding keeps characters such as & or # in the password from ending the parameter;
    // url_without_password decodes it again.
    if (url.contains(QStringLiteral("://")))
        return url + (url.contains(u'?') ? u'&' : u'?') + QStringLiteral("password=") +
               QString::fromLatin1(QUrl::toPercentEncoding(password));
    QString quoted = password;
    // Backslashes must be doubled before quotes are escaped, or the backslashes added for the
    // quotes would be doubled too. The password a'b\c becomes 'a\'b\\c'.
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return url + QStringLiteral(" password='") + quoted + u'\'';
}

void load_book_transfer(BookTransferForm& form, bool upload) {
    // Resets the whole form, so passwords typed in an earlier use of the window do not reappear.
    form = {};
    form.upload = upload;
    form.asks_server = !uses_server();
    if (!form.asks_server) form.source = kDownloadSourceText.arg(server_name(server_url()));
}

void take_password_from_url(BookTransferForm& form) {
    QString password;
    form.url = url_without_password(form.url, password).trimmed();
    // An address without a password must not wipe one already typed into the password box.
    if (!password.isEmpty()) form.server_password = password;
}

Result transfer_books(BookTransferForm& form) {
    form.done = false;
    // Repeated here because the action can start before the address box has been left; the checks
    // below then see the address in its final form.
    take_password_from_url(form);
    const QString title = form.upload ? kUploadTitle : kDownloadTitle;
    // All refusals come before the connection is made, so a form that is not filled in correctly
    // never contacts the server.
    if (form.upload && !form.asks_server) return refuse(kNothingToUploadText, title);
    if (form.asks_server && form.url.isEmpty()) return refuse(kNoServerText, title);
    if (!form.upload) {
        if (form.file.trimmed().isEmpty()) return refuse(kNoFileText, title);
        // Two empty boxes are equal and pass, so an empty file password is accepted here.
        if (form.password != form.confirmation) return refuse(kFilePasswordMismatchText, title);
    }
    RecordStore server;
    // The password is joined to the address only in this local string; form.url, which the window
    // shows, stays without it. A server run uses its own address instead.
    const QString url =
        form.asks_server ? url_with_password(form.url, form.server_password) : server_url();
    if (Result r = server.connect_server(url); !r) {
        show_failure(form.upload ? kUploadFailedText : kDownloadFailedText, r);
        return r;
    }
    Result moved = form.upload ? upload_books(server)
                               : download_books(server, form.file.trimmed(), form.password);
    // Set only by a completed transfer; every earlier return leaves it false from the top of this
    // function.
    form.done = moved.ok();
    return moved;
}

}  // namespace tw

#pragma once
// Access to the store, the data file or a PostgreSQL server: a connection (RecordStore), a
// static updatable cursor (RecordSet), a forward-only query for long lists (Query) and
// transactions. Statements are written with ?-placeholders and values are always bound, never
// spliced into SQL. Failures are Results carrying the engine's own words; nothing here throws.
#include <QAnyStringView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "store/result.h"
#include "store/store_choice.h"

namespace tw {

struct Connection;  // one open, keyed SQLite handle or server connection, shared
class ServerRows;
class ServerLink;
struct ChangeStamp;
}  // namespace tw
struct sqlite3;
namespace tw {

/// Keys a fresh SQLite handle the way every data file is keyed (key, then page size); a
/// failure carries SQLite's words.
Result apply_key(sqlite3* db, const QByteArray& password);

/// Money columns hold exact fixed-point values with four decimals, stored as value × 10000.
qint64 to_currency(double value);
double from_currency(qint64 stored);
/// "?,?,?": `count` placeholders for bound values (at least one).
QString placeholders(qsizetype count);
/// "(?,?),(?,?),…": `rows` rows of `columns` placeholders, for an insert of many rows at once.
QString placeholder_rows(qsizetype columns, qsizetype rows);

/// Largest amount a money column holds.
inline constexpr double kMaxCurrency = 9.0e14;

class RecordStore {
  public:
    RecordStore();
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    /// Opens an existing data file with the password (the key is proven here).
    Result connect(const QString& file, const QString& password);
    /// The store of this run: the server chosen (store/store_choice.h), else the data file of
    /// the run directory with the password setting.
    Result connect();
    /// A PostgreSQL server ("postgresql://host[:port]/dbname"); one connection per URL is
    /// shared by the process. The failure names the server and the cause.
    Result connect_server(const QString& url, const ServerLogin& login = {});
    /// Ends the process's shared connection to `url` as `user` (a role that is going away).
    static void release_server(const QString& url, const QString& user);
    /// The SCRAM verifier of `password` for the server role `role` (server stores only).
    Result server_password_verifier(const QString& password, const QString& role,
                                    QString& verifier);
    /// Makes a new keyed data file and connects to it; fails when the file exists or the
    /// folder is not writable.
    Result create(const QString& file, const QString& password);
    void close();
    bool is_open() const { return conn_ != nullptr; }
    /// Whether this is a server store; only the store's own dialect choices ask.
    bool is_server() const;

    /// Runs one statement with bound values (update, delete, insert, create, alter).
    Result execute(const QString& sql, const QVariantList& params = {});
    /// Rows changed by the last execute.
    int changes() const;
    qint64 last_insert_id() const;
    /// The cause of the last failure on this store; a rollback never clears it.
    QString last_error() const { return error_; }

    /// Closes every shared handle (before a restore replaces the file, and in tests).
    static void release_all();

  private:
    Result open_file(const QString& file, const QString& password, bool create);
    friend class RecordSet;
    friend class Query;
    friend class Transaction;
    friend Result read_change_stamp(RecordStore& store, ChangeStamp& stamp);
    friend class ChangeFeed;
    ServerLink* server_link() const;  // null on a data file
    std::shared_ptr<Connection> conn_;
    QString error_;
};

/// Everything-or-nothing: rolls back in its destructor unless committed. Nests (savepoints).
/// Prefer in_transaction, which also keeps the first error.
class Transaction {
  public:
    explicit Transaction(RecordStore& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    /// Whether the transaction began; why not, when it did not.
    Result started() const { return started_; }
    bool ok() const { return started_.ok(); }
    Result commit();

  private:
    RecordStore& store_;
    QString name_;
    Result started_;
    bool done_ = false;
};

/// Runs `work` in one transaction: commits when it succeeds, otherwise rolls back and returns
/// its failure (the first error, kept through the rollback). Never show a message inside
/// `work`: compute there, show after.
Result in_transaction(RecordStore& store, const std::function<Result()>& work);

/// Runs `work` for each slice of `ids` small enough for one statement, with the slice's
/// "id=? or id=? …" terms and its values; stops at the first failure.
Result for_each_chunk(
    const std::vector<qint64>& ids,
    const std::function<Result(const QString& terms, const QVariantList& ids)>& work);

/// A stamp of what the store holds: `own` counts the changes made through this process's
/// connection, `others` moves when another connection commits, `connection` names the handle
/// (a new one starts its counts again). Equal stamps: nothing was written in between.
struct ChangeStamp {
    qint64 connection = -1;
    qint64 own = -1;
    qint64 others = -1;
    bool operator==(const ChangeStamp&) const = default;
};
Result read_change_stamp(RecordStore& store, ChangeStamp& stamp);

/// Asks the store to keep up to `kib` KiB of its pages in memory (the data file; a server
/// keeps its own).
void set_page_cache(RecordStore& store, int kib);

/// Transactions open right now in this process, on any connection. Messages are never shown
/// while one is open.
int open_transaction_count();

/// Forward-only rows of one select, read straight from SQLite (long lists).
class Query {
  public:
    Query(RecordStore& store, const QString& sql, const QVariantList& params = {});
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool ok() const { return (stmt_ != nullptr || rows_ != nullptr) && !failed_; }
    /// The next row; false at the end of the rows and on an error, which status() tells apart.
    bool next();
    /// Ok while the query runs cleanly and after its last row; the failure otherwise.
    Result status() const;
    qint64 integer(int column) const;
    double real(int column) const;  // money columns come back as their value
    QString text(int column) const;
    /// The UTF-8 bytes of a text column, valid until the next call to next().
    QByteArrayView utf8(int column) const;
    bool is_null(int column) const;
    int column_count() const;
    /// A column exactly as stored (integer, real, text or null), money not scaled, so a row
    /// read this way can be written back unchanged.
    QVariant stored_value(int column) const;
    QString column_name(int column) const;

  private:
    std::shared_ptr<Connection> conn_;
    void* stmt_ = nullptr;
    std::unique_ptr<ServerRows> rows_;  // a server's rows, read in full
    int row_ = -1;
    std::vector<bool> currency_;
    bool failed_ = false;
    QString error_;
};

/// What RecordSet::open is given.
enum class SourceKind {
    Table,   // a table name, optionally followed by a where and an order by clause
    Select,  // a whole select statement (read only)
};

/// A static, updatable cursor over the rows of one table (or one select).
/// Naming a field the rows do not have is a programming error: it is logged and counted
/// (tests check the count stays 0), and makes status() and the next update() fail.
class RecordSet {
  public:
    void bind(RecordStore& store) { store_ = &store; }
    /// Table: run as "select * from " + source. Select: the statement as it stands.
    Result open(const QString& source, const QVariantList& params = {},
                SourceKind kind = SourceKind::Table);
    void close();
    bool is_open() const { return open_; }

    int record_count() const { return int(rows_.size()); }
    bool eof() const { return pos_ >= rows_.size(); }
    void move_next() {
        if (pos_ < rows_.size()) ++pos_;
    }

    /// A field of the current row; fails on an unknown field or past the last row. Fields are
    /// named by the constants of store/tables.h, taken as views: naming one costs nothing.
    Result read_text(QAnyStringView field, QString& out) const;
    Result read_number(QAnyStringView field, double& out) const;
    Result read_int(QAnyStringView field, qint64& out) const;
    Result read_time(QAnyStringView field, QDateTime& out) const;
    /// The same, empty or 0 where a read_ fails.
    QString text(QAnyStringView field) const;
    double number(QAnyStringView field) const;
    qint64 integer(QAnyStringView field) const;

    /// A value for `update` to store. A write that cannot be stored (an unknown field, no
    /// current row, a read-only set) makes the next update() fail with its cause, so a run of
    /// writes is checked once, at the update.
    void write_text(QAnyStringView field, const QString& value);
    void write_number(QAnyStringView field, double value);
    void write_int(QAnyStringView field, qint64 value);
    void write_time(QAnyStringView field, const QDateTime& value);

    /// Starts a new row; `update` inserts it.
    void add_new();
    /// Stores the written fields: inserts the new row or updates the current one (by id).
    /// Refuses text longer than its column and numbers outside a Short or money column.
    Result update();
    QString last_error() const { return error_; }
    /// Fails once an unknown field was named.
    Result status() const;
    /// Unknown fields named by any record set of the process.
    static int unknown_field_count();
    static void reset_unknown_field_count();

  private:
    int column_index(QAnyStringView field) const;
    int checked_index(QAnyStringView field) const;
    void write_value(QAnyStringView field, const QVariant& value);

    RecordStore* store_ = nullptr;
    bool open_ = false;
    QString table_;
    QStringList columns_;
    QStringList types_;  // declared types, upper case
    std::vector<std::vector<QVariant>> rows_;
    size_t pos_ = 0;
    bool adding_ = false;
    std::vector<std::pair<QString, QVariant>> pending_;
    QString write_error_;  // the first write that could not be stored
    QString error_;
    mutable QString unknown_field_;
};

}  // namespace tw

/*
 * Runs SQL against either a SQLite data file, keyed when a password is given, or a database
 * server, behind one set of calls. Connections sit in a process-wide pool, so stores opened on the
 * same target share a handle, its savepoint depth and its kept statements. After connecting,
 * execute() runs a statement to its end, Query steps through a result, and RecordSet copies a
 * whole result into memory, collects field writes and sends them in update(). Transaction nests by
 * the shared depth and rolls back unless commit() succeeded. In the file, currency columns hold
 * whole ten-thousandths, scaled by declared column type.
 */
#include "store/record_store.h"

#include <sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <utility>

#include "store/server_link.h"
#include "store/settings.h"
#include "store/store_choice.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {

// Repeats ",?" and drops the first comma: 3 gives "?,?,?". A count of 0 still gives one "?", so
// that "in (?)" stays valid SQL; SQLite reads a parameter left unbound as NULL, which matches no
// row.
QString placeholders(qsizetype count) {
    return QStringLiteral(",?").repeated(int(std::max<qsizetype>(1, count))).mid(1);
}

// Two columns and three rows give "(?,?),(?,?),(?,?)", the tail of a multi-row insert. The values
// must then be bound row after row. Zero rows still yield one group.
QString placeholder_rows(qsizetype columns, qsizetype rows) {
    const QString one = u'(' + placeholders(columns) + u')';
    return QStringList(std::max<qsizetype>(1, rows), one).join(u',');
}

// One open link to the data, shared by the stores that got it from pool(). After a successful open
// it holds either a db or a server, and the code tests server to choose its branch. It closes when
// the last share is dropped, not when the pool forgets it.
struct Connection {
    sqlite3* db = nullptr;               // the data file
    std::unique_ptr<ServerLink> server;  // or the server
    // Transactions now open on this connection, counted over the stores that share it. It numbers
    // the savepoints and tells the outermost transaction from a nested one.
    int savepoint_depth = 0;
    // Which connection of this process this is: a new handle (after a restore, or on another
    // store) restarts SQLite's change count, so a stamp must not match across handles.
    const qint64 generation = next_generation();
    static qint64 next_generation() {
        static std::atomic<qint64> made{0};
        return ++made;
    }
    // The statements run last, newest first: parsing a long insert costs more than running it,
    // and an import or a savepoint runs the same text again and again.
    std::vector<std::pair<QByteArray, sqlite3_stmt*>> statements;
    static constexpr size_t kKeptStatements = 8;

    // A reset statement for `sql`, kept for the next time; null when it does not prepare.
    sqlite3_stmt* statement(const QByteArray& sql) {
        // The lookup compares the exact text, so values belong in parameters: SQL with literals
        // written into it would miss here and push useful statements out.
        const auto kept = std::find_if(statements.begin(), statements.end(),
                                       [&](const auto& s) { return s.first == sql; });
        if (kept != statements.end()) {
            // Moves the hit to the front and shifts the newer ones back by one: with A, B, C kept,
            // asking for C gives C, A, B. The last entry is therefore the one unused for longest.
            std::rotate(statements.begin(), kept, kept + 1);
            // sqlite3_reset does not clear bindings. Without this, a call with fewer parameters
            // would silently run with values from the call before.
            sqlite3_clear_bindings(statements.front().second);
            return statements.front().second;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            return nullptr;
        if (!stmt) return nullptr;  // only blanks or a comment
        if (statements.size() == kKeptStatements) {
            // The evicted statement is destroyed here, so a pointer returned by this method must
            // be used at once and not stored. execute() steps and resets it before it returns.
            sqlite3_finalize(statements.back().second);
            statements.pop_back();
        }
        statements.insert(statements.begin(), {sql, stmt});
        return stmt;
    }

    // Statements go before the handle: sqlite3_close_v2 would otherwise leave the handle half
    // alive, file still open, until the last of its statements is finalized.
    ~Connection() {
        for (auto& kept : statements) sqlite3_finalize(kept.second);
        if (db) sqlite3_close_v2(db);
    }
};

namespace {

// One handle per file and password for the whole process: keying is slow on purpose.
std::map<std::pair<QString, QString>, std::shared_ptr<Connection>>& pool() {
    // A local static is built on first use, so a store opened during static initialization
    // elsewhere still finds a constructed map.
    static std::map<std::pair<QString, QString>, std::shared_ptr<Connection>> p;
    return p;
}

// Binds by position, from SQLite's index 1, so params[0] goes to the first "?". Stops at the first
// value that is refused, such as one more value than the statement has places. Fewer values are
// accepted, and the remaining places stay NULL.
bool bind_all(sqlite3_stmt* stmt, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        int rc;
        // In Qt 6 a variant holding an empty or null QString is not itself null, so such text
        // takes the last branch and is stored as empty text, not as NULL.
        if (v.isNull() || !v.isValid()) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                   v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong ||
                   v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Short) {
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::QDateTime) {
            QByteArray t = stored_time_text(v.toDateTime()).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call; t is destroyed at the
            // end of this branch, before the statement is stepped.
            rc = sqlite3_bind_text(stmt, i + 1, t.constData(), t.size(), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::QDate) {
            QByteArray t = stored_date_text(v.toDate()).toUtf8();
            rc = sqlite3_bind_text(stmt, i + 1, t.constData(), t.size(), SQLITE_TRANSIENT);
        } else {
            QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, i + 1, t.constData(), t.size(), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) return false;
    }
    return true;
}

QString error_of(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// Process-wide, over all connections, unlike savepoint_depth, which belongs to one. A Transaction
// raises it only when it really started, and lowers it once, in commit() or in the destructor.
std::atomic<int> open_transactions{0};
std::atomic<int> unknown_fields{0};

// Savepoint statements of Transaction: they must not overwrite the error being rolled back.
bool exec_quietly(sqlite3* db, const QString& sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Turns one column of the current row into a variant, choosing by the type of the stored value,
// since SQLite lets values in one column differ in type. With currency set, a stored 125000 comes
// back as 12.5. Text and blobs both come back as a string decoded from UTF-8.
QVariant column_value(sqlite3_stmt* stmt, int i, bool currency) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER: {
            qint64 v = sqlite3_column_int64(stmt, i);
            return currency ? QVariant(from_currency(v)) : QVariant(v);
        }
        case SQLITE_FLOAT: {
            double v = sqlite3_column_double(stmt, i);
            // A currency column can also hold a REAL; it is in the same ten-thousandths, so it is
            // scaled the same way.
            return currency ? QVariant(v / 10000.0) : QVariant(v);
        }
        case SQLITE_NULL:
            return QVariant();
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                     sqlite3_column_bytes(stmt, i));
    }
}

// SQLite gives a declared type only for a plain table column. For an expression such as sum(price)
// it is null, so the result is not taken for currency and stays in stored units, 125000 rather
// than 12.5.
bool is_currency_type(const char* decl) {
    return decl && QByteArray(decl).toUpper().startsWith("CURRENCY");
}

}  // namespace

// Must run on a fresh handle before its first read or write, because the key and page size decide
// how the first page is decoded. It cannot detect a wrong password; open_file() finds that with
// its first real read.
Result apply_key(sqlite3* db, const QByteArray& password) {
    if (sqlite3_key(db, password.constData(), password.size()) != SQLITE_OK ||
        // 4 KiB pages: a quarter of the per-page cipher work of 1 KiB pages.
        sqlite3_exec(db, "PRAGMA cipher_page_size=4096", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Result::failure(error_of(db));
    return {};
}

// Rounds to the nearest ten-thousandth, halves away from zero, which removes binary noise: 0.1 +
// 0.2 is slightly above 0.3 but gives exactly 3000. The caller must check the range first, as
// llround has no defined result for a value that does not fit.
qint64 to_currency(double value) { return std::llround(value * 10000.0); }
double from_currency(qint64 stored) { return double(stored) / 10000.0; }

// ---------------------------------------------------------------- RecordStore

RecordStore::RecordStore() = default;
RecordStore::~RecordStore() = default;

Result RecordStore::connect(const QString& file, const QString& password) {
    return open_file(file, password, false);
}

Result RecordStore::create(const QString& file, const QString& password) {
    if (QFileInfo::exists(file)) {
        error_ = QStringLiteral("data file exists");
        return Result::failure(error_);
    }
    Result opened = open_file(file, password, true);
    // Removes the empty or half-made file, so that a later create() is not refused because the
    // file exists.
    if (!opened) QFile::remove(file);
    return opened;
}

// Shared path of connect() and create(). The old connection is let go first, so after a failure
// the store is unconnected and last_error() holds the cause.
Result RecordStore::open_file(const QString& file, const QString& password, bool create) {
    conn_.reset();
    error_.clear();
    const auto fail = [this](const QString& cause) {
        error_ = cause;
        return Result::failure(cause);
    };
    // The absolute path makes a relative and a full spelling of one file find the same pooled
    // handle.
    const QString path = QFileInfo(file).absoluteFilePath();
    auto key = std::make_pair(path, password);
    if (!create && !QFileInfo::exists(path)) {
        // A pooled handle could outlive its deleted file and go on working on data no path
        // reaches, so it is forgotten once the file is gone.
        pool().erase(key);
        return fail(QStringLiteral("data file missing"));
    }
    // The password is part of the key: the same file with another password misses here and has to
    // pass the key check below on a new handle.
    auto it = pool().find(key);
    if (!create && it != pool().end()) {
        conn_ = it->second;
        return {};
    }
    // A new data file is the user's alone from its first byte; its journal takes its mode.
    if (create) {
        QFile made(path);
        // NewOnly makes this fail if the file has appeared since create() looked, so existing data
        // is not opened as if it were new.
        if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return fail(made.errorString());
        made.close();
        if (Result r = make_private(path); !r) return fail(r.error());
    }
    auto c = std::make_shared<Connection>();
    // With NOMUTEX SQLite does not lock the handle, so stores that share it must not use it from
    // two threads at the same time.
    const int flags =
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(path.toUtf8().constData(), &c->db, flags, nullptr) != SQLITE_OK)
        return fail(c->db ? error_of(c->db) : QStringLiteral("cannot open"));
    QByteArray pw = password.toUtf8();
    // An empty password sets no key at all, and the file is then opened as a plain SQLite
    // database.
    if (!pw.isEmpty())
        if (Result keyed = apply_key(c->db, pw); !keyed) return fail(keyed.error());
    // A wrong key shows itself on the first read of the schema (SQLITE_NOTADB); a new file
    // becomes a keyed database with its first written page.
    const char* proof = create ? "PRAGMA user_version=31" : "SELECT count(*) FROM sqlite_master";
    if (sqlite3_exec(c->db, proof, nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(error_of(c->db));
    // Without these a crash could leave a half-written file: no connection runs without them.
    if (sqlite3_exec(c->db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
        return fail(error_of(c->db));
    // Waits up to 2000 milliseconds for another connection's lock before a statement fails as
    // busy.
    sqlite3_busy_timeout(c->db, 2000);
    // Pooled only now, after the key, the schema read and the journal settings have succeeded; a
    // handle that failed earlier is closed with c and cannot be handed out later.
    pool()[key] = c;
    conn_ = c;
    return {};
}

Result RecordStore::connect() {
    if (uses_server()) return connect_server(server_url(), server_login());
    return connect(data_file_path(), database_password());
}

namespace {

// Not a file path: the prefix keeps the two kinds apart in the pool; each login its own.
std::pair<QString, QString> server_key(const QString& url, const QString& user) {
    return {QStringLiteral("server:") + url, QStringLiteral("user:") + user};
}

}  // namespace

// Drops the pool's share only. Stores already using the connection keep it until they reconnect or
// close; the next connect_server() for this login makes a new one.
void RecordStore::release_server(const QString& url, const QString& user) {
    pool().erase(server_key(url, user));
}

Result RecordStore::server_password_verifier(const QString& password, const QString& role,
                                             QString& verifier) {
    if (!conn_ || !conn_->server) return Result::failure(QStringLiteral("not a server"));
    return conn_->server->password_verifier(password, role, verifier);
}

Result RecordStore::connect_server(const QString& url, const ServerLogin& login) {
    conn_.reset();
    error_.clear();
    const auto key = server_key(url, login.user);
    if (auto it = pool().find(key); it != pool().end()) {
        // A connection the server dropped is made anew, outside a transaction only: one
        // begun on the lost connection is gone with it.
        if (it->second->server->alive() || it->second->savepoint_depth > 0) {
            // A lost connection is still handed out while a transaction is open on it. The next
            // statement then fails and the transaction with it, instead of its second half running
            // alone on a new connection.
            conn_ = it->second;
            return {};
        }
        pool().erase(it);
    }
    auto c = std::make_shared<Connection>();
    if (Result r = ServerLink::open(url, c->server, login); !r) {
        error_ = r.error();
        return r;
    }
    pool()[key] = c;
    conn_ = c;
    return {};
}

bool RecordStore::is_server() const { return conn_ && conn_->server; }

ServerLink* RecordStore::server_link() const { return conn_ ? conn_->server.get() : nullptr; }

// Gives up this store's share; the pool keeps the connection open for the next connect(). Only
// release_all() or release_server() followed by the last store letting go really closes a live
// one.
void RecordStore::close() { conn_.reset(); }

// Needed before the data file is replaced, together with closing the stores, since a store that
// still holds a connection keeps the old file open.
void RecordStore::release_all() { pool().clear(); }

// Runs a statement for its effect; rows it returns are stepped over and dropped. On failure the
// cause is both returned and kept in error_. A success leaves an older error_ in place, so judge
// by the result and not by last_error().
Result RecordStore::execute(const QString& sql, const QVariantList& params) {
    if (!conn_) {
        error_ = QStringLiteral("not connected");
        return Result::failure(error_);
    }
    if (conn_->server) {
        Result r = conn_->server->run(sql, params);
        if (!r) error_ = r.error();
        return r;
    }
    sqlite3_stmt* stmt = conn_->statement(sql.toUtf8());
    if (!stmt) {
        error_ = error_of(conn_->db);
        return Result::failure(error_);
    }
    bool ok = bind_all(stmt, params);
    if (ok) {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        ok = rc == SQLITE_DONE;
    }
    if (!ok) error_ = error_of(conn_->db);
    // Reset at once: a statement left running would hold its read lock.
    sqlite3_reset(stmt);
    return ok ? Result() : Result::failure(error_);
}

int RecordStore::changes() const {
    if (!conn_) return 0;
    return conn_->server ? conn_->server->changes() : sqlite3_changes(conn_->db);
}

// The value belongs to the connection, not to this store. Read it straight after the insert,
// before another store on the same handle inserts a row.
qint64 RecordStore::last_insert_id() const {
    if (!conn_) return 0;
    return conn_->server ? conn_->server->last_insert_id() : sqlite3_last_insert_rowid(conn_->db);
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(RecordStore& store) : store_(store) {
    // The object can exist without having started, so callers check ok() before doing work. In
    // that case name_ stays empty and the destructor does nothing.
    if (!store_.conn_) {
        store_.error_ = QStringLiteral("not connected");
        started_ = Result::failure(store_.error_);
        return;
    }
    // The depth makes the names differ at each level: tw1 outermost, tw2 inside it. In SQLite an
    // outermost savepoint opens the transaction itself. On a server the outer level is BEGIN, so
    // the first savepoint there is tw2. Transactions must end in reverse order of starting, and
    // the store must keep its connection until then.
    name_ = QStringLiteral("tw%1").arg(store_.conn_->savepoint_depth + 1);
    // A server opens a transaction block first; savepoints nest inside it.
    const bool block = store_.conn_->server && store_.conn_->savepoint_depth == 0;
    started_ =
        store_.execute(block ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT ") + name_);
    if (started_) {
        ++store_.conn_->savepoint_depth;
        ++open_transactions;
    }
}

Transaction::~Transaction() {
    if (started_ && !done_) {
        // A destructor has nobody to tell: the failure that led here is the caller's result,
        // and a rollback the server cannot run leaves nothing committed either way.
        if (ServerLink* server = store_.conn_->server.get()) {
            // The constructor has already counted this transaction, so depth 1 means the
            // outermost, the one begun with BEGIN. It has no savepoint to go back to.
            if (store_.conn_->savepoint_depth == 1) {
                (void)server->run(QStringLiteral("ROLLBACK"));
            } else {
                (void)server->run(QStringLiteral("ROLLBACK TO ") + name_);
                (void)server->run(QStringLiteral("RELEASE ") + name_);
            }
        } else {
            exec_quietly(store_.conn_->db, QStringLiteral("ROLLBACK TO ") + name_);
            // ROLLBACK TO undoes the changes but leaves the savepoint on the stack. The release
            // removes it and, at the outermost level in SQLite, ends the transaction and frees its
            // lock.
            exec_quietly(store_.conn_->db, QStringLiteral("RELEASE ") + name_);
        }
        --store_.conn_->savepoint_depth;
        --open_transactions;
    }
}

// Only the outermost commit makes changes lasting; an inner one merges them into the enclosing
// transaction, which can still undo them. A second call is refused.
Result Transaction::commit() {
    if (!started_) return started_;
    if (done_) return Result::failure(QStringLiteral("transaction already ended"));
    // A failed release (disk full, I/O) leaves the savepoint open for the destructor to undo.
    const bool block = store_.conn_->server && store_.conn_->savepoint_depth == 1;
    if (Result r =
            store_.execute(block ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + name_);
        !r)
        return r;
    // Set only after the statement succeeded. From here the destructor leaves the transaction
    // alone, so the two counters are lowered here instead.
    done_ = true;
    --store_.conn_->savepoint_depth;
    --open_transactions;
    return {};
}

Result in_transaction(RecordStore& store, const std::function<Result()>& work) {
    Transaction tx(store);
    if (!tx.ok()) return tx.started();
    // Returning here destroys tx uncommitted, which rolls back the work while r carries the reason
    // out. An exception from work() undoes it in the same way.
    if (Result r = work(); !r) return r;
    return tx.commit();
}

// Calls work with a condition and its values for up to 400 ids at a time: 1000 ids make calls of
// 400, 400 and 200, and an empty list makes none. The condition is a bare chain of "or", so put it
// in parentheses before joining it with "and". It stops at the first failure without undoing
// earlier chunks; wrap it in a transaction where all must succeed together.
Result for_each_chunk(const std::vector<qint64>& ids,
                      const std::function<Result(const QString&, const QVariantList&)>& work) {
    // Keeps each statement well within the engine's limit of bound values.
    constexpr size_t kIdsPerStatement = 400;
    static const QString term = QStringLiteral("%1=?").arg(db::id);
    for (size_t at = 0; at < ids.size(); at += kIdsPerStatement) {
        const size_t n = std::min(kIdsPerStatement, ids.size() - at);
        QStringList terms;
        QVariantList chunk;
        for (size_t i = at; i < at + n; ++i) {
            terms << term;
            chunk << ids[i];
        }
        if (Result r = work(terms.join(QStringLiteral(" or ")), chunk); !r) return r;
    }
    return {};
}

int open_transaction_count() { return open_transactions.load(); }

// Fills a stamp that differs from an earlier one when the data may have changed. Two counts are
// needed in SQLite: total_changes() sees only this handle's writes, and data_version moves only
// for commits by other connections. After a failure the stamp may be partly filled and should not
// be compared.
Result read_change_stamp(RecordStore& store, ChangeStamp& stamp) {
    if (!store.is_open()) return Result::failure(QStringLiteral("not connected"));
    // A server: the first transaction number not yet finished moves with every commit of
    // any connection.
    const bool server = store.is_server();
    stamp.connection = store.conn_->generation;
    if (server) stamp.own = store.conn_->server->writes();
    const std::pair<const char*, qint64*> reads[] = {
        {"select total_changes()", &stamp.own},
        {server ? "select pg_snapshot_xmax(pg_current_snapshot())::text::bigint"
                : "pragma data_version",
         &stamp.others}};
    for (auto [sql, value] : reads) {
        // The server's own count was already taken from the link above, and total_changes() is a
        // SQLite function.
        if (server && value == &stamp.own) continue;
        Query q(store, QString::fromLatin1(sql));
        // No row without an error still has to fail, or the caller would compare a number that was
        // not read.
        if (!q.next()) return q.status() ? Result::failure(QStringLiteral("no stamp")) : q.status();
        *value = q.integer(0);
    }
    return {};
}

// A negative cache_size is a size in KiB, a positive one a number of pages, hence the minus sign
// before kib. The setting belongs to the shared handle, so it reaches the other stores on it too.
void set_page_cache(RecordStore& store, int kib) {
    if (!store.is_open() || store.is_server()) return;
    // Only speeds reading up; the store works without it.
    (void)store.execute(QStringLiteral("PRAGMA cache_size=-") + QString::number(kib));
}

// ---------------------------------------------------------------- Query

Query::Query(RecordStore& store, const QString& sql, const QVariantList& params)
    : conn_(store.conn_) {
    if (!conn_) {
        failed_ = true;
        error_ = store.error_ = QStringLiteral("not connected");
        return;
    }
    if (conn_->server) {
        if (Result r = conn_->server->run(sql, params, &rows_); !r) {
            failed_ = true;
            error_ = store.error_ = r.error();
            rows_.reset();
            return;
        }
        currency_.resize(size_t(rows_->columns()));
        for (int i = 0; i < rows_->columns(); ++i) currency_[size_t(i)] = rows_->currency(i);
        return;
    }
    // Prepares its own statement and not one from Connection::statement(): a query stays between
    // rows while other code runs, and an execute() of the same text would reset a shared one under
    // it.
    sqlite3_stmt* stmt = nullptr;
    QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(conn_->db, text.constData(), text.size(), &stmt, nullptr) != SQLITE_OK ||
        !bind_all(stmt, params)) {
        failed_ = true;
        // The message is copied before the statement is finalized. stmt_ stays null, so next()
        // returns false and the destructor has nothing to free.
        error_ = store.error_ = error_of(conn_->db);
        sqlite3_finalize(stmt);
        return;
    }
    stmt_ = stmt;
    int n = sqlite3_column_count(stmt);
    currency_.resize(n);
    for (int i = 0; i < n; ++i) currency_[i] = is_currency_type(sqlite3_column_decltype(stmt, i));
}

Query::~Query() { sqlite3_finalize(static_cast<sqlite3_stmt*>(stmt_)); }

bool Query::next() {
    // The server has delivered the whole result, so this only moves an index. It advances before
    // the comparison, which means next() must be called before the first row is read.
    if (rows_) return !failed_ && ++row_ < rows_->count();
    if (!stmt_ || failed_) return false;
    int rc = sqlite3_step(static_cast<sqlite3_stmt*>(stmt_));
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
        // Running out of rows and failing both return false, so check status() after the loop.
        // Stop at the first false: SQLite starts a finished statement again when it is stepped
        // once more.
        failed_ = true;
        error_ = error_of(conn_->db);
    }
    return false;
}

Result Query::status() const { return failed_ ? Result::failure(error_) : Result(); }

qint64 Query::integer(int column) const {
    if (rows_) return rows_->integer(row_, column);
    return sqlite3_column_int64(static_cast<sqlite3_stmt*>(stmt_), column);
}

// Gives currency in whole units: a stored 125000 reads as 12.5, while integer() and stored_value()
// on the data file give the 125000. NULL reads as 0, so use is_null() where the difference
// matters.
double Query::real(int column) const {
    if (rows_) return rows_->real(row_, column);
    auto* s = static_cast<sqlite3_stmt*>(stmt_);
    if (currency_[column]) {
        if (sqlite3_column_type(s, column) == SQLITE_INTEGER)
            return from_currency(sqlite3_column_int64(s, column));
        return sqlite3_column_double(s, column) / 10000.0;
    }
    return sqlite3_column_double(s, column);
}

QString Query::text(int column) const {
    if (rows_) return rows_->text(row_, column);
    auto* s = static_cast<sqlite3_stmt*>(stmt_);
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, column)),
                             sqlite3_column_bytes(s, column));
}

// Avoids a copy. From the data file the view points into SQLite's own buffer and ends with the
// next step or the end of the query. The text is fetched before its length, because fetching may
// convert the value and change the byte count.
QByteArrayView Query::utf8(int column) const {
    if (rows_) return rows_->utf8(row_, column);
    auto* s = static_cast<sqlite3_stmt*>(stmt_);
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(s, column));
}

bool Query::is_null(int column) const {
    if (rows_) return rows_->is_null(row_, column);
    return sqlite3_column_type(static_cast<sqlite3_stmt*>(stmt_), column) == SQLITE_NULL;
}

int Query::column_count() const { return int(currency_.size()); }

QVariant Query::stored_value(int column) const {
    if (rows_) return rows_->value(row_, column);
    return column_value(static_cast<sqlite3_stmt*>(stmt_), column, false);
}

QString Query::column_name(int column) const {
    if (rows_) return rows_->name(column);
    return QString::fromUtf8(sqlite3_column_name(static_cast<sqlite3_stmt*>(stmt_), column));
}

// ---------------------------------------------------------------- RecordSet

Result RecordSet::open(const QString& source, const QVariantList& params, SourceKind kind) {
    // Closing first drops rows, pending writes and remembered errors of the earlier use, so a
    // failed open does not leave old rows readable.
    close();
    error_.clear();
    if (!store_ || !store_->conn_) {
        error_ = QStringLiteral("not connected");
        return Result::failure(error_);
    }
    const bool select = kind == SourceKind::Select;
    QString sql = select ? source : QStringLiteral("select * from ") + source;
    // The first word of the source is the table that update() writes: "orders where total>?" gives
    // "orders", so the name must come first, followed by a space. A Select source leaves table_
    // empty, and that is what makes the set read-only.
    if (!select) table_ = source.section(u' ', 0, 0).trimmed();
    if (ServerLink* server = store_->conn_->server.get()) {
        std::unique_ptr<ServerRows> rows;
        if (Result r = server->run(sql, params, &rows); !r) {
            error_ = r.error();
            return r;
        }
        const int n = rows->columns();
        for (int i = 0; i < n; ++i) {
            columns_ << rows->name(i);
            types_ << rows->declared(i);
        }
        rows_.reserve(size_t(rows->count()));
        for (int at = 0; at < rows->count(); ++at) {
            std::vector<QVariant> row(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                QVariant v = rows->value(at, i);
                // The converted amount replaces the value, as on the data file path. A null is
                // left alone, since reading it as a number would lose that it was null.
                if (rows->currency(i) && !v.isNull()) v = rows->real(at, i);
                row[size_t(i)] = std::move(v);
            }
            rows_.push_back(std::move(row));
        }
        open_ = true;
        return {};
    }
    sqlite3* db = store_->conn_->db;
    sqlite3_stmt* stmt = nullptr;
    QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), text.size(), &stmt, nullptr) != SQLITE_OK ||
        !bind_all(stmt, params)) {
        error_ = error_of(db);
        sqlite3_finalize(stmt);
        return Result::failure(error_);
    }
    int n = sqlite3_column_count(stmt);
    std::vector<bool> currency(n);
    for (int i = 0; i < n; ++i) {
        columns_ << QString::fromUtf8(sqlite3_column_name(stmt, i));
        const char* decl = sqlite3_column_decltype(stmt, i);
        // Upper case because update() compares these types by case-sensitive prefix. A column
        // without a declared type gets an empty string and so no checks there.
        types_ << QString::fromUtf8(decl ? decl : "").toUpper();
        currency[i] = is_currency_type(decl);
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        std::vector<QVariant> row(n);
        for (int i = 0; i < n; ++i) row[i] = column_value(stmt, i, currency[i]);
        rows_.push_back(std::move(row));
    }
    // All rows are copied by now. Finalizing here ends the read, so an open record set holds no
    // lock while the user looks at it.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) {
        error_ = error_of(db);
        // Rows read before the error are dropped, so a broken read cannot pass for a shorter list.
        rows_.clear();
        return Result::failure(error_);
    }
    open_ = true;
    return {};
}

void RecordSet::close() {
    open_ = false;
    table_.clear();
    columns_.clear();
    types_.clear();
    rows_.clear();
    pos_ = 0;
    adding_ = false;
    pending_.clear();
    write_error_.clear();
    unknown_field_.clear();
}

int RecordSet::column_index(QAnyStringView field) const {
    // Case does not matter, and when a join returns two columns of one name the first one wins.
    for (int i = 0; i < columns_.size(); ++i)
        if (QAnyStringView::compare(columns_[i], field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Unlike column_index(), remembers an unknown name when the set is open. From then on status()
// fails and update() refuses, until close() or a new open(), so one misspelt read also blocks
// later writes.
int RecordSet::checked_index(QAnyStringView field) const {
    int i = column_index(field);
    if (i < 0 && open_) {
        unknown_field_ = field.toString();
        ++unknown_fields;
        qCritical("RecordSet: no field %s in %s", qPrintable(unknown_field_), qPrintable(table_));
    }
    return i;
}

int RecordSet::unknown_field_count() { return unknown_fields.load(); }
void RecordSet::reset_unknown_field_count() { unknown_fields = 0; }

Result RecordSet::status() const {
    if (!unknown_field_.isEmpty())
        return Result::failure(QStringLiteral("没有字段 %1").arg(unknown_field_));
    return {};
}

Result RecordSet::read_text(QAnyStringView field, QString& out) const {
    int i = checked_index(field);
    // The field is checked before the row, so a wrong name shows up even when the result is empty.
    if (i < 0) return Result::failure(QStringLiteral("没有字段 %1").arg(field.toString()));
    if (eof()) return Result::failure(QStringLiteral("没有当前记录"));
    const QVariant& v = rows_[pos_][i];
    out = v.typeId() == QMetaType::Double ? number_text(v.toDouble()) : v.toString();
    return {};
}

Result RecordSet::read_number(QAnyStringView field, double& out) const {
    int i = checked_index(field);
    if (i < 0) return Result::failure(QStringLiteral("没有字段 %1").arg(field.toString()));
    if (eof()) return Result::failure(QStringLiteral("没有当前记录"));
    const QVariant& v = rows_[pos_][i];
    out = v.typeId() == QMetaType::QString ? read_number_text(v.toString()) : v.toDouble();
    return {};
}

Result RecordSet::read_int(QAnyStringView field, qint64& out) const {
    double d = 0;
    if (Result r = read_number(field, d); !r) return r;
    // Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    out = qint64(d);
    return {};
}

Result RecordSet::read_time(QAnyStringView field, QDateTime& out) const {
    QString t;
    if (Result r = read_text(field, t); !r) return r;
    out = parse_stored_time(t);
    return {};
}

QString RecordSet::text(QAnyStringView field) const {
    QString v;
    (void)read_text(field, v);  // empty is the documented answer
    return v;
}

double RecordSet::number(QAnyStringView field) const {
    double v = 0;
    (void)read_number(field, v);  // 0 is the documented answer
    return v;
}

qint64 RecordSet::integer(QAnyStringView field) const {
    qint64 v = 0;
    (void)read_int(field, v);  // 0 is the documented answer
    return v;
}

// Only queues the value; nothing reaches the store before update(). It returns nothing, so a
// refusal is kept and reported by update(). A second write to the same field, in whatever case,
// replaces the first.
void RecordSet::write_value(QAnyStringView field, const QVariant& value) {
    QString refused;
    if (table_.isEmpty())
        refused = QStringLiteral("只读的记录集不能写入 %1").arg(field.toString());
    else if (!adding_ && eof())
        refused = QStringLiteral("没有当前记录，不能写入 %1").arg(field.toString());
    else if (checked_index(field) < 0)
        refused = QStringLiteral("没有字段 %1").arg(field.toString());
    if (!refused.isEmpty()) {
        // Keeps the first refusal, since later ones often follow from it.
        if (write_error_.isEmpty()) write_error_ = refused;
        return;
    }
    for (auto& p : pending_) {
        if (QAnyStringView::compare(p.first, field, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    }
    pending_.emplace_back(field.toString(), value);
}

void RecordSet::write_text(QAnyStringView field, const QString& value) {
    write_value(field, value);
}
void RecordSet::write_number(QAnyStringView field, double value) { write_value(field, value); }
void RecordSet::write_int(QAnyStringView field, qint64 value) { write_value(field, value); }
void RecordSet::write_time(QAnyStringView field, const QDateTime& value) {
    write_value(field, stored_time_text(value));
}

// Switches update() from changing the current row to inserting one, and forgets writes queued
// earlier, so call it before writing the new row's fields. Reads still come from the current row.
void RecordSet::add_new() {
    adding_ = true;
    pending_.clear();
    write_error_.clear();
}

Result RecordSet::update() {
    error_.clear();
    // Taken and cleared in one step, so a refused write fails this update() and not the next one
    // as well.
    const QString write_error = std::exchange(write_error_, QString());
    if (!store_ || !store_->conn_ || table_.isEmpty()) {
        error_ = write_error.isEmpty() ? QStringLiteral("not open") : write_error;
        return Result::failure(error_);
    }
    Result r = status();
    if (r && !write_error.isEmpty()) r = Result::failure(write_error);
    if (!r) {
        error_ = r.error();
        adding_ = false;
        // The whole batch is given up: saving the remaining fields without the refused one would
        // store a half-filled record.
        pending_.clear();
        return r;
    }
    // Nothing written means nothing to save, and that succeeds without SQL. A new row goes on even
    // without fields and takes the table's defaults.
    if (pending_.empty() && !adding_) return {};
    QStringList names;
    QVariantList values;
    for (const auto& [field, value] : pending_) {
        int i = column_index(field);
        if (i < 0) {
            error_ = QStringLiteral("没有字段 %1").arg(field);
            return Result::failure(error_);
        }
        const QString& type = types_[i];
        QVariant v = value;
        if (type.startsWith(u"TEXT(")) {
            // "TEXT(50)" loses its first 5 characters, leaving "50)", and the part before the
            // bracket gives 50. A length that is not a number gives 0, meaning no limit. Length
            // counts UTF-16 units, so a character outside the basic plane counts as two.
            int limit = type.mid(5).section(u')', 0, 0).toInt();
            if (limit > 0 && v.toString().size() > limit) {
                error_ = QStringLiteral("内容太长：最多%1个字符。").arg(limit);
                return Result::failure(error_);
            }
        } else if (type.startsWith(u"SHORT")) {
            qint64 n = v.toLongLong();
            if (n < -32768 || n > 32767) {
                error_ = QStringLiteral("数值超出范围：应在-32768到32767之间。");
                return Result::failure(error_);
            }
            v = n;
        } else if (type.startsWith(u"CURRENCY")) {
            double d = v.toDouble();
            // Infinity and NaN are tested by name, because NaN compares false with everything and
            // would pass the limit. The check must come before to_currency(), which multiplies by
            // 10000.
            if (!std::isfinite(d) || std::fabs(d) > kMaxCurrency) {
                error_ = QStringLiteral("金额超出范围。");
                return Result::failure(error_);
            }
            v = to_currency(d);
        }
        // Names, values and pending_ grow in step, one entry for each field, and the code after
        // the update relies on that shared order.
        names << columns_[i];
        values << v;
    }
    Result ok;
    if (adding_) {
        QString sql = names.isEmpty()
                          ? QStringLiteral("insert into %1 default values").arg(table_)
                          : QStringLiteral("insert into %1 (%2) values (%3)")
                                .arg(table_, names.join(u','),
                                     QStringList(names.size(), QStringLiteral("?")).join(u','));
        ok = store_->execute(sql, values);
    } else {
        // The row is found by its id, so a set meant for changes must include that column among
        // those it read.
        int id_col = column_index(db::id);
        if (id_col < 0) {
            error_ = QStringLiteral("no id");
            return Result::failure(error_);
        }
        QStringList sets;
        for (const QString& n : names) sets << n + QStringLiteral("=?");
        // Added last, because the id's "?" comes after those of the set list.
        values << rows_[pos_][id_col];
        ok = store_->execute(
            QStringLiteral("update %1 set %2 where %3=?").arg(table_, sets.join(u','), db::id),
            values);
        // Copies the values into the row in memory so that reads agree with the store. The pending
        // value is used, not the converted one: memory holds 12.5 where the file holds 125000. An
        // inserted row is not added to the set; open it again to see it.
        if (ok) {
            for (int k = 0; k < names.size(); ++k)
                rows_[pos_][column_index(names[k])] = pending_[k].second;
        }
    }
    if (!ok) error_ = store_->last_error();
    adding_ = false;
    // Cleared whether or not the statement succeeded, so after a failed one the fields must be
    // written again. The range and length refusals above return earlier and keep the queue, so a
    // corrected field can be written and update() called again.
    pending_.clear();
    return ok;
}

}  // namespace tw

#pragma once
// The server kind of store (inside store/ only): one libpq connection; statements written
// with ?-placeholders go out with their values bound, and rows come back as the data file
// gives them (whole numbers, reals, text; money columns known by their table's column).
// <libpq-fe.h> stays out of this header.
#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <vector>

#include "store/result.h"
#include "store/store_choice.h"

struct pg_conn;
struct pg_result;

namespace tw {

/// The cause a failed connection names when the server refused the user or password.
inline const QString kLoginRefusedText =
    QStringLiteral("服务器拒绝了登录：用户名或密码不对，或者服务器不允许这台电脑连接");

/// The rows of one statement, read in full.
class ServerRows {
  public:
    ServerRows(pg_result* result, std::vector<QString> declared);
    ~ServerRows();
    ServerRows(const ServerRows&) = delete;
    ServerRows& operator=(const ServerRows&) = delete;

    int count() const;
    int columns() const;
    QString name(int column) const;
    /// The column's type as the data file declares it ("TEXT(255)", "CURRENCY INTEGER"), or
    /// empty for an expression.
    const QString& declared(int column) const { return declared_[size_t(column)]; }
    bool currency(int column) const;

    bool is_null(int row, int column) const;
    QByteArrayView utf8(int row, int column) const;
    QString text(int row, int column) const;
    /// Numbers as the data file reads them from any column: text by its leading number.
    qint64 integer(int row, int column) const;
    double real(int row, int column) const;
    /// Integer, real, text or null as stored (money not scaled).
    QVariant value(int row, int column) const;

  private:
    pg_result* result_;
    std::vector<QString> declared_;
    std::vector<unsigned> types_;
};

class ServerLink {
  public:
    /// Connects to `url`. A connection to another machine verifies the server's certificate
    /// unless the URL names an sslmode; the failure names the server and the cause in Chinese.
    static Result open(const QString& url, std::unique_ptr<ServerLink>& out,
                       const ServerLogin& login = {});
    ~ServerLink();
    ServerLink(const ServerLink&) = delete;
    ServerLink& operator=(const ServerLink&) = delete;

    /// Runs one statement; `rows`, when given, receives what it returns.
    Result run(const QString& sql, const QVariantList& params = {},
               std::unique_ptr<ServerRows>* rows = nullptr);
    int changes() const { return changes_; }
    qint64 last_insert_id() const { return last_id_; }
    /// Statements that changed rows on this connection, as a stamp of its own writes.
    qint64 writes() const { return writes_; }
    /// False once the connection was lost (the server stopped, the network went).
    bool alive() const;
    /// The libpq connection, for what listens on it (store/change_feed).
    pg_conn* native() const { return conn_; }
    /// Moves each time a lost connection is made anew: the new one listens on nothing.
    int session() const { return session_; }
    /// The SCRAM verifier of `password` for `role`, made here: the clear password never
    /// reaches the server.
    Result password_verifier(const QString& password, const QString& role, QString& verifier);

  private:
    ServerLink(pg_conn* conn, const QString& url) : conn_(conn), url_(url) {}
    Result reconnect_if_lost(bool outermost_rollback);
    QString failure_words(pg_result* result, const QString& command);
    QString declared(unsigned table, int column);
    void load_catalog();
    /// Runs `text` as a statement prepared once on this connection, where that pays.
    pg_result* execute(const QByteArray& text, int count, const char* const* values);
    /// Null when `text` is prepared under a new name, or the server's refusal.
    pg_result* prepare(const QByteArray& text, int count);
    void forget_prepared();

    pg_conn* conn_;
    QString url_;
    int changes_ = 0;
    qint64 last_id_ = 0;
    qint64 writes_ = 0;
    bool catalog_stale_ = true;
    bool in_block_ = false;  // a transaction was open after the last statement
    int session_ = 0;        // how often the connection was made anew
    std::map<std::pair<unsigned, int>, QString> catalog_;
    QHash<QByteArray, QByteArray> prepared_;  // statement text → its name on the server
    qint64 statements_made_ = 0;
};

/// `sql` with its ?-placeholders numbered ($1, $2 …), quoted text and names left as they are.
QByteArray numbered_placeholders(const QString& sql, int& count);

}  // namespace tw

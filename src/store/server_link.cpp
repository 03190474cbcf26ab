#include "store/server_link.h"

#include <libpq-fe.h>

#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "store/schema.h"
#include "store/store_choice.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

// Type numbers of pg_type that come back as numbers.
constexpr unsigned kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
                   kFloat8 = 701, kNumeric = 1700;

bool whole_number_type(unsigned t) { return t == kInt8 || t == kInt2 || t == kInt4 || t == kOid; }

// The registry's column types as the data file declares them, by lower-case table and column.
const QHash<QString, QString>& registry_types() {
    static const QHash<QString, QString> types = [] {
        QHash<QString, QString> out;
        for (const db::Column& c : db::all_columns()) {
            QString t = sqlite_column_type(c.type);
            t = t.section(QStringLiteral(" PRIMARY"), 0, 0)
                    .section(QStringLiteral(" COLLATE"), 0, 0);
            out.insert(QString(c.table).toLower() + u'.' + QString(c.name).toLower(), t.toUpper());
        }
        return out;
    }();
    return types;
}

bool is_registry_table(const QString& name) { return find_table(name.toLower()) != nullptr; }

QString server_words(const PGresult* result, pg_conn* conn) {
    if (result) {
        const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        if (primary && *primary) return QString::fromUtf8(primary);
    }
    return QString::fromUtf8(PQerrorMessage(conn)).trimmed();
}

// The leading number of a text, as the data file reads one from a text column.
double leading_number(QByteArrayView bytes) {
    const QByteArray text = bytes.toByteArray();
    char* end = nullptr;
    const double v = std::strtod(text.constData(), &end);
    return end == text.constData() ? 0.0 : v;
}

// What to tell when a connection was not made: the cause in words a person can act on, then
// libpq's own.
QString connect_failure(const QString& url, const QString& words) {
    const QString w = words.toLower();
    QString cause;
    if (w.contains(QLatin1StringView("does not match host name")))
        cause = QStringLiteral(
            "加密连接（TLS）没有建立：服务器证书上的名字与所连的地址不符，可能连到了别的服务器");
    else if (w.contains(QLatin1StringView("certificate verify failed")))
        cause = QStringLiteral(
            "加密连接（TLS）没有建立：服务器的证书不是由这台电脑信任的证书机构签发的");
    else if (w.contains(QLatin1StringView("root certificate file")))
        cause = QStringLiteral("加密连接（TLS）没有建立：这台电脑上没有用来验证服务器证书的根证书");
    else if (w.contains(QLatin1StringView("ssl")) || w.contains(QLatin1StringView("certificate")) ||
             w.contains(QLatin1StringView("tls")))
        cause = QStringLiteral(
            "加密连接（TLS）没有建立：服务器的证书无法验证，或者服务器不支持加密连接");
    else if (w.contains(QLatin1StringView("password")) ||
             w.contains(QLatin1StringView("authentication")) ||
             w.contains(QLatin1StringView("pg_hba.conf")) ||
             (w.contains(QLatin1StringView("role")) &&
              w.contains(QLatin1StringView("does not exist"))))
        cause = kLoginRefusedText;
    else if (w.contains(QLatin1StringView("database")) &&
             w.contains(QLatin1StringView("does not exist")))
        cause = QStringLiteral("服务器上没有这个数据库");
    else
        cause = QStringLiteral("无法连到服务器：它没有运行，地址或端口不对，或者网络不通");
    return QStringLiteral("无法连接%1。\n原因：%2。\n服务器的回答：%3")
        .arg(server_name(url), cause, words);
}

}  // namespace

QByteArray numbered_placeholders(const QString& sql, int& count) {
    count = 0;
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;  // inside '…' or "…"
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
        } else if (c == u'?') {
            out += u'$' + QString::number(++count);
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}

// ---------------------------------------------------------------- ServerRows

ServerRows::ServerRows(PGresult* result, std::vector<QString> declared)
    : result_(result), declared_(std::move(declared)) {
    const int n = PQnfields(result_);
    types_.resize(size_t(n));
    for (int i = 0; i < n; ++i) types_[size_t(i)] = PQftype(result_, i);
    declared_.resize(size_t(n));
}

ServerRows::~ServerRows() { PQclear(result_); }

int ServerRows::count() const { return PQntuples(result_); }
int ServerRows::columns() const { return PQnfields(result_); }
QString ServerRows::name(int column) const { return QString::fromUtf8(PQfname(result_, column)); }
bool ServerRows::currency(int column) const {
    return declared_[size_t(column)].startsWith(u"CURRENCY");
}

bool ServerRows::is_null(int row, int column) const {
    return PQgetisnull(result_, row, column) != 0;
}

QByteArrayView ServerRows::utf8(int row, int column) const {
    return QByteArrayView(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
}

QString ServerRows::text(int row, int column) const {
    const unsigned t = types_[size_t(column)];
    if (t == kBool) return utf8(row, column) == "t" ? QStringLiteral("1") : QStringLiteral("0");
    if ((t == kFloat8 || t == kFloat4) && !is_null(row, column)) {
        // As the data file gives a real as text: 15 digits, "3.0" rather than "3".
        QString out = QString::number(leading_number(utf8(row, column)), 'g', 15);
        if (!out.contains(u'.') && !out.contains(u'e') && !out.contains(u'n')) out += u".0";
        return out;
    }
    const QByteArrayView bytes = utf8(row, column);
    return QString::fromUtf8(bytes.data(), bytes.size());
}

qint64 ServerRows::integer(int row, int column) const {
    if (is_null(row, column)) return 0;
    const unsigned t = types_[size_t(column)];
    const QByteArrayView bytes = utf8(row, column);
    if (t == kBool) return bytes == "t" ? 1 : 0;
    if (whole_number_type(t)) return bytes.toLongLong();
    bool ok = false;
    const qint64 whole = bytes.toLongLong(&ok);
    if (ok) return whole;
    const double v = leading_number(bytes);
    return std::isfinite(v) ? qint64(v) : 0;
}

double ServerRows::real(int row, int column) const {
    if (is_null(row, column)) return 0;
    const unsigned t = types_[size_t(column)];
    if (t == kBool) return utf8(row, column) == "t" ? 1 : 0;
    const double v = whole_number_type(t) ? double(utf8(row, column).toLongLong())
                                          : leading_number(utf8(row, column));
    return currency(column) ? v / 10000.0 : v;
}

QVariant ServerRows::value(int row, int column) const {
    if (is_null(row, column)) return {};
    const unsigned t = types_[size_t(column)];
    if (t == kBool || whole_number_type(t)) return integer(row, column);
    if (t == kFloat8 || t == kFloat4) return leading_number(utf8(row, column));
    if (t == kNumeric) {
        bool ok = false;
        const qint64 whole = utf8(row, column).toLongLong(&ok);
        return ok ? QVariant(whole) : QVariant(leading_number(utf8(row, column)));
    }
    return text(row, column);
}

// ---------------------------------------------------------------- ServerLink

Result ServerLink::open(const QString& url, std::unique_ptr<ServerLink>& out,
                        const ServerLogin& login) {
    out.reset();
    ServerAddress address;
    if (Result r = parse_server_url(url, address); !r) return r;
    const QByteArray conninfo = url.toUtf8();
    // Before the URL, so the URL may say otherwise; after it, what the program needs.
    const auto defaults = default_connection_options(address, server_ca_file());
    std::vector<const char*> keys, values;
    for (const auto& [key, value] : defaults) {
        keys.push_back(key.constData());
        values.push_back(value.constData());
    }
    keys.insert(keys.end(), {"dbname", "client_encoding", "application_name"});
    values.insert(values.end(), {conninfo.constData(), "UTF8", "tallowick"});
    const QByteArray user = login.user.toUtf8(), password = login.password.toUtf8();
    if (!login.empty()) {
        keys.insert(keys.end(), {"user", "password"});
        values.insert(values.end(), {user.constData(), password.constData()});
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    pg_conn* conn = PQconnectdbParams(keys.data(), values.data(), 1);
    if (!conn) return Result::failure(connect_failure(url, QStringLiteral("out of memory")));
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString words = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQfinish(conn);
        return Result::failure(connect_failure(url, words));
    }
    // Notices (an index that exists already) are not the user's business.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    out.reset(new ServerLink(conn, url));
    return {};
}

ServerLink::~ServerLink() { PQfinish(conn_); }

bool ServerLink::alive() const { return PQstatus(conn_) == CONNECTION_OK; }

Result ServerLink::password_verifier(const QString& password, const QString& role,
                                     QString& verifier) {
    verifier.clear();
    char* made = PQencryptPasswordConn(conn_, password.toUtf8().constData(),
                                       role.toUtf8().constData(), "scram-sha-256");
    if (!made) return Result::failure(server_words(nullptr, conn_));
    verifier = QString::fromUtf8(made);
    PQfreemem(made);
    return {};
}

// A connection the server closed since the last statement (it restarted, or ended our
// backend) is made anew here when no transaction was open on it, so the next operation goes
// on by itself. Inside a transaction the work done so far is gone with the connection: the
// statement fails, and the rollback that follows ends the transaction on our side.
Result ServerLink::reconnect_if_lost(bool outermost_rollback) {
    // Reads what arrived meanwhile without waiting: a server that ended the connection sent
    // its last words (taken as a notice) and then closed it, which the second read sees.
    for (int round = 0; round < 2 && PQstatus(conn_) == CONNECTION_OK; ++round)
        if (PQconsumeInput(conn_) == 1) (void)PQisBusy(conn_);
    if (PQstatus(conn_) == CONNECTION_OK) return {};
    const QString words = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
    if (in_block_) {
        // Only the outermost rollback ends it: until then no statement may run outside it.
        if (outermost_rollback) in_block_ = false;
        return Result::failure(
            QStringLiteral("与%1的连接断开了，这一步没有完成，已做的部分没有保存。（%2）")
                .arg(server_name(url_), words));
    }
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK)
        return Result::failure(
            QStringLiteral("与%1的连接断开了，重新连接也没能连上，这一步没有完成。（%2）")
                .arg(server_name(url_), QString::fromUtf8(PQerrorMessage(conn_)).trimmed()));
    catalog_stale_ = true;
    prepared_.clear();  // the new session holds none of the old one's statements
    ++session_;
    return {};
}

// What to tell of a failed statement: the server's words, with what they mean for the user
// when the connection went or the server's disk is full.
QString ServerLink::failure_words(PGresult* result, const QString& command) {
    const QString words = server_words(result, conn_);
    if (!alive()) {
        if (command == u"commit")
            return QStringLiteral(
                       "与%1的连接在保存时断开了：这一步可能已经保存，也可能没有，请重新打开列表"
                       "查看。（%2）")
                .arg(server_name(url_), words);
        return QStringLiteral("与%1的连接断开了，这一步没有完成。（%2）")
            .arg(server_name(url_), words);
    }
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* constraint = result ? PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME) : nullptr;
    if (state && QByteArrayView(state) == "23505" && constraint &&
        db::books::unique_name == QLatin1StringView(constraint))
        return QStringLiteral("%1上已经有这个名字的帐本（字母不分大小写）。")
            .arg(server_name(url_));
    // A full disk answers "No space left on device"; a file at its size limit "File too
    // large": both come as a file the server could not extend or write.
    if ((state && QByteArrayView(state) == "53100") ||
        words.contains(QLatin1StringView("could not extend file")) ||
        words.contains(QLatin1StringView("could not write")) ||
        words.contains(QLatin1StringView("No space left on device")))
        return QStringLiteral("%1没有保存这一步：服务器的磁盘已满。（%2）")
            .arg(server_name(url_), words);
    return words;
}

Result ServerLink::run(const QString& sql, const QVariantList& params,
                       std::unique_ptr<ServerRows>* rows) {
    if (rows) rows->reset();
    QString statement = sql;
    const QString head = sql.trimmed().left(12).toLower();
    // "rollback to …" is a savepoint's.
    if (Result r = reconnect_if_lost(head == u"rollback"); !r) return r;
    const bool insert = head.startsWith(QLatin1StringView("insert"));
    QString insert_table;
    bool explicit_id = false;
    if (insert) {
        // The new row's id, as the data file's last insert id gives it.
        insert_table = sql.trimmed().section(u' ', 2, 2).section(u'(', 0, 0).trimmed();
        if (is_registry_table(insert_table) &&
            !sql.contains(QLatin1StringView("returning"), Qt::CaseInsensitive)) {
            statement += QStringLiteral(" returning ") + db::id;
            const QString columns = sql.section(u'(', 1, 1).section(u')', 0, 0);
            for (const QString& c : columns.split(u','))
                if (c.trimmed().compare(db::id, Qt::CaseInsensitive) == 0) explicit_id = true;
        } else {
            insert_table.clear();
        }
    }
    int count = 0;
    const QByteArray text = numbered_placeholders(statement, count);
    if (count != params.size())
        return Result::failure(
            QStringLiteral("语句有 %1 个参数，却给了 %2 个值").arg(count).arg(params.size()));
    std::vector<QByteArray> bytes(size_t(params.size()));
    std::vector<const char*> values(size_t(params.size()), nullptr);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        if (v.isNull() || !v.isValid()) continue;
        QByteArray& b = bytes[size_t(i)];
        switch (v.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
                b = QByteArray::number(v.toDouble(), 'g', 17);
                break;
            case QMetaType::Bool:
                b = v.toBool() ? "1" : "0";
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
            case QMetaType::Short:
                b = QByteArray::number(v.toLongLong());
                break;
            case QMetaType::QDateTime:
                b = stored_time_text(v.toDateTime()).toUtf8();
                break;
            case QMetaType::QDate:
                b = stored_date_text(v.toDate()).toUtf8();
                break;
            default:
                b = v.toString().toUtf8();
                // The server's text holds no NUL, and libpq would cut the value there.
                if (b.contains('\0'))
                    return Result::failure(
                        QStringLiteral("服务器不能保存含有空字符（U+0000）的文字。"));
        }
        values[size_t(i)] = b.constData();
    }
    PGresult* result = execute(text, count, values.data());
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    const QString command = head.section(u' ', 0, 0);
    if (alive()) in_block_ = PQtransactionStatus(conn_) != PQTRANS_IDLE;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const QString words = failure_words(result, command);
        PQclear(result);
        return Result::failure(words);
    }
    if (command == u"commit" && QByteArrayView(PQcmdStatus(result)) == "ROLLBACK") {
        // A statement of the transaction failed and its failure was not passed on.
        PQclear(result);
        return Result::failure(QStringLiteral("服务器撤销了整个事务：其中一条语句失败了。"));
    }
    changes_ = QByteArray(PQcmdTuples(result)).toInt();
    if (command == u"create" || command == u"alter" || command == u"drop") {
        catalog_stale_ = true;
        forget_prepared();  // a statement over a changed table could not give its new columns
    }
    // A select's row count is no change: counted, it would move the stamp at every read.
    if (changes_ > 0 && !QByteArrayView(PQcmdStatus(result)).startsWith("SELECT")) ++writes_;
    if (!insert_table.isEmpty() && PQntuples(result) > 0)
        last_id_ = QByteArray(PQgetvalue(result, PQntuples(result) - 1, 0)).toLongLong();
    if (explicit_id) {
        // Rows given their ids keep the identity ahead of them, as the data file's counter is;
        // never behind a number it handed out already (that row may be in the bin, or be
        // another book's, which row-level security hides from max()).
        PQclear(result);
        const int changed = changes_;
        const qint64 id = last_id_;
        Result moved =
            run(QStringLiteral("select setval(s,greatest((select coalesce(max(%2),0)+1 from %1),"
                               "coalesce(pg_sequence_last_value(s)+1,1)),false) from "
                               "(select pg_get_serial_sequence('%1','%2')::regclass s) q")
                    .arg(insert_table.toLower(), db::id));
        changes_ = changed;
        last_id_ = id;
        return moved;
    }
    if (rows) {
        std::vector<QString> declared(size_t(PQnfields(result)));
        for (int i = 0; i < PQnfields(result); ++i)
            if (const unsigned table = PQftable(result, i); table != InvalidOid)
                declared[size_t(i)] = this->declared(table, PQftablecol(result, i));
        rows->reset(new ServerRows(result, std::move(declared)));
    } else {
        PQclear(result);
    }
    return {};
}

namespace {

// Reads and writes of rows are parsed once per connection; the rest (transactions, settings,
// the schema) rarely repeat.
bool worth_preparing(QByteArrayView text) {
    const QByteArray head = text.first(std::min<qsizetype>(text.size(), 8)).toByteArray().toLower();
    for (const char* command : {"select", "insert", "update", "delete", "with"})
        if (head.startsWith(command)) return true;
    return false;
}

// What a prepared statement answers when it must be made anew: the server no longer holds it,
// or a table it reads changed its columns under another connection.
bool stale_statement(const PGresult* result) {
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    return state && (std::strcmp(state, "26000") == 0 || std::strcmp(state, "0A000") == 0);
}

// Past this many texts the cache starts afresh: texts made of a search's words need not repeat.
constexpr int kMaxPrepared = 500;

}  // namespace

PGresult* ServerLink::execute(const QByteArray& text, int count, const char* const* values) {
    if (!worth_preparing(text) || PQtransactionStatus(conn_) == PQTRANS_INERROR)
        return PQexecParams(conn_, text.constData(), count, nullptr, values, nullptr, nullptr, 0);
    const bool known = prepared_.contains(text);
    if (!known) {
        if (PGresult* failed = prepare(text, count)) return failed;
    }
    PGresult* result = PQexecPrepared(conn_, prepared_.value(text).constData(), count, values,
                                      nullptr, nullptr, 0);
    if (PQresultStatus(result) != PGRES_FATAL_ERROR || !stale_statement(result)) return result;
    prepared_.remove(text);
    // Outside a transaction nothing was lost: made anew and run once more. Inside one the
    // failure stands, and the next run prepares it again.
    if (!known || PQtransactionStatus(conn_) != PQTRANS_IDLE) return result;
    PQclear(result);
    if (PGresult* failed = prepare(text, count)) return failed;
    return PQexecPrepared(conn_, prepared_.value(text).constData(), count, values, nullptr, nullptr,
                          0);
}

PGresult* ServerLink::prepare(const QByteArray& text, int count) {
    if (prepared_.size() >= kMaxPrepared) forget_prepared();
    const QByteArray name = "tw_" + QByteArray::number(++statements_made_);
    PGresult* made = PQprepare(conn_, name.constData(), text.constData(), count, nullptr);
    if (PQresultStatus(made) != PGRES_COMMAND_OK) return made;
    PQclear(made);
    prepared_.insert(text, name);
    return nullptr;
}

void ServerLink::forget_prepared() {
    if (prepared_.isEmpty()) return;
    prepared_.clear();
    // Not undone by a rollback; refused only in a failed transaction, whose end frees nothing
    // either: the names are never used again.
    PQclear(PQexec(conn_, "deallocate all"));
}

QString ServerLink::declared(unsigned table, int column) {
    auto it = catalog_.find({table, column});
    if (it == catalog_.end() && catalog_stale_) {
        load_catalog();
        it = catalog_.find({table, column});
    }
    return it == catalog_.end() ? QString() : it->second;
}

void ServerLink::load_catalog() {
    catalog_stale_ = false;
    PGresult* result = PQexec(conn_,
                              "select c.oid, a.attnum, c.relname, a.attname"
                              " from pg_catalog.pg_attribute a"
                              " join pg_catalog.pg_class c on c.oid=a.attrelid"
                              " where c.relnamespace=pg_catalog.to_regnamespace("
                              "pg_catalog.current_schema())::oid"
                              " and c.relkind in ('r','v','p') and a.attnum>0");
    if (PQresultStatus(result) == PGRES_TUPLES_OK) {
        catalog_.clear();
        const auto& types = registry_types();
        for (int r = 0; r < PQntuples(result); ++r) {
            const QString key = QString::fromUtf8(PQgetvalue(result, r, 2)) + u'.' +
                                QString::fromUtf8(PQgetvalue(result, r, 3));
            const auto type = types.find(key);
            if (type == types.end()) continue;
            catalog_[{unsigned(QByteArray(PQgetvalue(result, r, 0)).toULong()),
                      QByteArray(PQgetvalue(result, r, 1)).toInt()}] = *type;
        }
    } else {
        catalog_stale_ = true;  // tried again at the next unknown column
    }
    PQclear(result);
}

}  // namespace tw

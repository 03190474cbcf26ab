/*
 * Keeps the server address and login of the run, and turns an address into connection options or
 * into text for messages. An empty address stands for the local data file, and uses_server tests
 * just that. choose_store_of_run settles the address through choose_server, which also clears the
 * login, so set_server_login has to come after it. parse_server_url splits an address with libpq's
 * own parser, and the two flags it sets, local and sslmode_given, then decide the TLS options.
 * Text meant for the user goes through server_name or masked_server_url.
 */
#include "store/store_choice.h"

#include <libpq-fe.h>

#include <QDir>
#include <QUrl>
#include <QUrlQuery>

#include "store/settings.h"

namespace tw {
namespace {

QString g_server;
ServerLogin g_login;

}  // namespace

void choose_server(const QString& url) {
    g_server = url.trimmed();
    // A login set for the earlier server would otherwise be carried over to the new one.
    g_login = {};
}
void set_server_login(const ServerLogin& login) { g_login = login; }
// The reference is to the shared login itself, so a later choose_server or set_server_login
// changes what a holder of it sees; copy it to keep a value.
const ServerLogin& server_login() { return g_login; }
QString server_url() { return g_server; }
bool uses_server() { return !g_server.isEmpty(); }

// A blank argument counts as not given. When the setting is empty too, the address stays empty and
// the run uses the data file.
void choose_store_of_run(const QString& given) {
    choose_server(given.trimmed().isEmpty() ? config_value(QStringLiteral("store/server"), {})
                                            : given);
}

Result parse_server_url(const QString& url, ServerAddress& out) {
    out = {};
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.toUtf8().constData(), &error);
    if (!options) {
        // libpq's words; they never repeat a password.
        const QString why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("无法解析");
        PQfreemem(error);
        // Both values go in by one arg call, which fills the places in a single pass, so a percent
        // escape such as %20 in the address is not taken for a place marker.
        return Result::failure(
            QStringLiteral("服务器地址 %1 不对：%2").arg(masked_server_url(url), why));
    }
    // The array ends at an entry without a keyword. libpq fills in a value only for options the
    // address itself names, no defaults, so sslmode_given cannot be set by a default.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        const QByteArray key(o->keyword);
        const QString value = QString::fromUtf8(o->val);
        // host wins over hostaddr in whichever order the two come: hostaddr fills only an empty
        // host, and a later host overwrites it.
        if (key == "host")
            out.host = value;
        else if (key == "hostaddr" && out.host.isEmpty())
            out.host = value;
        else if (key == "port")
            out.port = value;
        else if (key == "dbname")
            out.database = value;
        else if (key == "sslmode")
            out.sslmode_given = true;
    }
    PQconninfoFree(options);
    // No host is libpq's default socket folder; a host that is a path is a socket folder.
    out.local = out.host.isEmpty() || out.host.startsWith(u'/') || out.host.startsWith(u'@');
    return {};
}

bool needs_verified_tls(const ServerAddress& address) {
    return !address.local && !address.sslmode_given;
}

QString server_ca_file() {
    const QString file = config_value(QStringLiteral("store/ca_file"), {}).trimmed();
    // An unset file is returned empty rather than turned into a path, because
    // default_connection_options reads empty as no CA file.
    if (file.isEmpty() || QDir::isAbsolutePath(file)) return file;
    return run_path(file);
}

// For another machine, with no sslmode in its address and a CA file set, the result is
// connect_timeout, sslmode, sslrootcert. With an sslmode in the address only the sslmode entry
// drops out; a local socket gets the timeout alone, in seconds.
std::vector<std::pair<QByteArray, QByteArray>> default_connection_options(
    const ServerAddress& address, const QString& ca_file) {
    std::vector<std::pair<QByteArray, QByteArray>> out{{"connect_timeout", "10"}};
    if (needs_verified_tls(address)) out.emplace_back("sslmode", "verify-full");
    // A local socket has no certificate to check.
    if (!address.local && !ca_file.isEmpty()) out.emplace_back("sslrootcert", ca_file.toUtf8());
    return out;
}

QString masked_server_url(const QString& url) {
    const QString masked = QStringLiteral("***");
    if (url.contains(QStringLiteral("://"))) {
        QUrl u(url, QUrl::StrictMode);
        // The fixed text keeps every piece of an address that cannot be split out of the message.
        if (!u.isValid()) return QStringLiteral("(无法解析的地址)");
        if (!u.password().isEmpty()) u.setPassword(masked);
        // libpq also takes the password as a query parameter, apart from the user:password@ part
        // masked above. All copies of the parameter are removed and one masked copy is added.
        QUrlQuery query(u);
        if (query.hasQueryItem(QStringLiteral("password"))) {
            query.removeAllQueryItems(QStringLiteral("password"));
            query.addQueryItem(QStringLiteral("password"), masked);
            u.setQuery(query);
        }
        return u.toString();
    }
    // key=value form: the value after password= up to the next blank.
    QString out = url;
    const qsizetype at = out.indexOf(QStringLiteral("password"), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        qsizetype begin = out.indexOf(u'=', at);
        if (begin >= 0) {
            ++begin;
            qsizetype end = out.indexOf(u' ', begin);
            if (end < 0) end = out.size();
            out.replace(begin, end - begin, masked);
        }
    }
    return out;
}

// Host db1, port 5433 and database tw give "服务器 db1:5433 上的数据库 tw". A local socket shows its
// folder and no port, and an address that cannot be parsed falls back to its masked form.
QString server_name(const QString& url) {
    ServerAddress a;
    if (!parse_server_url(url, a)) return QStringLiteral("服务器 %1").arg(masked_server_url(url));
    QString host = a.local ? QStringLiteral("本机（%1）")
                                 .arg(a.host.isEmpty() ? QStringLiteral("默认套接字") : a.host)
                           : a.host;
    if (!a.port.isEmpty() && !a.local) host += u':' + a.port;
    const QString db = a.database.isEmpty() ? QStringLiteral("（默认）") : a.database;
    return QStringLiteral("服务器 %1 上的数据库 %2").arg(host, db);
}

QString store_label() {
    return uses_server() ? server_name(server_url()) : QStringLiteral("本机数据文件");
}

}  // namespace tw

#pragma once
// Which store this run uses: the run directory's data file (the default) or a PostgreSQL
// server, named by --server or store/server in tallowick.conf. The program never falls back
// from a server to a local file by itself.
#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

#include "store/result.h"

namespace tw {

/// The server of this run ("postgresql://host[:port]/dbname"); empty: the data file.
void choose_server(const QString& url);
/// The store of a run: the server given on the command line, else store/server of
/// tallowick.conf in the run directory, else the data file.
void choose_store_of_run(const QString& given);
QString server_url();
bool uses_server();

/// Whom a server connection logs in as, when not the URL's own user: a book's role.
struct ServerLogin {
    QString user;
    QString password;  // kept in memory for the run only, never shown or logged
    bool empty() const { return user.isEmpty(); }
};
/// The login of this run's connections from now on (empty: the URL's user, the door).
void set_server_login(const ServerLogin& login);
const ServerLogin& server_login();

/// Where a server URL points; `local` when it is a Unix socket of this machine.
struct ServerAddress {
    QString host;  // the socket folder for a local socket
    QString port;
    QString database;
    bool local = false;
    bool sslmode_given = false;
};
/// Reads a URL or key=value string as libpq does; a failure says what is wrong with it.
Result parse_server_url(const QString& url, ServerAddress& out);

/// Whether a connection must verify the server's certificate and name: a connection to another
/// machine does unless the URL names an sslmode; a local socket goes without.
bool needs_verified_tls(const ServerAddress& address);

/// The file of the authority that signed the server's certificate: store/ca_file of
/// tallowick.conf, a path relative to the run directory unless absolute; empty when not set
/// (libpq then reads ~/.postgresql/root.crt).
QString server_ca_file();

/// The options a connection puts before the URL's own, so the URL may say otherwise: how long
/// to wait, and for another machine a verified TLS connection (the CA file, when one is set).
std::vector<std::pair<QByteArray, QByteArray>> default_connection_options(
    const ServerAddress& address, const QString& ca_file);

/// The URL with any password in it replaced by "***", for messages and logs.
QString masked_server_url(const QString& url);

/// How a message names a server: "服务器 HOST 上的数据库 DB" (the socket folder for a local one).
QString server_name(const QString& url);

/// What the login window says about the store: "本机数据文件" or the server's name.
QString store_label();

}  // namespace tw

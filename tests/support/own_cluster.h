#pragma once
// Test support: a PostgreSQL cluster of one test program's own (tests/support/pg_cluster), for
// tests that stop, restart or starve the server and so cannot share the common one.
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace tw::test {

class OwnCluster {
  public:
    /// What the cluster is started with besides the defaults (pg_cluster's options).
    struct Options {
        int file_limit_kib = 0;  // no file of the server grows past this (0: no limit)
        QString tls_folder;      // server.crt and server.key: TLS on TCP
        int port = 0;            // listens on 127.0.0.1 too
    };
    /// Starts the cluster; stops the test program with the script's words when it does not.
    explicit OwnCluster(const Options& options);
    ~OwnCluster();
    OwnCluster(const OwnCluster&) = delete;
    OwnCluster& operator=(const OwnCluster&) = delete;

    /// "host=FOLDER user=tallowick [port=N]": the socket of the cluster, without a database.
    QString base() const;
    /// Each waits until pg_cluster has done it; false with its words in `error` otherwise.
    bool restart(QString* error = nullptr) { return run(QStringLiteral("restart"), error); }
    bool down(QString* error = nullptr) { return run(QStringLiteral("down"), error); }
    bool up(QString* error = nullptr) { return run(QStringLiteral("up"), error); }

  private:
    bool run(const QString& action, QString* error);
    QTemporaryDir dir_;
    QString folder_;
    int port_ = 0;
    QProcessEnvironment env_;
};

/// A TCP port of 127.0.0.1 nobody listens on right now.
int free_local_port();

}  // namespace tw::test

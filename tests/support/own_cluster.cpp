/*
 * Drives a PostgreSQL cluster through an outside script, with the wanted options passed as
 * environment variables. The constructor makes the folder, fills the environment and starts the
 * server; later actions go through the same run(), which waits for the script and then updates a
 * process-wide pid. Signal handlers read that pid to stop the server when the program dies without
 * running destructors.
 */
#include "own_cluster.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <atomic>
#include <csignal>

namespace tw::test {
namespace {

// A test program that aborts (qFatal, a crash) never reaches the destructor: its server is
// stopped at once from the signal, so no cluster outlives the program.
std::atomic<pid_t> running_postmaster{0};

// Keeps to calls that are allowed inside a signal handler: a lock-free atomic load and kill.
// SIGQUIT is PostgreSQL's immediate shutdown. Restoring the default action before raising makes
// the program still die of the original signal.
extern "C" void stop_postmaster_and_die(int signal) {
    if (const pid_t pid = running_postmaster.load(); pid > 0) ::kill(pid, SIGQUIT);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void watch_postmaster(const QString& data) {
    // The first line of postmaster.pid is the server's pid. Text that is no number gives 0, which
    // the handler skips; kill with 0 would signal the test program's own group.
    QFile pid_file(data + QStringLiteral("/postmaster.pid"));
    if (!pid_file.open(QIODevice::ReadOnly)) return;
    running_postmaster = pid_t(pid_file.readLine().trimmed().toInt());
    std::signal(SIGABRT, stop_postmaster_and_die);
    std::signal(SIGSEGV, stop_postmaster_and_die);
}

}  // namespace

OwnCluster::OwnCluster(const Options& options)
    // Short: the socket's path is limited; directly under /tmp, so a server that runs as nobody
    // reaches its folder.
    : dir_(QStringLiteral("/tmp/twc-XXXXXX")), env_(QProcessEnvironment::systemEnvironment()) {
    if (!dir_.isValid()) qFatal("no temporary folder for the cluster");
    // Others get execute only: they can pass through to a known path but not list the folder.
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ExeGroup | QFile::ExeOther);
    folder_ = dir_.path() + QStringLiteral("/pg");
    port_ = options.port;
    if (options.file_limit_kib > 0)
        env_.insert(QStringLiteral("PG_CLUSTER_FILE_LIMIT"),
                    QString::number(options.file_limit_kib));
    if (!options.tls_folder.isEmpty())
        env_.insert(QStringLiteral("PG_CLUSTER_TLS"), options.tls_folder);
    if (options.port > 0)
        env_.insert(QStringLiteral("PG_CLUSTER_PORT"), QString::number(options.port));
    QString error;
    if (!run(QStringLiteral("start"), &error)) qFatal("own cluster: %s", qPrintable(error));
}

// The body runs before dir_ is destroyed, so the server is told to stop while its folder still
// exists.
OwnCluster::~OwnCluster() { run(QStringLiteral("stop"), nullptr); }

// A host that begins with a slash is a socket folder to libpq; without a port its default applies.
QString OwnCluster::base() const {
    // The port names the socket too.
    return QStringLiteral("host=%1 user=tallowick").arg(folder_) +
           (port_ > 0 ? QStringLiteral(" port=%1").arg(port_) : QString());
}

bool OwnCluster::run(const QString& action, QString* error) {
    QProcess script;
    script.setProcessEnvironment(env_);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(PG_CLUSTER_SCRIPT), {action, folder_});
    // Waits for the script's end, however long the server takes.
    const bool done = script.waitForFinished(-1) && script.exitStatus() == QProcess::NormalExit &&
                      script.exitCode() == 0;
    // A stopped server's pid may be given to another process, so it is forgotten. After a start,
    // restart or up the file is read again, because the new server has a new pid.
    if (action == u"stop" || action == u"down")
        running_postmaster = 0;
    else if (done)
        watch_postmaster(folder_ + QStringLiteral("/data"));
    // errorString() gives the cause when the script could not be started and so printed nothing.
    if (!done && error)
        *error = action + QStringLiteral(": ") + QString::fromLocal8Bit(script.readAll()) +
                 script.errorString();
    return done;
}

int free_local_port() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0 here, which lets the kernel pick a free one at bind; getsockname then reads
    // it back. The socket is closed before the return, so the port is not reserved.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    if (s >= 0) ::close(s);
    if (port == 0) qFatal("no free local port");
    return port;
}

}  // namespace tw::test

#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace tw {
namespace {

QString socket_name(const QString& canonical_dir) {
    // A hash keeps the name short: socket paths are limited to about 100 bytes.
    const QString name = QStringLiteral("tallowick-") +
                         QString::fromLatin1(QCryptographicHash::hash(canonical_dir.toUtf8(),
                                                                      QCryptographicHash::Sha256)
                                                 .toHex()
                                                 .left(32));
    // The user's own runtime folder, where there is one: in the shared temporary folder
    // another user could take the name first.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString in_runtime = runtime + u'/' + name;
    if (runtime.startsWith(u'/') && in_runtime.toLocal8Bit().size() < 100 &&
        QFileInfo(runtime).isDir())
        return in_runtime;
    return name;
}

qint64 left(const QDeadlineTimer& deadline) { return qMax<qint64>(0, deadline.remainingTime()); }

}  // namespace

const QByteArray SingleInstance::kRequest = QByteArrayLiteral("tallowick: come to the front\n");
const QByteArray SingleInstance::kAnswer = QByteArrayLiteral("tallowick: coming\n");

SingleInstance::SingleInstance(const QString& run_directory, QObject* parent) : QObject(parent) {
    QDir().mkpath(run_directory);
    // Two spellings of one folder (a link, "..") are one run directory.
    dir_ = QFileInfo(run_directory).canonicalFilePath();
    if (dir_.isEmpty()) dir_ = QDir(run_directory).absolutePath();
    lock_path_ = QDir(dir_).filePath(QStringLiteral("tallowick.lock"));
    server_name_ = socket_name(dir_);
    lock_ = std::make_unique<QLockFile>(lock_path_);
    // Age never makes the lock stale: the copy that holds it may run for weeks. A lock whose
    // process is gone (killed, crashed, its PID now another program's, a reboot since) is
    // taken over.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    // Closing the server removes its socket file by name: done before the lock is free, or it
    // could remove the socket of a copy that has started since.
    delete server_;
    lock_.reset();
}

SingleInstance::Start SingleInstance::start(std::chrono::milliseconds answer_within) {
    problem_.clear();
    if (lock_->tryLock(0)) return take_lock();
    if (lock_->error() == QLockFile::LockFailedError) {
        if (hand_over(answer_within)) return Start::HandedOver;
        // The running copy may have ended meanwhile and freed the lock.
        if (lock_->tryLock(0)) return take_lock();
    }
    if (lock_->error() == QLockFile::LockFailedError) {
        problem_ = QStringLiteral(
                       "already running with the folder %1, but that copy does not answer.\n"
                       "If no copy is running, remove %2 and start again.")
                       .arg(dir_, lock_path_);
        return Start::NotAnswering;
    }
    problem_ = QStringLiteral(
                   "cannot make the lock file %1: a second copy started with this "
                   "folder will not be stopped.")
                   .arg(lock_path_);
    return Start::Unguarded;
}

QString SingleInstance::refusal_text() const {
    return QStringLiteral(
               "程序已经在使用这个文件夹运行：\n%1\n但它没有回应。"
               "如果它确实没有在运行，请删除\n%2\n后再启动。")
        .arg(dir_, lock_path_);
}

SingleInstance::Start SingleInstance::take_lock() {
    // A copy that was killed left its socket file; only the holder of the lock may remove it.
    QLocalServer::removeServer(server_name_);
    delete server_;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept_connections);
    if (!server_->listen(server_name_))
        problem_ = QStringLiteral("later starts with this folder cannot reach this copy: %1")
                       .arg(server_->errorString());
    return Start::First;
}

bool SingleInstance::hand_over(std::chrono::milliseconds answer_within) {
    const QDeadlineTimer deadline(answer_within);
    QLocalSocket socket;
    socket.connectToServer(server_name_);
    if (!socket.waitForConnected(int(left(deadline)))) return false;
    socket.write(kRequest);
    if (!socket.waitForBytesWritten(int(left(deadline)))) return false;
    // Connecting and writing succeed while the copy is hung, too; only its answer counts.
    QByteArray answer;
    while (answer.size() < kAnswer.size() &&
           (socket.bytesAvailable() > 0 || socket.waitForReadyRead(int(left(deadline)))))
        answer += socket.read(kAnswer.size() - answer.size());
    return answer == kAnswer;
}

void SingleInstance::accept_connections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read_request(socket); });
        read_request(socket);
    }
}

void SingleInstance::read_request(QLocalSocket* socket) {
    const QByteArray got = socket->peek(kRequest.size() + 1);
    if (!kRequest.startsWith(got)) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (got.size() < kRequest.size()) return;  // the rest is on its way
    socket->read(kRequest.size());
    socket->disconnect(this);  // one request per connection
    socket->write(kAnswer);
    socket->disconnectFromServer();
    emit front_requested();
}

}  // namespace tw

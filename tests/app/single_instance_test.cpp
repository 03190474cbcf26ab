// One running copy per run directory: the other copy is instance_worker or the program itself,
// so the two sides of a hand-over run in two processes as they do for a user.
#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

using namespace tw;
using Start = SingleInstance::Start;

namespace tw {
void PrintTo(SingleInstance::Start start, std::ostream* out) {
    static const char* const names[] = {"First", "HandedOver", "NotAnswering", "Unguarded"};
    *out << names[int(start)];
}
}  // namespace tw

namespace {

// Runs the event loop until `done()`. No timer: the signals it wakes on (the other side's I/O,
// a process's end, a file appearing) make it look again.
class Loop {
  public:
    template <typename Sender, typename Signal>
    Loop& wake_on(const Sender* sender, Signal signal) {
        QObject::connect(sender, signal, &loop_, &QEventLoop::quit);
        return *this;
    }
    void until(const std::function<bool()>& done) {
        while (!done()) loop_.exec();
    }

  private:
    QEventLoop loop_;
};

QString worker() { return QStringLiteral(INSTANCE_WORKER); }

QString program() { return QStringLiteral(TALLOWICK_PROGRAM); }

/// Another copy, started on a run directory: instance_worker, or the program itself offscreen.
/// A worker that was first ends when its input closes; a program still running at the end is
/// killed.
class Copy {
  public:
    enum Kind { Worker, Program };
    Copy(Kind kind, const QString& run_dir) : kind_(kind) {
        if (kind == Worker) {
            process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process_.start(worker(), {run_dir});
            return;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(environment);
        process_.start(program(), {QStringLiteral("--home"), run_dir});
    }
    ~Copy() {
        process_.closeWriteChannel();
        if (kind_ == Program) process_.kill();
        process_.waitForFinished(-1);
    }
    /// The next line it prints; "" when it ended without one. The event loop runs meanwhile,
    /// so a copy in this process can answer it.
    QByteArray next_line() {
        Loop()
            .wake_on(&process_, &QProcess::readyReadStandardOutput)
            .wake_on(&process_, &QProcess::finished)
            .wake_on(&process_, &QProcess::errorOccurred)
            .until([this] { return process_.canReadLine() || !running(); });
        return process_.readLine().trimmed();
    }
    /// Runs the event loop until it ends, or `signal` of `sender` finds `stop()` true.
    template <typename Sender, typename Signal>
    void run_until_end(const Sender* sender, Signal signal, const std::function<bool()>& stop) {
        Loop()
            .wake_on(&process_, &QProcess::finished)
            .wake_on(&process_, &QProcess::errorOccurred)
            .wake_on(sender, signal)
            .until([&] { return !running() || stop(); });
    }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    /// Its exit status once it ended; -1 when it crashed or runs on.
    int exit_code() const {
        return !running() && process_.exitStatus() == QProcess::NormalExit ? process_.exitCode()
                                                                           : -1;
    }
    /// Closes its input, which ends a first instance_worker; what it printed since.
    QByteArray finish() {
        process_.closeWriteChannel();
        Loop().wake_on(&process_, &QProcess::finished).until([this] { return !running(); });
        return process_.readAll();
    }
    void kill_hard() {
        ::kill(pid_t(process_.processId()), SIGKILL);
        process_.waitForFinished(-1);
    }
    qint64 pid() const { return process_.processId(); }
    QString error_text() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

  private:
    Kind kind_;
    QProcess process_;
};

/// Where the socket file of a server name lives.
QString socket_file(const QString& server_name) {
    return server_name.startsWith(u'/') ? server_name : QDir::temp().filePath(server_name);
}

/// What the folder holds, for a readable comparison.
std::string entries(const QString& dir) {
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
}

qint64 lock_holder(const QString& lock_file) {
    qint64 pid = 0;
    QLockFile(lock_file).getLockInfo(&pid, nullptr, nullptr);
    return pid;
}

class SingleInstanceTest : public ::testing::Test {
  protected:
    QString dir() const { return QFileInfo(home_.path()).canonicalFilePath(); }

    int argc_ = 1;
    char name_[24] = "single_instance_test";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication app_{argc_, argv_};
    QTemporaryDir home_;
};

TEST_F(SingleInstanceTest, ALaterStartHandsOverToTheRunningCopyAndLeavesItTheLock) {
    Copy first(Copy::Worker, dir());
    ASSERT_EQ(first.next_line(), "first");

    SingleInstance later(dir());
    ASSERT_EQ(later.start(), Start::HandedOver);
    EXPECT_EQ(later.problem(), "");
    EXPECT_EQ(first.next_line(), "front");
    EXPECT_EQ(lock_holder(later.lock_file_path()), first.pid());
}

TEST_F(SingleInstanceTest, TheRunningCopyIsAskedToComeToTheFront) {
    SingleInstance running(dir());
    ASSERT_EQ(running.start(), Start::First);
    EXPECT_EQ(running.problem(), "");
    int asked = 0;
    QObject::connect(&running, &SingleInstance::front_requested, [&] { ++asked; });

    Copy later(Copy::Worker, dir());
    EXPECT_EQ(later.next_line(), "handed-over");
    EXPECT_EQ(asked, 1);
}

TEST_F(SingleInstanceTest, OnlyTheSameFolderIsHandedOver) {
    const QString books = QDir(dir()).filePath(QStringLiteral("books"));
    ASSERT_TRUE(QDir().mkpath(books));
    ASSERT_TRUE(QFile::link(books, QDir(dir()).filePath(QStringLiteral("link"))));
    Copy first(Copy::Worker, books);
    ASSERT_EQ(first.next_line(), "first");

    const struct {
        QString path;
        Start start;
    } cases[] = {
        {books, Start::HandedOver},
        {dir() + QStringLiteral("/link"), Start::HandedOver},
        {dir() + QStringLiteral("/books/../books/"), Start::HandedOver},
        {dir(), Start::First},
        {dir() + QStringLiteral("/books-2"), Start::First},
    };
    int handed_over = 0;
    for (const auto& c : cases) {
        SingleInstance later(c.path);
        const Start start = later.start();
        EXPECT_EQ(start, c.start) << c.path.toStdString();
        if (start == Start::HandedOver) {
            ++handed_over;
            EXPECT_EQ(first.next_line(), "front") << c.path.toStdString();
        }
    }
    EXPECT_EQ(handed_over, 3);
    EXPECT_EQ(first.finish(), "") << "asked to the front by a start on another folder";
}

TEST_F(SingleInstanceTest, AKilledCopyDoesNotBlockTheNextStart) {
    SingleInstance next(dir());
    {
        Copy killed(Copy::Worker, dir());
        ASSERT_EQ(killed.next_line(), "first");
        killed.kill_hard();
    }
    // What the killed copy left: its lock and its socket file.
    ASSERT_TRUE(QFile::exists(next.lock_file_path()));
    ASSERT_TRUE(QFileInfo::exists(socket_file(next.server_name())));

    EXPECT_EQ(next.start(), Start::First);
    EXPECT_EQ(next.problem(), "");
    int asked = 0;
    QObject::connect(&next, &SingleInstance::front_requested, [&] { ++asked; });
    Copy later(Copy::Worker, dir());
    EXPECT_EQ(later.next_line(), "handed-over");
    EXPECT_EQ(asked, 1);
}

TEST_F(SingleInstanceTest, ACopyThatEndsLeavesTheFolderFree) {
    QString lock, socket;
    {
        SingleInstance ended(dir());
        ASSERT_EQ(ended.start(), Start::First);
        lock = ended.lock_file_path();
        socket = socket_file(ended.server_name());
        ASSERT_TRUE(QFileInfo::exists(socket));
    }
    EXPECT_FALSE(QFile::exists(lock));
    EXPECT_FALSE(QFileInfo::exists(socket));
    SingleInstance next(dir());
    EXPECT_EQ(next.start(), Start::First);
}

// Where the lock cannot be made the program still starts, and says why it is unguarded.
TEST_F(SingleInstanceTest, ALockThatCannotBeMadeIsSaid) {
    QFile file(QDir(dir()).filePath(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    SingleInstance inside_a_file(file.fileName() + QStringLiteral("/home"));
    EXPECT_EQ(inside_a_file.start(), Start::Unguarded);
    EXPECT_TRUE(inside_a_file.problem().contains(inside_a_file.lock_file_path()))
        << inside_a_file.problem().toStdString();
}

// A lock file as QLockFile writes it for this process, but held by no file lock: what a copy
// leaves where its flock is not seen (a network file system), or after it was killed.
void leave_lock(const QString& path, qint64 pid, int age_in_seconds) {
    QByteArray text;
    {
        QLockFile real(path);
        ASSERT_TRUE(real.tryLock(0));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        text = f.readAll();
    }
    text = QByteArray::number(pid) + text.mid(text.indexOf('\n'));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.flush();  // or closing writes it, and the time is now again
    f.setFileTime(QDateTime::currentDateTime().addSecs(-age_in_seconds),
                  QFileDevice::FileModificationTime);
}

TEST_F(SingleInstanceTest, ALockIsTakenOverOnlyWhenItsProcessIsGone) {
    const struct {
        const char* holder;
        qint64 pid;  // the process the lock names
        int age;     // seconds since it was written
        Start start;
    } cases[] = {
        // The lock names this process, which runs on: a copy still running.
        {"a copy running for an hour", QCoreApplication::applicationPid(), 3600,
         Start::NotAnswering},
        // The PID of a killed copy, now another program's.
        {"a PID reused by another program", qint64(getppid()), 0, Start::First},
    };
    for (const auto& c : cases) {
        QTemporaryDir home;
        SingleInstance later(home.path());
        leave_lock(later.lock_file_path(), c.pid, c.age);
        EXPECT_EQ(later.start(), c.start) << c.holder;
    }
}

TEST_F(SingleInstanceTest, ACopyThatDoesNotAnswerRefusesTheStart) {
    QLockFile holder(QDir(dir()).filePath(QStringLiteral("tallowick.lock")));
    holder.setStaleLockTime(0);
    ASSERT_TRUE(holder.tryLock(0));

    SingleInstance nobody_listens(dir());
    EXPECT_EQ(nobody_listens.start(), Start::NotAnswering);
    EXPECT_TRUE(nobody_listens.problem().contains(dir())) << nobody_listens.problem().toStdString();
    EXPECT_TRUE(nobody_listens.refusal_text().contains(dir()));

    // A copy that hangs: the connection and the request go through, no answer comes back.
    QLocalServer hung;
    SingleInstance later(dir());
    ASSERT_TRUE(hung.listen(later.server_name()));
    EXPECT_EQ(later.start(std::chrono::milliseconds(0)), Start::NotAnswering);
    ASSERT_TRUE(hung.waitForNewConnection(0));
    QLocalSocket* asked = hung.nextPendingConnection();
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->bytesAvailable() > 0 || asked->waitForReadyRead(0));
}

TEST_F(SingleInstanceTest, TheRunningCopyTakesOnlyItsRequest) {
    const QByteArray request = SingleInstance::kRequest;
    const struct {
        const char* what;
        QList<QByteArray> writes;
        bool taken;
    } cases[] = {
        {"the request", {request}, true},
        {"the request in two pieces", {request.left(7), request.mid(7)}, true},
        {"other text", {QByteArray(request.size(), 'x')}, false},
        {"the request and more", {request + "rm -rf ~\n"}, false},
        {"a longer first word", {"tallowickx: come to the front\n"}, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir home;
        SingleInstance running(home.path());
        ASSERT_EQ(running.start(), Start::First);
        int asked = 0;
        QObject::connect(&running, &SingleInstance::front_requested, [&] { ++asked; });

        QLocalSocket client;
        client.connectToServer(running.server_name());
        ASSERT_TRUE(client.waitForConnected(0)) << c.what;
        for (const QByteArray& piece : c.writes) {
            client.write(piece);
            ASSERT_TRUE(client.waitForBytesWritten(-1));
            QCoreApplication::processEvents();
        }
        // It answers and closes, or closes at once; either way the connection ends.
        Loop().wake_on(&client, &QLocalSocket::disconnected).until([&] {
            return client.state() == QLocalSocket::UnconnectedState;
        });
        EXPECT_EQ(asked, c.taken ? 1 : 0) << c.what;
        EXPECT_EQ(client.readAll(), c.taken ? SingleInstance::kAnswer : QByteArray()) << c.what;
    }
}

// The program itself as a later start: it ends before its start-up sequence writes a file.
TEST_F(SingleInstanceTest, TheProgramHandsOverBeforeTouchingTheFolder) {
    SingleInstance running(dir());
    ASSERT_EQ(running.start(), Start::First);
    int asked = 0;
    QObject::connect(&running, &SingleInstance::front_requested, [&] { ++asked; });

    QFileSystemWatcher folder({dir()});
    Copy later(Copy::Program, dir());
    later.run_until_end(&folder, &QFileSystemWatcher::directoryChanged,
                        [&] { return entries(dir()) != "tallowick.lock"; });
    EXPECT_EQ(later.exit_code(), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(entries(dir()), "tallowick.lock");
}

TEST_F(SingleInstanceTest, TheProgramSaysWhenTheRunningCopyDoesNotAnswer) {
    // This process holds the lock and has no server.
    QLockFile holder(QDir(dir()).filePath(QStringLiteral("tallowick.lock")));
    holder.setStaleLockTime(0);
    ASSERT_TRUE(holder.tryLock(0));

    QFileSystemWatcher folder({dir()});
    Copy later(Copy::Program, dir());
    later.run_until_end(&folder, &QFileSystemWatcher::directoryChanged,
                        [&] { return entries(dir()) != "tallowick.lock"; });
    EXPECT_EQ(later.exit_code(), 1);
    const QString err = later.error_text();
    EXPECT_TRUE(err.contains(QStringLiteral("already running with the folder ") + dir()))
        << err.toStdString();
    EXPECT_EQ(entries(dir()), "tallowick.lock");
}

}  // namespace

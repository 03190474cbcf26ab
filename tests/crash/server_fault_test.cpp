// The server's faults under a running program, on a cluster of this test's own: restarted or
// stopped between two operations, our connection cut inside an operation's transaction,
// and a TLS certificate that does not verify. Each time the user is told, nothing
// that was confirmed is lost, nothing half-done stays, and the next operation goes on by itself
// once the server is back.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "book_fixture.h"
#include "books/app_state.h"
#include "invariants.h"
#include "operations.h"
#include "own_server.h"
#include "store/messenger.h"
#include "store/schema.h"
#include "store/store_choice.h"
#include "temp_home.h"

namespace tw {
namespace {

// A CA with a certificate for "localhost" signed by it, and a second CA that signed nothing.
struct Certificates {
    QTemporaryDir dir;
    QString file(const char* name) const { return QDir(dir.path()).filePath(name); }
    Certificates() {
        const QString script = QStringLiteral(
            "set -e\n"
            "key='-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes'\n"
            "openssl req -x509 $key -days 2 -subj /CN=tallowick-test-ca -keyout ca.key "
            "-out ca.crt\n"
            "openssl req -x509 $key -days 2 -subj /CN=other-ca -keyout other.key "
            "-out other.crt\n"
            "openssl req $key -subj /CN=localhost -keyout server.key -out server.csr\n"
            "printf 'subjectAltName=DNS:localhost\\n' > san.ext\n"
            "openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 "
            "-extfile san.ext -out server.crt\n");
        QProcess sh;
        sh.setWorkingDirectory(dir.path());
        sh.setProcessChannelMode(QProcess::MergedChannels);
        sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), script});
        if (!sh.waitForFinished(-1) || sh.exitCode() != 0)
            qFatal("openssl: %s", sh.readAll().constData());
        // The server, running as nobody under root, reads its copy; the client reads these.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ExeOther | QFile::ReadOther);
    }
};

std::unique_ptr<Certificates> certificates;
int tls_port = 0;
const bool registered = test::use_own_cluster([] {
    certificates = std::make_unique<Certificates>();
    tls_port = test::free_local_port();
    return test::OwnCluster::Options{0, certificates->dir.path(), tls_port};
});

class ServerFaultTest : public test::ServerSessionTest {
  protected:
    qint64 count(const QString& sql) {
        RecordStore s;
        if (Result r = s.connect(); !r) {
            ADD_FAILURE() << qPrintable(r.error());
            return -1;
        }
        Query q(s, sql);
        EXPECT_TRUE(q.next()) << qPrintable(q.status().error());
        return q.integer(0);
    }
    qint64 entries() {
        return count(QStringLiteral("select count(*) from aa_quorvindel where name='") +
                     crash::kBook + u'\'');
    }
};

TEST_F(ServerFaultTest, ARestartBetweenTwoOperationsGoesUnnoticed) {
    ASSERT_TRUE(add_entry()) << qPrintable(messages.texts().join(u'/'));
    QString error;
    ASSERT_TRUE(test::own_cluster()->restart(&error)) << qPrintable(error);
    messages.shown.clear();
    // The store of the session reconnects by itself: the same book, nothing to tell but the
    // success.
    EXPECT_TRUE(add_entry()) << qPrintable(messages.texts().join(u'/'));
    for (const test::Message& m : messages.shown)
        EXPECT_NE(m.title, kErrorTitle) << qPrintable(m.text);
    EXPECT_EQ(app_state().book_name, crash::kBook);
    EXPECT_EQ(entries(), 2);
}

TEST_F(ServerFaultTest, AStoppedServerIsToldAndTheSessionGoesOnOnceItIsBack) {
    ASSERT_TRUE(add_entry());
    messages.shown.clear();
    QString error;
    ASSERT_TRUE(test::own_cluster()->down(&error)) << qPrintable(error);
    expect_told_failure(add_entry(), QStringLiteral("连接"));
    // Still down: the next try is told too, and nothing is kept to be sent later.
    expect_told_failure(add_entry(), QStringLiteral("连接"));
    ASSERT_TRUE(test::own_cluster()->up(&error)) << qPrintable(error);
    EXPECT_TRUE(add_entry()) << qPrintable(messages.texts().join(u'/'));
    EXPECT_EQ(app_state().book_name, crash::kBook);
    // The confirmed entry and the one after the return; neither refused one.
    EXPECT_EQ(entries(), 2);
    const crash::InvariantReport report = crash::check_invariants(store);
    EXPECT_TRUE(report.violations.isEmpty()) << qPrintable(report.violations.join(u'\n'));
}

// Our backend ends (as pg_terminate_backend from another session does it) at the Nth statement
// that writes, for every N an operation reaches: a row-level trigger on every table counts.
class CutConnectionTest : public ServerFaultTest, public ::testing::WithParamInterface<size_t> {
  protected:
    const crash::Operation& op() const { return crash::operations()[GetParam()]; }

    void cut_at(qint64 n) {
        RecordStore s;
        test::must(s.connect());
        test::must(s.execute(QStringLiteral("drop sequence if exists cut_count")));
        test::must(s.execute(QStringLiteral("create sequence cut_count")));
        test::must(s.execute(
            QStringLiteral("create or replace function cut_here() returns trigger language "
                           "plpgsql as $$ begin if exists (select from changed) then if "
                           "nextval('cut_count')=%1 then perform pg_terminate_backend("
                           "pg_backend_pid()); end if; end if; return null; end $$")
                .arg(n)));
        // Counted only when the statement changed rows, as a write to a data file is.
        const std::pair<const char*, const char*> events[] = {
            {"insert", "new"}, {"update", "new"}, {"delete", "old"}};
        for (const TableInfo& t : tables())
            for (const auto& [event, rows] : events)
                test::must(
                    s.execute(QStringLiteral("create or replace trigger cut_%1 after %1 on "
                                             "%2 referencing %3 table as changed for each "
                                             "statement execute function cut_here()")
                                  .arg(QLatin1StringView(event), t.name, QLatin1StringView(rows))));
    }
    void stop_cutting() {
        RecordStore s;
        test::must(s.connect());
        for (const TableInfo& t : tables())
            for (const char* event : {"insert", "update", "delete"})
                test::must(s.execute(QStringLiteral("drop trigger if exists cut_%1 on %2")
                                         .arg(QLatin1StringView(event), t.name)));
    }
    qint64 statements_counted() {
        return count(
            QStringLiteral("select case when is_called then last_value else 0 end "
                           "from cut_count"));
    }
};

TEST_P(CutConnectionTest, ACutInsideAnOperationIsToldAndLeavesNothingOfIt) {
    for (qint64 n = 1;; ++n) {
        SCOPED_TRACE(op().name.toStdString() + " cut at write " + std::to_string(n));
        op().prepare();
        const QStringList before = crash::snapshot(store);
        cut_at(n);
        messages.shown.clear();
        const bool succeeded = op().run();
        const bool reached = statements_counted() >= n;
        stop_cutting();
        if (!reached) {
            // The operation wrote fewer times than n: it ran whole and said so.
            EXPECT_TRUE(succeeded) << qPrintable(messages.texts().join(u'/'));
            EXPECT_GT(n, 1) << "the operation wrote nothing";
            std::printf("%s: cut at each of %lld writes\n", qPrintable(op().name),
                        static_cast<long long>(n - 1));
            break;
        }
        expect_told_failure(succeeded, QStringLiteral("连接"));
        if (op().in_steps) {
            const crash::InvariantReport report = crash::check_invariants(store);
            EXPECT_TRUE(report.violations.isEmpty()) << qPrintable(report.violations.join(u'\n'));
        } else {
            EXPECT_EQ(crash::snapshot(store), before);
        }
        // The same store goes on: the next operation connects again by itself.
        EXPECT_TRUE(op().run()) << "after the cut: " << qPrintable(messages.texts().join(u'/'));
        messages.shown.clear();
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, CutConnectionTest,
                         ::testing::Range<size_t>(0, crash::operations().size()),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                             return crash::operation_test_name(param.param);
                         });

// verify-full against the wrong CA or under a name the certificate does not carry is refused,
// naming the server and the cause; the right CA under the right name connects encrypted.
TEST(TlsTest, AnUnverifiedServerIsRefusedWithTheServerAndTheCause) {
    test::TempHome home;
    const auto url = [](const char* host, const char* root) {
        return QStringLiteral(
                   "host=%1 port=%2 dbname=postgres user=tallowick "
                   "sslmode=verify-full sslrootcert=%3")
            .arg(QLatin1StringView(host))
            .arg(tls_port)
            .arg(certificates->file(root));
    };
    struct Case {
        const char* host;
        const char* root;
        QString cause;
    } cases[] = {
        {"localhost", "other.crt", QStringLiteral("不是由这台电脑信任的证书机构签发的")},
        {"127.0.0.1", "ca.crt", QStringLiteral("名字与所连的地址不符")},
        {"localhost", "missing.crt", QStringLiteral("没有用来验证服务器证书的根证书")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.root);
        RecordStore refused;
        const Result r = refused.connect_server(url(c.host, c.root));
        ASSERT_FALSE(r);
        EXPECT_TRUE(
            r.error().startsWith(QStringLiteral("无法连接") + server_name(url(c.host, c.root))))
            << qPrintable(r.error());
        EXPECT_TRUE(r.error().contains(c.cause)) << qPrintable(r.error());
        EXPECT_FALSE(refused.is_open());
    }
    RecordStore verified;
    ASSERT_TRUE(verified.connect_server(url("localhost", "ca.crt")));
    Query q(verified, QStringLiteral("select ssl from pg_stat_ssl where pid=pg_backend_pid()"));
    ASSERT_TRUE(q.next()) << qPrintable(q.status().error());
    EXPECT_EQ(q.integer(0), 1);
}

}  // namespace
}  // namespace tw

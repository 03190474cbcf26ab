// The server kind of store where it differs from the data file: connecting, the words of a
// failure, nested transactions, identity columns; and what both kinds must do alike.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "book_fixture.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/startup.h"
#include "store/store_choice.h"
#include "store/tables.h"

using namespace tw;

namespace {

class ServerStoreTest : public ::testing::Test {
  protected:
    test::BookFixture f;
    RecordStore& store = f.store;
    int count(const QString& where) {
        Query q(store, "select count(*) from cc_quorvindel where " + where);
        EXPECT_TRUE(q.next()) << q.status().error().toStdString();
        return int(q.integer(0));
    }
};

#define NEEDS_SERVER() \
    if (!test::on_server()) GTEST_SKIP() << "about the server kind of store"

TEST_F(ServerStoreTest, AFailedConnectionNamesTheServerAndTheCauseAndNeverThePassword) {
    NEEDS_SERVER();
    const QString base = test::test_server_url();
    struct Case {
        QString extra;
        QString cause;
    } cases[] = {
        {" host=/nonexistent-socket-folder", "无法连到服务器"},
        {" user=nobody_here password=s3cret-word", "服务器拒绝了登录"},
        {" dbname=no_such_books", "服务器上没有这个数据库"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.toStdString());
        RecordStore other;
        const Result r = other.connect_server(base + c.extra);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().startsWith(QStringLiteral("无法连接服务器 本机（")))
            << r.error().toStdString();
        EXPECT_TRUE(r.error().contains(c.cause)) << r.error().toStdString();
        EXPECT_FALSE(r.error().contains("s3cret")) << r.error().toStdString();
        EXPECT_FALSE(other.is_open());
    }
    RecordStore named;
    const Result missing = named.connect_server(base + " dbname=no_such_books");
    EXPECT_TRUE(missing.error().contains("上的数据库 no_such_books"))
        << missing.error().toStdString();
}

TEST(ServerAddressTest, OtherMachinesVerifyTheCertificateUnlessTheUrlSaysOtherwise) {
    struct Case {
        const char* url;
        bool local;
        bool verified;
    } cases[] = {
        {"postgresql://books.home.lan/family", false, true},
        {"postgresql://books.home.lan:5433/family?sslmode=disable", false, false},
        {"postgresql://192.168.1.5/family?sslmode=require", false, false},
        {"postgresql:///family", true, false},
        {"postgresql:///family?host=/var/run/postgresql", true, false},
        {"host=books.home.lan dbname=family", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ServerAddress a;
        ASSERT_TRUE(parse_server_url(c.url, a));
        EXPECT_EQ(a.local, c.local);
        EXPECT_EQ(needs_verified_tls(a), c.verified);
        EXPECT_EQ(a.database, "family");
    }
    ServerAddress bad;
    const Result r = parse_server_url("postgresql://u:pw@host/db?no_such_option=1", bad);
    ASSERT_FALSE(r);
    EXPECT_FALSE(r.error().contains(":pw@")) << r.error().toStdString();
}

TEST(ServerAddressTest, TheCaFileOfTheSettingsVerifiesAnotherMachineAndTheUrlMaySayOtherwise) {
    test::TempHome home;
    ASSERT_TRUE(
        write_text_file(home.file("tallowick.conf"), "[store]\nca_file=certs/home-ca.crt\n"));
    const QString ca = server_ca_file();
    EXPECT_EQ(ca, home.file("certs/home-ca.crt"));
    struct Case {
        const char* url;
        QByteArray sslmode;  // empty: none added, the URL's (or none) holds
        bool ca_file;
    } cases[] = {
        {"postgresql://books.home.lan/family", "verify-full", true},
        {"postgresql://books.home.lan/family?sslmode=verify-ca", "", true},
        {"postgresql:///family", "", false},
        {"postgresql:///family?host=/var/run/postgresql", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        ServerAddress a;
        ASSERT_TRUE(parse_server_url(c.url, a));
        QByteArray sslmode, root;
        for (const auto& [key, value] : default_connection_options(a, ca)) {
            if (key == "sslmode") sslmode = value;
            if (key == "sslrootcert") root = value;
        }
        EXPECT_EQ(sslmode, c.sslmode);
        EXPECT_EQ(root, c.ca_file ? ca.toUtf8() : QByteArray());
    }
    ASSERT_TRUE(write_text_file(home.file("tallowick.conf"), "[store]\nca_file=/etc/ssl/ca.pem\n"));
    EXPECT_EQ(server_ca_file(), "/etc/ssl/ca.pem");
    ASSERT_TRUE(write_text_file(home.file("tallowick.conf"), "[store]\n"));
    EXPECT_EQ(server_ca_file(), "");
}

TEST(StoreChoiceTest, TheCommandLineWinsOverTallowickConfWhichWinsOverTheDataFile) {
    test::TempHome home;
    choose_store_of_run({});
    EXPECT_FALSE(uses_server());
    ASSERT_TRUE(write_text_file(home.file("tallowick.conf"),
                                "[store]\nserver=postgresql://books.home.lan/family\n"));
    choose_store_of_run({});
    EXPECT_EQ(server_url(), "postgresql://books.home.lan/family");
    choose_store_of_run("postgresql:///other");
    EXPECT_EQ(server_url(), "postgresql:///other");
    choose_server({});
}

TEST(ServerAddressTest, PasswordsAreMaskedAndTheLabelNamesHostAndDatabase) {
    for (const char* url : {"postgresql://mum:s3cret@books.home.lan/family",
                            "postgresql://books.home.lan/family?password=s3cret",
                            "host=books.home.lan password=s3cret dbname=family"}) {
        SCOPED_TRACE(url);
        const QString masked = masked_server_url(url);
        EXPECT_FALSE(masked.contains("s3cret")) << masked.toStdString();
        EXPECT_TRUE(masked.contains("***")) << masked.toStdString();
        EXPECT_EQ(server_name(url), "服务器 books.home.lan 上的数据库 family");
    }
    EXPECT_EQ(server_name("postgresql://books.home.lan:5433/family"),
              "服务器 books.home.lan:5433 上的数据库 family");
    choose_server({});
    EXPECT_EQ(store_label(), "本机数据文件");
}

TEST_F(ServerStoreTest, TransactionsNestAndAFailureTakesTheWholeOfItsWorkBack) {
    const int before = count("1=1");
    Result outer = in_transaction(store, [&]() -> Result {
        if (Result r = store.execute("insert into cc_quorvindel (name) values ('外层')"); !r)
            return r;
        // The inner one fails: its row goes, the outer's stays.
        Result inner = in_transaction(store, [&]() -> Result {
            if (Result r = store.execute("insert into cc_quorvindel (name) values ('内层')"); !r)
                return r;
            return Result::failure("inner refused");
        });
        EXPECT_EQ(inner.error(), "inner refused");
        return {};
    });
    ASSERT_TRUE(outer) << outer.error().toStdString();
    EXPECT_EQ(count("name='外层'"), 1);
    EXPECT_EQ(count("name='内层'"), 0);

    // A failing statement: the engine's own words, and nothing of the work stays.
    Result failed = in_transaction(store, [&]() -> Result {
        if (Result r = store.execute("insert into cc_quorvindel (name) values ('半途')"); !r)
            return r;
        return store.execute("insert into no_such_table (name) values ('x')");
    });
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().contains("no_such_table")) << failed.error().toStdString();
    EXPECT_EQ(count("name='半途'"), 0);
    EXPECT_EQ(count("1=1"), before + 1);
    EXPECT_EQ(open_transaction_count(), 0);
    // The store works on after it.
    EXPECT_TRUE(store.execute("insert into cc_quorvindel (name) values ('之后')"));
}

// Our backend ended by another session: between two statements the next one connects again by
// itself; inside a transaction the transaction is gone, so every statement after the loss fails
// (none may run on a new connection outside it, committing half the work) until its rollback,
// and then the store goes on.
TEST_F(ServerStoreTest, ALostConnectionIsMadeAnewOutsideATransactionOnly) {
    NEEDS_SERVER();
    const auto end_our_backend = [&] {
        Query pid(store, "select pg_backend_pid()");
        ASSERT_TRUE(pid.next());
        RecordStore admin;
        ASSERT_TRUE(admin.connect_server(test::test_server_url() + " application_name=admin"));
        // Waits until that connection has ended.
        ASSERT_TRUE(admin.execute("select pg_terminate_backend(?, 5000)", {pid.integer(0)}));
    };
    f.add_book("之前");
    end_our_backend();
    EXPECT_TRUE(store.execute("insert into cc_quorvindel (name) values ('之后')"));

    {
        Transaction tx(store);
        ASSERT_TRUE(tx.ok());
        ASSERT_TRUE(store.execute("insert into cc_quorvindel (name) values ('事务中')"));
        end_our_backend();
        const Result lost = store.execute("insert into cc_quorvindel (name) values ('断开后')");
        ASSERT_FALSE(lost);
        EXPECT_TRUE(lost.error().contains("的连接断开了")) << lost.error().toStdString();
        // A caller that went on regardless: still refused, never autocommitted.
        EXPECT_FALSE(store.execute("insert into cc_quorvindel (name) values ('再试')"));
        EXPECT_FALSE(tx.commit());
    }
    EXPECT_EQ(open_transaction_count(), 0);
    RecordStore again;
    ASSERT_TRUE(again.connect());
    Query q(again, "select name from cc_quorvindel where name<>? order by id", {f.book});
    QStringList names;
    while (q.next()) names << q.text(0);
    EXPECT_EQ(names, (QStringList{"之前", "之后"}));
}

// Our backend ends while the server runs the commit (a deferred trigger ends it): the outcome is
// told as unknown, never as a success; here the server took it back, and the store goes on.
TEST_F(ServerStoreTest, AConnectionLostAtTheCommitIsNeverToldAsDone) {
    NEEDS_SERVER();
    // Named so that the next test's empty server drops it (tests/support/temp_home).
    ASSERT_TRUE(store.execute(
        "create function fail_at_commit() returns trigger language plpgsql as $$ begin perform "
        "pg_terminate_backend(pg_backend_pid()); return null; end $$"));
    ASSERT_TRUE(
        store.execute("create constraint trigger fail_at_commit after insert on cc_quorvindel "
                      "deferrable initially deferred for each row execute function "
                      "fail_at_commit()"));
    const Result r = in_transaction(
        store, [&] { return store.execute("insert into cc_quorvindel (name) values ('提交时')"); });
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().contains("可能已经保存，也可能没有")) << r.error().toStdString();
    EXPECT_EQ(open_transaction_count(), 0);
    EXPECT_EQ(count("name='提交时'"), 0);
}

// The server keeps one book per name, Latin letters without case; a database that already
// holds two is told which, and gets the rule once one of them is gone.
TEST_F(ServerStoreTest, BookNamesAreUniqueOnTheServerWithoutLatinCase) {
    NEEDS_SERVER();
    const Result twice = store.execute("insert into cc_quorvindel (name) values (?)", {"家"});
    ASSERT_FALSE(twice);
    EXPECT_TRUE(twice.error().contains("已经有这个名字的帐本")) << twice.error().toStdString();
    f.add_book("Abc");
    EXPECT_FALSE(store.execute("insert into cc_quorvindel (name) values ('aBC')"));
    EXPECT_EQ(count("1=1"), 2);

    ASSERT_TRUE(store.execute(QStringLiteral("drop index ") + db::books::unique_name));
    f.add_book("ABC");
    const Result told = ensure_unique_book_names(store);
    ASSERT_FALSE(told);
    EXPECT_TRUE(told.error().contains(QRegularExpression("两个名为“(Abc|ABC)”的帐本")))
        << told.error().toStdString();
    ASSERT_TRUE(
        store.execute("delete from cc_quorvindel where name='ABC' and id<>(select "
                      "min(id) from cc_quorvindel where name='ABC')"));
    ASSERT_TRUE(ensure_unique_book_names(store));
    EXPECT_FALSE(store.execute("insert into cc_quorvindel (name) values ('abc')"));
}

TEST_F(ServerStoreTest, AFailureSwallowedInsideATransactionIsNotCommittedAsSuccess) {
    NEEDS_SERVER();
    Transaction tx(store);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(store.execute("insert into cc_quorvindel (name) values ('吞掉')"));
    // The server ends the whole transaction at a failed statement; its commit must say so.
    (void)store.execute("insert into no_such_table (name) values ('x')");
    EXPECT_FALSE(tx.commit());
    EXPECT_EQ(count("name='吞掉'"), 0);
}

TEST_F(ServerStoreTest, NewRowsNumberOnAfterRowsGivenTheirIds) {
    ASSERT_TRUE(store.execute("insert into cc_quorvindel (id, name) values (?, ?)", {500, "给定"}));
    EXPECT_EQ(store.last_insert_id(), 500);
    ASSERT_TRUE(store.execute("insert into cc_quorvindel (name) values (?)", {"其后"}));
    EXPECT_EQ(store.last_insert_id(), 501);
    EXPECT_EQ(store.changes(), 1);
    RecordSet rs;
    rs.bind(store);
    ASSERT_TRUE(rs.open("cc_quorvindel where 1=0"));
    rs.add_new();
    rs.write_text(db::books::book, "记录集");
    ASSERT_TRUE(rs.update());
    EXPECT_EQ(store.last_insert_id(), 502);

    // A row put back under its old id (the recycle bin's restore) while the newest is away (in
    // the bin): the numbers handed out stay handed out, as the data file's counter keeps them.
    ASSERT_TRUE(store.execute("delete from cc_quorvindel where id in (501, 502)"));
    ASSERT_TRUE(store.execute("insert into cc_quorvindel (id, name) values (?, ?)", {501, "放回"}));
    ASSERT_TRUE(store.execute("insert into cc_quorvindel (name) values (?)", {"新的"}));
    EXPECT_EQ(store.last_insert_id(), 503) << "502 is still the binned row's";
}

// Statements are parsed once per connection; a table whose columns changed since, by this
// connection or another, still gives its current columns, and a failure inside a transaction
// leaves the next run whole.
TEST_F(ServerStoreTest, ARepeatedStatementFollowsItsTableThroughAChangeOfColumns) {
    NEEDS_SERVER();
    RecordStore other;
    ASSERT_TRUE(other.connect_server(test::test_server_url() + " application_name=other"));
    auto columns = [&](const char* where) {
        Query q(store, QString("select * from tw_changing where ") + where);
        EXPECT_TRUE(q.next()) << q.status().error().toStdString();
        return q.column_count();
    };
    ASSERT_TRUE(store.execute("create table tw_changing (a integer)"));
    ASSERT_TRUE(store.execute("insert into tw_changing (a) values (1)"));
    EXPECT_EQ(columns("a=1"), 1);
    EXPECT_EQ(columns("a=1"), 1);
    Query prepared(store,
                   "select count(*) from pg_prepared_statements where statement="
                   "'select * from tw_changing where a=1'");
    ASSERT_TRUE(prepared.next());
    EXPECT_EQ(prepared.integer(0), 1);

    struct Case {
        const char* by;
        RecordStore* changer;
        const char* change;
        bool in_transaction;
        int after;
    } cases[] = {
        {"this connection", &store, "alter table tw_changing add column b text", false, 2},
        {"another connection", &other, "alter table tw_changing add column c text", false, 3},
        {"another, in a transaction", &other, "alter table tw_changing drop column b", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by);
        ASSERT_TRUE(c.changer->execute(c.change));
        if (c.in_transaction) {
            Transaction tx(store);
            ASSERT_TRUE(tx.ok());
            Query q(store, "select * from tw_changing where a=1");
            // Either its current columns or a failure that says so, never the old columns.
            const bool read = q.next();
            EXPECT_TRUE(read ? q.column_count() == c.after : !q.status());
        }
        EXPECT_EQ(columns("a=1"), c.after);
    }
    ASSERT_TRUE(store.execute("drop table tw_changing"));
}

// Book names compare and sort as the data file's NOCASE does: Latin letters without case,
// nothing else folded; placeholders inside quotes are text; money is whole ten-thousandths.
TEST_F(ServerStoreTest, BothKindsCompareSortAndStoreAlike) {
    for (const char* name : {"b家", "Abc", "C家", "É", "é"}) f.add_book(name);
    EXPECT_EQ(count("name='aBC'"), 1);
    EXPECT_EQ(count("name='B家'"), 1);
    EXPECT_EQ(count("name='É'"), 1);  // only its own case
    EXPECT_EQ(count("name like 'a%'"), 1);
    QStringList order;
    Query q(store, "select name from cc_quorvindel where name<>? order by name", {f.book});
    while (q.next()) order << q.text(0);
    EXPECT_EQ(order, (QStringList{"Abc", "b家", "C家", "É", "é"}));

    Query quoted(store, "select '?', ?", {"值"});
    ASSERT_TRUE(quoted.next()) << quoted.status().error().toStdString();
    EXPECT_EQ(quoted.text(0), "?");
    EXPECT_EQ(quoted.text(1), "值");

    const qint64 entry = f.add_entry("支出", 0, "餐饮");
    RecordSet rs;
    rs.bind(store);
    ASSERT_TRUE(rs.open("aa_quorvindel where id=?", {entry}));
    rs.write_number(db::entries::amount, 12.3456);
    ASSERT_TRUE(rs.update());
    Query stored(store, "select qqqq from aa_quorvindel where id=?", {entry});
    ASSERT_TRUE(stored.next());
    EXPECT_EQ(stored.stored_value(0), QVariant(qint64(123456)));
    EXPECT_DOUBLE_EQ(stored.real(0), 12.3456);
}

TEST_F(ServerStoreTest, InitServerFillsAnEmptyDatabaseAndRefusesOneWithOtherTables) {
    NEEDS_SERVER();
    // The fixture's start has made every table: a second run brings them up to date.
    QString done;
    ASSERT_TRUE(init_server(test::test_server_url(), done));
    EXPECT_TRUE(done.contains("已有本程序的表")) << done.toStdString();

    for (const QString& t : test::table_names(store))
        ASSERT_TRUE(store.execute("drop table " + t + " cascade"));
    ASSERT_TRUE(init_server(test::test_server_url(), done));
    EXPECT_TRUE(done.startsWith("已在服务器 本机（")) << done.toStdString();
    for (const TableInfo& t : tables()) {
        bool there = false;
        ASSERT_TRUE(table_exists(store, t.name, there));
        EXPECT_TRUE(there) << t.name.toStdString();
    }

    ASSERT_TRUE(store.execute("create table their_own (x integer)"));
    const QStringList before = test::table_names(store);
    const Result refused = init_server(test::test_server_url(), done);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().contains("their_own")) << refused.error().toStdString();
    EXPECT_EQ(test::table_names(store), before);

    // A database whose letters fold beyond Latin would compare names unlike the data file.
    const QString unicode_db =
        QStringLiteral("tw_unicode_%1").arg(QCoreApplication::applicationPid());
    RecordStore admin;
    ASSERT_TRUE(admin.connect_server(test::test_server_url() + " dbname=postgres"));
    ASSERT_TRUE(admin.execute("drop database if exists " + unicode_db));
    ASSERT_TRUE(admin.execute("create database " + unicode_db +
                              " template template0 encoding 'UTF8' locale 'C.UTF-8'"));
    const Result folded = init_server(test::test_server_url() + " dbname=" + unicode_db, done);
    ASSERT_FALSE(folded);
    EXPECT_TRUE(folded.error().contains("LC_CTYPE")) << folded.error().toStdString();
    RecordStore::release_all();
    EXPECT_TRUE(admin.connect_server(test::test_server_url() + " dbname=postgres"));
    EXPECT_TRUE(admin.execute("drop database " + unicode_db));
}

TEST_F(ServerStoreTest, AServerThatCannotBeReachedIsToldAndNoDataFileIsMade) {
    NEEDS_SERVER();
    RecordStore::release_all();
    choose_server(test::test_server_url() + " host=/nonexistent-socket-folder");
    QFile::remove(data_file_path());
    f.messages.shown.clear();
    RecordStore other;
    const StartupResult r = run_startup(other);
    EXPECT_FALSE(r.store_open);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_TRUE(f.messages.shown[0].text.startsWith("无法连接服务器"));
    EXPECT_FALSE(QFileInfo::exists(data_file_path()));
}

}  // namespace

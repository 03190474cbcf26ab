// Copies of the program on one server see each other's commits as (book, table); a copy's own
// are not news to it, and a data file has nothing to tell.
#include "store/change_feed.h"

#include <gtest/gtest.h>

#include "book_fixture.h"
#include "store/record_store.h"
#include "store/store_choice.h"
#include "store/tables.h"

namespace tw {

// Found by the checks' messages next to the type.
void PrintTo(const SeenChange& c, std::ostream* out) {
    *out << '(' << c.book.toStdString() << ", " << c.table.toStdString() << ')';
}

namespace {

using Changes = std::vector<SeenChange>;

class ChangeFeedTest : public ::testing::Test, protected test::BookFixture {
  protected:
    // Whatever the server sent before a round trip has arrived after it.
    Changes seen() {
        Query q(store, QStringLiteral("select 1"));
        EXPECT_TRUE(q.next()) << q.status().error().toStdString();
        return feed.take(store);
    }

    void connect_other() {
        test::must(other.connect_server(test::other_copy_server_url()),
                   "the other copy's connection");
    }

    qint64 backend_of(RecordStore& s) {
        Query q(s, QStringLiteral("select pg_backend_pid()"));
        EXPECT_TRUE(q.next()) << q.status().error().toStdString();
        return q.integer(0);
    }

    ChangeFeed feed;
    RecordStore other;
};

TEST_F(ChangeFeedTest, ADataFileHasNothingToTell) {
    if (test::on_server()) GTEST_SKIP() << "about the data file";
    ASSERT_TRUE(feed.listen(store));
    add_entry("支出", 5, "餐饮");
    EXPECT_TRUE(feed.take(store).empty());
    EXPECT_EQ(ChangeFeed::socket(store), -1);
    EXPECT_FALSE(ChangeFeed::lost(store));
}

struct FeedCase {
    const char* what;
    bool by_other;  // else by this copy's own connection
    std::vector<QString> statements;
    bool commit;
    Changes expected;
};

TEST_F(ChangeFeedTest, AnotherCopysCommitsAreSeenAsBookAndTableItsOwnAreNot) {
    if (!test::on_server()) GTEST_SKIP() << "copies share a server";
    const qint64 entry = add_entry("支出", 5, "餐饮");
    add_category("工资", "收入", 1, QStringLiteral("爸:妈"));  // a colon in a book's name
    connect_other();
    ASSERT_TRUE(feed.listen(store));
    const QString aa = db::entries::table, bb = db::categories::table;
    const QString add = QStringLiteral(
        "insert into aa_quorvindel (name, fl, qqqq, lc, bs, ttime) values ('%1','收入',10000,"
        "'工资','','2024-03-05 10:00:00')");
    const FeedCase cases[] = {
        {"an entry", true, {add.arg(book)}, true, {{book, aa}}},
        {"many rows of one book, one transaction: one notice",
         true,
         {add.arg(book), add.arg(book), add.arg(book)},
         true,
         {{book, aa}}},
        {"two books and two tables, in the order made",
         true,
         {QStringLiteral("update bb_quorvindel set px=2 where name='爸:妈'"), add.arg(book)},
         true,
         {{QStringLiteral("爸:妈"), bb}, {book, aa}}},
        {"a row moved to another book tells both",
         true,
         {QStringLiteral("update aa_quorvindel set name='客' where id=%1").arg(entry)},
         true,
         {{book, aa}, {QStringLiteral("客"), aa}}},
        {"a deletion",
         true,
         {QStringLiteral("delete from aa_quorvindel where name='客'")},
         true,
         {{QStringLiteral("客"), aa}}},
        {"rolled back: nothing happened", true, {add.arg(book)}, false, {}},
        {"this copy's own change", false, {add.arg(book)}, true, {}},
    };
    for (const FeedCase& c : cases) {
        SCOPED_TRACE(c.what);
        RecordStore& writer = c.by_other ? other : store;
        {
            Transaction tx(writer);
            ASSERT_TRUE(tx.ok());
            for (const QString& sql : c.statements)
                ASSERT_TRUE(writer.execute(sql)) << sql.toStdString();
            if (c.commit) {
                ASSERT_TRUE(tx.commit());
            }
        }
        EXPECT_EQ(seen(), c.expected);
        EXPECT_TRUE(feed.take(store).empty()) << "taken twice";
    }
}

TEST_F(ChangeFeedTest, ALostConnectionRefusesWritesAndIsListenedOnAgainOnceBack) {
    if (!test::on_server()) GTEST_SKIP() << "about a server's connection";
    connect_other();
    ASSERT_TRUE(feed.listen(store));
    EXPECT_GE(ChangeFeed::socket(store), 0);
    Query named(other, QStringLiteral("select current_database()"));
    ASSERT_TRUE(named.next());
    const QString database = named.text(0);
    // The server takes no connection to the database while this copy's is ended (said from
    // another database: a database cannot refuse the connection that says it).
    RecordStore admin;
    ASSERT_TRUE(admin.connect_server(test::test_server_url() + QStringLiteral(" dbname=postgres")));
    ASSERT_TRUE(admin.execute(QStringLiteral("alter database ") + database +
                              QStringLiteral(" allow_connections false")));
    Query end(admin, QStringLiteral("select pg_terminate_backend(?)"), {backend_of(store)});
    ASSERT_TRUE(end.next()) << end.status().error().toStdString();
    // The next use of the connection finds it ended.
    EXPECT_FALSE(Query(store, QStringLiteral("select 1")).next());
    EXPECT_TRUE(feed.take(store).empty());
    EXPECT_TRUE(ChangeFeed::lost(store));
    EXPECT_EQ(ChangeFeed::socket(store), -1);

    // A write now is refused and names the server; nothing waits to be written later.
    const QString server = server_name(server_url());
    const Result on_lost = store.execute(QStringLiteral(
        "insert into aa_quorvindel (name, fl, qqqq, lc, bs, ttime) values ('家','支出',10000,"
        "'餐饮','','2024-03-05 10:00:00')"));
    ASSERT_FALSE(on_lost);
    EXPECT_TRUE(on_lost.error().contains(server)) << on_lost.error().toStdString();
    const Result reconnect = store.connect();
    ASSERT_FALSE(reconnect);
    EXPECT_TRUE(reconnect.error().contains(server)) << reconnect.error().toStdString();

    ASSERT_TRUE(admin.execute(QStringLiteral("alter database ") + database +
                              QStringLiteral(" allow_connections true")));
    ASSERT_TRUE(store.connect());
    EXPECT_FALSE(ChangeFeed::lost(store));
    EXPECT_FALSE(feed.listening(store)) << "a new connection listens on nothing yet";
    ASSERT_TRUE(feed.listen(store));
    ASSERT_TRUE(other.execute(QStringLiteral(
        "insert into bb_quorvindel (name, flname, fllc, px) values ('家','餐饮','支出',1)")));
    EXPECT_EQ(seen(), (Changes{{QStringLiteral("家"), QString(db::categories::table)}}));
    EXPECT_EQ(count(db::entries::table), 0) << "a refused write was kept and made later";
}

// A restart or an ended backend between statements is made good by the next statement, on the
// same shared connection: the feed must see that it listens on nothing any more.
TEST_F(ChangeFeedTest, AConnectionMadeAnewByAStatementIsListenedOnAgain) {
    if (!test::on_server()) GTEST_SKIP() << "about a server's connection";
    connect_other();
    ASSERT_TRUE(feed.listen(store));
    // Waits until that backend has ended.
    Query end(other, QStringLiteral("select pg_terminate_backend(?, 5000)"), {backend_of(store)});
    ASSERT_TRUE(end.next()) << end.status().error().toStdString();
    Query again(store, QStringLiteral("select 1"));
    ASSERT_TRUE(again.next()) << "the next statement reconnects: "
                              << again.status().error().toStdString();
    EXPECT_FALSE(feed.listening(store));
    ASSERT_TRUE(feed.listen(store));
    ASSERT_TRUE(other.execute(QStringLiteral(
        "insert into bb_quorvindel (name, flname, fllc, px) values ('家','餐饮','支出',1)")));
    EXPECT_EQ(seen(), (Changes{{QStringLiteral("家"), QString(db::categories::table)}}));
}

}  // namespace
}  // namespace tw

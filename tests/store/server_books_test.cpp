// The server's own rules on books: each book a role, row-level security on every table that
// holds a book's rows, checked through plain SQL as each role (a book that shares, one that
// views, one that does neither, the door login), and the functions the door and books call.
#include "store/server_books.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <iostream>

#include "book_fixture.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/store_choice.h"
#include "store/tables.h"

using namespace tw;

namespace {

#define NEEDS_SERVER() \
    if (!test::on_server()) GTEST_SKIP() << "about the server's roles"

const QString kPassword = QStringLiteral("pässwort 1");

// A run on a secured server: the owner's connection (`f.store`) and the door's, which logs
// in with a login role of its own that holds no grant.
class ServerBooksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::on_server()) return;
        test::must(secure_server_books(f.store), "securing the server");
        door_user = QStringLiteral("door_%1").arg(QCoreApplication::applicationPid());
        test::must(f.store.execute(
            QStringLiteral("do $d$ begin if not exists (select from pg_roles where rolname = "
                           "'%1') then create role %1 login; end if; end $d$")
                .arg(door_user)));
        // From here on the run's address is the door's, as a family's machines have it.
        choose_server(server_url() + QStringLiteral(" user=") + door_user);
        test::must(door.connect(), "the door login");
    }
    void TearDown() override { log_out_of_book(); }

    // Adds a book through the door, as the login window does.
    Result add(const QString& book) {
        return add_book_row(door, book, kPassword, QStringLiteral("hash"),
                            [](RecordStore&) { return Result(); });
    }
    QString role_of(const QString& book) {
        QString role;
        test::must(book_role(door, book, role), "the role's name");
        return role;
    }
    // A connection as the book's own role (the test server trusts its socket; the password
    // matters on a real one).
    void connect_as(RecordStore& store, const QString& book) {
        test::must(store.connect_server(server_url(), {role_of(book), kPassword}),
                   "a book's login");
    }
    int roles_named(const QString& role) {
        Query q(f.store, QStringLiteral("select count(*) from pg_roles where rolname=?"), {role});
        EXPECT_TRUE(q.next()) << q.status().error().toStdString();
        return int(q.integer(0));
    }

    test::BookFixture f{QStringLiteral("Owner")};
    RecordStore door;
    QString door_user;
};

enum class Op { Select, Insert, Update, Delete };
const char* op_name(Op op) {
    switch (op) {
        case Op::Select:
            return "select";
        case Op::Insert:
            return "insert";
        case Op::Update:
            return "update";
        case Op::Delete:
            return "delete";
    }
    return "?";
}

// What one operation on one book's rows did: refused by the server, or how many rows it
// touched (for a select, how many it saw).
struct Outcome {
    bool refused = false;
    int rows = 0;
    QString words;
};

Outcome run_op(RecordStore& store, const QString& table, Op op, const QString& book) {
    Outcome out;
    Transaction t(store);  // everything is taken back: the next case finds the same rows
    if (!t.ok()) return {true, 0, t.started().error()};
    Result r;
    const bool books = table == db::books::table;
    switch (op) {
        case Op::Select: {
            Query q(store, QStringLiteral("select count(*) from %1 where name=?").arg(table),
                    {book});
            if (q.next()) out.rows = int(q.integer(0));
            r = q.status();
            break;
        }
        case Op::Insert:
            r = store.execute(QStringLiteral("insert into %1 (name) values (?)").arg(table),
                              {book});
            out.rows = store.changes();
            break;
        case Op::Update:
            // The book table's name is not the book's to change: its lists are.
            r = store.execute(
                books ? QStringLiteral("update %1 set wk=wk where name=?").arg(table)
                      : QStringLiteral("update %1 set name=name where name=?").arg(table),
                {book});
            out.rows = store.changes();
            break;
        case Op::Delete:
            r = store.execute(QStringLiteral("delete from %1 where name=?").arg(table), {book});
            out.rows = store.changes();
            break;
    }
    if (!r) {
        out.refused = true;
        out.words = r.error();
        out.rows = 0;
    }
    return out;
}

TEST_F(ServerBooksTest, EachRoleReadsAndWritesOnlyWhatItsBookMayAsPlainSql) {
    NEEDS_SERVER();
    // 甲 lets 乙 view its rows; 丙 shares with nobody and views nothing.
    for (const char* book : {"甲", "乙", "丙"}) ASSERT_TRUE(add(book)) << book;
    {
        RecordStore jia;
        connect_as(jia, QStringLiteral("甲"));
        ASSERT_TRUE(set_view_grant(jia, QStringLiteral("乙"), true));
    }
    // One row of each book in every other table, written by the owner.
    for (const TableInfo& t : tables()) {
        if (t.name == db::books::table) continue;
        bool exists = false;
        ASSERT_TRUE(table_exists(f.store, t.name, exists));
        if (!exists) continue;
        for (const char* book : {"甲", "乙", "丙"})
            test::must(f.store.execute(
                QStringLiteral("insert into %1 (name) values (?)").arg(t.name), {book}));
    }
    const QStringList books{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
    const auto shares_with = [](const QString& owner, const QString& viewer) {
        return owner == u"甲" && viewer == u"乙";
    };
    std::map<QString, std::unique_ptr<RecordStore>> logins;
    for (const QString& book : books) {
        logins[book] = std::make_unique<RecordStore>();
        connect_as(*logins[book], book);
    }
    std::cout << "role  table           target  select insert update delete\n";
    int checked = 0;
    for (const QString& who : books + QStringList{QStringLiteral("door")}) {
        RecordStore& store = who == u"door" ? door : *logins[who];
        for (const TableInfo& t : tables()) {
            bool exists = false;
            ASSERT_TRUE(table_exists(f.store, t.name, exists));
            if (!exists) continue;
            const bool books_table = t.name == db::books::table;
            const bool secrets = t.name == db::security::table;
            for (const QString& target : books) {
                const bool own = who == target;
                const bool door_login = who == u"door";
                const bool viewed = own || (shares_with(target, who) && !books_table && !secrets);
                std::string line = QStringLiteral("%1 %2 %3")
                                       .arg(who, -5)
                                       .arg(t.name, -15)
                                       .arg(target, -6)
                                       .toStdString();
                for (Op op : {Op::Select, Op::Insert, Op::Update, Op::Delete}) {
                    SCOPED_TRACE(QStringLiteral("%1 %2 %3 of %4")
                                     .arg(who, QLatin1String(op_name(op)), t.name, target)
                                     .toStdString());
                    const Outcome o = run_op(store, t.name, op, target);
                    ++checked;
                    line += o.refused ? "  refused" : "  " + std::to_string(o.rows) + " rows";
                    if (door_login) {
                        // The door reads and writes no row at all.
                        EXPECT_TRUE(o.refused) << o.rows;
                        EXPECT_TRUE(o.words.contains(QStringLiteral("permission denied")))
                            << o.words.toStdString();
                        continue;
                    }
                    switch (op) {
                        case Op::Select:
                            EXPECT_FALSE(o.refused) << o.words.toStdString();
                            EXPECT_EQ(o.rows, viewed ? 1 : 0);
                            break;
                        case Op::Insert:
                            // A book row comes only from adding a book; no role writes a
                            // row under another book's name.
                            EXPECT_EQ(o.refused, books_table || !own) << o.words.toStdString();
                            if (!o.refused) {
                                EXPECT_EQ(o.rows, 1);
                            }
                            break;
                        case Op::Update:
                        case Op::Delete: {
                            // Rows of other books stay out of reach, viewed or not; the book
                            // row is deleted only by deleting the book.
                            const bool refused = books_table && op == Op::Delete;
                            EXPECT_EQ(o.refused, refused) << o.words.toStdString();
                            if (!refused) {
                                EXPECT_EQ(o.rows, own ? 1 : 0);
                            }
                            break;
                        }
                    }
                }
                std::cout << line << "\n";
            }
        }
    }
    std::cout << checked << " operations checked\n";
    // A row cannot be moved into another book either.
    {
        Transaction t(*logins[QStringLiteral("乙")]);
        const Result r = logins[QStringLiteral("乙")]->execute(
            QStringLiteral("update aa_quorvindel set name='甲' where name='乙'"));
        EXPECT_FALSE(r);
        EXPECT_TRUE(r.error().contains(QStringLiteral("row-level security")))
            << r.error().toStdString();
    }
}

TEST_F(ServerBooksTest, NoBookGrantsItselfAViewAndAWithdrawnGrantEndsAtOnce) {
    NEEDS_SERVER();
    for (const char* book : {"甲", "乙"}) ASSERT_TRUE(add(book)) << book;
    test::must(f.store.execute(QStringLiteral("insert into aa_quorvindel (name) values ('甲')")));
    RecordStore jia, yi;
    connect_as(jia, QStringLiteral("甲"));
    connect_as(yi, QStringLiteral("乙"));
    const auto seen_by_yi = [&] {
        Query q(yi, QStringLiteral("select count(*) from aa_quorvindel where name='甲'"));
        EXPECT_TRUE(q.next()) << q.status().error().toStdString();
        return int(q.integer(0));
    };
    // 乙 writing 甲 into its own list of granting books is refused, and the server's own list
    // of grants is out of its reach.
    const Result forged =
        yi.execute(QStringLiteral("update cc_quorvindel set gx='甲|||' where name='乙'"));
    EXPECT_FALSE(forged);
    EXPECT_FALSE(yi.execute(QStringLiteral("insert into tw_view_grants values ('甲','乙')")));
    EXPECT_EQ(seen_by_yi(), 0);

    ASSERT_TRUE(set_view_grant(jia, QStringLiteral("乙"), true));
    EXPECT_EQ(seen_by_yi(), 1);
    Query gx(f.store, QStringLiteral("select gx from cc_quorvindel where name='乙'"));
    ASSERT_TRUE(gx.next());
    EXPECT_EQ(gx.text(0), "甲|||");
    ViewGrants grants;
    bool refused = false;
    test::must(log_in_as_book(jia, QStringLiteral("甲"), kPassword, refused));
    ASSERT_TRUE(read_view_grants(jia, grants));
    EXPECT_TRUE(grants.kept_by_server);
    EXPECT_EQ(grants.viewers, QStringList{QStringLiteral("乙")});

    ASSERT_TRUE(set_view_grant(jia, QStringLiteral("乙"), false));
    EXPECT_EQ(seen_by_yi(), 0);
}

TEST_F(ServerBooksTest, ABookIsItsRoleFromAddingToDeletingAndOnlyAVerifierReachesTheServer) {
    NEEDS_SERVER();
    ASSERT_TRUE(add(QStringLiteral("Mum")));
    const QString role = role_of(QStringLiteral("Mum"));
    // Names compare as in the data file: Latin letters without case, one role.
    EXPECT_EQ(role_of(QStringLiteral("MUM")), role);
    EXPECT_NE(role_of(QStringLiteral("Dad")), role);
    EXPECT_FALSE(add(QStringLiteral("mUM")));
    EXPECT_EQ(roles_named(role), 1);
    {
        Query q(f.store, QStringLiteral("select rolpassword from pg_authid where rolname=?"),
                {role});
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.text(0).startsWith(QStringLiteral("SCRAM-SHA-256$")))
            << q.text(0).toStdString();
    }
    // A clear password handed to the function is refused: it would be kept as given.
    const Result clear = door.execute(QStringLiteral("select tw_add_book(?,?,?)"),
                                      {QStringLiteral("Dad"), QStringLiteral("h"), kPassword});
    EXPECT_FALSE(clear);
    EXPECT_EQ(roles_named(role_of(QStringLiteral("Dad"))), 0);

    // The door lists the names and reads no row.
    QStringList names;
    ASSERT_TRUE(read_book_names(door, names));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Owner"), QStringLiteral("Mum")}));
    bool roles = false;
    ASSERT_TRUE(books_have_roles(door, roles));
    EXPECT_TRUE(roles);
    ASSERT_TRUE(books_have_roles(f.store, roles));
    EXPECT_FALSE(roles) << "the owner sees every row as itself";

    // Deleting the book: its rows, its place in other lists, then its role.
    test::must(f.store.execute(QStringLiteral("insert into aa_quorvindel (name) values ('Mum')")));
    test::must(
        f.store.execute(QStringLiteral("update cc_quorvindel set wk='Mum|||' where "
                                       "name='Owner'")));
    RecordStore mum;
    bool refused = false;
    ASSERT_TRUE(log_in_as_book(mum, QStringLiteral("Mum"), kPassword, refused));
    EXPECT_EQ(server_login().user, role);
    ASSERT_TRUE(delete_book_rows(mum, QStringLiteral("Mum"), [] { return Result(); }));
    EXPECT_TRUE(server_login().empty()) << "back at the door";
    EXPECT_EQ(roles_named(role), 0);
    Query left(f.store, QStringLiteral("select (select count(*) from aa_quorvindel where "
                                       "name='Mum'), (select wk from cc_quorvindel where "
                                       "name='Owner'), (select count(*) from cc_quorvindel "
                                       "where name='Mum')"));
    ASSERT_TRUE(left.next());
    EXPECT_EQ(left.integer(0), 0);
    EXPECT_EQ(left.text(1), "");
    EXPECT_EQ(left.integer(2), 0);
    // The same name may be added again, as a new role with none of the old rows.
    EXPECT_TRUE(add(QStringLiteral("mum")));
    EXPECT_EQ(roles_named(role), 1);
}

}  // namespace

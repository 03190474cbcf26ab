/*
 * Checks that the table, column and index names the program uses as constants are exactly those of
 * a real data file, in both directions. One file is built by the start-up steps alone, the other
 * from stored CREATE statements that start-up then brings up to date. Both go through the same
 * comparisons, where a difference is printed as the list of names that lack a partner.
 */
#include "store/tables.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "app/schema_steps.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/startup.h"
#include "temp_home.h"

using namespace tw;

namespace {

// What a data file on disk holds, as its sqlite_master lists it. Stored files keep these
// names for good, so the constants must match them, whatever the steps would make from the
// constants themselves.
const char* const kStoredLayout[] = {
    "CREATE TABLE aa_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,fl TEXT(255) COLLATE "
    "NOCASE,qqqq CURRENCY INTEGER,ttime DATETIME TEXT,bs TEXT COLLATE NOCASE,name TEXT(255) "
    "COLLATE NOCASE,lc TEXT(255) COLLATE NOCASE,lpid TEXT(255) COLLATE NOCASE, ddid INTEGER)",
    "CREATE TABLE bb_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,flname TEXT(255) COLLATE "
    "NOCASE,fllc TEXT(255) COLLATE NOCASE,name TEXT(255) COLLATE NOCASE, px SHORT INTEGER)",
    "CREATE TABLE cc_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,name TEXT(255) COLLATE "
    "NOCASE,pass TEXT(255) COLLATE NOCASE,gx TEXT COLLATE NOCASE,wk TEXT COLLATE NOCASE)",
    "CREATE TABLE xyk_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,kname TEXT(255) COLLATE "
    "NOCASE,qqqq DOUBLE,name TEXT(255) COLLATE NOCASE,bs TEXT COLLATE NOCASE)",
    "CREATE TABLE dd_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,name TEXT(255) COLLATE "
    "NOCASE,lb TEXT(255) COLLATE NOCASE,qqqq CURRENCY INTEGER,bs TEXT COLLATE NOCASE,ttime1 "
    "DATETIME TEXT,ttime2 DATETIME TEXT,yn TEXT(255) COLLATE NOCASE, lc TEXT(255) COLLATE "
    "NOCASE, fp TEXT(255) COLLATE NOCASE, ttime3 DATETIME TEXT, ynbx TEXT(255) COLLATE NOCASE)",
    "CREATE TABLE lp_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,lb TEXT(255) COLLATE "
    "NOCASE,xm TEXT(255) COLLATE NOCASE,name TEXT(255) COLLATE NOCASE,lc TEXT(255) COLLATE "
    "NOCASE,gj TEXT(255) COLLATE NOCASE,ttime DATETIME TEXT,qqqq CURRENCY INTEGER,lp TEXT(255) "
    "COLLATE NOCASE,lpqq CURRENCY INTEGER,bs TEXT COLLATE NOCASE)",
    "CREATE TABLE txl_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,xm TEXT(255) COLLATE "
    "NOCASE,name TEXT(255) COLLATE NOCASE,xb TEXT(6) COLLATE NOCASE,gj TEXT(255) COLLATE "
    "NOCASE,dz TEXT(255) COLLATE NOCASE,tel TEXT(255) COLLATE NOCASE,qq TEXT(255) COLLATE "
    "NOCASE,bs TEXT COLLATE NOCASE)",
    "CREATE TABLE ee_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,name TEXT(255) COLLATE "
    "NOCASE,title TEXT(255) COLLATE NOCASE,content TEXT COLLATE NOCASE,ttime DATETIME TEXT)",
    "CREATE INDEX aa_quorvindel_name_ttime on aa_quorvindel(name,ttime)",
    "CREATE TABLE ff_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,name TEXT(255) COLLATE "
    "NOCASE,wt1 TEXT(255) COLLATE NOCASE,da1 TEXT(255) COLLATE NOCASE,wt2 TEXT(255) COLLATE "
    "NOCASE,da2 TEXT(255) COLLATE NOCASE)",
};

// "table.column" for every column of every table of the file.
QStringList columns_in(RecordStore& store) {
    QStringList tables;
    {
        Query q(store,
                "select name from sqlite_master where type='table' and name not like 'sqlite%'");
        while (q.next()) tables << q.text(0);
        EXPECT_TRUE(q.status().ok());
    }
    QStringList out;
    for (const QString& table : tables) {
        Query q(store, "PRAGMA table_info(" + table + ")");
        while (q.next()) out << table + u'.' + q.text(1);
        EXPECT_TRUE(q.status().ok());
    }
    return out;
}

// SQLite keeps no SQL text for the indexes it makes by itself for constraints, so this condition
// leaves only those created by a statement.
QStringList indexes_in(RecordStore& store) {
    QStringList out;
    Query q(store, "select name from sqlite_master where type='index' and sql is not null");
    while (q.next()) out << q.text(0);
    return out;
}

// Uses the same "table.column" form as columns_in, so the two lists can be compared as they are.
QStringList named_columns() {
    QStringList out;
    for (const db::Column& c : db::all_columns()) out << QString(c.table) + u'.' + c.name;
    return out;
}

// What `of` holds that `in` lacks, for the failure's message.
std::string missing(const QStringList& of, const QStringList& in) {
    // Works one way only, so the test calls it twice with the arguments swapped. An empty result
    // means nothing is lacking.
    QStringList out;
    for (const QString& s : of)
        if (!in.contains(s)) out << s;
    return out.join(QStringLiteral(", ")).toStdString();
}

class TablesTest : public ::testing::Test {
  protected:
    // Runs before the test body, so the steps are registered ahead of the first run_startup.
    void SetUp() override { register_schema_steps(); }
    test::TempHome home;
    test::RecordingMessenger messages;
};

// The checks compare whole sets, so a column added to the file without a constant fails just as a
// constant without a column does.
TEST_F(TablesTest, EveryNamedTableAndColumnIsInTheDataFileAndNoOther) {
    struct Case {
        const char* what;
        // An ASSERT that fails inside one of these lambdas leaves the lambda only; the comparisons
        // after it still run.
        std::function<void(RecordStore&)> make;
    };
    const Case cases[] = {
        {"made by the start-up steps",
         [](RecordStore& store) {
             ASSERT_TRUE(run_startup(store).store_open);
             // A second start with a book adds the tables the first one leaves for later.
             ASSERT_TRUE(store.execute(QStringLiteral("insert into %1 (%2) values (?)")
                                           .arg(db::books::table, db::books::book),
                                       {"甲"}));
             ASSERT_TRUE(run_startup(store).store_open);
         }},
        {"already on disk",
         [](RecordStore& store) {
             // The stored layout has no hs, ys, zd or zq table, so for this case start-up has to
             // add them to a file that already holds the others.
             ASSERT_TRUE(QDir().mkpath(QFileInfo(data_file_path()).path()));
             // Created with the password that start-up will use; with another one the file would
             // not open below.
             ASSERT_TRUE(store.create(data_file_path(), database_password()));
             // The statements run in array order, which puts the aa_quorvindel table before the
             // index on it.
             for (const char* statement : kStoredLayout) ASSERT_TRUE(store.execute(statement));
             // Start-up brings it up to date as it would any stored file.
             ASSERT_TRUE(run_startup(store).store_open);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the store, so the folder outlasts the store that has a file open in it.
        test::TempHome fresh;
        RecordStore store;
        messages.shown.clear();
        c.make(store);
        EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
        const QStringList found = columns_in(store);
        // Comparing the joined names with an empty string makes a failure print the very names
        // that differ.
        EXPECT_EQ(missing(named_columns(), found), "") << "named, not in the file";
        EXPECT_EQ(missing(found, named_columns()), "") << "in the file, not named";
        QStringList indexes = indexes_in(store);
        indexes.sort();
        // The stored layout brings a single index and seven are expected, so in that case start-up
        // adds the other six. Both lists are sorted because creation order does not matter.
        QStringList named = {db::entries::by_book_and_date,
                             db::entries::by_date_side_amount,
                             db::entries::by_category,
                             db::entries::by_note,
                             db::entries::by_method,
                             db::entries::by_side_amount,
                             db::pending::by_book_settled_registered};
        named.sort();
        EXPECT_EQ(indexes.join(u',').toStdString(), named.join(u',').toStdString());
        // Deleting a book finds its rows in every table through the registry's column.
        for (const TableInfo& t : tables())
            EXPECT_TRUE(found.contains(t.name + u'.' + t.book_column)) << t.name.toStdString();
    }
}

}  // namespace

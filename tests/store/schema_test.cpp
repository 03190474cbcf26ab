/*
 * Runs the program's start-up on two kinds of data file, one in an early layout and one that does
 * not exist yet, and compares the resulting schema word for word with text kept here. For each
 * case a temporary home is set up, the file is made or left out, run_startup opens it, and
 * schema_of reads the schema back out of sqlite_master. The expected statements are written once,
 * for the early file; with_changes derives the new file's list from them. The order in which
 * objects were created is compared separately, as a string of names. A deliberate schema change
 * therefore has to be entered in the statements and, for a table or index, in both order strings.
 */
#include "store/schema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <utility>

#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"
#include "temp_home.h"

using namespace tw;

namespace {

// Every object of the data file with the statement that makes it, as SQLite keeps it, by name
// (a column added by a step is appended to its table's statement); and the objects' names in
// the order they were made (each new table or index takes the next free page; a trigger has
// none).
struct Schema {
    // One "name: sql" line for each object, sorted by the whole line, so the list does not depend
    // on when the objects were made.
    QStringList statements;
    // Names joined by single spaces, in ascending root page; objects without a page are left out.
    QString order;
};

// Reads both views of the schema in one pass over sqlite_master: the rows arrive by root page,
// which gives the order directly, while the statements are collected as they come and sorted
// afterwards.
Schema schema_of(RecordStore& store) {
    Schema schema;
    QStringList names;
    // Triggers have root page 0, so they come first and in no defined order among themselves. That
    // does no harm, because they never enter the names and the statements are sorted below.
    Query q(store, "select name, sql, rootpage from sqlite_master order by rootpage");
    while (q.next()) {
        // Only the order skips objects without a page; the next line records the statement of
        // every row, triggers included.
        if (q.integer(2) > 0) names << q.text(0);
        schema.statements << q.text(0) + QStringLiteral(": ") + q.text(1);
    }
    // The loop ends in the same way at the last row and on a failed read, so the status tells the
    // two apart. This is an EXPECT because ASSERT returns without a value, which a function
    // returning Schema does not allow.
    EXPECT_TRUE(q.status().ok());
    // kStatements has to be written in this same order, since it is compared without being sorted.
    // The colon sorts before the underscore, so "aa_quorvindel: ..." stands ahead of
    // "aa_quorvindel_name_ttime: ...".
    schema.statements.sort();
    schema.order = names.join(u' ');
    return schema;
}

// The oldest file the program reads: the ledger, category and book tables of its first
// release, before the gift link and the sharing columns, and no marker files.
void make_oldest_file() {
    // The folder has to exist before the first table can be created in the file. A failed ASSERT
    // here or below leaves only this function: the test is marked as failed, but its caller
    // carries on.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(data_file_path()).path()));
    // The field types are not spelled as SQLite stores them. The expected statements show the
    // result: "id Counter" becomes INTEGER PRIMARY KEY AUTOINCREMENT, "Currency" becomes CURRENCY
    // INTEGER and "Memo" becomes TEXT COLLATE NOCASE. The order of the entries matters too, as it
    // decides the first names in kOldestOrder.
    const std::pair<const char*, const char*> tables[] = {
        {"aa_quorvindel",
         "id Counter,fl text(255),qqqq Currency,ttime time,bs Memo,name text(255),lc text(255)"},
        {"bb_quorvindel", "id Counter,flname text(255),fllc text(255),name text(255)"},
        {"cc_quorvindel", "id Counter,name text(255),pass text(255)"},
    };
    for (const auto& [table, fields] : tables)
        ASSERT_TRUE(create_table(data_file_path(), database_password(), table, fields));
    // Comes after the last table is made and before the test's own store opens the file in
    // run_startup.
    RecordStore::release_all();
}

// What the start-up makes of each kind of file. Moving a step, or running the steps in another
// order, shows here; a new step adds its own lines.
// The oldest file, brought up to date.
const char* const kStatements[] = {
    "aa_quorvindel: CREATE TABLE aa_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,fl "
    "TEXT(255) COLLATE NOCASE,qqqq CURRENCY INTEGER,ttime DATETIME TEXT,bs TEXT COLLATE "
    "NOCASE,name TEXT(255) COLLATE NOCASE,lc TEXT(255) COLLATE NOCASE, lpid TEXT(255) "
    "COLLATE NOCASE, ddid INTEGER, zqid INTEGER, row_version INTEGER NOT NULL DEFAULT 0)",
    "aa_quorvindel_name_bs_ttime: CREATE INDEX aa_quorvindel_name_bs_ttime on "
    "aa_quorvindel(name,bs,ttime)",
    "aa_quorvindel_name_fl_qqqq_ttime: CREATE INDEX aa_quorvindel_name_fl_qqqq_ttime on "
    "aa_quorvindel(name,fl,qqqq,ttime)",
    "aa_quorvindel_name_lc_ttime: CREATE INDEX aa_quorvindel_name_lc_ttime on "
    "aa_quorvindel(name,lc,ttime)",
    "aa_quorvindel_name_method_ttime: CREATE INDEX aa_quorvindel_name_metho"
    "d_ttime on aa_quorvindel(name,lower((case when instr(coalesce(bs,''),'"
    "收支方式：')=0 then '现金' when instr(substr(coalesce(bs,''),instr(coalesce(b"
    "s,''),'收支方式：')+5),'收支方式：')=0 then substr(coalesce(bs,''),instr(coalesc"
    "e(bs,''),'收支方式：')+5) else substr(substr(coalesce(bs,''),instr(coalesce"
    "(bs,''),'收支方式：')+5),1,instr(substr(coalesce(bs,''),instr(coalesce(bs,'"
    "'),'收支方式：')+5),'收支方式：')-1) end)),ttime)",
    "aa_quorvindel_name_ttime: CREATE INDEX aa_quorvindel_name_ttime on "
    "aa_quorvindel(name,ttime)",
    "aa_quorvindel_name_ttime_fl_qqqq: CREATE INDEX aa_quorvindel_name_ttime_fl_qqqq on "
    "aa_quorvindel(name,ttime,fl,qqqq)",
    "aa_quorvindel_row_version: CREATE TRIGGER aa_quorvindel_row_version after update on "
    "aa_quorvindel for each row when new.row_version is not old.row_version+1 begin update "
    "aa_quorvindel set row_version=old.row_version+1 where id=new.id; end",
    "bb_quorvindel: CREATE TABLE bb_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,flname "
    "TEXT(255) COLLATE NOCASE,fllc TEXT(255) COLLATE NOCASE,name TEXT(255) COLLATE NOCASE, "
    "px SHORT INTEGER, row_version INTEGER NOT NULL DEFAULT 0)",
    "bb_quorvindel_row_version: CREATE TRIGGER bb_quorvindel_row_version after update on "
    "bb_quorvindel for each row when new.row_version is not old.row_version+1 begin update "
    "bb_quorvindel set row_version=old.row_version+1 where id=new.id; end",
    "cc_quorvindel: CREATE TABLE cc_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,name "
    "TEXT(255) COLLATE NOCASE,pass TEXT(255) COLLATE NOCASE, gx TEXT COLLATE NOCASE, wk TEXT "
    "COLLATE NOCASE, remembered_login TEXT(255) COLLATE NOCASE, recovery_failures SHORT "
    "INTEGER, recovery_wait_until DATETIME TEXT)",
    "dd_quorvindel: CREATE TABLE dd_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,name "
    "TEXT(255) COLLATE NOCASE,lb TEXT(255) COLLATE NOCASE,qqqq CURRENCY INTEGER,bs TEXT "
    "COLLATE NOCASE,ttime1 DATETIME TEXT,ttime2 DATETIME TEXT,yn TEXT(255) COLLATE NOCASE, "
    "lc TEXT(255) COLLATE NOCASE, fp TEXT(255) COLLATE NOCASE, ttime3 DATETIME TEXT, ynbx "
    "TEXT(255) COLLATE NOCASE, row_version INTEGER NOT NULL DEFAULT 0)",
    "dd_quorvindel_name_yn_ttime1: CREATE INDEX dd_quorvindel_name_yn_ttime1 on "
    "dd_quorvindel(name,ttime1,id,lb,qqqq,yn) where yn='no'",
    "dd_quorvindel_row_version: CREATE TRIGGER dd_quorvindel_row_version after update on "
    "dd_quorvindel for each row when new.row_version is not old.row_version+1 begin update "
    "dd_quorvindel set row_version=old.row_version+1 where id=new.id; end",
    "ee_quorvindel: CREATE TABLE ee_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,name "
    "TEXT(255) COLLATE NOCASE,title TEXT(255) COLLATE NOCASE,content TEXT COLLATE "
    "NOCASE,ttime DATETIME TEXT, row_version INTEGER NOT NULL DEFAULT 0)",
    "ee_quorvindel_row_version: CREATE TRIGGER ee_quorvindel_row_version after update on "
    "ee_quorvindel for each row when new.row_version is not old.row_version+1 begin update "
    "ee_quorvindel set row_version=old.row_version+1 where id=new.id; end",
    "ff_quorvindel: CREATE TABLE ff_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,name "
    "TEXT(255) COLLATE NOCASE,wt1 TEXT(255) COLLATE NOCASE,da1 TEXT(255) COLLATE NOCASE,wt2 "
    "TEXT(255) COLLATE NOCASE,da2 TEXT(255) COLLATE NOCASE)",
    "hs_quorvindel: CREATE TABLE hs_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,name "
    "TEXT(255) COLLATE NOCASE,lb TEXT(255) COLLATE NOCASE,ttime DATETIME TEXT,bs TEXT "
    "COLLATE NOCASE,nr TEXT COLLATE NOCASE)",
    "lp_quorvindel: CREATE TABLE lp_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,lb "
    "TEXT(255) COLLATE NOCASE,xm TEXT(255) COLLATE NOCASE,name TEXT(255) COLLATE NOCASE,lc "
    "TEXT(255) COLLATE NOCASE,gj TEXT(255) COLLATE NOCASE,ttime DATETIME TEXT,qqqq CURRENCY "
    "INTEGER,lp TEXT(255) COLLATE NOCASE,lpqq CURRENCY INTEGER,bs TEXT COLLATE NOCASE, "
    "row_version INTEGER NOT NULL DEFAULT 0)",
    "lp_quorvindel_row_version: CREATE TRIGGER lp_quorvindel_row_version after update on "
    "lp_quorvindel for each row when new.row_version is not old.row_version+1 begin update "
    "lp_quorvindel set row_version=old.row_version+1 where id=new.id; end",
    "sqlite_sequence: CREATE TABLE sqlite_sequence(name,seq)",
    "txl_quorvindel: CREATE TABLE txl_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,xm "
    "TEXT(255) COLLATE NOCASE,name TEXT(255) COLLATE NOCASE,xb TEXT(6) COLLATE NOCASE,gj "
    "TEXT(255) COLLATE NOCASE,dz TEXT(255) COLLATE NOCASE,tel TEXT(255) COLLATE NOCASE,qq "
    "TEXT(255) COLLATE NOCASE,bs TEXT COLLATE NOCASE, row_version INTEGER NOT NULL DEFAULT 0)",
    "txl_quorvindel_row_version: CREATE TRIGGER txl_quorvindel_row_version after update on "
    "txl_quorvindel for each row when new.row_version is not old.row_version+1 begin update "
    "txl_quorvindel set row_version=old.row_version+1 where id=new.id; end",
    "xyk_quorvindel: CREATE TABLE xyk_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,kname "
    "TEXT(255) COLLATE NOCASE,qqqq DOUBLE,name TEXT(255) COLLATE NOCASE,bs TEXT COLLATE "
    "NOCASE, row_version INTEGER NOT NULL DEFAULT 0)",
    "xyk_quorvindel_row_version: CREATE TRIGGER xyk_quorvindel_row_version after update on "
    "xyk_quorvindel for each row when new.row_version is not old.row_version+1 begin update "
    "xyk_quorvindel set row_version=old.row_version+1 where id=new.id; end",
    "ys_quorvindel: CREATE TABLE ys_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,name "
    "TEXT(255) COLLATE NOCASE,lc TEXT(255) COLLATE NOCASE,qqqq CURRENCY INTEGER)",
    "zd_quorvindel: CREATE TABLE zd_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,name "
    "TEXT(255) COLLATE NOCASE,lb TEXT(255) COLLATE NOCASE,fl TEXT(255) COLLATE NOCASE,gjz "
    "TEXT(255) COLLATE NOCASE,nr TEXT COLLATE NOCASE)",
    "zq_quorvindel: CREATE TABLE zq_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,name "
    "TEXT(255) COLLATE NOCASE,fl TEXT(255) COLLATE NOCASE,lc TEXT(255) COLLATE NOCASE,qqqq "
    "CURRENCY INTEGER,bs TEXT COLLATE NOCASE,fs TEXT(255) COLLATE NOCASE,gz TEXT(255) "
    "COLLATE NOCASE,jg SHORT INTEGER,rq SHORT INTEGER,ks DATETIME TEXT,js DATETIME TEXT,cs "
    "INTEGER,zd SHORT INTEGER,zt SHORT INTEGER,zh DATETIME TEXT, row_version INTEGER NOT NULL "
    "DEFAULT 0)",
    "zq_quorvindel_row_version: CREATE TRIGGER zq_quorvindel_row_version after update on "
    "zq_quorvindel for each row when new.row_version is not old.row_version+1 begin update "
    "zq_quorvindel set row_version=old.row_version+1 where id=new.id; end",
};

// A new file differs in these: its first tables are made with the gift link and the sharing
// columns, and only a start on an existing file makes the security questions. Null: not there.
const std::pair<const char*, const char*> kNewFileChanges[] = {
    {"aa_quorvindel",
     "aa_quorvindel: CREATE TABLE aa_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,fl "
     "TEXT(255) COLLATE NOCASE,qqqq CURRENCY INTEGER,ttime DATETIME TEXT,bs TEXT COLLATE "
     "NOCASE,name TEXT(255) COLLATE NOCASE,lc TEXT(255) COLLATE NOCASE,lpid TEXT(255) COLLATE "
     "NOCASE, ddid INTEGER, zqid INTEGER, row_version INTEGER NOT NULL DEFAULT 0)"},
    {"cc_quorvindel",
     "cc_quorvindel: CREATE TABLE cc_quorvindel(id INTEGER PRIMARY KEY AUTOINCREMENT,name "
     "TEXT(255) COLLATE NOCASE,pass TEXT(255) COLLATE NOCASE,gx TEXT COLLATE NOCASE,wk TEXT "
     "COLLATE NOCASE, remembered_login TEXT(255) COLLATE NOCASE, recovery_failures SHORT "
     "INTEGER, recovery_wait_until DATETIME TEXT)"},
    {"ff_quorvindel", nullptr},
};

// sqlite_sequence stands second because SQLite makes it along with the first AUTOINCREMENT table.
// Triggers are absent, having no page. The pieces are joined by the compiler, so each one but the
// last must end in a space or two names would run together.
const char* const kOldestOrder =
    "aa_quorvindel sqlite_sequence bb_quorvindel cc_quorvindel xyk_quorvindel dd_quorvindel "
    "lp_quorvindel ff_quorvindel txl_quorvindel ee_quorvindel aa_quorvindel_name_ttime "
    "zq_quorvindel aa_quorvindel_name_ttime_fl_qqqq aa_quorvindel_name_lc_ttime "
    "aa_quorvindel_name_bs_ttime aa_quorvindel_name_fl_qqqq_ttime aa_quorvindel_name_method_ttime "
    "zd_quorvindel "
    "ys_quorvindel hs_quorvindel dd_quorvindel_name_yn_ttime1";
// The same sequence as kOldestOrder without ff_quorvindel, which a new file does not get; a table
// or index added by a new step belongs in both strings.
const char* const kNewFileOrder =
    "aa_quorvindel sqlite_sequence bb_quorvindel cc_quorvindel xyk_quorvindel dd_quorvindel "
    "lp_quorvindel txl_quorvindel ee_quorvindel aa_quorvindel_name_ttime zq_quorvindel "
    "aa_quorvindel_name_ttime_fl_qqqq aa_quorvindel_name_lc_ttime "
    "aa_quorvindel_name_bs_ttime aa_quorvindel_name_fl_qqqq_ttime aa_quorvindel_name_method_ttime "
    "zd_quorvindel "
    "ys_quorvindel hs_quorvindel dd_quorvindel_name_yn_ttime1";

// Returns a copy of kStatements with the given entries replaced or removed. A replacement keeps
// its place and begins with the same name and colon, so the list stays sorted. With a count of 0
// the pointer is not read, which is why null may be passed for the file that needs no changes.
QStringList with_changes(const std::pair<const char*, const char*>* changes, size_t count) {
    QStringList out;
    for (const char* line : kStatements) out << QString::fromUtf8(line);
    for (size_t i = 0; i < count; ++i) {
        // The colon keeps a table's name from matching its indexes and triggers: "aa_quorvindel: "
        // does not match "aa_quorvindel_name_ttime: ...". A name that matches no line changes
        // nothing and raises no error.
        const QString name = QString::fromUtf8(changes[i].first) + QStringLiteral(": ");
        for (qsizetype at = 0; at < out.size(); ++at)
            if (out[at].startsWith(name)) {
                // Null removes the line, so for ff_quorvindel the result is one statement shorter
                // than kStatements.
                if (changes[i].second)
                    out[at] = QString::fromUtf8(changes[i].second);
                else
                    out.removeAt(at);
                // Each name has one line at most. Stopping here also means that the index is not
                // used again after a removal has shifted the later lines down.
                break;
            }
    }
    return out;
}

TEST(SchemaTest, StartUpGivesTheSameSchemaItAlwaysHas) {
    struct Case {
        const char* what;
        // Kept as a function because the table of cases is built before any temporary home exists;
        // it is called inside the loop, once the home is in place.
        std::function<void()> make;
        QStringList statements;
        const char* order;
    };
    // The two expected texts for aa_quorvindel differ by a single space: ", lpid" is a column
    // appended to an existing table, ",lpid" one that was there when the table was made. The
    // comparison is exact, so it shows by which route a column came.
    const Case cases[] = {
        {"the oldest file", make_oldest_file, with_changes(nullptr, 0), kOldestOrder},
        {"a new file", [] {}, with_changes(kNewFileChanges, std::size(kNewFileChanges)),
         kNewFileOrder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared first, so it is destroyed last: the store goes before the home that holds its
        // file, and every case starts with a home and a message list of its own.
        test::TempHome home;
        test::RecordingMessenger messages;
        c.make();
        RecordStore store;
        // A failure here ends the whole test, so the remaining case does not run; the EXPECTs
        // below let it go on.
        ASSERT_TRUE(run_startup(store).store_open);
        // Bringing a file up to date has to happen without showing a message. The last one is read
        // only when the check fails, so an empty list is not asked for it.
        EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
        const Schema found = schema_of(store);
        // Joined into one text with a statement to a line, so that a failure is printed as a
        // difference between lines instead of two whole lists.
        EXPECT_EQ(found.statements.join(u'\n').toStdString(),
                  c.statements.join(u'\n').toStdString());
        // The left side is a std::string, so the characters are compared and not the pointers.
        EXPECT_EQ(found.order.toStdString(), c.order);
    }
}

}  // namespace

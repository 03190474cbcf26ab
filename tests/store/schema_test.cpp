#include "store/schema.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <functional>

#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"
#include "temp_home.h"

using namespace tw;

namespace {

// Every object of the data file with its first page and the statement that makes it, as SQLite
// keeps them. A column added by a step is appended to its table's statement and each new table
// or index takes the next page, so the text shows the order in which the steps ran too.
QStringList schema_of(RecordStore& store) {
    QStringList out;
    Query q(store, "select type, name, rootpage, sql from sqlite_master order by name");
    while (q.next())
        out << QStringLiteral("%1 %2 (page %3): %4")
                   .arg(q.text(0), q.text(1), q.text(2), q.text(3));
    EXPECT_TRUE(q.status().ok());
    return out;
}

// The oldest file the program reads: the ledger, category and book tables of its first
// release, before the gift link and the sharing columns, and no marker files.
void make_oldest_file() {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(data_file_path()).path()));
    const std::pair<const char*, const char*> tables[] = {
        {"aa_quorvindel",
         "id Counter,fl text(255),qqqq Currency,ttime time,bs Memo,name text(255),lc text(255)"},
        {"bb_quorvindel", "id Counter,flname text(255),fllc text(255),name text(255)"},
        {"cc_quorvindel", "id Counter,name text(255),pass text(255)"},
    };
    for (const auto& [table, fields] : tables)
        ASSERT_TRUE(create_table(data_file_path(), database_password(), table, fields));
    RecordStore::release_all();
}

// What the start-up makes of each kind of file. Moving a step, or running the steps in another
// order, shows here; a new step adds its own lines.
const char* const kUpgradedOldest[] = {
    "table aa_quorvindel (page 2): CREATE TABLE aa_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,fl TEXT(255) COLLATE NOCASE,qqqq CURRENCY INTEGER,ttime DATETIME TEXT,bs "
    "TEXT COLLATE NOCASE,name TEXT(255) COLLATE NOCASE,lc TEXT(255) COLLATE NOCASE, lpid "
    "TEXT(255) COLLATE NOCASE, ddid INTEGER, zqid INTEGER)",
    "index aa_quorvindel_name_bs_ttime (page 16): CREATE INDEX aa_quorvindel_name_bs_ttime "
    "on aa_quorvindel(name,bs,ttime)",
    "index aa_quorvindel_name_fl_qqqq_ttime (page 17): CREATE INDEX "
    "aa_quorvindel_name_fl_qqqq_ttime on aa_quorvindel(name,fl,qqqq,ttime)",
    "index aa_quorvindel_name_lc_ttime (page 15): CREATE INDEX aa_quorvindel_name_lc_ttime "
    "on aa_quorvindel(name,lc,ttime)",
    "index aa_quorvindel_name_ttime (page 12): CREATE INDEX aa_quorvindel_name_ttime on "
    "aa_quorvindel(name,ttime)",
    "index aa_quorvindel_name_ttime_fl_qqqq (page 14): CREATE INDEX "
    "aa_quorvindel_name_ttime_fl_qqqq on aa_quorvindel(name,ttime,fl,qqqq)",
    "table bb_quorvindel (page 4): CREATE TABLE bb_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,flname TEXT(255) COLLATE NOCASE,fllc TEXT(255) COLLATE NOCASE,name "
    "TEXT(255) COLLATE NOCASE, px SHORT INTEGER)",
    "table cc_quorvindel (page 5): CREATE TABLE cc_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,name TEXT(255) COLLATE NOCASE,pass TEXT(255) COLLATE NOCASE, gx TEXT "
    "COLLATE NOCASE, wk TEXT COLLATE NOCASE, remembered_login TEXT(255) COLLATE NOCASE, "
    "recovery_failures SHORT INTEGER, recovery_wait_until DATETIME TEXT)",
    "table dd_quorvindel (page 7): CREATE TABLE dd_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,name TEXT(255) COLLATE NOCASE,lb TEXT(255) COLLATE NOCASE,qqqq CURRENCY "
    "INTEGER,bs TEXT COLLATE NOCASE,ttime1 DATETIME TEXT,ttime2 DATETIME TEXT,yn TEXT(255) "
    "COLLATE NOCASE, lc TEXT(255) COLLATE NOCASE, fp TEXT(255) COLLATE NOCASE, ttime3 "
    "DATETIME TEXT, ynbx TEXT(255) COLLATE NOCASE)",
    "index dd_quorvindel_name_yn_ttime1 (page 23): CREATE INDEX dd_quorvindel_name_yn_ttime1 "
    "on dd_quorvindel(name,ttime1,id,lb,qqqq,yn) where yn='no'",
    "table ee_quorvindel (page 11): CREATE TABLE ee_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,name TEXT(255) COLLATE NOCASE,title TEXT(255) COLLATE NOCASE,content TEXT "
    "COLLATE NOCASE,ttime DATETIME TEXT)",
    "table ff_quorvindel (page 9): CREATE TABLE ff_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,name TEXT(255) COLLATE NOCASE,wt1 TEXT(255) COLLATE NOCASE,da1 TEXT(255) "
    "COLLATE NOCASE,wt2 TEXT(255) COLLATE NOCASE,da2 TEXT(255) COLLATE NOCASE)",
    "table hs_quorvindel (page 22): CREATE TABLE hs_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,name TEXT(255) COLLATE NOCASE,lb TEXT(255) COLLATE NOCASE,ttime DATETIME "
    "TEXT,bs TEXT COLLATE NOCASE,nr TEXT COLLATE NOCASE)",
    "table lp_quorvindel (page 8): CREATE TABLE lp_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,lb TEXT(255) COLLATE NOCASE,xm TEXT(255) COLLATE NOCASE,name TEXT(255) "
    "COLLATE NOCASE,lc TEXT(255) COLLATE NOCASE,gj TEXT(255) COLLATE NOCASE,ttime DATETIME "
    "TEXT,qqqq CURRENCY INTEGER,lp TEXT(255) COLLATE NOCASE,lpqq CURRENCY INTEGER,bs TEXT "
    "COLLATE NOCASE)",
    "table sqlite_sequence (page 3): CREATE TABLE sqlite_sequence(name,seq)",
    "table txl_quorvindel (page 10): CREATE TABLE txl_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,xm TEXT(255) COLLATE NOCASE,name TEXT(255) COLLATE NOCASE,xb TEXT(6) "
    "COLLATE NOCASE,gj TEXT(255) COLLATE NOCASE,dz TEXT(255) COLLATE NOCASE,tel TEXT(255) "
    "COLLATE NOCASE,qq TEXT(255) COLLATE NOCASE,bs TEXT COLLATE NOCASE)",
    "table xyk_quorvindel (page 6): CREATE TABLE xyk_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,kname TEXT(255) COLLATE NOCASE,qqqq DOUBLE,name TEXT(255) COLLATE "
    "NOCASE,bs TEXT COLLATE NOCASE)",
    "table ys_quorvindel (page 21): CREATE TABLE ys_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,name TEXT(255) COLLATE NOCASE,lc TEXT(255) COLLATE NOCASE,qqqq CURRENCY "
    "INTEGER)",
    "table zd_quorvindel (page 18): CREATE TABLE zd_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,name TEXT(255) COLLATE NOCASE,lb TEXT(255) COLLATE NOCASE,fl TEXT(255) "
    "COLLATE NOCASE,gjz TEXT(255) COLLATE NOCASE,nr TEXT COLLATE NOCASE)",
    "table zq_quorvindel (page 13): CREATE TABLE zq_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,name TEXT(255) COLLATE NOCASE,fl TEXT(255) COLLATE NOCASE,lc TEXT(255) "
    "COLLATE NOCASE,qqqq CURRENCY INTEGER,bs TEXT COLLATE NOCASE,fs TEXT(255) COLLATE "
    "NOCASE,gz TEXT(255) COLLATE NOCASE,jg SHORT INTEGER,rq SHORT INTEGER,ks DATETIME "
    "TEXT,js DATETIME TEXT,cs INTEGER,zd SHORT INTEGER,zt SHORT INTEGER,zh DATETIME TEXT)",
};
const char* const kNewFile[] = {
    "table aa_quorvindel (page 2): CREATE TABLE aa_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,fl TEXT(255) COLLATE NOCASE,qqqq CURRENCY INTEGER,ttime DATETIME TEXT,bs "
    "TEXT COLLATE NOCASE,name TEXT(255) COLLATE NOCASE,lc TEXT(255) COLLATE NOCASE,lpid "
    "TEXT(255) COLLATE NOCASE, ddid INTEGER, zqid INTEGER)",
    "index aa_quorvindel_name_bs_ttime (page 15): CREATE INDEX aa_quorvindel_name_bs_ttime "
    "on aa_quorvindel(name,bs,ttime)",
    "index aa_quorvindel_name_fl_qqqq_ttime (page 16): CREATE INDEX "
    "aa_quorvindel_name_fl_qqqq_ttime on aa_quorvindel(name,fl,qqqq,ttime)",
    "index aa_quorvindel_name_lc_ttime (page 14): CREATE INDEX aa_quorvindel_name_lc_ttime "
    "on aa_quorvindel(name,lc,ttime)",
    "index aa_quorvindel_name_ttime (page 11): CREATE INDEX aa_quorvindel_name_ttime on "
    "aa_quorvindel(name,ttime)",
    "index aa_quorvindel_name_ttime_fl_qqqq (page 13): CREATE INDEX "
    "aa_quorvindel_name_ttime_fl_qqqq on aa_quorvindel(name,ttime,fl,qqqq)",
    "table bb_quorvindel (page 4): CREATE TABLE bb_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,flname TEXT(255) COLLATE NOCASE,fllc TEXT(255) COLLATE NOCASE,name "
    "TEXT(255) COLLATE NOCASE, px SHORT INTEGER)",
    "table cc_quorvindel (page 5): CREATE TABLE cc_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,name TEXT(255) COLLATE NOCASE,pass TEXT(255) COLLATE NOCASE,gx TEXT "
    "COLLATE NOCASE,wk TEXT COLLATE NOCASE, remembered_login TEXT(255) COLLATE NOCASE, "
    "recovery_failures SHORT INTEGER, recovery_wait_until DATETIME TEXT)",
    "table dd_quorvindel (page 7): CREATE TABLE dd_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,name TEXT(255) COLLATE NOCASE,lb TEXT(255) COLLATE NOCASE,qqqq CURRENCY "
    "INTEGER,bs TEXT COLLATE NOCASE,ttime1 DATETIME TEXT,ttime2 DATETIME TEXT,yn TEXT(255) "
    "COLLATE NOCASE, lc TEXT(255) COLLATE NOCASE, fp TEXT(255) COLLATE NOCASE, ttime3 "
    "DATETIME TEXT, ynbx TEXT(255) COLLATE NOCASE)",
    "index dd_quorvindel_name_yn_ttime1 (page 22): CREATE INDEX dd_quorvindel_name_yn_ttime1 "
    "on dd_quorvindel(name,ttime1,id,lb,qqqq,yn) where yn='no'",
    "table ee_quorvindel (page 10): CREATE TABLE ee_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,name TEXT(255) COLLATE NOCASE,title TEXT(255) COLLATE NOCASE,content TEXT "
    "COLLATE NOCASE,ttime DATETIME TEXT)",
    "table hs_quorvindel (page 20): CREATE TABLE hs_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,name TEXT(255) COLLATE NOCASE,lb TEXT(255) COLLATE NOCASE,ttime DATETIME "
    "TEXT,bs TEXT COLLATE NOCASE,nr TEXT COLLATE NOCASE)",
    "table lp_quorvindel (page 8): CREATE TABLE lp_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,lb TEXT(255) COLLATE NOCASE,xm TEXT(255) COLLATE NOCASE,name TEXT(255) "
    "COLLATE NOCASE,lc TEXT(255) COLLATE NOCASE,gj TEXT(255) COLLATE NOCASE,ttime DATETIME "
    "TEXT,qqqq CURRENCY INTEGER,lp TEXT(255) COLLATE NOCASE,lpqq CURRENCY INTEGER,bs TEXT "
    "COLLATE NOCASE)",
    "table sqlite_sequence (page 3): CREATE TABLE sqlite_sequence(name,seq)",
    "table txl_quorvindel (page 9): CREATE TABLE txl_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,xm TEXT(255) COLLATE NOCASE,name TEXT(255) COLLATE NOCASE,xb TEXT(6) "
    "COLLATE NOCASE,gj TEXT(255) COLLATE NOCASE,dz TEXT(255) COLLATE NOCASE,tel TEXT(255) "
    "COLLATE NOCASE,qq TEXT(255) COLLATE NOCASE,bs TEXT COLLATE NOCASE)",
    "table xyk_quorvindel (page 6): CREATE TABLE xyk_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,kname TEXT(255) COLLATE NOCASE,qqqq DOUBLE,name TEXT(255) COLLATE "
    "NOCASE,bs TEXT COLLATE NOCASE)",
    "table ys_quorvindel (page 18): CREATE TABLE ys_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,name TEXT(255) COLLATE NOCASE,lc TEXT(255) COLLATE NOCASE,qqqq CURRENCY "
    "INTEGER)",
    "table zd_quorvindel (page 17): CREATE TABLE zd_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,name TEXT(255) COLLATE NOCASE,lb TEXT(255) COLLATE NOCASE,fl TEXT(255) "
    "COLLATE NOCASE,gjz TEXT(255) COLLATE NOCASE,nr TEXT COLLATE NOCASE)",
    "table zq_quorvindel (page 12): CREATE TABLE zq_quorvindel(id INTEGER PRIMARY KEY "
    "AUTOINCREMENT,name TEXT(255) COLLATE NOCASE,fl TEXT(255) COLLATE NOCASE,lc TEXT(255) "
    "COLLATE NOCASE,qqqq CURRENCY INTEGER,bs TEXT COLLATE NOCASE,fs TEXT(255) COLLATE "
    "NOCASE,gz TEXT(255) COLLATE NOCASE,jg SHORT INTEGER,rq SHORT INTEGER,ks DATETIME "
    "TEXT,js DATETIME TEXT,cs INTEGER,zd SHORT INTEGER,zt SHORT INTEGER,zh DATETIME TEXT)",
};

TEST(SchemaTest, StartUpGivesTheSameSchemaItAlwaysHas) {
    struct Case {
        const char* what;
        std::function<void()> make;
        QStringList expected;
    };
    const auto list = [](const auto& lines) {
        QStringList out;
        for (const char* line : lines) out << QString::fromUtf8(line);
        return out;
    };
    const Case cases[] = {
        {"the oldest file", make_oldest_file, list(kUpgradedOldest)},
        {"a new file", [] {}, list(kNewFile)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempHome home;
        test::RecordingMessenger messages;
        c.make();
        RecordStore store;
        ASSERT_TRUE(run_startup(store).store_open);
        EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
        EXPECT_EQ(schema_of(store).join(u'\n').toStdString(), c.expected.join(u'\n').toStdString());
    }
}

}  // namespace

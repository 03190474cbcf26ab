#include "store/startup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "books/app_state.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/settings.h"
#include "temp_home.h"

using namespace tw;

namespace {

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QStringList tables(RecordStore& store) {
    QStringList out;
    Query q(store,
            "select name from sqlite_master where type='table' and name like '%quorvindel'"
            " order by name");
    while (q.next()) out << q.text(0);
    return out;
}

class StartupTest : public ::testing::Test {
  protected:
    test::TempHome home;
    test::RecordingMessenger messages;
    RecordStore store;
};

TEST_F(StartupTest, FirstStartCreatesTheFilesAndTheFirstTables) {
    StartupResult r = run_startup(store);
    ASSERT_TRUE(r.store_open);
    EXPECT_TRUE(r.books.isEmpty());
    EXPECT_EQ(bytes_of(home.file("quorvindel.ini")), "p13ps10000sy10000yx10000xn10000n");
    EXPECT_EQ(bytes_of(home.file("zorq.ini")), "a0ab0b");
    EXPECT_EQ(bytes_of(home.file("var.ini")), "3.1");
    EXPECT_EQ(bytes_of(home.file("dorvik/db.dat")), "");
    EXPECT_EQ(read_text_file(home.file("yqm.txt")), welcome_text_a());
    EXPECT_EQ(tables(store), QStringList({"aa_quorvindel", "bb_quorvindel", "cc_quorvindel",
                                          "dd_quorvindel", "lp_quorvindel", "xyk_quorvindel"}));
    EXPECT_EQ(skin_number(), 13);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StartupTest, SecondStartWithABookWritesTextBAndAddsTheLaterTables) {
    ASSERT_TRUE(run_startup(store).store_open);
    ASSERT_TRUE(store.execute("insert into cc_quorvindel (name,pass) values (?,?)", {"甲", "x"}));
    ASSERT_TRUE(store.execute("insert into cc_quorvindel (name,pass) values (?,?)", {"乙", "y"}));
    StartupResult r = run_startup(store);
    ASSERT_TRUE(r.store_open);
    EXPECT_EQ(r.books, QStringList({"甲", "乙"}));
    EXPECT_EQ(read_text_file(home.file("yqm.txt")), welcome_text_b());
    EXPECT_TRUE(tables(store).contains("ff_quorvindel"));
    EXPECT_TRUE(tables(store).contains("txl_quorvindel"));
    // A third start changes nothing more and stays silent.
    run_startup(store);
    EXPECT_EQ(read_text_file(home.file("yqm.txt")), welcome_text_b());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StartupTest, MigratesTheOldExpenseWord) {
    ASSERT_TRUE(run_startup(store).store_open);
    ASSERT_TRUE(store.execute("insert into aa_quorvindel (fl,name,qqqq) values ('付出','甲',1)"));
    ASSERT_TRUE(
        store.execute("insert into bb_quorvindel (fllc,flname,name) values "
                      "('付出','餐饮','甲'),('收入','工资','甲')"));
    run_startup(store);
    Query a(store, "select fl from aa_quorvindel");
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.text(0), "支出");
    Query b(store, "select fllc from bb_quorvindel order by id");
    QStringList sides;
    while (b.next()) sides << b.text(0);
    EXPECT_EQ(sides, QStringList({"支出", "收入"}));
}

TEST_F(StartupTest, RepairsDamagedSettingsFiles) {
    QDir().mkpath(home.path());
    struct Case {
        const char* settings;
        const char* expected;
        int skin;
    };
    const Case cases[] = {
        {"garbage", "p13ps10000sy10000yx10000xn10000n", 13},  // no "n": replaced
        {"p0ps100sn5n", "p0ps100sn5n", 13},                   // p=0: skin 13, file kept
        {"p7pn1n", "p7pn1n", 7},
        {"pxpn1n", "pxpn1n", 13},  // not a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        ASSERT_TRUE(write_text_file(home.file("quorvindel.ini"), c.settings));
        ASSERT_TRUE(write_text_file(home.file("zorq.ini"), "a1a"));  // lacks "b"
        run_startup(store);
        EXPECT_EQ(bytes_of(home.file("quorvindel.ini")), c.expected);
        EXPECT_EQ(skin_number(), c.skin);
        EXPECT_EQ(bytes_of(home.file("zorq.ini")), "a0ab0b");
    }
}

TEST_F(StartupTest, NeverOverwritesADataFileThatDoesNotOpenWithThePassword) {
    ASSERT_TRUE(run_startup(store).store_open);
    ASSERT_TRUE(store.execute("insert into cc_quorvindel (name,pass) values ('甲','x')"));
    RecordStore::release_all();
    const QByteArray before = bytes_of(data_file_path());
    qputenv("TALLOWICK_DB_PASSWORD", "another password");
    RecordStore other;
    StartupResult r = run_startup(other);
    qunsetenv("TALLOWICK_DB_PASSWORD");
    EXPECT_FALSE(r.store_open);
    EXPECT_TRUE(r.books.isEmpty());
    EXPECT_EQ(bytes_of(data_file_path()), before);
    // The right password still finds the book.
    RecordStore::release_all();
    EXPECT_EQ(run_startup(store).books, QStringList({"甲"}));
}

TEST_F(StartupTest, UnwritableRunDirectoryReportsTheFailedCreationAndCarriesOn) {
    // A run directory below a plain file cannot be created or written, not even by root.
    QFile blocker(home.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    set_run_dir(home.file("blocker/run"));
    StartupResult r = run_startup(store);
    EXPECT_FALSE(r.store_open);
    EXPECT_EQ(messages.texts(), QStringList({"数据库创建失败！请在WINXP系统下使用本软件！"}));
    EXPECT_EQ(settings_text(), kDefaultSettingsText);  // runs on the defaults
    EXPECT_EQ(flags_text(), kDefaultFlagsText);
    EXPECT_EQ(skin_number(), 13);
}

}  // namespace

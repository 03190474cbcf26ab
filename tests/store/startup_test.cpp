/*
 * Drives run_startup against a temporary home and checks what it leaves behind: settings and
 * marker files, tables and columns, the returned book list, and the messages shown. A test stages
 * files or rows, runs one or more starts, then reads the results back through the small helpers at
 * the top. Connections are shared inside the process, so tests call RecordStore::release_all
 * before they swap the password or read or replace the data file's bytes. The password override is
 * an environment variable and outlives a test unless it is unset, so the tests that set it also
 * clear it.
 */
#include "store/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "books/app_state.h"
#include "captured_stderr.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/settings.h"
#include "temp_home.h"

using namespace tw;

namespace {

// A file that cannot be opened gives "<missing>", so an absent file and an empty one compare
// differently.
QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Only real tables count here: a view with a matching name is left out, and the name pattern skips
// SQLite's own sqlite_sequence. Sorting by name lets callers compare with a fixed list.
QStringList table_names(RecordStore& store) {
    QStringList out;
    Query q(store,
            "select name from sqlite_master where type='table' and name like '%quorvindel'"
            " order by name");
    while (q.next()) out << q.text(0);
    return out;
}

QStringList columns(RecordStore& store, const QString& table) {
    QStringList out;
    Query q(store, "PRAGMA table_info(" + table + ")");
    while (q.next()) out << q.text(1);
    return out;
}

// A count gives one row even when nothing matches, so an absent index reads as 0 and a false
// q.next() means the query itself failed.
bool has_index(RecordStore& store, const QString& name) {
    Query q(store, "select count(*) from sqlite_master where type='index' and name=?", {name});
    return q.next() && q.integer(0) == 1;
}

// A data file of the oldest layout: the ledger, category and book tables, no markers.
void make_old_layout_file(const QString& password) {
    // SQLite creates a missing file but not the folders above it.
    QDir().mkpath(QFileInfo(data_file_path()).path());
    // A failing ASSERT returns from this helper only; the calling test is marked as failed but
    // carries on.
    for (const char* table : {"aa_quorvindel", "bb_quorvindel", "cc_quorvindel"})
        ASSERT_TRUE(create_table(data_file_path(), password, table, field_list(table)));
    // Without this the next start could share the connection opened here, with the password given
    // here, instead of opening the file itself.
    RecordStore::release_all();
}

// The home is declared first, so it is in place before the messenger and the store are built and
// is destroyed after them.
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
    // An empty string here means the file was created with nothing in it; if it had not been
    // created, the result would be "<missing>".
    EXPECT_EQ(bytes_of(home.file("dorvik/db.dat")), "");
    EXPECT_EQ(read_text_file(home.file("yqm.txt")), welcome_text_b());
    // The comparison is exact, so an extra table fails it too. ff_quorvindel is absent on purpose:
    // the next test finds it after a second start that has books.
    EXPECT_EQ(table_names(store),
              QStringList({"aa_quorvindel", "bb_quorvindel", "cc_quorvindel", "dd_quorvindel",
                           "ee_quorvindel", "hs_quorvindel", "lp_quorvindel", "txl_quorvindel",
                           "xyk_quorvindel", "ys_quorvindel", "zd_quorvindel", "zq_quorvindel"}));
    // What windows once added when they opened is there before any of them opens.
    EXPECT_TRUE(columns(store, "bb_quorvindel").contains("px"));
    EXPECT_TRUE(has_index(store, "aa_quorvindel_name_ttime"));
    // 13 is the number between the first two "p" of the settings text checked above.
    EXPECT_EQ(skin_number(), 13);
    EXPECT_TRUE(messages.shown.empty());
}

// The first start makes the tables and the second one finds two books in them. The books come back
// in the order they were inserted, which is not their code point order: 乙 is U+4E59 and 甲 is
// U+7532.
TEST_F(StartupTest, SecondStartWithABookWritesTextBAndAddsTheLaterTables) {
    ASSERT_TRUE(run_startup(store).store_open);
    ASSERT_TRUE(store.execute("insert into cc_quorvindel (name,pass) values (?,?)", {"甲", "x"}));
    ASSERT_TRUE(store.execute("insert into cc_quorvindel (name,pass) values (?,?)", {"乙", "y"}));
    StartupResult r = run_startup(store);
    ASSERT_TRUE(r.store_open);
    EXPECT_EQ(r.books, QStringList({"甲", "乙"}));
    EXPECT_EQ(read_text_file(home.file("yqm.txt")), welcome_text_b());
    EXPECT_TRUE(table_names(store).contains("ff_quorvindel"));
    EXPECT_TRUE(table_names(store).contains("txl_quorvindel"));
    // A third start changes nothing more and stays silent.
    run_startup(store);
    EXPECT_EQ(read_text_file(home.file("yqm.txt")), welcome_text_b());
    EXPECT_TRUE(messages.shown.empty());
}

// The word 付出 must become 支出 both in the ledger's fl and in the categories' fllc, while a row that
// holds 收入 stays as it is. The first start has already written its markers, so this also shows
// that the rewrite is not held back by them.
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
    // Ordering by id gives the rows in insertion order, so the converted row comes first and the
    // untouched one second.
    Query b(store, "select fllc from bb_quorvindel order by id");
    QStringList sides;
    while (b.next()) sides << b.text(0);
    EXPECT_EQ(sides, QStringList({"支出", "收入"}));
}

// Two separate decisions are checked: whether the settings file is replaced, and which skin is
// used. "p0ps100sn5n" has its "n", so the file is kept byte for byte, yet its 0 is not accepted as
// a skin and 13 is used. "p7pn1n" is kept and gives 7.
TEST_F(StartupTest, RepairsDamagedSettingsFiles) {
    // No start has run in this test yet, so the folder is made before the first file is written
    // into it.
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
        // The whole text is replaced, not completed: the 1 that was still readable is not carried
        // over into "a0ab0b".
        ASSERT_TRUE(write_text_file(home.file("zorq.ini"), "a1a"));  // lacks "b"
        run_startup(store);
        EXPECT_EQ(bytes_of(home.file("quorvindel.ini")), c.expected);
        EXPECT_EQ(skin_number(), c.skin);
        EXPECT_EQ(bytes_of(home.file("zorq.ini")), "a0ab0b");
    }
}

// A start with the wrong password must leave the file's bytes alone and return no books. The final
// start with the usual password then proves the book is still readable.
TEST_F(StartupTest, NeverOverwritesADataFileThatDoesNotOpenWithThePassword) {
    ASSERT_TRUE(run_startup(store).store_open);
    ASSERT_TRUE(store.execute("insert into cc_quorvindel (name,pass) values ('甲','x')"));
    // Closing the connections first means the snapshot below is of a file no longer in use, and
    // the next start has to open it with the new password.
    RecordStore::release_all();
    const QByteArray before = bytes_of(data_file_path());
    qputenv("TALLOWICK_DB_PASSWORD", "another password");
    RecordStore other;
    StartupResult r = run_startup(other);
    // Cleared as soon as the start is over, so that the last start in this test uses the usual
    // password again.
    qunsetenv("TALLOWICK_DB_PASSWORD");
    EXPECT_FALSE(r.store_open);
    EXPECT_TRUE(r.books.isEmpty());
    EXPECT_EQ(bytes_of(data_file_path()), before);
    // The right password still finds the book.
    RecordStore::release_all();
    EXPECT_EQ(run_startup(store).books, QStringList({"甲"}));
}

// With no usable folder the start must report once, return the same text in the result, and go on
// with default settings held in memory.
TEST_F(StartupTest, UnwritableRunDirectoryReportsTheFailedCreationAndCarriesOn) {
    // A run directory below a plain file cannot be created or written, not even by root.
    QFile blocker(home.file("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // "blocker" is a file, so treating it as a folder gives ENOTDIR, the reason expected in the
    // message below.
    set_run_dir(home.file("blocker/run"));
    StartupResult r = run_startup(store);
    EXPECT_FALSE(r.store_open);
    // This has to be an ASSERT, since messages.last() below needs a message to return.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.last(), "数据库创建失败！\n文件夹：" + home.file("blocker/run/dorvik") +
                                   "\n原因：" + QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    EXPECT_EQ(r.problem, messages.last());
    EXPECT_EQ(settings_text(), kDefaultSettingsText);  // runs on the defaults
    EXPECT_EQ(flags_text(), kDefaultFlagsText);
    EXPECT_EQ(skin_number(), 13);
}

// A marker written by the failed start would make the later start skip steps that never ran. So
// the first half checks that neither marker exists, and the second half opens the same file with
// the right password and expects the full set of tables, the later columns and both markers.
TEST_F(StartupTest, AFileThatDoesNotOpenGetsNoMarkerSoItsStepsRunOnceItDoes) {
    make_old_layout_file("the right one");
    qputenv("TALLOWICK_DB_PASSWORD", "a wrong one");
    StartupResult r = run_startup(store);
    EXPECT_FALSE(r.store_open);
    EXPECT_FALSE(QFileInfo::exists(home.file("var.ini")));
    EXPECT_FALSE(QFileInfo::exists(home.file("yqm.txt")));

    RecordStore::release_all();
    qputenv("TALLOWICK_DB_PASSWORD", "the right one");
    // Drops whatever the failed start reported, so that the check below covers the second start
    // alone.
    messages.shown.clear();
    r = run_startup(store);
    qunsetenv("TALLOWICK_DB_PASSWORD");
    ASSERT_TRUE(r.store_open);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    // Walks the registry instead of a fixed list, so a newly registered table is covered without a
    // change here.
    for (const TableInfo& t : tables())
        EXPECT_TRUE(table_names(store).contains(t.name)) << t.name.toStdString();
    EXPECT_TRUE(columns(store, "bb_quorvindel").contains("px"));
    EXPECT_TRUE(columns(store, "cc_quorvindel").contains("gx"));
    EXPECT_EQ(read_text_file(home.file("yqm.txt")), welcome_text_b());
    EXPECT_EQ(bytes_of(home.file("var.ini")), "3.1");
}

// A failed step is not a failed opening: store_open stays true, one message names the file and the
// table, and only the marker tied to the failed step is held back.
TEST_F(StartupTest, AFailedStepIsReportedAndWritesNoMarker) {
    make_old_layout_file(database_password());
    ASSERT_TRUE(store.connect());
    // A view where the step expects a table: adding a column to it fails.
    ASSERT_TRUE(store.execute("create view dd_quorvindel as select 1 as id"));
    // Makes the start below open the prepared file afresh.
    RecordStore::release_all();
    StartupResult r = run_startup(store);
    EXPECT_TRUE(r.store_open);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.last().startsWith("数据库升级失败！\n文件：" + data_file_path()))
        << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains("dd_quorvindel"));
    EXPECT_FALSE(QFileInfo::exists(home.file("yqm.txt")));
    // The rest of the steps that end with that marker wait, as the marker does, for a start on
    // which they can all succeed.
    EXPECT_FALSE(table_names(store).contains("lp_quorvindel"));
    // The steps after it still ran.
    EXPECT_TRUE(table_names(store).contains("ff_quorvindel"));
    EXPECT_TRUE(columns(store, "bb_quorvindel").contains("px"));
}

// Neither a zero-byte file nor markers without a data file may be taken for a finished set-up.
// Both rounds must end with the same twelve tables as a first start.
TEST_F(StartupTest, ANewDataFileGetsItsTablesWhateverWasLeftBehind) {
    struct Case {
        const char* what;
        bool empty_data_file;
        bool old_markers;
    };
    const Case cases[] = {
        {"a zero-byte data file", true, false},
        {"markers of a data file that is gone", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A home per round keeps the files of one round out of the next.
        test::TempHome fresh;
        QDir().mkpath(fresh.file("dorvik"));
        if (c.empty_data_file) {
            // Opening for writing is enough to create the zero-byte file; it is closed at the end
            // of this block, before the start runs.
            QFile f(data_file_path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        if (c.old_markers) {
            ASSERT_TRUE(write_text_file(fresh.file("var.ini"), "3.1"));
            ASSERT_TRUE(write_text_file(fresh.file("yqm.txt"), welcome_text_b()));
        }
        RecordStore s;
        messages.shown.clear();
        test::CapturedStderr err;
        ASSERT_TRUE(run_startup(s).store_open);
        // Compares two booleans, so it checks both ways: the path must be mentioned on stderr for
        // the zero-byte file and must not be for the leftover markers.
        EXPECT_EQ(err.text().contains(data_file_path()), c.empty_data_file);
        EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
        EXPECT_EQ(table_names(s), QStringList({"aa_quorvindel", "bb_quorvindel", "cc_quorvindel",
                                               "dd_quorvindel", "ee_quorvindel", "hs_quorvindel",
                                               "lp_quorvindel", "txl_quorvindel", "xyk_quorvindel",
                                               "ys_quorvindel", "zd_quorvindel", "zq_quorvindel"}));
        // Adding a book and starting again works.
        ASSERT_TRUE(s.execute("insert into cc_quorvindel (name,pass) values ('甲','x')"));
        const StartupResult again = run_startup(s);
        EXPECT_EQ(again.books, QStringList({"甲"}));
        EXPECT_TRUE(table_names(s).contains("txl_quorvindel"));
        EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    }
}

// Each case puts other bytes, or another password, in place of a good data file. The start must
// then name the problem in a message, in the result and on stderr, leave the bytes as they were
// and write no markers.
TEST_F(StartupTest, ADataFileThatIsNotOursIsNamedWithWhatIsWrongAndLeftAlone) {
    QByteArray full;
    {
        // Produces a real data file to cut up later. The connections are released before it is
        // read, so the copy is taken from a closed file.
        RecordStore s;
        ASSERT_TRUE(run_startup(s).store_open);
        RecordStore::release_all();
        full = bytes_of(data_file_path());
        // Guarantees that the fixed cuts below, at 8192 and 4196 bytes, really shorten the file.
        ASSERT_GT(full.size(), 3 * 4096);
    }
    QByteArray random(5000, '\0');
    // A fixed pattern, the same on each run: the first bytes are 13, 151 and 38, and the values
    // stay between 0 and 250.
    for (int i = 0; i < random.size(); ++i) random[i] = char((i * 7919 + 13) % 251);
    QByteArray plain;
    {
        // An ordinary, unencrypted SQLite file.
        const QString path = home.file("plain.db");
        RecordStore s;
        ASSERT_TRUE(s.create(path, QString()));
        ASSERT_TRUE(s.execute("create table t(x)"));
        RecordStore::release_all();
        plain = bytes_of(path);
    }
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* password;  // null: the setting's own
        QString problem;
    };
    // Random bytes and a wrong password share one text, because an encrypted file that does not
    // decrypt looks the same in both cases.
    std::vector<Case> cases = {
        {"random bytes", random, nullptr, "它不是本程序的数据文件，或者是用另一个数据库密码加密的"},
        {"another password", full, "another password",
         "它不是本程序的数据文件，或者是用另一个数据库密码加密的"},
        {"truncated", full.left(2 * 4096), nullptr, "文件已损坏或不完整，可能被截断了"},
        {"truncated mid-page", full.left(4096 + 100), nullptr, "文件已损坏或不完整，可能被截断了"},
        {"unencrypted", plain, nullptr, "这是一个没有加密的 SQLite 数据库"},
    };
    // Cut anywhere, as a full disk or a copy that stopped half way leaves it.
    std::mt19937 cut_points(20140);
    // The range leaves out 0 and the full size: an empty file counts as new and gets its tables,
    // and an uncut one would simply open. The seed is fixed, but the distribution's results may
    // differ between standard libraries.
    std::uniform_int_distribution<qsizetype> cut(1, full.size() - 1);
    for (int i = 0; i < 10; ++i) {
        const qsizetype at = cut(cut_points);
        cases.push_back({"truncated", full.left(at), nullptr, "文件已损坏或不完整，可能被截断了"});
    }
    for (const Case& c : cases) {
        // The size is part of the trace so that a failing cut can be repeated.
        SCOPED_TRACE(std::string(c.what) + " (" + std::to_string(c.bytes.size()) + " bytes)");
        RecordStore::release_all();
        // The set-up start and the checks at the end of the loop use the same home, so markers
        // left there would make those checks fail.
        QFile::remove(home.file("var.ini"));
        QFile::remove(home.file("yqm.txt"));
        {
            // The block closes the file, which flushes the bytes to disk before the start reads
            // them.
            QFile f(data_file_path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        if (c.password) qputenv("TALLOWICK_DB_PASSWORD", c.password);
        messages.shown.clear();
        test::CapturedStderr err;
        RecordStore s;
        const StartupResult r = run_startup(s);
        const QString said = err.text();
        // Must come before the first ASSERT below, which could leave the test with the wrong
        // password still set.
        qunsetenv("TALLOWICK_DB_PASSWORD");

        EXPECT_FALSE(r.store_open);
        ASSERT_EQ(messages.shown.size(), 1u);
        const QString& text = messages.last();
        // Only the beginning is compared, so the message may go on after the problem.
        EXPECT_TRUE(
            text.startsWith("数据库打开失败！\n文件：" + data_file_path() + "\n问题：" + c.problem))
            << text.toStdString();
        EXPECT_EQ(r.problem, text);
        EXPECT_TRUE(said.contains(text)) << said.toStdString();
        EXPECT_EQ(bytes_of(data_file_path()), c.bytes);
        EXPECT_FALSE(QFileInfo::exists(home.file("var.ini")));
        EXPECT_FALSE(QFileInfo::exists(home.file("yqm.txt")));
    }
}

}  // namespace

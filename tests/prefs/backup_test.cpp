#include "prefs/backup.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "book_fixture.h"
#include "books/ledger_refresh.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"

using namespace tw;

namespace {

// A failed ASSERT in here returns from this helper only: the test is marked as failed with the
// error text but runs on.
void must(const Result& r) { ASSERT_TRUE(r) << r.error().toStdString(); }

class BackupTest : public ::testing::Test, protected test::BookFixture {
  protected:
    BackupTest() : BookFixture("小明") {
        add_book("小红", "d41d8cd98f00b204");
        // Odd numbers go to 小明 and even ones to 小红, 20 entries each, a split that a later test
        // counts on. Every third entry is 收入.
        for (int i = 0; i < 40; ++i)
            add_entry(i % 3 ? "支出" : "收入", 12.5 + i, "餐饮", QStringLiteral("第%1笔").arg(i),
                      i % 2 ? "小明" : "小红", "2026-12-01 00:00:00");
        add_account("招行卡", 0.30000000000000004);
    }

    QString rows_of(RecordStore& s, const QString& sql) {
        QString out;
        Query q(s, sql);
        while (q.next()) {
            for (int c = 0; c < q.column_count(); ++c) out += q.text(c) + u'|';
            out += u'\n';
        }
        // The loop ends in the same way after the last row and after an error. Without this check
        // a failed read would pass for an empty table.
        EXPECT_TRUE(q.status()) << q.status().error().toStdString();
        return out;
    }

    // The rows are ordered by id, so two stores with the same content give the same text.
    QString everything(RecordStore& s) {
        return rows_of(s, "select * from cc_quorvindel order by id") +
               rows_of(s, "select * from aa_quorvindel order by id") +
               rows_of(s, "select id, kname, qqqq from xyk_quorvindel order by id");
    }

    QString write_file(const QString& name, const QByteArray& bytes) {
        const QString path = home.file(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

TEST_F(BackupTest, BackupRestoredIntoAFreshRunDirectoryBringsBackEveryBookAndEntry) {
    const QString original = everything(store);
    const QString copy = home.file("elsewhere/db.mdb");
    QDir().mkpath(home.file("elsewhere"));
    ASSERT_TRUE(backup_data(copy));
    EXPECT_EQ(messages.last(), kBackupDoneText);
    EXPECT_EQ(messages.shown.back().title, kDoneTitle);
    must(check_data_file(copy, database_password(), data_tables()));

    // A new machine: an empty run directory, started once, then restored from the copy.
    test::TempHome fresh;  // a fresh start: the refresh routine is set again
    set_ledger_refresh([this] { ++refreshes; });
    RecordStore other;
    run_startup(other);
    ASSERT_TRUE(other.connect());
    // The new directory starts without entries, so whatever is found after the restore came from
    // the copy.
    EXPECT_EQ(rows_of(other, "select * from aa_quorvindel"), "");
    ASSERT_TRUE(restore_data(copy));
    EXPECT_EQ(messages.last(), kRestoreDoneText);
    EXPECT_EQ(refreshes, 1);
    // The restore replaced the file, so the store has to connect again to see the new content.
    ASSERT_TRUE(other.connect());
    EXPECT_EQ(everything(other), original);
    other.close();
    // Both books are offered at the next start, so the restored file works for start-up as well as
    // for queries.
    EXPECT_EQ(run_startup(other).books, QStringList({"小明", "小红"}));
}

// As the program runs the command: started on a data file that already existed, so the
// shared connection was opened without leave to create files.
TEST_F(BackupTest, AfterAStartOnAnExistingDataFileTheCommandWritesAndRestoresTheCopy) {
    const QString original = everything(store);
    store.close();
    // Lets go of the shared connection, so that the start below opens the existing file anew
    // instead of reusing a connection that was allowed to create it.
    RecordStore::release_all();
    RecordStore session;
    ASSERT_EQ(run_startup(session).books, QStringList({"小明", "小红"}));
    ASSERT_TRUE(session.connect());

    for (const QString& folder : {home.file("plain"), home.path()}) {
        QDir().mkpath(folder);
        const QString copy = folder + "/backup.mdb";
        messages.shown.clear();
        ASSERT_TRUE(backup_data(copy)) << messages.last().toStdString();
        EXPECT_EQ(messages.last(), kBackupDoneText);
        must(check_data_file(copy, database_password(), data_tables()));
        // The copy holds all the books, so group and others get no right to read it.
        EXPECT_EQ(QFile::permissions(copy) & (QFile::ReadOther | QFile::ReadGroup),
                  QFile::Permissions());
    }

    // Empties the ledger so that the restore has something to bring back.
    must(session.execute("delete from aa_quorvindel"));
    ASSERT_TRUE(restore_data(home.file("plain/backup.mdb")));
    EXPECT_EQ(messages.last(), kRestoreDoneText);
    ASSERT_TRUE(session.connect());
    EXPECT_EQ(everything(session), original);
}

TEST_F(BackupTest, RestoreAsksFirstAndCancelChangesNothing) {
    const QString copy = home.file("copy.mdb");
    must(backup_data_file(copy));
    // Added after the copy was made, so the data now differs from the copy and a restore that ran
    // by mistake would show.
    must(store.execute("insert into cc_quorvindel(name, pass) values('后来的', 'x')"));
    const QString original = everything(store);
    const QString data_dir = QFileInfo(data_file_path()).absolutePath();
    // A restore that goes through keeps the replaced file in this folder; after a cancel the
    // listing must be the same.
    const QStringList files_before = QDir(data_dir).entryList(QDir::Files);

    messages.answer = false;
    EXPECT_FALSE(restore_data(copy));
    ASSERT_EQ(messages.asked.size(), 1u);
    const QString question = messages.asked[0].text;
    EXPECT_TRUE(question.contains("全部帐本")) << question.toStdString();
    // The question tells the user how old the copy is, going by the file's own modification date.
    EXPECT_TRUE(question.contains(QFileInfo(copy).lastModified().toString("yyyy年M月d日")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(data_dir)) << question.toStdString();
    EXPECT_TRUE(messages.shown.empty()) << "cancel is neither success nor failure";
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(QDir(data_dir).entryList(QDir::Files), files_before);
    ASSERT_TRUE(store.connect());
    EXPECT_EQ(everything(store), original);

    messages.answer = true;
    ASSERT_TRUE(restore_data(copy));
    ASSERT_TRUE(store.connect());
    // The book added later is gone again, which shows that the accepted restore did take place.
    EXPECT_NE(everything(store), original);
}

// 还原所选备份 with no copy chosen (a list without a current row) says so.
TEST_F(BackupTest, RestoringWithNoCopyChosenIsTold) {
    const QString original = everything(store);
    RestoreForm form;
    load_restore(form);
    form.current = -1;
    EXPECT_FALSE(restore_chosen_copy(form));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "没有选择备份。");
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_FALSE(form.restored);
    ASSERT_TRUE(store.connect());
    EXPECT_EQ(everything(store), original);
}

TEST_F(BackupTest, BackingUpTwiceReplacesTheFirstCopy) {
    const QString copy = home.file("db-copy.mdb");
    must(backup_data_file(copy));
    must(store.execute("delete from aa_quorvindel where name='小红'"));
    must(backup_data_file(copy));
    RecordStore check;
    must(check.connect(copy, database_password()));
    // 40 entries less the 20 of 小红; a count of 40 would mean that the first copy was still there.
    EXPECT_EQ(rows_of(check, "select count(*) from aa_quorvindel"), "20|\n");
    EXPECT_EQ(QDir(home.path()).entryList({"*.part*"}), QStringList()) << "no leftovers";
}

TEST_F(BackupTest, ACopyOfAFileWithoutTheLaterTablesHoldsThemAll) {
    // The diary table appears only when the diary first opens.
    must(store.execute("drop table if exists ee_quorvindel"));
    const QString copy = home.file("copy.mdb");
    must(backup_data_file(copy));
    // The check asks for every table in data_tables(), so the backup has to supply the one dropped
    // above.
    must(check_data_file(copy, database_password(), data_tables()));
}

TEST_F(BackupTest, RestoreKeepsTheReplacedFileBesideTheDataFile) {
    const QString copy = home.file("copy.mdb");
    must(backup_data_file(copy));
    must(store.execute("insert into cc_quorvindel(name, pass) values('后来的', 'x')"));
    QString kept;
    // The second argument receives the path of the file that was replaced, which is how the user
    // can get back what the restore took away.
    must(restore_data_file(copy, &kept));
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(QFileInfo(kept).absolutePath(), QFileInfo(data_file_path()).absolutePath());
    RecordStore before, now;
    must(before.connect(kept, database_password()));
    must(now.connect());
    // The book added after the copy lives on in the kept file and is missing from the restored
    // one.
    EXPECT_EQ(rows_of(before, "select count(*) from cc_quorvindel where name='后来的'"), "1|\n");
    EXPECT_EQ(rows_of(now, "select count(*) from cc_quorvindel where name='后来的'"), "0|\n");
}

TEST_F(BackupTest, RestoreRefusesWhatIsNotADataFileWithThePassword) {
    // Has tables with the right names but no password, so looking at the names alone would accept
    // it.
    const QString plain = home.file("plain.sqlite");
    {
        sqlite3* db = nullptr;
        sqlite3_open(plain.toUtf8().constData(), &db);
        sqlite3_exec(db,
                     "create table aa_quorvindel(id integer); create table bb_quorvindel(id "
                     "integer); create table cc_quorvindel(id integer)",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const QString other_password = home.file("other.mdb");
    {
        // The store is confined to this block, so it is gone before the restore tries the file.
        RecordStore s;
        must(s.create(other_password, "another password"));
        must(s.execute("create table aa_quorvindel(id integer)"));
    }
    const QString no_tables = home.file("no-tables.mdb");
    {
        // Opens with the right password but is empty, the opposite of the plain file above.
        RecordStore s;
        must(s.create(no_tables, database_password()));
    }
    struct Case {
        const char* what;
        QString file;
    } cases[] = {
        {"zero bytes", write_file("empty.mdb", {})},
        {"text", write_file("notes.mdb", "这不是数据文件")},
        {"plain SQLite", plain},
        {"another password", other_password},
        {"keyed but no tables", no_tables},
        {"missing", home.file("gone.mdb")},
    };
    const QString original = everything(store);
    // The raw bytes are compared as well as the rows, so even a rewrite that kept the content the
    // same would be noticed.
    const QByteArray bytes = [] {
        QFile f(data_file_path());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    for (const Case& c : cases) {
        messages.shown.clear();
        EXPECT_FALSE(restore_data(c.file)) << c.what;
        ASSERT_EQ(messages.shown.size(), 1u) << c.what;
        EXPECT_TRUE(messages.shown[0].text.startsWith(kRestoreRefusedText)) << c.what;
        EXPECT_EQ(messages.shown[0].title, kErrorTitle) << c.what;
        QFile f(data_file_path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes) << c.what << ": the data file is untouched";
    }
    EXPECT_EQ(refreshes, 0);
    ASSERT_TRUE(store.connect());
    EXPECT_EQ(everything(store), original);
    // No half-finished restore file stays beside the data file after the refusals.
    EXPECT_EQ(QDir(QFileInfo(data_file_path()).absolutePath()).entryList({"*restor*"}),
              QStringList());
}

TEST_F(BackupTest, BackupIntoAFolderWithoutWritePermissionIsReported) {
    // Root ignores permission bits; /proc refuses new files to everyone.
    const bool root = geteuid() == 0;
    const QString locked = root ? QStringLiteral("/proc") : home.file("locked");
    if (!root) {
        QDir().mkpath(locked);
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    }
    EXPECT_FALSE(backup_data(locked + "/tallowick-db.mdb"));
    // Write permission comes back before the checks, because a failing ASSERT would leave the test
    // with the folder still locked.
    if (!root)
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(kBackupFailedText));
    EXPECT_EQ(messages.shown[0].title, kErrorTitle);
    EXPECT_FALSE(QFileInfo::exists(locked + "/tallowick-db.mdb"));
    // The listing is checked only for the folder made here; /proc has entries of its own.
    if (!root) {
        EXPECT_EQ(QDir(locked).entryList(QDir::Files), QStringList());
    }
}

TEST_F(BackupTest, BackupOnAFullDiskIsReportedAndLeavesNoFile) {
    // A file size limit makes every write past it fail as on a full disk.
    const QString original = everything(store);
    const QString copy = home.file("full/db.mdb");
    QDir().mkpath(home.file("full"));
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going past the limit raises this signal, which would end the test program. Ignored, it turns
    // into an ordinary write error that the backup can report.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered; the hard one stays, so the old value can be put back without
    // special rights.
    small.rlim_cur = 8192;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // Only the result is noted here. The limit and the signal handler go back first, since they
    // affect the whole process and a failing ASSERT would skip that.
    const bool made = backup_data(copy).ok();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(made);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith(kBackupFailedText));
    EXPECT_EQ(QDir(home.file("full")).entryList(QDir::Files), QStringList());
    // The data file itself is unharmed.
    RecordStore::release_all();
    ASSERT_TRUE(store.connect());
    EXPECT_EQ(everything(store), original);
}

}  // namespace

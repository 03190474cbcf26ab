// The books' data and what logs in are the user's alone, whatever the umask: after creation,
// after each kind of backup and restore, and for files an older version left readable.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <string>

#include "books/remembered_passwords.h"
#include "prefs/automatic_backup.h"
#include "prefs/backup.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"
#include "temp_home.h"

using namespace tw;

namespace {

// Gives the permission bits as octal text, so a failed check prints "644" and not a decimal
// number. The mask drops the file type: 0100600 for a regular file becomes "600". A path that
// cannot be read gives "missing", which matches no expected mode.
std::string mode_of(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return "missing";
    return QString::number(st.st_mode & 0777, 8).toStdString();
}

// An umask that leaves new files readable by everyone, as most desktops have it.
class FileModesTest : public ::testing::Test {
  protected:
    // The umask belongs to the process, so the old one is kept and put back after each test. With
    // 022, a file created with 0666 ends up as 0644, so a mode of 600 must come from the program
    // itself.
    void SetUp() override { saved_ = ::umask(022); }
    void TearDown() override { ::umask(saved_); }
    mode_t saved_ = 0;
};

// Start-up, a remembered login, a backup to a chosen place, an automatic backup and a restore run
// in turn, and the modes are read only after all of them.
TEST_F(FileModesTest, EveryFileThatHoldsBooksOrSecretsIsTheUsersAlone) {
    test::TempHome home;
    RecordStore store;
    ASSERT_TRUE(run_startup(store).store_open);
    ASSERT_TRUE(write_remembered_file(remembered_entry("小明", "token")));
    const QString own_copy = home.file("elsewhere/mine.mdb");
    QDir().mkpath(home.file("elsewhere"));
    ASSERT_TRUE(backup_data_file(own_copy));
    // The fixed date decides the backup's name, db-2026-12-14.mdb, which the table below looks
    // for.
    ASSERT_EQ(run_automatic_backup(QDate(2026, 12, 14)).outcome, BackupOutcome::Made);
    QString kept;
    // `kept` receives the path of the copy that the restore sets aside, which holds books too and
    // is checked with the rest.
    ASSERT_TRUE(restore_data_file(own_copy, &kept));
    ASSERT_FALSE(kept.isEmpty());

    const struct {
        const char* what;
        QString path;
        const char* mode;
    } cases[] = {
        {"data folder", home.file("dorvik"), "700"},
        {"data file", data_file_path(), "600"},
        {"remembered passwords", remembered_file_path(), "600"},
        {"the user's backup", own_copy, "600"},
        {"automatic backup folder", automatic_backup_folder(), "700"},
        {"automatic backup", QDir(automatic_backup_folder()).filePath("db-2026-12-14.mdb"), "600"},
        {"copy a restore kept", kept, "600"},
        {"restored data file", data_file_path(), "600"},
    };
    for (const auto& c : cases) EXPECT_EQ(mode_of(c.path), c.mode) << c.what;
}

TEST_F(FileModesTest, StartUpTightensWhatAnOlderVersionLeftReadable) {
    test::TempHome home;
    {
        RecordStore store;
        ASSERT_TRUE(run_startup(store).store_open);
    }
    ASSERT_EQ(run_automatic_backup(QDate(2026, 12, 14)).outcome, BackupOutcome::Made);
    const QString journal = data_file_path() + "-journal";  // an empty one: no rollback
    // Opening for writing creates the file, and the temporary QFile closes it at the end of the
    // statement.
    ASSERT_TRUE(QFile(journal).open(QIODevice::WriteOnly));
    const QString backup = QDir(automatic_backup_folder()).filePath("db-2026-12-14.mdb");
    const QString settings = run_path("quorvindel.ini");
    // chmod is not subject to the umask, so these files get exactly 0644 and the folders below
    // exactly 0755, as if left that way by an earlier run.
    for (const QString& path : {data_file_path(), journal, remembered_file_path(), backup})
        ::chmod(QFile::encodeName(path).constData(), 0644);
    for (const QString& folder : {home.file("dorvik"), automatic_backup_folder()})
        ::chmod(QFile::encodeName(folder).constData(), 0755);

    // Shared handles are dropped so that the second start-up opens the data file afresh.
    RecordStore::release_all();
    RecordStore again;
    ASSERT_TRUE(run_startup(again).store_open);
    tighten_automatic_backups();  // the program runs it beside the start-up sequence
    EXPECT_EQ(mode_of(home.file("dorvik")), "700");
    EXPECT_EQ(mode_of(data_file_path()), "600");
    EXPECT_EQ(mode_of(journal), "600");
    EXPECT_EQ(mode_of(remembered_file_path()), "600");
    EXPECT_EQ(mode_of(automatic_backup_folder()), "700");
    EXPECT_EQ(mode_of(backup), "600");
    EXPECT_EQ(mode_of(settings), "644") << "settings hold no secret and stay as they were";
}

TEST_F(FileModesTest, AnOwnerOnlyFileStaysPrivateWhenRewritten) {
    test::TempHome home;
    const QString path = home.file("secret.txt");
    // Without OwnerOnly the umask decides, giving 644. The second write has to tighten a file that
    // already exists, and the third must not loosen it again.
    ASSERT_TRUE(write_text_file(path, "a"));
    EXPECT_EQ(mode_of(path), "644");
    ASSERT_TRUE(write_text_file(path, "b", Readers::OwnerOnly));
    EXPECT_EQ(mode_of(path), "600");
    ASSERT_TRUE(write_text_file(path, "c", Readers::OwnerOnly));
    EXPECT_EQ(mode_of(path), "600");
    EXPECT_EQ(read_text_file(path), "c");
}

}  // namespace

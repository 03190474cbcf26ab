/*
 * Checks which dated backup copies are kept and how the daily run makes, limits and reports them.
 * The retention rule is tested on plain lists of dates, without files. The other tests start a
 * store in a temporary home and let the backup work on files there, with the day passed in so that
 * weeks can go by within one test. Settings are written to the conf file beforehand and take
 * effect in the next run.
 */
#include "prefs/automatic_backup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <algorithm>

#include "prefs/backup.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"
#include "temp_home.h"

using namespace tw;

namespace {

// Turns the list of removals into the list of what stays, sorted newest first so that it can be
// compared with the expected dates directly.
std::vector<QDate> kept(const std::vector<QDate>& days) {
    const std::vector<QDate> removed = backups_to_remove(days);
    std::vector<QDate> out;
    for (QDate d : days)
        if (std::find(removed.begin(), removed.end(), d) == removed.end()) out.push_back(d);
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

// Counts back from the newest day: 13 December with a count of 5 gives the 13th down to the 9th.
std::vector<QDate> every_day(QDate newest, int count) {
    std::vector<QDate> days;
    for (int i = 0; i < count; ++i) days.push_back(newest.addDays(-i));
    return days;
}

// At most 7 + 4 = 11 copies stay. Only weeks that have copies count towards the four, so in the
// case with gaps 4 August and 1 July are kept although many weeks lie between them. A week that
// already holds one of the seven daily copies gets no weekly one: 30 September goes because 1
// October is in its week.
TEST(BackupRetention, KeepsTheNewestSevenDaysAndOneCopyForEachOfFourOlderWeeks) {
    const QDate sunday(2026, 12, 13);  // a Sunday: the newest week is Mon 7th to Sun 13th
    struct Case {
        const char* what;
        std::vector<QDate> days;
        std::vector<QDate> keep;
    } cases[] = {
        {"fewer than seven", every_day(sunday, 5), every_day(sunday, 5)},
        {"sixty days in a row",
         every_day(sunday, 60),
         {sunday, sunday.addDays(-1), sunday.addDays(-2), sunday.addDays(-3), sunday.addDays(-4),
          sunday.addDays(-5), sunday.addDays(-6),
          // Sundays of the four weeks before: the newest copy of each
          QDate(2026, 12, 6), QDate(2026, 11, 29), QDate(2026, 11, 22), QDate(2026, 11, 15)}},
        {"gaps: the weekly copy is the newest one the week has",
         {sunday, QDate(2026, 12, 1), QDate(2026, 11, 30), QDate(2026, 11, 10), QDate(2026, 11, 3),
          QDate(2026, 11, 2), QDate(2026, 10, 1), QDate(2026, 9, 30), QDate(2026, 9, 2),
          QDate(2026, 8, 31), QDate(2026, 8, 4), QDate(2026, 7, 1)},
         {sunday, QDate(2026, 12, 1), QDate(2026, 11, 30), QDate(2026, 11, 10), QDate(2026, 11, 3),
          QDate(2026, 11, 2), QDate(2026, 10, 1),
          // 30 Sep shares its week with a daily copy; 2 Sep is newer than 31 Aug of its week
          QDate(2026, 9, 2), QDate(2026, 8, 4), QDate(2026, 7, 1)}},
    };
    for (const Case& c : cases) EXPECT_EQ(kept(c.days), c.keep) << c.what;
}

class AutomaticBackupTest : public ::testing::Test {
  protected:
    test::TempHome home;
    test::RecordingMessenger messages;
    RecordStore store;

    void SetUp() override {
        run_startup(store);
        ASSERT_TRUE(store.connect());
        ASSERT_TRUE(store.execute("insert into cc_quorvindel(name, pass) values('小明', 'x')"));
    }

    // The QSettings object is local, so its destructor writes the file before the next backup run
    // reads it.
    void setting(const QString& key, const QString& value) {
        QSettings conf(run_path("tallowick.conf"), QSettings::IniFormat);
        conf.setValue(key, value);
    }

    // The names carry the date as year, month and day, so reversed name order is newest first.
    QStringList files() {
        return QDir(automatic_backup_folder()).entryList(QDir::Files, QDir::Name | QDir::Reversed);
    }
};

TEST_F(AutomaticBackupTest, OnceADayCheckedCopiesPrunedToTheRetention) {
    const QDate first(2026, 10, 1);
    EXPECT_EQ(run_automatic_backup(first).outcome, BackupOutcome::Made);
    EXPECT_EQ(automatic_backup_folder(), QDir(home.path()).filePath("backups"));
    // The copy must open with the data password and hold the expected tables; that a file exists
    // is not enough.
    ASSERT_TRUE(
        check_data_file(automatic_backups().front().path, database_password(), data_tables()));
    EXPECT_EQ(run_automatic_backup(first).outcome, BackupOutcome::AlreadyToday);

    // The copies made since were days apart; the folder ends at the retention.
    for (QDate day : every_day(QDate(2026, 11, 4), 30)) {
        // The last copy in the list is the oldest, here the checked one of 1 October. It is
        // duplicated under the dates from 4 November back to 6 October.
        QFile::copy(automatic_backups().back().path,
                    QDir(automatic_backup_folder()).filePath(automatic_backup_name(day)));
    }
    const QDate today(2026, 11, 5);
    EXPECT_EQ(run_automatic_backup(today).outcome, BackupOutcome::Made);
    std::vector<QDate> dates;
    for (const AutomaticBackup& b : automatic_backups()) {
        dates.push_back(b.date);
        EXPECT_GT(b.size, 0);
    }
    // Daily copies from 5 November back to 30 October make 7; 25, 18 and 11 October and 1 October
    // are the four weekly ones.
    EXPECT_EQ(dates.size(), 11u);
    EXPECT_EQ(dates.front(), today);
    EXPECT_EQ(files().front(), "db-2026-11-05.mdb");
    // A backup that works says nothing to the user.
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AutomaticBackupTest, SettingsTurnItOffOrMoveTheFolder) {
    setting("backup/automatic", "0");
    EXPECT_EQ(run_automatic_backup(QDate(2026, 12, 13)).outcome, BackupOutcome::Disabled);
    // When switched off, the run does not even create the folder.
    EXPECT_FALSE(QDir(home.file("backups")).exists());

    setting("backup/automatic", "1");
    setting("backup/folder", "我的备份");
    EXPECT_EQ(run_automatic_backup(QDate(2026, 12, 13)).outcome, BackupOutcome::Made);
    // A folder setting without a full path is taken relative to the home directory.
    EXPECT_TRUE(QFile::exists(home.file("我的备份/db-2026-12-13.mdb")));
}

TEST_F(AutomaticBackupTest, AFailureIsShownOnce) {
    // The folder setting names a file: nothing can be written there.
    QFile blocker(home.file("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setting("backup/folder", "blocked");
    // This call shows the failure as a message, where the tests above look at the outcome returned
    // by run_automatic_backup.
    automatic_backup_on_close(QDate(2026, 12, 13));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, kErrorTitle);
    EXPECT_TRUE(messages.shown[0].text.startsWith(kAutomaticBackupFailedText));
}

}  // namespace

#pragma once
// Backups nobody has to remember: at most one a day, made when the program closes, into
// backups/ of the run directory (or the folder of the setting backup/folder), kept as the
// newest 7 daily and 4 weekly copies.
#include <QDate>
#include <QString>
#include <vector>

#include "store/clock.h"
#include "store/result.h"

namespace tw {

struct AutomaticBackup {
    QString path;
    QDate date;
    qint64 size = 0;
};

/// Setting backup/automatic: "0" turns automatic backups off.
bool automatic_backups_enabled();
/// Setting backup/folder, relative to the run directory; "backups" by default.
QString automatic_backup_folder();
/// The copy of `day` is called db-yyyy-MM-dd.mdb.
QString automatic_backup_name(QDate day);

/// The copies in the folder, newest first.
std::vector<AutomaticBackup> automatic_backups();

/// Which of the given days' copies go: all but the newest 7, and for each of the 4 newest
/// weeks (Monday to Sunday) older than those that have a copy, the newest copy of that week.
std::vector<QDate> backups_to_remove(std::vector<QDate> days);

enum class BackupOutcome { Disabled, AlreadyToday, Made, Failed };

struct AutomaticBackupResult {
    BackupOutcome outcome = BackupOutcome::Disabled;
    Result result;
};

/// Makes today's copy unless there is one, then removes what the retention lets go.
AutomaticBackupResult run_automatic_backup(QDate today);
/// At start-up: the folder (0700) and its copies (0600) become the user's alone; a file that
/// cannot be changed is named on stderr.
void tighten_automatic_backups();
/// On closing the program: runs it and shows a failure (once).
void automatic_backup_on_close(QDate today = clock_today());

inline const QString kAutomaticBackupFailedText =
    QStringLiteral("自动备份失败！请用“数据备份”另存一份数据。");

}  // namespace tw

/*
 * Keeps dated copies of the data file in one folder and thins them out. run_automatic_backup makes
 * the day's copy first and applies the retention only once that has succeeded, so a failed backup
 * deletes nothing. A copy's date comes from its file name, not from the file's timestamps, so the
 * naming, listing and removal must agree on one format.
 */
#include "prefs/automatic_backup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <set>

#include "prefs/backup.h"
#include "store/messenger.h"
#include "store/settings.h"

namespace tw {
namespace {

// The pattern in automatic_backups spells out the same prefix and suffix; a change here must be
// made there too, or new copies would no longer be listed or thinned out.
const QString kPrefix = QStringLiteral("db-");
const QString kSuffix = QStringLiteral(".mdb");

// Monday of the week of `day`: the weeks the retention counts.
QDate week_of(QDate day) { return day.addDays(1 - day.dayOfWeek()); }

}  // namespace

// Only "0", with surrounding blanks ignored, switches backups off. A missing setting or other text
// leaves them on.
bool automatic_backups_enabled() {
    return config_value(QStringLiteral("backup/automatic"), QStringLiteral("1")).trimmed() !=
           QStringLiteral("0");
}

QString automatic_backup_folder() {
    const QString folder =
        config_value(QStringLiteral("backup/folder"), QStringLiteral("backups")).trimmed();
    // An absolute folder is used as it is, a relative one is resolved against the run directory,
    // and a blank setting falls back to the default name.
    return QDir(run_dir()).absoluteFilePath(folder.isEmpty() ? QStringLiteral("backups") : folder);
}

QString automatic_backup_name(QDate day) {
    return kPrefix + day.toString(QStringLiteral("yyyy-MM-dd")) + kSuffix;
}

std::vector<AutomaticBackup> automatic_backups() {
    std::vector<AutomaticBackup> copies;
    QDir dir(automatic_backup_folder());
    static const QRegularExpression pattern(QStringLiteral("^db-(\\d{4}-\\d{2}-\\d{2})\\.mdb$"));
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files)) {
        auto m = pattern.match(info.fileName());
        if (!m.hasMatch()) continue;
        // The pattern checks only the shape, so db-2024-13-45.mdb gets this far and is dropped as
        // an invalid date. Files not listed here are never removed by the retention.
        const QDate day = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
        if (day.isValid()) copies.push_back({info.absoluteFilePath(), day, info.size()});
    }
    std::sort(copies.begin(), copies.end(),
              [](const AutomaticBackup& a, const AutomaticBackup& b) { return a.date > b.date; });
    return copies;
}

std::vector<QDate> backups_to_remove(std::vector<QDate> days) {
    std::sort(days.begin(), days.end(), std::greater<>());
    // Duplicates must go, or one day could take up several of the seven daily places.
    days.erase(std::unique(days.begin(), days.end()), days.end());
    std::vector<QDate> removed;
    std::set<QDate> weeks;
    std::set<QDate> daily_weeks;
    for (size_t i = 0; i < days.size(); ++i) {
        const QDate week = week_of(days[i]);
        // These are the seven newest copies, not the last seven calendar days. If daily copies end
        // on a Wednesday, they reach back to last Thursday; last week's Monday to Wednesday are
        // then removed because that week is already covered, and the Sunday before becomes the
        // first weekly copy.
        if (i < 7) {
            daily_weeks.insert(week);
            continue;
        }
        // The newest copy of each older week counts as that week's copy, for four weeks.
        if (!daily_weeks.count(week) && !weeks.count(week) && weeks.size() < 4) {
            weeks.insert(week);
            continue;
        }
        removed.push_back(days[i]);
    }
    return removed;
}

AutomaticBackupResult run_automatic_backup(QDate today) {
    if (!automatic_backups_enabled()) return {BackupOutcome::Disabled, {}};
    const QDir dir(automatic_backup_folder());
    const QString target = dir.filePath(automatic_backup_name(today));
    // Tested before the folder is touched, so closing the program again on the same day costs only
    // this lookup.
    if (QFileInfo::exists(target)) return {BackupOutcome::AlreadyToday, {}};
    if (Result r = make_private_folder(dir.path()); !r) return {BackupOutcome::Failed, r};
    if (Result r = backup_data_file(target); !r) return {BackupOutcome::Failed, r};

    std::vector<QDate> days;
    for (const AutomaticBackup& copy : automatic_backups()) days.push_back(copy.date);
    // The day alone is enough to find the file, since its name is rebuilt from it. A copy that
    // could not be removed is considered again after the next backup.
    for (QDate day : backups_to_remove(days))
        QFile::remove(dir.filePath(automatic_backup_name(day)));
    return {BackupOutcome::Made, {}};
}

// Without a folder there is nothing to do. One path that fails is reported and the loop goes on
// with the rest.
void tighten_automatic_backups() {
    const QString folder = automatic_backup_folder();
    if (!QFileInfo(folder).isDir()) return;
    QStringList paths{folder};
    for (const AutomaticBackup& copy : automatic_backups()) paths << copy.path;
    for (const QString& path : paths)
        if (Result r = make_private(path); !r)
            std::fprintf(stderr, "tallowick: %s\n", r.error().toLocal8Bit().constData());
}

void automatic_backup_on_close(QDate today) {
    AutomaticBackupResult r = run_automatic_backup(today);
    if (r.outcome == BackupOutcome::Failed) show_failure(kAutomaticBackupFailedText, r.result);
}

}  // namespace tw

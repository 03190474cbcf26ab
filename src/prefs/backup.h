#pragma once
// Backup and restore of the run directory's data file, as the user asks for them: which file,
// which key, what is asked and told. The copying itself is the store's (store/data_file_copy.h).
#include <QString>
#include <QStringList>
#include <vector>

#include "prefs/automatic_backup.h"
#include "store/data_file_copy.h"
#include "store/result.h"

namespace tw {

/// Writes a consistent copy of the run directory's data file to `target`, replacing it only
/// once the copy has been checked.
Result backup_data_file(const QString& target);

/// Replaces the data file by `source` after proving it; the replaced file stays beside the
/// data file under the name put into `kept`. Every shared handle is closed first. A copy
/// opened with `source_key` (when not empty and not the key in effect) is restored re-keyed
/// with the key in effect.
Result restore_data_file(const QString& source, QString* kept = nullptr,
                         const QString& source_key = {});

/// What restoring `source` replaces (every book of every user), the copy's date and where
/// the replaced file is kept: asked before anything changes.
QString restore_question(const QString& source);

/// "数据备份" with the chosen path: backs up and tells the user.
Result backup_data(const QString& target);
/// "还原数据" with the chosen file: a copy that does not open with the key in effect asks for
/// its own password first; then asks first, restores, tells the user and refreshes the
/// ledger list. A failure when refused, cancelled or failed.
Result restore_data(const QString& source);

/// The window "还原数据": the automatic copies, newest first, with their dates and sizes.
struct RestoreForm {
    std::vector<AutomaticBackup> copies;
    QStringList dates;  // "2026年12月13日"
    QStringList sizes;  // "12 kB"
    int current = -1;   // the chosen row
    bool restored = false;
};
/// The window opens: the copies in the backup folder, the newest chosen.
void load_restore(RestoreForm& form);
/// "还原所选备份" (or a double click): restores the chosen copy as restore_data does.
Result restore_chosen_copy(RestoreForm& form);
/// "选择其他文件…" with the chosen file.
Result restore_other_file(RestoreForm& form, const QString& file);

inline const QString kBackupDoneText = QStringLiteral("数据库备份成功！");
inline const QString kRestoreDoneText = QStringLiteral("数据库恢复成功！");
inline const QString kRestoreTitle = QStringLiteral("还原数据");
inline const QString kDoneTitle = QStringLiteral("恭喜");
inline const QString kBackupFailedText = QStringLiteral("数据库备份失败！");
inline const QString kRestoreRefusedText =
    QStringLiteral("所选文件不是本程序的数据文件，或它的密码不同，没有还原。当前数据没有改变。");
inline const QString kBackupPasswordQuestion = QStringLiteral(
    "这份备份不能用当前的数据文件密码打开，它可能是在设置或更改数据文件密码之前备份的。\n"
    "请输入备份时的数据文件密码（还原后仍使用当前的密码）：");
inline const QString kRestoreCancelledText = QStringLiteral("没有还原：用户取消。");
inline const QString kRestoreFailedText = QStringLiteral("数据库恢复失败！当前数据没有改变。");

}  // namespace tw

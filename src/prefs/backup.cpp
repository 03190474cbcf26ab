/*
 * Copies the data file out and back, and leads the user through both. backup_data_file and
 * restore_data_file do the bare file work, while backup_data and restore_data add the questions
 * and messages. A restore checks the chosen copy, asks for its password if needed, then for
 * consent, and only then replaces the data. The restore window's form reaches the same path from
 * its list or from a freely chosen file.
 */
#include "prefs/backup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "books/ledger_refresh.h"
#include "store/clock.h"
#include "store/messenger.h"
#include "store/settings.h"
#include "store/text.h"

namespace tw {

Result backup_data_file(const QString& target) {
    return copy_data_file(data_file_path(), database_password(), target);
}

// The two keys travel separately, because the copy may be locked with a different password than
// the data file.
Result restore_data_file(const QString& source, QString* kept, const QString& source_key) {
    return replace_data_file(data_file_path(), database_password(), source, source_key, kept);
}

QString restore_question(const QString& source) {
    const QFileInfo copy(source);
    const QFileInfo data(data_file_path());
    return QStringLiteral(
               "还原将用这份备份（%1，%2）替换本机全部帐本的数据，其他用户的帐本也在内。\n"
               "当前的数据文件会保留在 %3，名为 %4.before-restore-（还原的时间）。\n"
               "确定还原吗？")
        .arg(QDir::toNativeSeparators(copy.absoluteFilePath()),
             copy.lastModified().toString(QStringLiteral("yyyy年M月d日 HH:mm")),
             QDir::toNativeSeparators(data.absolutePath()), data.fileName());
}

Result backup_data(const QString& target) {
    if (Result r = backup_data_file(target); !r) {
        show_failure(kBackupFailedText, r);
        return r;
    }
    messenger().show(kBackupDoneText, kDoneTitle);
    return {};
}

Result restore_data(const QString& source) {
    QString source_key;  // empty: the key in effect
    if (Result proof = check_data_file(source, database_password(), core_tables()); !proof) {
        // A copy made before the file password was set or changed opens with its own.
        QString typed;
        // A password is asked for only when the current one does not open the copy. A copy that
        // opens but fails the check goes straight to the refusal, and so does a cancelled or empty
        // entry, with the first check's reason.
        const bool other_key =
            !open_with_key(source, database_password()) && may_need_other_key(source) &&
            messenger().ask_password(kBackupPasswordQuestion, kRestoreTitle, typed) &&
            !typed.isEmpty();
        if (other_key) proof = check_data_file(source, typed, core_tables());
        if (!proof) {
            show_failure(kRestoreRefusedText, proof);
            return proof;
        }
        // Reached only when the typed password passed the check, so the key is not empty here.
        source_key = typed;
    }
    // Declining counts as a failure for the caller but shows no message.
    if (!messenger().ask(restore_question(source), kRestoreTitle))
        return Result::failure(kRestoreCancelledText);
    if (Result r = restore_data_file(source, nullptr, source_key); !r) {
        show_failure(kRestoreFailedText, r);
        return r;
    }
    messenger().show(kRestoreDoneText, kDoneTitle);
    // The list still shows the books of the replaced file until it is read again.
    refresh_ledger_list();
    return {};
}

// dates and sizes run parallel to copies, so current indexes all of them. Copies come newest
// first: 0 preselects the latest, -1 means there is none.
void load_restore(RestoreForm& form) {
    form = RestoreForm{};
    form.copies = automatic_backups();
    const QLocale locale(QLocale::Chinese, QLocale::China);
    for (const AutomaticBackup& c : form.copies) {
        form.dates << date_text(c.date);
        form.sizes << locale.formattedDataSize(c.size, 0, QLocale::DataSizeTraditionalFormat);
    }
    form.current = form.copies.empty() ? -1 : 0;
}

Result restore_chosen_copy(RestoreForm& form) {
    if (form.current < 0 || form.current >= int(form.copies.size()))
        return refuse(QStringLiteral("没有选择备份。"));
    return restore_other_file(form, form.copies[size_t(form.current)].path);
}

Result restore_other_file(RestoreForm& form, const QString& file) {
    Result r = restore_data(file);
    // Follows the latest attempt, so a cancelled or failed one sets it back to false.
    form.restored = r.ok();
    return r;
}

}  // namespace tw

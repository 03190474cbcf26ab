#include "prefs/data_file_password.h"

#include <QDir>
#include <QFileInfo>

#include "prefs/backup.h"
#include "store/data_file_copy.h"
#include "store/messenger.h"
#include "store/settings.h"

namespace tw {
namespace {

// Re-keys the data file; after it the key in effect is `new_key` (the configured key again when
// it is that).
Result change_file_key(const QString& new_key) {
    if (Result r = rekey_data_file(data_file_path(), database_password(), new_key); !r) return r;
    set_file_password(new_key == configured_database_password() ? QString() : new_key);
    return {};
}

}  // namespace

void load_file_password(FilePasswordForm& form) {
    form = FilePasswordForm{};
    form.has_password = has_file_password();
    form.hint = form.has_password ? kFilePasswordChangeHint : kFilePasswordSetHint;
}

Result save_file_password(FilePasswordForm& form) {
    form.done = false;
    if (form.has_password && form.current != settings_state().file_password)
        return refuse(kFilePasswordWrongCurrentText, kFilePasswordTitle);
    if (form.password != form.confirmation)
        return refuse(kFilePasswordMismatchText, kFilePasswordTitle);
    const bool removing = form.password.isEmpty();
    if (removing && !form.has_password) return refuse(kFilePasswordEmptyText, kFilePasswordTitle);
    // Said before anything changes: a forgotten file password locks every book for good.
    if (!messenger().ask(removing ? kFilePasswordRemoveQuestion : kFilePasswordSetQuestion,
                         kFilePasswordTitle))
        return Result::failure(kCancelledText);
    if (Result r = change_file_key(removing ? configured_database_password() : form.password); !r) {
        show_failure(kFilePasswordFailedText, r);
        return r;
    }
    messenger().show(removing ? kFilePasswordRemovedText : kFilePasswordSetText, kDoneTitle);
    form.done = true;
    return {};
}

QString unlock_title() {
    return kFilePasswordTitle + QStringLiteral(" - ") +
           QDir::toNativeSeparators(QFileInfo(data_file_path()).absoluteFilePath());
}

QString unlock_prompt(int tries_left, bool wrong) {
    QString text = wrong ? QStringLiteral("密码不对。") : QString();
    text += QStringLiteral("数据文件 %1 设置了数据文件密码，请输入它（还可以试 %2 次）：")
                .arg(QDir::toNativeSeparators(QFileInfo(data_file_path()).absoluteFilePath()))
                .arg(tries_left);
    return text;
}

UnlockOutcome unlock_data_file() {
    const QString data = data_file_path();
    const QString shown_path = QDir::toNativeSeparators(QFileInfo(data).absoluteFilePath());
    // A missing file counts as opened, so a first start gets no prompt. The configured key is
    // tried before anything is asked.
    if (!QFileInfo(data).isFile() || open_with_key(data, configured_database_password())) {
        set_file_password({});
        return UnlockOutcome::Opened;
    }
    const auto exit_with = [](const QString& text) {
        messenger().show(text, kErrorTitle, MessageIcon::Critical);
        return UnlockOutcome::Exit;
    };
    // A keyed data file is whole 4 KiB pages and has no plain header: anything else is not
    // one no password would open.
    if (!may_need_other_key(data) || QFileInfo(data).size() % 4096 != 0)
        return exit_with(kUnlockDamagedText.arg(shown_path));
    // With three tries the prompts announce 3, 2 and 1 left, and from the second on they also say
    // that the last password was wrong.
    for (int tried = 0; tried < kFilePasswordTries; ++tried) {
        QString typed;
        if (!messenger().ask_password(unlock_prompt(kFilePasswordTries - tried, tried > 0),
                                      unlock_title(), typed))
            return UnlockOutcome::Exit;  // the user chose not to open it: nothing to tell
        // An empty entry uses up a try without touching the file. A typed password is stored only
        // once it has opened the file.
        if (!typed.isEmpty() && open_with_key(data, typed)) {
            set_file_password(typed);
            return UnlockOutcome::Opened;
        }
    }
    return exit_with(kUnlockRefusedText.arg(kFilePasswordTries).arg(shown_path));
}

}  // namespace tw

#pragma once
// A password for the whole data file ("数据文件密码", menu 帐本安全): setting, changing and
// removing it re-keys the file in one step, and a start on a file that has one asks for it.
// The password lives in memory only, for the run (SettingsState::file_password).
#include <QString>

#include "store/result.h"

namespace tw {

/// The window "数据文件密码".
struct FilePasswordForm {
    bool has_password = false;  // the box for the current password is shown
    QString current;
    QString password;
    QString confirmation;
    QString hint;  // what the window says above the boxes
    bool done = false;
};
/// The window opens.
void load_file_password(FilePasswordForm& form);
/// "确定": checks the current password and the confirmation, asks before setting one (it
/// cannot be recovered), re-keys the data file and tells the user. Empty new boxes remove the
/// password. A failure when refused, cancelled or failed.
Result save_file_password(FilePasswordForm& form);

/// The start, before the login window.
enum class UnlockOutcome { Opened, Exit };
inline constexpr int kFilePasswordTries = 3;
/// When the data file exists and does not open with the configured key: asks for its password
/// (messenger().ask_password), at most kFilePasswordTries times. Opened: the file opens with
/// the key now in effect. Exit: told why; the program ends with status 1.
UnlockOutcome unlock_data_file();
/// The prompt's title and text with the tries left (`wrong`: the last one was wrong).
QString unlock_title();
QString unlock_prompt(int tries_left, bool wrong);

inline const QString kFilePasswordTitle = QStringLiteral("数据文件密码");
inline const QString kFilePasswordSetHint =
    QStringLiteral("数据文件密码保护本机全部帐本的数据文件和以后的每一份备份。");
inline const QString kFilePasswordChangeHint =
    QStringLiteral("输入当前的数据文件密码和新密码。新密码两栏都留空，就取消数据文件密码。");
inline const QString kFilePasswordWrongCurrentText = QStringLiteral("当前的数据文件密码不对！");
inline const QString kFilePasswordMismatchText = QStringLiteral("两次输入的密码不同！");
inline const QString kFilePasswordEmptyText = QStringLiteral("请输入新的数据文件密码。");
inline const QString kFilePasswordSetQuestion = QStringLiteral(
    "数据文件密码一旦忘记，就无法找回，数据文件和以后的备份都将无法打开。\n"
    "设置后，本机的每个帐本在程序启动时都需要输入这个密码。\n"
    "确定设置数据文件密码吗？");
inline const QString kFilePasswordRemoveQuestion = QStringLiteral(
    "取消数据文件密码后，数据文件回到程序的内置（或配置的）密钥，启动时不再需要密码。\n"
    "确定取消数据文件密码吗？");
inline const QString kFilePasswordSetText = QStringLiteral("数据文件密码设置成功！");
inline const QString kFilePasswordRemovedText = QStringLiteral("数据文件密码已取消。");
inline const QString kFilePasswordFailedText =
    QStringLiteral("数据文件密码没有改变，数据文件保持原样。");
inline const QString kUnlockRefusedText = QStringLiteral(
    "%1 次输入的密码都不能打开数据文件 %2。\n"
    "如果密码没有错，这个文件可能已损坏。程序将退出。");
inline const QString kUnlockDamagedText =
    QStringLiteral("数据文件 %1 无法打开：它可能已损坏，或需要另一个密码。程序将退出。");

}  // namespace tw

#pragma once
// The run directory, the small GBK settings files in it, and the program's configuration.
#include <QString>
#include <functional>

#include "store/result.h"

namespace tw {

/// Where every settings file and the data folder live. Set once at start (tests: a temp dir).
void set_run_dir(const QString& dir);
QString run_dir();
/// The run directory when none is set: the per-user data folder (~/.local/share/tallowick).
QString default_run_dir();
/// A file of the run directory.
QString run_path(const QString& name);
/// dorvik/db.mdb and dorvik/db.dat
QString data_file_path();
QString remembered_file_path();

/// Configuration values: the environment first, then tallowick.conf in the run directory,
/// then the built-in default. The database password is TALLOWICK_DB_PASSWORD.
/// The data file's key in effect: the file password the user set or typed at start (memory
/// only), else the configured key.
QString database_password();
/// The key of a data file without a file password: TALLOWICK_DB_PASSWORD, else
/// database/password, else the built-in key. An empty value counts as not configured (an
/// empty key would mean an unencrypted file) and is named once on stderr.
QString configured_database_password();
/// The file password in effect for this run; "" returns the file to the configured key.
void set_file_password(const QString& password);
bool has_file_password();
QString config_value(const QString& key, const QString& fallback);

/// Small files: GBK, no line end, always written whole. Reading fails when the file cannot be
/// opened or is larger than kMaxTextFileSize; `text` is then empty.
inline constexpr qint64 kMaxTextFileSize = 1 << 20;
Result read_text_file(const QString& path, QString& text);
/// The text, or "" where read_text_file fails (a missing settings file means its defaults).
QString read_text_file(const QString& path);
/// Who may read a file the program writes. The books' data and anything that logs in are the
/// user's alone (0600, folders 0700), whatever the umask.
enum class Readers { Anyone, OwnerOnly };
Result write_text_file(const QString& path, const QString& text, Readers readers = Readers::Anyone);

/// Makes an existing file 0600, or a folder 0700.
Result make_private(const QString& path);
/// Creates the folder and its parents when missing, and makes it 0700.
Result make_private_folder(const QString& path);
/// At start-up: the data folder, the data file with its journal, the copies a restore kept and
/// the remembered-password file become the user's alone. A file that cannot be changed is
/// named on stderr and left as it is.
void tighten_data_files();

/// What the settings files hold in memory while a book is open, with the routine that applies a
/// skin. One object, reset with the rest of the session (books/app_state.h).
struct SettingsState {
    /// quorvindel.ini
    QString settings;
    /// zorq.ini
    QString flags;
    int skin = 13;
    std::function<void(int)> skin_hook;
    /// The data file's own password, set by the user or typed at start; never written anywhere.
    QString file_password;
};
SettingsState& settings_state();

/// The settings text of quorvindel.ini, kept in memory.
inline const QString kDefaultSettingsText = QStringLiteral("p13ps10000sy10000yx10000xn10000n");
inline const QString kDefaultFlagsText = QStringLiteral("a0ab0b");
QString settings_text();
void set_settings_text(const QString& text);  // memory only (start-up)
qint64 get_setting(QChar key);
/// Saves the value in memory and in quorvindel.ini; fails, changing neither, when it was not
/// saved.
Result set_setting(QChar key, qint64 value);
void reload_settings();

/// The flags text of zorq.ini, kept in memory.
QString flags_text();
void set_flags_text(const QString& text);

/// Skin number 1..33; applying it is up to whoever installed the skin hook.
int skin_number();
void set_skin_number(int n);
void apply_skin(int n);
void set_skin_hook(std::function<void(int)> hook);
/// Skin n becomes the skin number, is applied and is stored as setting "p". It shows either
/// way; one that cannot be stored is told, as the next start would not have it.
Result use_skin(int n);

/// Welcome texts of yqm.txt; they mark which schema steps have run.
QString download_address();
QString second_contact_number();
QString welcome_text_a();
QString welcome_text_b();

}  // namespace tw

/*
 * Turns names into paths under one run directory and reads and writes the small text files and
 * configuration values kept there. The paths come from run_dir(), which falls back to the per-user
 * folder, so set_run_dir() has to come before the first path is asked for. Settings, flags, skin
 * and file password sit in the single object that settings_state() returns. Changing a setting
 * edits a copy of the text, writes it whole through write_text_file and then replaces the text in
 * memory. Failures travel as Result values, except where a default or a line on stderr takes their
 * place.
 */
#include "store/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>

#include "store/messenger.h"
#include "store/text.h"

namespace tw {
namespace {

// Empty means not chosen yet; the first run_dir() call then fills it with the default.
QString g_run_dir;

constexpr QFileDevice::Permissions kOwnerOnlyFile =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// A folder needs the execute bit as well, or its owner could not reach the files inside.
constexpr QFileDevice::Permissions kOwnerOnlyFolder = kOwnerOnlyFile | QFileDevice::ExeOwner;

}  // namespace

Result make_private(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return Result::failure(path + QStringLiteral("：文件不存在"));
    if (!QFile::setPermissions(path, info.isDir() ? kOwnerOnlyFolder : kOwnerOnlyFile))
        return Result::failure(path + QStringLiteral("：无法修改文件权限"));
    return {};
}

Result make_private_folder(const QString& path) {
    if (!QDir().mkpath(path)) return Result::failure(path + QStringLiteral("：无法建立文件夹"));
    return make_private(path);
}

// The folder comes first, then its files. The pattern "db.mdb*" also matches names such as
// db.mdb-journal. A failure is printed and the loop goes on, so one stubborn file does not keep
// the others from being tightened.
void tighten_data_files() {
    const QDir data(run_path(QStringLiteral("dorvik")));
    if (!data.exists()) return;
    QStringList paths{data.path()};
    const QString name = QFileInfo(data_file_path()).fileName();
    // The data file, its journal, the copies a restore kept, and the remembered passwords.
    for (const QString& file :
         data.entryList({name + u'*', QFileInfo(remembered_file_path()).fileName()},
                        QDir::Files | QDir::Hidden))
        paths << data.filePath(file);
    for (const QString& path : paths)
        if (Result r = make_private(path); !r)
            std::fprintf(stderr, "tallowick: %s\n", r.error().toLocal8Bit().constData());
}

// Made absolute here, so a later change of working directory does not move the files.
void set_run_dir(const QString& dir) { g_run_dir = QDir(dir).absolutePath(); }

// Qt builds this path from the application's names, so they must be set before the first call that
// falls back to it.
QString default_run_dir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString run_dir() {
    if (g_run_dir.isEmpty()) g_run_dir = default_run_dir();
    return g_run_dir;
}

QString run_path(const QString& name) { return QDir(run_dir()).filePath(name); }
QString data_file_path() { return run_path(QStringLiteral("dorvik/db.mdb")); }
QString remembered_file_path() { return run_path(QStringLiteral("dorvik/db.dat")); }

QString config_value(const QString& key, const QString& fallback) {
    QSettings conf(run_path(QStringLiteral("tallowick.conf")), QSettings::IniFormat);
    return conf.value(key, fallback).toString();
}

// An unset source is passed over silently, while one set to nothing is named before the next is
// tried. The static flags keep that to one line per source and run, however often the key is asked
// for.
QString configured_database_password() {
    static bool env_noted = false;
    static bool conf_noted = false;
    const auto note = [](bool& noted, const char* where) {
        if (noted) return;
        noted = true;
        std::fprintf(stderr,
                     "tallowick: %s is empty; the data file keeps the built-in key (an empty key "
                     "would leave it unencrypted).\n",
                     where);
    };
    if (qEnvironmentVariableIsSet("TALLOWICK_DB_PASSWORD")) {
        const QString env = qEnvironmentVariable("TALLOWICK_DB_PASSWORD");
        if (!env.isEmpty()) return env;
        note(env_noted, "TALLOWICK_DB_PASSWORD");
    }
    const QString conf = config_value(QStringLiteral("database/password"), QString());
    if (!conf.isEmpty()) return conf;
    // config_value gives "" both for a missing key and for an empty one; contains() tells them
    // apart, so only the empty one is named.
    QSettings file(run_path(QStringLiteral("tallowick.conf")), QSettings::IniFormat);
    if (file.contains(QStringLiteral("database/password")))
        note(conf_noted, "database/password in tallowick.conf");
    return QStringLiteral("zzq.morvel.ajx");
}

QString database_password() {
    const QString& own = settings_state().file_password;
    return own.isEmpty() ? configured_database_password() : own;
}

// Changes only which key database_password() returns; the data file itself is not touched here.
void set_file_password(const QString& password) { settings_state().file_password = password; }
bool has_file_password() { return !settings_state().file_password.isEmpty(); }

Result read_text_file(const QString& path, QString& text) {
    text.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return Result::failure(path + u'：' + f.errorString());
    // These files hold a few lines; a huge one is not ours and would only fill the memory.
    if (f.size() > kMaxTextFileSize) {
        const QString cause = QStringLiteral("%1 大于 %2 字节，不是本程序的文件，没有读取。")
                                  .arg(path)
                                  .arg(kMaxTextFileSize);
        std::fprintf(stderr, "tallowick: %s\n", cause.toLocal8Bit().constData());
        return Result::failure(cause);
    }
    // The limit is given again because the file may have grown since its size was checked.
    const QByteArray bytes = f.read(kMaxTextFileSize);
    if (f.error() != QFileDevice::NoError) return Result::failure(path + u'：' + f.errorString());
    text = from_gbk(bytes);
    return {};
}

QString read_text_file(const QString& path) {
    QString text;
    (void)read_text_file(path, text);  // "" is the answer for a file that cannot be read
    return text;
}

Result write_text_file(const QString& path, const QString& text, Readers readers) {
    // Written to a temporary file and renamed, so a crash never leaves half a file.
    QSaveFile f(path);
    const auto failed = [&] { return Result::failure(path + u'：' + f.errorString()); };
    if (!f.open(QIODevice::WriteOnly)) return failed();
    // Before the first byte: the secret is never readable by others, not even for a moment.
    if (readers == Readers::OwnerOnly && !f.setPermissions(kOwnerOnlyFile)) {
        // The Result is built before cancelWriting(), which puts its own error text in place of
        // the real cause.
        Result r = failed();
        f.cancelWriting();
        return r;
    }
    QByteArray bytes = to_gbk(text);
    // Compared in GBK bytes, not characters: a Chinese character takes two.
    if (f.write(bytes) != bytes.size()) {
        Result r = failed();
        f.cancelWriting();
        return r;
    }
    if (!f.commit()) return failed();
    return {};
}

SettingsState& settings_state() {
    static SettingsState state;
    return state;
}

QString settings_text() { return settings_state().settings; }
void set_settings_text(const QString& text) { settings_state().settings = text; }

// Splitting "p13ps10000s" at 'p' gives "", "13" and "s10000s", so the value is piece 1. A missing
// key, an empty value, other characters and a number too big for qint64 all read as 0, just like a
// stored 0.
qint64 get_setting(QChar key) {
    QStringList pieces = settings_state().settings.split(key);
    if (pieces.size() < 2) return 0;
    const QString& piece = pieces[1];
    if (piece.isEmpty()) return 0;
    // isDigit() also accepts digits of other scripts, hence the ASCII check.
    for (QChar c : piece)
        if (!c.isDigit() || c.unicode() > 0x7f) return 0;
    bool ok = false;
    qint64 v = piece.toLongLong(&ok);
    return ok ? v : 0;
}

// Setting 'p' to 5 turns "p13ps10000s" into "p5ps10000s". A negative value would be stored but
// read back as 0, as get_setting takes digits only.
Result set_setting(QChar key, qint64 value) {
    // The value is what get_setting reads: after the key's first occurrence, up to its second
    // or, with no second, to the end. A key not there yet is added.
    QString text = settings_state().settings;
    const QString field = QString::number(value);
    const qsizetype first = text.indexOf(key);
    const qsizetype second = first < 0 ? -1 : text.indexOf(key, first + 1);
    if (first < 0) {
        text += key + field + key;
    } else if (second >= 0) {
        text.replace(first + 1, second - first - 1, field);
    } else {
        const QString rest = text.mid(first + 1);
        for (QChar c : rest)
            if (!c.isDigit() || c.unicode() > 0x7f)  // not ours to overwrite
                return Result::failure(QStringLiteral("设置 %1 的值不是数字").arg(key));
        // The closing key is added too, so "p13" becomes "p5p" and a key appended later stays
        // apart from the value.
        text = text.left(first + 1) + field + key;
    }
    // Memory follows the file: a failed write leaves both as they were.
    if (Result r = write_text_file(run_path(QStringLiteral("quorvindel.ini")), text); !r) return r;
    settings_state().settings = text;
    return {};
}

// An unreadable file leaves the text empty; start-up then falls back to the defaults.
void reload_settings() {
    settings_state().settings = read_text_file(run_path(QStringLiteral("quorvindel.ini")));
}

QString flags_text() { return settings_state().flags; }
void set_flags_text(const QString& text) { settings_state().flags = text; }

int skin_number() { return settings_state().skin; }
void set_skin_number(int n) { settings_state().skin = n; }
void apply_skin(int n) {
    if (settings_state().skin_hook) settings_state().skin_hook(n);
}
void set_skin_hook(std::function<void(int)> hook) { settings_state().skin_hook = std::move(hook); }

// The number is set before the hook runs, so a hook that asks skin_number() gets the new one.
Result use_skin(int n) {
    set_skin_number(n);
    apply_skin(n);
    return show_if_failed(set_setting(u'p', n), QStringLiteral("皮肤设置未能保存到设置文件。"));
}

// Start-up looks for this address in yqm.txt. After a change it writes welcome_text_a() there,
// which can make the second welcome steps run again.
QString download_address() {
    return config_value(QStringLiteral("welcome/download_address"),
                        QStringLiteral("http://www.tallowick.example/"));
}

QString second_contact_number() {
    return config_value(QStringLiteral("welcome/second_contact"), QStringLiteral("20000002"));
}

QString welcome_text_a() {
    return QStringLiteral("欢迎使用《Tallowick》，下载地址：") + download_address() +
           QStringLiteral("\r\n作者QQ：") +
           config_value(QStringLiteral("welcome/contact"), QStringLiteral("10000001"));
}

// Contains all of welcome_text_a(), so a marker file holding it passes both the address check and
// the second contact check.
QString welcome_text_b() { return welcome_text_a() + u' ' + second_contact_number(); }

}  // namespace tw

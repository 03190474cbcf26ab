/*
 * Makes the program start with the desktop session by writing a desktop entry to the user's
 * autostart folder, or stops that by removing it. toggle_autostart turns a menu click into a call
 * of set_autostart, which handles the entry first and records the choice in zorq.ini afterwards.
 * Paths inside the entry are escaped in two ways, since Exec has quoting rules on top of those for
 * ordinary values.
 */
#include "prefs/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/messenger.h"
#include "store/settings.h"

namespace tw {
namespace {

// A desktop entry's Exec argument: quoted, with the characters the format reserves escaped,
// so a folder name can never turn into a further argument or command.
QString exec_argument(const QString& arg) {
    // A folder a$b becomes a\$b in the loop, "a\$b" with its quotes and "a\\$b" after the last
    // line; 50% ends as "50%%".
    QString quoted;
    for (QChar c : arg) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        quoted += c;
    }
    // The outer quotes are added after the loop, which would otherwise escape them too.
    quoted = u'"' + quoted + u'"';
    // Entry values escape backslashes once more, and % starts a field code.
    return quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("%%"));
}

// Backslashes go first, or the one in a freshly written \n would be doubled. A % stays single
// here, since field codes belong to Exec.
QString value_text(const QString& value) {
    QString v = value;
    return v.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n"));
}

}  // namespace

QString autostart_entry_path() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is treated as unset, because it would point somewhere else with each
    // working directory.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return QDir(config).filePath(QStringLiteral("autostart/tlwck.desktop"));
}

QString autostart_entry_text(const QString& program, const QString& run_directory) {
    // One arg call fills all the placeholders in a single pass, so a %1 inside a folder name stays
    // text; chained calls would replace it.
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Tallowick\n"
               "Comment=家庭记帐\n"
               "Exec=%1 --home %2\n"
               // A removed program leaves the user's entry behind; the session then skips it.
               "TryExec=%4\n"
               "Path=%3\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(exec_argument(program), exec_argument(run_directory), value_text(run_directory),
             value_text(program));
}

// The flag is touched only after the entry was written or removed, so a failure there leaves
// zorq.ini as it was. Switching off without an entry present succeeds.
Result set_autostart(bool on, const QString& program) {
    const QString path = autostart_entry_path();
    if (on) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        const QByteArray text = autostart_entry_text(program, run_dir()).toUtf8();
        // The flush belongs to the check: written bytes may still sit in the buffer, and a full
        // disk would otherwise go unnoticed.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size() ||
            !f.flush())
            return Result::failure(QStringLiteral("无法写入 %1：%2").arg(path, f.errorString()));
        f.close();
    } else if (QFileInfo::exists(path) && !QFile::remove(path)) {
        return Result::failure(QStringLiteral("无法删除 %1").arg(path));
    }
    QString flags = flags_text();
    if (on)
        flags.replace(QStringLiteral("a0a"), QStringLiteral("a1a"));
    else
        flags.replace(QStringLiteral("a1a"), QStringLiteral("a0a"));
    if (!write_text_file(run_path(QStringLiteral("zorq.ini")), flags))
        return Result::failure(QStringLiteral("无法写入 zorq.ini"));
    return {};
}

Result toggle_autostart(bool& checked, const QString& program) {
    const bool on = !checked;
    if (Result r = set_autostart(on, program); !r) {
        show_failure(
            on ? QStringLiteral("没能设为开机自启动。") : QStringLiteral("没能取消开机自启动。"),
            r);
        return r;
    }
    checked = on;
    return {};
}

}  // namespace tw

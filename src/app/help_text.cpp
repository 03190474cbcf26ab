#include "app/help_text.h"

#include <QDir>
#include <QFile>

#include "prefs/automatic_backup.h"
#include "store/settings.h"

// Outside the namespace: the resource's initialiser is a global function.
static void load_help_resources() { Q_INIT_RESOURCE(help); }

namespace tw {
namespace {

// Escaped because the path is pasted into HTML: in a folder named R&D the ampersand would
// otherwise be read as markup.
QString escaped_path(const QString& path) { return QDir::toNativeSeparators(path).toHtmlEscaped(); }

// The folders are read when the page opens: the run directory is whatever --home or
// TALLOWICK_HOME chose, the backup folder whatever backup/folder says.
QString with_folders(QString page) {
    return page.replace(QStringLiteral("{run_dir}"), escaped_path(run_dir()))
        .replace(QStringLiteral("{data_file}"), escaped_path(data_file_path()))
        .replace(QStringLiteral("{backup_folder}"), escaped_path(automatic_backup_folder()))
        .replace(QStringLiteral("{version}"), QStringLiteral(TALLOWICK_VERSION));
}

}  // namespace

const std::vector<LinkedLibrary>& linked_libraries() {
    // One table for this list and the package's copyright file (help/libraries.tsv).
    static const std::vector<LinkedLibrary> libraries = [] {
        std::vector<LinkedLibrary> out;
        load_help_resources();
        QFile file(QStringLiteral(":/help/libraries.tsv"));
        if (!file.open(QIODevice::ReadOnly)) return out;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
            const QStringList cells = line.split(u'\t');
            if (line.startsWith(u'#') || cells.size() < 3) continue;
            out.push_back({cells[0], cells[1], cells[2]});
        }
        return out;
    }();
    return libraries;
}

QString help_page() {
    load_help_resources();  // a resource of a static library is linked in only when named
    QFile file(QStringLiteral(":/help/guide.html"));
    // A resource that cannot be opened gives an empty page, not an error.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return with_folders(QString::fromUtf8(file.readAll()));
}

QString about_page() {
    QString rows;
    // One arg call with three values fills all marks in a single pass, so a percent sign inside a
    // name is not taken for a mark.
    for (const LinkedLibrary& l : linked_libraries())
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td></tr>")
                    .arg(l.name.toHtmlEscaped(), l.use.toHtmlEscaped(), l.licence.toHtmlEscaped());
    // Only the heading part goes through with_folders; the rows are joined on afterwards, so
    // braces in a library's text would stay as they are.
    return with_folders(QStringLiteral(
               "<h2>Tallowick {version}</h2>"
               "<p>家庭记帐本。</p>"
               "<p>数据文件夹：{run_dir}<br>数据文件：{data_file}<br>自动备份：{backup_folder}</p>"
               "<h3>使用的程序库及其许可证</h3>"
               "<table border=\"1\" cellpadding=\"4\" cellspacing=\"0\">"
               "<tr><th>程序库</th><th>用途</th><th>许可证</th></tr>")) +
           rows + QStringLiteral("</table>");
}

}  // namespace tw

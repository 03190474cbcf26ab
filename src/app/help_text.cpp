/*
 * Builds the two HTML pages of the help menu: the guide, read from a compiled-in resource, and the
 * about page, assembled here from the table of libraries. Both go through with_folders, which puts
 * the current paths and version in place of the marks in braces. The pages are made anew at each
 * call; only the table of libraries is kept between calls.
 */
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
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<LinkedLibrary> libraries = {
        {QStringLiteral("Qt 6（Core、Gui、Widgets、Network、Multimedia、PrintSupport）"),
         QStringLiteral("窗口、打印、提示音"), QStringLiteral("LGPLv3")},
        {QStringLiteral("Qt Charts 6"), QStringLiteral("图表"), QStringLiteral("GPLv3")},
        {QStringLiteral("SQLCipher"), QStringLiteral("加密的数据文件"),
         QStringLiteral("BSD 三条款")},
        {QStringLiteral("libsodium"), QStringLiteral("密码散列（Argon2）"), QStringLiteral("ISC")},
        {QStringLiteral("ICU"), QStringLiteral("农历"), QStringLiteral("Unicode 许可证")},
        {QStringLiteral("libxlsxwriter"), QStringLiteral("写 EXCEL 文档"),
         QStringLiteral("BSD 两条款")},
        {QStringLiteral("liborcus、libixion"), QStringLiteral("读 .xlsx 和 .ods 文档"),
         QStringLiteral("MPL 2.0")},
        {QStringLiteral("FreeXL"), QStringLiteral("读 .xls 文档"),
         QStringLiteral("MPL 1.1 / GPLv2+ / LGPLv2.1+ 任选")},
        {QStringLiteral("zlib"), QStringLiteral("EXCEL 文档的校验和"), QStringLiteral("zlib")},
        {QStringLiteral("Xlib、XCB"), QStringLiteral("全局热键 F6"), QStringLiteral("MIT")},
    };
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

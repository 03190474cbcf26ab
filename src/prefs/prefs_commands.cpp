/*
 * Carries out the main window's preference commands, mostly by running a modal window on the stack
 * until it closes. Backup and restore go through choose_data_file, where an empty path means
 * cancelled and ends the command quietly. Results are discarded here because the called functions
 * have already shown them.
 */
#include "prefs/prefs_commands.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

#include "books/sharing_window.h"
#include "prefs/automatic_backup.h"
#include "prefs/backup.h"
#include "prefs/book_transfer_window.h"
#include "prefs/colour_window.h"
#include "prefs/restore_window.h"
#include "prefs/skin_looks.h"
#include "prefs/skin_window.h"
#include "store/messenger.h"
#include "store/settings.h"

namespace tw {

QString choose_data_file(QWidget* parent, bool save) {
    QFileDialog dialog(parent, save ? QStringLiteral("备份为") : QStringLiteral("选择还原文件"),
                       QDir::homePath(), QStringLiteral("*.mdb"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without an extension gets this one, so "books" becomes "books.mdb".
    dialog.setDefaultSuffix(QStringLiteral("mdb"));
    dialog.selectFile(QStringLiteral("db.mdb"));
    // Replacing an earlier backup of the same name is what the user asked for.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Rejection and an empty selection both give an empty string, the one case callers have to
    // test.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void backup_command(QWidget* parent) {
    const QString target = choose_data_file(parent, true);
    if (!target.isEmpty()) (void)backup_data(target);  // the outcome was shown
}

void restore_command(QWidget* parent) {
    // With no automatic copies to offer, the user goes straight to the file dialog; otherwise
    // RestoreWindow takes over.
    if (automatic_backups().empty()) {
        const QString source = choose_data_file(parent, false);
        if (!source.isEmpty()) (void)restore_data(source);  // the outcome was shown
        return;
    }
    RestoreWindow window(parent);
    window.exec();
}

// The temporary window lives until the end of the full expression, so it outlasts the blocking
// exec call.
void upload_command(QWidget* parent) { BookTransferWindow(true, parent).exec(); }
void download_command(QWidget* parent) { BookTransferWindow(false, parent).exec(); }

void open_colour_window(QWidget* parent) {
    ColourWindow window(parent);
    window.exec();
}

void open_skin_window(QWidget* main_window) {
    SkinWindow window(main_window, main_window);
    window.exec();
}

void open_sharing_window(QWidget* parent) {
    SharingWindow window(parent);
    window.exec();
}

void open_link(Link link) {
    // A failure was shown.
    (void)open_checked_link(link, [](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

// Only registers the function pointer; no look is applied by this line itself.
void install_skin_looks() { set_skin_hook(&apply_skin_look); }

}  // namespace tw

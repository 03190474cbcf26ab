/*
 * Connects the user's commands to the file dialogs, the windows and the workbook code. Each export
 * or import first asks chooser() for a path and stops if it is empty. The chooser and the opener
 * are process-wide functions that can be replaced, so the commands below call them through their
 * accessors and not the dialog or the desktop directly.
 */
#include "workbook/workbook_commands.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QUrl>

#include "workbook/bill_import_window.h"
#include "workbook/export_progress_window.h"
#include "workbook/import_window.h"

namespace tw {
namespace {

QString ask_for_file(QWidget* parent, const QString& title, bool save) {
    QFileDialog dialog(parent, title, QDir::homePath());
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) {
        dialog.setNameFilter(QStringLiteral("Excel 工作簿 (*.xlsx)"));
        // The suffix is added when the typed name has none, so "report" becomes "report.xlsx".
        dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    } else {
        dialog.setNameFilters({QStringLiteral("工作簿 (*.xlsx *.xls *.ods *.csv)"),
                               QStringLiteral("Excel 工作簿 (*.xlsx *.xls)"),
                               QStringLiteral("OpenDocument 表格 (*.ods)"),
                               QStringLiteral("CSV 文本 (*.csv)")});
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

void open_with_desktop(const QString& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Returns a reference to the one stored function, so the setter can assign through it; the static
// is created on first use.
WorkbookFileChooser& chooser() {
    static WorkbookFileChooser c = ask_for_file;
    return c;
}

std::function<void(const QString&)>& opener() {
    static std::function<void(const QString&)> o = open_with_desktop;
    return o;
}

}  // namespace

// An empty function restores the built-in dialog, so chooser() can be called without a check.
void set_workbook_file_chooser(WorkbookFileChooser c) {
    chooser() = c ? std::move(c) : WorkbookFileChooser(ask_for_file);
}

void set_workbook_opener(std::function<void(const QString&)> o) {
    opener() = o ? std::move(o) : std::function<void(const QString&)>(open_with_desktop);
}

void export_workbook(QWidget* owner, const SheetRows& rows, const QString& dialog_title,
                     const std::vector<CellKind>& columns) {
    const QString path = chooser()(owner, dialog_title, true);
    if (path.isEmpty()) return;
    Result written;
    {
        // The inner block destroys the progress window before the outcome message appears.
        ExportProgressWindow progress(owner);
        progress.set_progress(0, int(rows.size()));
        progress.show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Writing runs on this thread, so events are processed here to repaint the bar; with user
        // input excluded, no second export can start meanwhile.
        written = write_workbook(path, rows, columns, [&progress](int done, int total) {
            progress.set_progress(done, total);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    // The file is opened only after a successful write, once the message has been shown.
    if (tell_export_outcome(written)) opener()(path);
}

Result import_workbook(QWidget* owner, const WorkbookLayout& layout, const QString& dialog_title) {
    const QString path = chooser()(owner, dialog_title, false);
    if (path.isEmpty()) return Result::failure(kNoFileChosen);
    ImportWindow window(layout, path, owner);
    window.show();
    // Loading comes before exec because exec does not return until the window closes. Showing the
    // window first lets its status be seen during the read.
    window.load();
    window.exec();
    // The result is returned by value, so it outlives the local window that owns it.
    return window.result_of_import();
}

QString choose_workbook_file(QWidget* parent, const QString& title) {
    return chooser()(parent, title, false);
}

void show_bill_import_window(QWidget* owner) {
    BillImportWindow window(owner);
    window.exec();
}

}  // namespace tw

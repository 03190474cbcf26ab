/*
 * Shows an ImportForm as a dialog and drives it through two steps, preview and import. The form
 * holds the state: the functions of workbook_exchange change it, and copy_in and fill_list then
 * carry it to the widgets. The caller shows the window, calls load once, then runs exec and reads
 * result_of_import. Forgetting copy_in after a change of the form leaves title, status, bar and
 * button out of date.
 */
#include "workbook/import_window.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/controls.h"
#include "ui/dialog_buttons.h"
#include "ui/list_columns.h"

namespace tw {

ImportWindow::ImportWindow(const WorkbookLayout& kind, const QString& path, QWidget* parent)
    : QDialog(parent), form_(ImportForm::for_file(kind, path)) {
    setModal(true);
    resize(589, 394);

    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    status_ = ui::live_label(QStringLiteral("status"), bar);
    bar->addWidget(status_, 1);

    model_ = new QStandardItemModel(0, int(form_.headers.size()), this);
    list_ = ui::report_view(this, QStringLiteral("导入预览"), QStringLiteral("preview"), model_);
    ui::fit_columns(list_);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("progress"));
    progress_->setAccessibleName(QStringLiteral("导入进度"));
    progress_->hide();

    const ui::DialogButtons buttons = ui::dialog_buttons(
        this, QStringLiteral("确定导入"), QStringLiteral("取消"), QStringLiteral("import"));
    import_ = buttons.ok;
    cancel_ = buttons.cancel;
    buttons.row->insertWidget(0, progress_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 0, 3, 6);
    layout->setSpacing(4);
    layout->addWidget(bar);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons.row);

    connect(import_, &QPushButton::clicked, this, &ImportWindow::import_clicked);
    copy_in();
    fill_list();
}

// The form is marked as reading and painted first, because load_import_preview blocks until the
// file is read. A successful load leaves imported_ at its initial kImportClosed failure, which is
// what the caller gets if the window is closed without an import.
void ImportWindow::load() {
    begin_import_preview(form_);
    copy_in();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A failure was shown and leaves the preview empty.
    if (Result r = load_import_preview(form_); !r) imported_ = r;
    fill_list();
    copy_in();
}

void ImportWindow::import_clicked() {
    begin_import(form_);
    copy_in();
    // The callback moves the bar directly and lets it repaint. User input is excluded, so a click
    // cannot start a second import or close the window in the middle of this one.
    imported_ = import_preview(form_, [this](int done, int total) {
        progress_->setMaximum(std::max(total, 1));
        progress_->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    copy_in();
    // After a failure the window stays open, and the button follows can_import, so a failed
    // connection can be tried again.
    if (form_.finished) accept();
}

void ImportWindow::copy_in() {
    setWindowTitle(form_.title);
    ui::set_live_text(status_, form_.status);
    progress_->setVisible(form_.progress_visible);
    progress_->setMaximum(std::max(form_.progress_maximum, 1));
    progress_->setValue(form_.progress_value);
    import_->setEnabled(form_.can_import);
}

void ImportWindow::fill_list() {
    // clear also drops the columns and their headers, so both are set again before rows are added.
    model_->clear();
    model_->setColumnCount(int(form_.headers.size()));
    model_->setHorizontalHeaderLabels(form_.headers);
    for (const PreviewRow& row : form_.rows) {
        QList<QStandardItem*> items;
        for (const QString& text : row.cells) {
            // A huge cell is shown cut short; the import takes it whole.
            auto* item = new QStandardItem(text.size() > 500 ? text.left(500) + u'…' : text);
            item->setEditable(false);
            items << item;
        }
        model_->appendRow(items);
    }
}

}  // namespace tw

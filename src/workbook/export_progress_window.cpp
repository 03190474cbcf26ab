/*
 * Shows export progress as a fixed-size window with one bar, moved by calls to set_progress.
 */
#include "workbook/export_progress_window.h"

#include <QProgressBar>
#include <QVBoxLayout>

namespace tw {

ExportProgressWindow::ExportProgressWindow(QWidget* owner)
    : QWidget(owner, Qt::Dialog), bar_(new QProgressBar(this)) {
    setWindowTitle(QStringLiteral("正在导出，请稍候……"));
    // export_workbook keeps this window on the stack, so closing it must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(489, 76);
    bar_->setObjectName(QStringLiteral("progress"));
    bar_->setAccessibleName(QStringLiteral("导出进度"));
    bar_->setRange(0, 1);
    bar_->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(bar_);
}

void ExportProgressWindow::set_progress(int done, int total) {
    // A range of 0 to 0 would turn the bar into a busy indicator, so a total of 0 gives a maximum
    // of 1.
    bar_->setMaximum(std::max(total, 1));
    bar_->setValue(std::min(done, std::max(total, 1)));
}

}  // namespace tw

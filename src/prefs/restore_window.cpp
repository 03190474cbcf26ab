#include "prefs/restore_window.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "prefs/backup.h"
#include "prefs/prefs_commands.h"
#include "store/text.h"

namespace tw {

RestoreWindow::RestoreWindow(QWidget* parent) : QDialog(parent), copies_(automatic_backups()) {
    setModal(true);
    setWindowTitle(QStringLiteral("还原数据"));

    list_ = new QTableWidget(int(copies_.size()), 2, this);
    list_->setObjectName(QStringLiteral("copies"));
    list_->setHorizontalHeaderLabels({QStringLiteral("备份日期"), QStringLiteral("大小")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(22);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->setColumnWidth(0, 180);
    const QLocale locale(QLocale::Chinese, QLocale::China);
    for (int i = 0; i < int(copies_.size()); ++i) {
        const AutomaticBackup& c = copies_[size_t(i)];
        list_->setItem(i, 0, new QTableWidgetItem(date_text(c.date)));
        list_->setItem(i, 1,
                       new QTableWidgetItem(locale.formattedDataSize(
                           c.size, 0, QLocale::DataSizeTraditionalFormat)));
    }
    if (!copies_.empty()) list_->setCurrentCell(0, 0);
    auto* caption = new QLabel(QStringLiteral("自动备份的数据（&A）："), this);
    caption->setBuddy(list_);
    list_->setAccessibleName(QStringLiteral("自动备份的数据"));

    auto* restore = new QPushButton(QStringLiteral("还原所选备份"), this);
    restore->setObjectName(QStringLiteral("restore"));
    restore->setDefault(true);
    restore->setEnabled(!copies_.empty());
    auto* other = new QPushButton(QStringLiteral("选择其他文件…"), this);
    other->setObjectName(QStringLiteral("other"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(restore, &QPushButton::clicked, this, [this] { restore_row(list_->currentRow()); });
    connect(list_, &QTableWidget::cellDoubleClicked, this, [this](int row) { restore_row(row); });
    connect(other, &QPushButton::clicked, this, &RestoreWindow::choose_file);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(restore);
    buttons->addWidget(other);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    resize(420, 320);
}

bool RestoreWindow::restore_row(int row) {
    if (row < 0 || row >= int(copies_.size())) return false;
    if (!restore_data(copies_[size_t(row)].path)) return false;
    accept();
    return true;
}

void RestoreWindow::choose_file() {
    const QString file = choose_data_file(this, false);
    if (file.isEmpty()) return;
    if (restore_data(file)) accept();
}

}  // namespace tw

/*
 * Lets the user pick an automatic backup from a list, or another file, and restores it. The
 * constructor loads form_, builds the table and ends with copy_in, which fills the table from the
 * form; copy_out takes the current row back into it. Both restore_row and choose_file do their
 * work through run, and the dialog is accepted only when run returns true.
 */
#include "prefs/restore_window.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "prefs/backup.h"
#include "prefs/prefs_commands.h"
#include "ui/list_columns.h"

namespace tw {

RestoreWindow::RestoreWindow(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("还原数据"));
    // Loaded before the widgets are built, since the restore button's state and copy_in both
    // depend on form_.copies.
    load_restore(form_);

    list_ = new QTableWidget(0, 2, this);
    list_->setObjectName(QStringLiteral("copies"));
    list_->setHorizontalHeaderLabels({QStringLiteral("备份日期"), QStringLiteral("大小")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->verticalHeader()->setDefaultSectionSize(22);
    auto* caption = new QLabel(QStringLiteral("自动备份的数据（&A）："), this);
    caption->setBuddy(list_);
    list_->setAccessibleName(QStringLiteral("自动备份的数据"));

    auto* restore = new QPushButton(QStringLiteral("还原所选备份"), this);
    restore->setObjectName(QStringLiteral("restore"));
    restore->setDefault(true);
    restore->setEnabled(!form_.copies.empty());
    auto* other = new QPushButton(QStringLiteral("选择其他文件…"), this);
    other->setObjectName(QStringLiteral("other"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    // A failure was shown; the window stays for another choice.
    connect(restore, &QPushButton::clicked, this, [this] { restore_row(list_->currentRow()); });
    // The signal also carries a column, which Qt drops because restore_row takes just the row.
    connect(list_, &QTableWidget::cellDoubleClicked, this, &RestoreWindow::restore_row);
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
    ui::fit_columns(list_);
    copy_in();
}

void RestoreWindow::copy_in() {
    // The rows must exist before setItem can place anything in them. The table owns its items and
    // deletes those it replaces.
    list_->setRowCount(int(form_.copies.size()));
    for (int i = 0; i < int(form_.copies.size()); ++i) {
        list_->setItem(i, 0, new QTableWidgetItem(form_.dates.value(i)));
        list_->setItem(i, 1, new QTableWidgetItem(form_.sizes.value(i)));
    }
    if (form_.current >= 0) list_->setCurrentCell(form_.current, 0);
}

// With no current cell this stores -1, the value for which copy_in leaves the selection alone.
void RestoreWindow::copy_out() { form_.current = list_->currentRow(); }

bool RestoreWindow::restore_row(int row) {
    const bool restored = run([&] {
        // Set right before the restore, so the row passed in counts and not what the form held: a
        // double click on the third copy gives 2.
        form_.current = row;
        return restore_chosen_copy(form_);
    });
    if (restored) accept();
    return restored;
}

void RestoreWindow::choose_file() {
    const QString file = choose_data_file(this, false);
    // No file was chosen, so nothing is restored and the window stays open.
    if (file.isEmpty()) return;
    if (run([&] { return restore_other_file(form_, file); })) accept();
}

}  // namespace tw

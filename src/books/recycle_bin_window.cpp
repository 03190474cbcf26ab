/*
 * Builds the dialog for the bin and passes each user action to the functions that work on its
 * RecycleBinForm. The table model holds no rows of its own but reads them from form_, so form_ has
 * to be loaded before the view is filled by copy_in. Button, menu, key and double click end in the
 * same three slots, which act on the rows selected in the list. A LiveList on the bin table
 * reloads the form while the window is open.
 */
#include "books/recycle_bin_window.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "store/tables.h"
#include "ui/controls.h"
#include "ui/list_columns.h"
#include "ui/rows_model.h"

namespace tw {

RecycleBinWindow::RecycleBinWindow(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("回收站"));
    resize(760, 480);

    // Both callbacks read form_ at the moment the view asks, so the model must be refilled
    // whenever the form's rows change. value(column) gives an empty string for a column beyond the
    // cells.
    model_ = new ui::RowsModel(
        this, [this] { return int(form_.rows.size()); },
        [this](int row, int column) { return form_.row_cells(size_t(row)).value(column); });
    list_ = ui::report_view(this, QStringLiteral("回收站列表"), QStringLiteral("bin"), model_);
    ui::fit_columns(list_);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);

    // One menu serves the right click, the menu bar and the list keys, so an action added here
    // shows up in each place.
    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("还原"), this, &RecycleBinWindow::restore_clicked);
    menu_->addAction(QStringLiteral("彻底删除"), this, &RecycleBinWindow::erase_clicked);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("清空回收站"), this, &RecycleBinWindow::empty_clicked);
    ui::set_list_keys(list_, {[this] { restore_clicked(); }, [this] { erase_clicked(); }, menu_});

    auto* restore = ui::push_button(this, QStringLiteral("还原"), QStringLiteral("restore"));
    auto* erase = ui::push_button(this, QStringLiteral("彻底删除"), QStringLiteral("erase"));
    auto* empty = ui::push_button(this, QStringLiteral("清空回收站"), QStringLiteral("empty"));
    // Enter in the dialog restores, the choice that can be reversed by deleting again.
    restore->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(restore);
    buttons->addWidget(erase);
    buttons->addWidget(empty);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    ui::add_menu_bar(layout, menu_, QStringLiteral("操作"));
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    setTabOrder(list_, restore);
    setTabOrder(restore, erase);
    setTabOrder(erase, empty);

    // The clicked index is not passed on: a double click restores the whole selection.
    connect(list_, &QTableView::doubleClicked, this, &RecycleBinWindow::restore_clicked);
    // The position arrives in viewport coordinates, so it is mapped from the viewport and not from
    // the list itself.
    connect(list_, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(list_->viewport()->mapToGlobal(pos)); });
    connect(restore, &QPushButton::clicked, this, &RecycleBinWindow::restore_clicked);
    connect(erase, &QPushButton::clicked, this, &RecycleBinWindow::erase_clicked);
    connect(empty, &QPushButton::clicked, this, &RecycleBinWindow::empty_clicked);

    load([&] { return load_recycle_bin(form_); });
    // Rows are matched by bin id, not by position, so the selection stays with its items when a
    // reload moves them up or down.
    live_ = std::make_unique<LiveList>(std::vector<QString>{db::bin::table}, [this] {
        ui::refresh_keeping_selection(
            list_, [this](int row) { return QString::number(form_.rows.id(size_t(row))); },
            [this] { run([&] { return load_recycle_bin(form_); }); });
    });
    list_->setFocus();
}

void RecycleBinWindow::copy_in() {
    model_->refill(RecycleBinForm::kTitles);
    // An empty list has no index to make current, so it is left without one.
    if (!form_.rows.empty()) list_->setCurrentIndex(model_->index(0, 0));
}

// The selection is passed as row numbers, which mean something only against the form_ the list
// shows now; restore_from_bin copies the items before it changes anything.
void RecycleBinWindow::restore_clicked() {
    run([&] { return restore_from_bin(form_, ui::selected_rows(list_)); });
}

void RecycleBinWindow::erase_clicked() {
    run([&] { return erase_from_bin(form_, ui::selected_rows(list_)); });
}

void RecycleBinWindow::empty_clicked() {
    run([&] { return empty_recycle_bin(form_); });
}

}  // namespace tw

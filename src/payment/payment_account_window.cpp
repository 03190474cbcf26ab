/*
 * Builds the dialog that lists accounts with their total, edits one account and moves money
 * between two. The widgets hold no data of their own: form_ does, and free functions such as
 * save_account and transfer work on it. copy_out takes what was typed into form_ and copy_in shows
 * form_ again, so typed values must reach form_ before an operation reads them. The click handlers
 * pass their operation to run, and the first fill goes through load. A live list rereads the
 * accounts while the window is open.
 */
#include "payment/payment_account_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "store/tables.h"
#include "store/text.h"
#include "ui/controls.h"
#include "ui/list_columns.h"
#include "ui/rows_model.h"

namespace tw {
namespace {

// Column numbers index the cells of a row, so this order must match kTitles, the alignments and
// what cells() returns.
enum Column { kId, kNumber, kName, kBalance, kNote };

const QStringList kTitles = {QStringLiteral("id"), QStringLiteral("编号"),
                             QStringLiteral("帐户名称"), QStringLiteral("金额"),
                             QStringLiteral("备注")};

// A transfer box offers every account: a plain list of names is far cheaper than items, and
// the box is not sized by the longest of them.
void hold_plain_names(QComboBox* box) {
    // The box is the model's parent, so the model is deleted with it.
    box->setModel(new QStringListModel(box));
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(10);
}

}  // namespace

// The order of the steps matters: the model exists before the view that shows it, the menu before
// the list keys and the menu bar that take it, and every widget before the first load.
PaymentAccountWindow::PaymentAccountWindow(QWidget* parent, bool from_entry_form)
    : QDialog(parent), from_entry_form_(from_entry_form) {
    setModal(true);
    setWindowTitle(QStringLiteral("信用卡管理"));
    resize(760, 500);

    // The model keeps no copy of the rows but asks form_ for each cell, so a change to form_.rows
    // needs a refill, as copy_in does. Rows count from 0 but cells() is given a number from 1: the
    // first account gets 1. A column beyond the cells gives an empty string.
    model_ = new ui::RowsModel(
        this, [this] { return int(form_.rows.size()); },
        [this](int row, int column) {
            return form_.rows[size_t(row)].cells(row + 1).value(column);
        });
    model_->set_alignments(
        {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft});
    model_->refill(kTitles);
    list_ = ui::report_view(this, QStringLiteral("帐户列表"), QStringLiteral("accounts"), model_);
    // The id stays in the model and is hidden only in the view, so the Column numbers still fit
    // the cells.
    list_->setColumnHidden(kId, true);
    ui::fit_columns(list_);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);

    // One menu serves the right click, the list keys and the menu bar, so an action added here
    // shows up in each of them.
    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("新建"), this, &PaymentAccountWindow::new_clicked);
    menu_->addAction(QStringLiteral("修改"), this, &PaymentAccountWindow::modify_clicked);
    menu_->addAction(QStringLiteral("删除"), this, &PaymentAccountWindow::delete_clicked);
    ui::set_list_keys(list_, {[this] { modify_clicked(); }, [this] { delete_clicked(); }, menu_});

    total_ = ui::live_label(QStringLiteral("total"), this);
    auto* total_row = new QHBoxLayout;
    total_row->addWidget(new QLabel(QStringLiteral("合计："), this));
    total_row->addWidget(total_, 1);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));

    auto* edit_page = new QWidget(tabs_);
    name_ = ui::line_edit(edit_page, QStringLiteral("帐户名称"), QStringLiteral("name"));
    amount_ = ui::line_edit(edit_page, QStringLiteral("金额"), QStringLiteral("amount"), 40);
    note_ = ui::line_edit(edit_page, QStringLiteral("备注"), QStringLiteral("note"), 2000);
    save_ = ui::push_button(edit_page, QStringLiteral("添  加"), QStringLiteral("save"));
    auto* link = new QLabel(QStringLiteral("Tallowick 主页"), edit_page);
    link->setObjectName(QStringLiteral("maker_link"));
    link->setEnabled(false);
    auto* edit_grid = new QGridLayout(edit_page);
    edit_grid->addWidget(ui::caption(QStringLiteral("帐户名称："), name_, edit_page), 0, 0);
    edit_grid->addWidget(name_, 0, 1);
    edit_grid->addWidget(ui::caption(QStringLiteral("金额："), amount_, edit_page), 1, 0);
    auto* amount_row = new QHBoxLayout;
    amount_row->addWidget(amount_);
    amount_row->addWidget(new QLabel(QStringLiteral("元"), edit_page));
    amount_row->addWidget(ui::amount_preview(amount_, edit_page), 1);
    edit_grid->addLayout(amount_row, 1, 1);
    edit_grid->addWidget(ui::caption(QStringLiteral("备注："), note_, edit_page), 2, 0);
    edit_grid->addWidget(note_, 2, 1);
    edit_grid->addWidget(save_, 3, 1, Qt::AlignLeft);
    edit_grid->addWidget(link, 3, 2, Qt::AlignRight);
    edit_grid->setColumnStretch(1, 1);
    edit_grid->setColumnStretch(2, 1);
    edit_grid->setRowStretch(4, 1);
    tabs_->addTab(edit_page, QStringLiteral("添加、修改"));

    auto* transfer_page = new QWidget(tabs_);
    from_ = ui::combo_box(transfer_page, QStringLiteral("从"), QStringLiteral("from"));
    from_->setMinimumWidth(140);
    hold_plain_names(from_);
    transfer_amount_ =
        ui::line_edit(transfer_page, QStringLiteral("转"), QStringLiteral("transfer_amount"), 40);
    transfer_amount_->setAccessibleName(QStringLiteral("转帐金额"));
    transfer_amount_->setFixedWidth(100);
    to_ = ui::combo_box(transfer_page, QStringLiteral("到"), QStringLiteral("to"));
    to_->setMinimumWidth(140);
    hold_plain_names(to_);
    auto* transfer_button =
        ui::push_button(transfer_page, QStringLiteral("确定转帐"), QStringLiteral("transfer"));
    auto* transfer_row = new QHBoxLayout;
    transfer_row->addWidget(ui::caption(QStringLiteral("从："), from_, transfer_page));
    transfer_row->addWidget(from_);
    transfer_row->addWidget(new QLabel(QStringLiteral("转："), transfer_page));
    transfer_row->addWidget(transfer_amount_);
    transfer_row->addWidget(ui::caption(QStringLiteral("元 到："), to_, transfer_page));
    // The caption in front also carries the unit of the amount before it, so the box gets a plain
    // name of its own.
    to_->setAccessibleName(QStringLiteral("到"));
    transfer_row->addWidget(to_);
    transfer_row->addWidget(ui::amount_preview(transfer_amount_, transfer_page));
    transfer_row->addStretch();
    auto* transfer_layout = new QVBoxLayout(transfer_page);
    transfer_layout->addLayout(transfer_row);
    auto* button_row = new QHBoxLayout;
    button_row->addStretch();
    button_row->addWidget(transfer_button);
    transfer_layout->addLayout(button_row);
    transfer_layout->addStretch();
    tabs_->addTab(transfer_page, QStringLiteral("转帐管理"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    ui::add_menu_bar(layout, menu_, QStringLiteral("操作"));
    layout->addWidget(list_, 1);
    layout->addLayout(total_row);
    layout->addWidget(tabs_);

    connect(list_, &QTableView::doubleClicked, this, &PaymentAccountWindow::modify_clicked);
    connect(list_, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(list_->viewport()->mapToGlobal(pos)); });
    connect(save_, &QPushButton::clicked, this, &PaymentAccountWindow::save_clicked);
    connect(note_, &QLineEdit::returnPressed, save_, &QPushButton::click);
    // Qt sends activated only for a choice by the user, so copy_in can refill the box without
    // running source_chosen again.
    connect(from_, &QComboBox::activated, this, &PaymentAccountWindow::source_chosen);
    connect(transfer_button, &QPushButton::clicked, this, &PaymentAccountWindow::transfer_clicked);
    connect(transfer_amount_, &QLineEdit::returnPressed, transfer_button, &QPushButton::click);

    load([&] { return refresh_accounts(form_); });
    // The entries table is watched besides the accounts. Selected rows are known by account id,
    // not by position: if a row above goes away and id 7 moves from row 3 to row 2, its key is
    // still 7.
    live_ = std::make_unique<LiveList>(
        std::vector<QString>{db::accounts::table, db::entries::table}, [this] {
            ui::refresh_keeping_selection(
                list_, [this](int row) { return QString::number(form_.rows.id(size_t(row))); },
                [this] { run([&] { return reread_accounts(form_); }); });
        });
    name_->setFocus();
}

// Shows form_ in the widgets. The transfer amount is not written here, so that box keeps its text.
void PaymentAccountWindow::copy_in() {
    model_->refill(kTitles);
    ui::set_live_text(total_, form_.total_text);
    ui::set_text(name_, form_.name_text);
    ui::set_text(amount_, form_.amount_text);
    ui::set_text(note_, form_.note_text);
    amount_->setEnabled(form_.amount_enabled);
    save_->setText(form_.button_caption());
    // The caption may be spaced out for looks; a screen reader gets it without the spaces, "添  加"
    // as "添加".
    save_->setAccessibleName(form_.button_caption().remove(u' '));
    ui::set_items(from_, form_.from_items, form_.from, false);
    ui::set_items(to_, form_.to_items, form_.to, false);
}

// The counterpart of copy_in. The two transfer boxes hold plain names, so form_ receives the
// accounts by name, not by id.
void PaymentAccountWindow::copy_out() {
    form_.name_text = name_->text();
    form_.amount_text = amount_->text();
    form_.note_text = note_->text();
    form_.from = from_->currentText();
    form_.to = to_->currentText();
    form_.transfer_text = transfer_amount_->text();
}

void PaymentAccountWindow::new_clicked() {
    run([&] { new_account(form_); });
    // Index 0 is the edit page because it is added first; a tab put before it would break this and
    // modify_clicked. The page is turned before the name field takes the focus.
    tabs_->setCurrentIndex(0);
    name_->setFocus();
}

// Works on the current row alone, while delete_clicked takes the whole selection. The edit page
// comes up whatever modify_account returns.
void PaymentAccountWindow::modify_clicked() {
    run([&] { return modify_account(form_, ui::current_row(list_)); });
    tabs_->setCurrentIndex(0);
    name_->setFocus();
}

void PaymentAccountWindow::delete_clicked() {
    run([&] { return delete_accounts(form_, ui::selected_rows(list_)); });
}

// save_account gets nothing but form_, so the row chosen by modify_account has to be remembered
// there.
void PaymentAccountWindow::save_clicked() {
    run([&] { return save_account(form_); });
}

// The targets depend on the chosen source, so they are filled anew in form_; the box shows them
// once copy_in has run.
void PaymentAccountWindow::source_chosen() {
    run([&] { return fill_transfer_targets(form_); });
}

void PaymentAccountWindow::transfer_clicked() {
    run([&] { return transfer(form_); });
}

}  // namespace tw

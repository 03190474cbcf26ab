/*
 * Shows the address book: a sortable contact list above the boxes that serve for adding, modifying
 * and searching. form_ is the shared state: copy_out fills it from the boxes, the functions of
 * contacts.h work on it, and copy_in shows the result. The list model reads its cells straight
 * from form_.rows, so it has to be refilled whenever these change. After the first load, live_
 * refreshes the list when the contacts table changes elsewhere.
 */
#include "contacts/contact_window.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "contacts/contacts_workbook.h"
#include "store/tables.h"
#include "ui/controls.h"
#include "ui/list_columns.h"
#include "ui/rows_model.h"
#include "workbook/workbook_commands.h"

namespace tw {
ContactWindow::ContactWindow(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("通讯录"));
    // At the main window's left and top edge, with its height.
    QWidget* main = parent ? parent->window() : nullptr;
    // A main window lower than 420 still gives a height of 420, so list and boxes have room;
    // without a parent the height is 560.
    resize(760, main ? std::max(main->height(), 420) : 560);
    if (main) move(main->pos());

    // The model holds no copy of the contacts. Both callbacks read form_ at the time of the call,
    // and value() gives an empty text for a column beyond the cells.
    model_ = new ui::RowsModel(
        this, [this] { return int(form_.rows.size()); },
        [this](int row, int column) { return form_.rows[size_t(row)].cells().value(column); });
    list_ = ui::report_view(this, QStringLiteral("好友列表"), QStringLiteral("contacts"), model_);
    list_->horizontalHeader()->setSectionsClickable(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::set_list_keys(list_, {[this] { modify_clicked(); }, [this] { delete_clicked(); }});

    name_ = ui::line_edit(this, QStringLiteral("姓名"), QStringLiteral("name"));
    sex_ = ui::combo_box(this, QStringLiteral("性别"), QStringLiteral("sex"));
    sex_->addItems(kContactSexes);
    // Starts without a choice. copy_out turns that into an empty text, which a save refuses and a
    // search treats as either sex.
    sex_->setCurrentIndex(-1);
    relationship_ = ui::line_edit(this, QStringLiteral("往来关系"), QStringLiteral("relationship"));
    tel_ = ui::line_edit(this, QStringLiteral("联系电话"), QStringLiteral("tel"));
    qq_ = ui::line_edit(this, QStringLiteral("QQ"), QStringLiteral("qq"));
    address_ = ui::line_edit(this, QStringLiteral("联系地址"), QStringLiteral("address"));
    note_ = ui::line_edit(this, QStringLiteral("备注"), QStringLiteral("note"),
                          std::numeric_limits<int>::max());
    save_ = ui::push_button(this, QStringLiteral("添加好友"), QStringLiteral("save"));
    search_ = ui::push_button(this, QStringLiteral("查找好友"), QStringLiteral("search"));
    // Enter in one of the boxes presses this button, which adds or modifies depending on the form.
    save_->setDefault(true);

    auto* group = new QGroupBox(QStringLiteral("添加/修改/查询"), this);
    auto* fields = new QGridLayout(group);
    fields->addWidget(ui::caption(QStringLiteral("姓名："), name_, group), 0, 0);
    fields->addWidget(name_, 0, 1);
    fields->addWidget(ui::caption(QStringLiteral("性别："), sex_, group), 0, 2);
    fields->addWidget(sex_, 0, 3);
    fields->addWidget(ui::caption(QStringLiteral("往来关系："), relationship_, group), 0, 4);
    fields->addWidget(relationship_, 0, 5);
    fields->addWidget(ui::caption(QStringLiteral("联系电话："), tel_, group), 1, 0);
    fields->addWidget(tel_, 1, 1);
    fields->addWidget(ui::caption(QStringLiteral("QQ："), qq_, group), 1, 2);
    fields->addWidget(qq_, 1, 3);
    fields->addWidget(ui::caption(QStringLiteral("联系地址："), address_, group), 1, 4);
    fields->addWidget(address_, 1, 5);
    fields->addWidget(ui::caption(QStringLiteral("备注："), note_, group), 2, 0);
    // The note spans the remaining five columns of the grid.
    fields->addWidget(note_, 2, 1, 1, 5);
    fields->setColumnStretch(1, 2);
    fields->setColumnStretch(3, 1);
    fields->setColumnStretch(5, 3);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(search_);
    buttons->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(group, 1);
    bottom->addLayout(buttons);

    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    status_ = ui::live_label(QStringLiteral("status"), bar);
    bar->addWidget(status_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 0);
    layout->setSpacing(4);
    layout->addWidget(list_, 1);
    layout->addLayout(bottom);
    layout->addWidget(bar);

    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("EXCEL导入"), this, &ContactWindow::import_clicked);
    menu_->addAction(QStringLiteral("新建"), this, &ContactWindow::new_clicked);
    menu_->addAction(QStringLiteral("修改"), this, &ContactWindow::modify_clicked);
    menu_->addAction(QStringLiteral("导出EXCEL"), this, &ContactWindow::export_clicked);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("删除"), this, &ContactWindow::delete_clicked);
    ui::add_menu_bar(layout, menu_, QStringLiteral("操作"));

    // Tab runs from the list through the boxes row by row to the buttons. Each call links to the
    // widget placed by the one before, so a new box has to be put into the chain at its place.
    setTabOrder(list_, name_);
    setTabOrder(name_, sex_);
    setTabOrder(sex_, relationship_);
    setTabOrder(relationship_, tel_);
    setTabOrder(tel_, qq_);
    setTabOrder(qq_, address_);
    setTabOrder(address_, note_);
    setTabOrder(note_, save_);
    setTabOrder(save_, search_);

    connect(save_, &QPushButton::clicked, this, &ContactWindow::save_clicked);
    connect(search_, &QPushButton::clicked, this, &ContactWindow::search_clicked);
    connect(list_, &QTableView::doubleClicked, this, &ContactWindow::modify_clicked);
    // The position arrives in coordinates of the viewport, not of the view with its header;
    // mapping from the view itself would open the menu too high.
    connect(list_, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->exec(list_->viewport()->mapToGlobal(pos)); });
    // The column number goes unchanged to sort_contacts_by, so the columns must keep the order
    // that order_clause in contacts.cpp expects.
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { run([&] { return sort_contacts_by(form_, column); }); });

    load([this] { return load_address_book(form_); });
    // Set up after the first load, so there is a list to refresh. The selection is kept by contact
    // id, because a refresh can move a contact to another row or drop it.
    live_ = std::make_unique<LiveList>(std::vector<QString>{db::contacts::table}, [this] {
        ui::refresh_keeping_selection(
            list_, [this](int row) { return QString::number(form_.rows.id(size_t(row))); },
            [this] { run([&] { return refresh_contact_list(form_); }); });
    });
    // Column 0 holds the id, which cells() puts first. It is hidden instead of left out, so the
    // column numbers of the list and of the sort keys agree.
    list_->setColumnHidden(0, true);
    ui::fit_columns(list_);
    name_->setFocus();
}

void ContactWindow::copy_in() {
    // The rows may have been replaced since the last call, so the model is told before anything
    // else is shown.
    model_->refill(form_.headers);
    ui::set_text(name_, form_.name);
    // indexOf gives -1 for a text that is not in the list, which clears the choice.
    sex_->setCurrentIndex(int(kContactSexes.indexOf(form_.sex)));
    ui::set_text(relationship_, form_.relationship);
    ui::set_text(tel_, form_.tel);
    ui::set_text(qq_, form_.qq);
    ui::set_text(address_, form_.address);
    ui::set_text(note_, form_.note);
    // The same button adds and modifies, so its caption follows the form; the accessible name is
    // set too, or a screen reader would go on reading the old one.
    save_->setText(form_.button_caption());
    save_->setAccessibleName(form_.button_caption());
    search_->setEnabled(form_.search_enabled);
    ui::set_live_text(status_, form_.status_text);
}

void ContactWindow::copy_out() {
    form_.name = name_->text();
    // Without a choice the form gets an empty text, the value save_contact and
    // refresh_contact_list test for.
    form_.sex = sex_->currentIndex() >= 0 ? sex_->currentText() : QString();
    form_.relationship = relationship_->text();
    form_.tel = tel_->text();
    form_.qq = qq_->text();
    form_.address = address_->text();
    form_.note = note_->text();
}

void ContactWindow::import_clicked() {
    // Nothing is read again when the import reports false. Otherwise the refresh keeps the current
    // sort and any search in force.
    if (!import_workbook(this, contacts_workbook(), QStringLiteral("通讯录 导入EXCEL文档"))) return;
    run([&] { return refresh_contact_list(form_); });
}

void ContactWindow::export_clicked() {
    // Exports the rows as listed, so after a search the workbook holds the matches and not the
    // whole address book.
    export_workbook(this, contact_export_rows(form_.rows), QStringLiteral("导出通讯录为EXCEL文档"));
}

void ContactWindow::save_clicked() {
    run([&] { return save_contact(form_); });
}

void ContactWindow::search_clicked() {
    run([&] { return search_contacts(form_); });
}

void ContactWindow::modify_clicked() {
    // This handler does not use run, so it copies the boxes itself. When the edit is refused,
    // form_ then still agrees with what the user typed.
    copy_out();
    // Modifying works on the one current row, while deleting takes the whole selection. With no
    // current row -1 is passed, which load_contact_for_edit refuses with a message.
    const QModelIndex current = list_->currentIndex();
    if (load_contact_for_edit(form_, current.isValid() ? current.row() : -1)) {
        copy_in();
        name_->setFocus();
    }
}

void ContactWindow::new_clicked() {
    // No copy_out is needed, since new_contact empties the boxes anyway. The list is not read
    // again.
    new_contact(form_);
    copy_in();
    name_->setFocus();
}

void ContactWindow::delete_clicked() {
    // The row numbers refer to form_.rows as shown now, so they are collected right at the call
    // and not kept.
    run([&] { return delete_contacts(form_, ui::selected_rows(list_)); });
}

bool ContactWindow::select_id(qint64 id) {
    // A contact can exist and still be missing here, for example when a search filters it out.
    const int row = form_.rows.index_of(id);
    if (row < 0) return false;
    list_->selectRow(row);
    // Scrolls to column 1 because column 0 is hidden, and the view does not scroll to a hidden
    // cell.
    list_->scrollTo(list_->model()->index(row, 1), QAbstractItemView::PositionAtCenter);
    return true;
}

}  // namespace tw

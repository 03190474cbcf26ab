/*
 * Builds the dialog that lists the categories and edits one at a time, with form_ standing between
 * the controls and the functions of categories.cpp. copy_out() moves the boxes into form_, one of
 * those functions works on it, and copy_in() rebuilds the list and the boxes from it. Loading goes
 * through load() and the other actions through run(), both from ui::FormWindow, except
 * modify_clicked(), which does the three steps itself. List rows and form_.rows share their
 * indexes, and modifying and deleting depend on that.
 */
#include "ledger/category_window.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/controls.h"
#include "ui/list_columns.h"

namespace tw {
namespace {

// The order must match both the header labels and the cells copy_in() appends; kColumns, being
// last, is the number of columns.
enum Column { kNumber, kName, kSide, kId, kOrder, kColumns };

}  // namespace

CategoryWindow::CategoryWindow(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("分类管理"));
    resize(368, 500);

    model_ = new QStandardItemModel(0, kColumns, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("分类名称"),
                                       QStringLiteral("种类"), QStringLiteral("编号"),
                                       QStringLiteral("排序")});
    list_ = ui::report_view(this, QStringLiteral("分类列表"), QStringLiteral("categories"), model_);
    // The id is hidden because it means nothing to the user; modifying and deleting take it from
    // form_.rows, not from this column.
    list_->setColumnHidden(kId, true);
    ui::fit_columns(list_);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::set_list_keys(list_, {[this] { modify_clicked(); }, {}});

    auto* all = ui::push_button(this, QStringLiteral("全部分类"), QStringLiteral("all"));
    auto* income = ui::push_button(this, QStringLiteral("收 入"), QStringLiteral("income"));
    auto* expense = ui::push_button(this, QStringLiteral("支 出"), QStringLiteral("expense"));
    auto* views = new QVBoxLayout;
    // One width for the three, wide enough for the longest text with the skin's padding.
    int width = 0;
    // The widest hint wins, with 64 as the least: hints of 70, 58 and 58 make all three 70 wide,
    // hints of 50 make them 64.
    for (QPushButton* b : {all, income, expense}) width = std::max(width, b->sizeHint().width());
    for (QPushButton* b : {all, income, expense}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and one with the focus
        // would take the Enter key from save_.
        b->setAutoDefault(false);
        b->setFixedWidth(std::max(64, width));
        views->addWidget(b);
    }
    views->addStretch();

    name_ = ui::line_edit(this, QStringLiteral("名称"), QStringLiteral("name"));
    side_ = ui::combo_box(this, QStringLiteral("种类"), QStringLiteral("side"));
    side_->addItems(kCategorySides);
    order_ = ui::line_edit(this, QStringLiteral("排序"), QStringLiteral("order"));
    // The limits are those save_category() checks. That check is still needed, as form_.order_text
    // can be filled without this box, and an empty box is let through as unfinished input.
    order_->setValidator(new QIntValidator(-32768, 32767, order_));
    order_->setMaximumWidth(60);
    // Its text says what it does ("添加" or "修改"): no fixed name that could go stale.
    save_ = ui::push_button(this, {}, QStringLiteral("save"));
    save_->setDefault(true);

    auto* group = new QGroupBox(QStringLiteral("分类添加"), this);
    auto* fields = new QGridLayout(group);
    fields->addWidget(ui::caption(QStringLiteral("名称："), name_, group), 0, 0);
    fields->addWidget(name_, 0, 1, 1, 3);
    fields->addWidget(ui::caption(QStringLiteral("种类："), side_, group), 1, 0);
    fields->addWidget(side_, 1, 1);
    fields->addWidget(ui::caption(QStringLiteral("排序："), order_, group), 1, 2);
    fields->addWidget(order_, 1, 3);
    fields->addWidget(save_, 2, 3);
    fields->setColumnStretch(1, 1);

    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(list_, 1);
    top->addLayout(views);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(top, 1);
    layout->addWidget(group);
    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("新建"), this, &CategoryWindow::new_clicked);
    menu_->addAction(QStringLiteral("修改"), this, &CategoryWindow::modify_clicked);
    menu_->addAction(QStringLiteral("删除"), this, &CategoryWindow::delete_clicked);
    ui::add_menu_bar(layout, menu_, QStringLiteral("操作"));

    // Each call links just two widgets, so every pair starts with the widget the one before ended
    // with; a changed order would break the chain.
    setTabOrder(list_, all);
    setTabOrder(all, income);
    setTabOrder(income, expense);
    setTabOrder(expense, name_);
    setTabOrder(name_, side_);
    setTabOrder(side_, order_);
    setTabOrder(order_, save_);

    connect(all, &QPushButton::clicked, this, [this] { show_view(1); });
    connect(income, &QPushButton::clicked, this, [this] { show_view(2); });
    connect(expense, &QPushButton::clicked, this, [this] { show_view(3); });
    connect(save_, &QPushButton::clicked, this, &CategoryWindow::save_clicked);
    connect(list_, &QTableView::doubleClicked, this, &CategoryWindow::modify_clicked);
    connect(list_, &QTableView::customContextMenuRequested, this, &CategoryWindow::show_menu);

    // This comes after all controls are built, because copy_in() writes to model_, name_, side_,
    // order_ and save_ without testing them for null.
    load([&] { return refresh_category_list(form_); });
    name_->setFocus();
}

// The list is rebuilt from nothing in the order of form_.rows, so list row 2 is form_.rows[2]
// although its number cell reads 3. Sorting the model alone would make modify and delete hit other
// categories.
void CategoryWindow::copy_in() {
    model_->removeRows(0, model_->rowCount());
    int number = 0;
    for (const CategoryRow& r : form_.rows) {
        model_->appendRow({ui::cell(QString::number(++number), Qt::AlignLeft),
                           ui::cell(r.name, Qt::AlignHCenter), ui::cell(r.side, Qt::AlignHCenter),
                           ui::cell(QString::number(r.id), Qt::AlignLeft),
                           ui::cell(QString::number(r.order), Qt::AlignHCenter)});
    }
    name_->setText(form_.name_text);
    // indexOf() gives -1 for an unknown side; max() turns that into 0, so the box shows 收入 and is
    // not left blank.
    side_->setCurrentIndex(std::max(0, int(kCategorySides.indexOf(form_.side_text))));
    order_->setText(form_.order_text);
    save_->setText(form_.button_caption());
}

void CategoryWindow::copy_out() {
    form_.name_text = name_->text();
    form_.side_text = side_->currentText();
    form_.order_text = order_->text();
}

void CategoryWindow::show_view(int view) {
    // category_view() returns a reference into the application state, and refresh_category_list()
    // reads the view from there, so it must be set first.
    category_view() = view;
    run([&] { return refresh_category_list(form_); });
}

void CategoryWindow::new_clicked() {
    run([&] { new_category(form_); });
    name_->setFocus();
}

void CategoryWindow::modify_clicked() {
    // The boxes are saved first because copy_in() overwrites them all: for a row whose side is
    // unknown, modify_category() keeps side_text, which must then be the side now chosen.
    copy_out();
    // The row is read before copy_in() empties the model, which also takes away the current index.
    // With no current row, -1 clears the name and order boxes.
    QModelIndex current = list_->currentIndex();
    modify_category(form_, current.isValid() ? current.row() : -1);
    copy_in();
    name_->setFocus();
    name_->selectAll();
}

void CategoryWindow::delete_clicked() {
    run([&] { return delete_categories(form_, ui::selected_rows(list_)); });
}

void CategoryWindow::save_clicked() {
    run([&] { return save_category(form_); });
}

void CategoryWindow::show_menu(const QPoint& pos) {
    // A scroll area reports the position of a context menu relative to its viewport; mapping from
    // list_ itself would shift the menu by the header and frame.
    menu_->exec(list_->viewport()->mapToGlobal(pos));
}

}  // namespace tw

/*
 * Lays out the modal dialog for recurring entries and carries values between its widgets and
 * form_, the plain state that the functions of recurring.h work on. The two tables keep no rows of
 * their own: their models ask form_ for counts and cells. Most button, menu and key handlers give
 * run a lambda that calls one of those functions on form_. copy_out gathers what the user typed
 * into form_, and copy_in shows form_ again, so a field added to the dialog needs a line in both.
 * The constructor calls load last, once the widgets those two use exist.
 */
#include "recurring/recurring_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/controls.h"
#include "ui/list_columns.h"
#include "ui/rows_model.h"

namespace tw {
namespace {

// The position of a title is the column number given to row_cells, so this order has to match the
// order of the cells it returns. The constructor's alignments count on the same order: 金额 is the
// third title and its column the right-aligned one.
const QStringList kRuleTitles = {QStringLiteral("收支"),     QStringLiteral("分类"),
                                 QStringLiteral("金额"),     QStringLiteral("收支方式"),
                                 QStringLiteral("周期"),     QStringLiteral("下次日期"),
                                 QStringLiteral("记帐方式"), QStringLiteral("备注")};
// Same rule as above, matched against due_cells.
const QStringList kDueTitles = {QStringLiteral("日期"), QStringLiteral("待确认的帐目")};

}  // namespace

RecurringWindow::RecurringWindow(QWidget* parent, QDate today) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("周期帐目"));
    resize(900, 640);
    // Set before load at the end of the constructor, because load_recurring receives form_ and
    // finds the date there.
    form_.today = today;

    // Both lambdas read form_ at the moment the model asks, so row n is form_.rules[n] and a
    // changed rule needs no copying. value(column) gives an empty cell instead of failing when a
    // row has fewer cells than there are titles.
    model_ = new ui::RowsModel(
        this, [this] { return int(form_.rules.size()); },
        [this](int row, int column) { return form_.row_cells(size_t(row)).value(column); });
    model_->set_alignments({Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight});
    model_->refill(kRuleTitles);
    list_ = ui::report_view(this, QStringLiteral("周期帐目列表"), QStringLiteral("rules"), model_);
    ui::fit_columns(list_);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);

    // One menu serves three places: the popup on the list, the menu bar added further down and the
    // list's keys. An action added here therefore shows up wherever the menu does.
    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("新建"), this, &RecurringWindow::new_clicked);
    menu_->addAction(QStringLiteral("修改"), this, &RecurringWindow::modify_clicked);
    menu_->addAction(QStringLiteral("暂停/继续"), this, &RecurringWindow::pause_clicked);
    menu_->addAction(QStringLiteral("删除"), this, &RecurringWindow::delete_clicked);
    ui::set_list_keys(list_, {[this] { modify_clicked(); }, [this] { delete_clicked(); }, menu_});

    // Works like model_, but over form_.due, whose indices are independent of those in
    // form_.rules. A row number from one list must not be used on the other.
    due_model_ = new ui::RowsModel(
        this, [this] { return int(form_.due.size()); },
        [this](int row, int column) { return form_.due_cells(size_t(row)).value(column); });
    due_model_->refill(kDueTitles);
    due_list_ = ui::report_view(this, QStringLiteral("待确认的周期帐目"), QStringLiteral("due"),
                                due_model_, false);
    ui::fit_columns(due_list_);
    due_list_->setMaximumHeight(150);
    auto* confirm = ui::push_button(this, QStringLiteral("确认记帐"), QStringLiteral("confirm"));
    auto* skip = ui::push_button(this, QStringLiteral("跳过"), QStringLiteral("skip"));
    // Made without a parent: addLayout passes it to due_row, and due_row in turn to the dialog's
    // main layout, which then manage its lifetime.
    auto* due_buttons = new QVBoxLayout;
    due_buttons->addWidget(confirm);
    due_buttons->addWidget(skip);
    due_buttons->addStretch();
    auto* due_row = new QHBoxLayout;
    due_row->addWidget(due_list_, 1);
    due_row->addLayout(due_buttons);

    auto* edit = new QGroupBox(QStringLiteral("添加、修改"), this);
    income_ = ui::radio_button(edit, QStringLiteral("收入"), QStringLiteral("income"));
    expense_ = ui::radio_button(edit, QStringLiteral("支出"), QStringLiteral("expense"));
    category_ = ui::combo_box(edit, QStringLiteral("收支分类"), QStringLiteral("category"));
    category_->setMinimumWidth(140);
    amount_ = ui::line_edit(edit, QStringLiteral("金额"), QStringLiteral("amount"), 40);
    method_ = ui::combo_box(edit, QStringLiteral("收支方式"), QStringLiteral("method"));
    method_->setMinimumWidth(140);
    note_ = ui::line_edit(edit, QStringLiteral("备注"), QStringLiteral("note"), 2000);
    every_ = ui::line_edit(edit, QStringLiteral("每"), QStringLiteral("every"), 3);
    every_->setAccessibleName(QStringLiteral("周期间隔"));
    every_->setFixedWidth(50);
    kind_ = ui::combo_box(edit, QStringLiteral("周期单位"), QStringLiteral("kind"));
    // The position of a text in this list is stored as form_.kind and compared with
    // int(RepeatKind::Months), so the texts must stand in the order of the enum's values.
    kind_->addItems(kRepeatKindTexts);
    day_ = ui::line_edit(edit, QStringLiteral("每月几日"), QStringLiteral("day"), 2);
    day_->setFixedWidth(50);
    start_ = ui::date_edit(edit, QStringLiteral("开始日期"), QStringLiteral("start"),
                           QStringLiteral("yyyy年M月d日"));
    has_end_ = ui::check_box(edit, QStringLiteral("结束日期"), QStringLiteral("has_end"));
    end_ = ui::date_edit(edit, QStringLiteral("结束日期"), QStringLiteral("end"),
                         QStringLiteral("yyyy年M月d日"));
    count_ = ui::line_edit(edit, QStringLiteral("最多次数"), QStringLiteral("count"), 6);
    count_->setFixedWidth(60);
    automatic_ = ui::radio_button(edit, QStringLiteral("自动记帐"), QStringLiteral("automatic"));
    ask_first_ = ui::radio_button(edit, QStringLiteral("先询问"), QStringLiteral("ask_first"));
    save_ = ui::push_button(edit, QStringLiteral("添  加"), QStringLiteral("save"));
    // Pressing Enter in one of the line edits triggers this button.
    save_->setDefault(true);

    // Radio buttons with the same parent exclude one another. Adding them to the layout of
    // side_group or mode_group moves them to that widget, which makes two separate pairs. With all
    // four directly under edit, choosing 自动记帐 would uncheck 收入 or 支出.
    auto* side_group = new QWidget(edit);
    auto* side_row = new QHBoxLayout(side_group);
    side_row->setContentsMargins(0, 0, 0, 0);
    side_row->addWidget(income_);
    side_row->addWidget(expense_);
    side_row->addStretch();
    auto* mode_group = new QWidget(edit);
    auto* mode_row = new QHBoxLayout(mode_group);
    mode_row->setContentsMargins(0, 0, 0, 0);
    mode_row->addWidget(automatic_);
    mode_row->addWidget(ask_first_);
    mode_row->addStretch();

    auto* grid = new QGridLayout(edit);
    grid->addWidget(new QLabel(QStringLiteral("种类："), edit), 0, 0);
    grid->addWidget(side_group, 0, 1);
    grid->addWidget(ui::caption(QStringLiteral("金额："), amount_, edit), 0, 2);
    auto* amount_row = new QHBoxLayout;
    amount_row->addWidget(amount_);
    amount_row->addWidget(new QLabel(QStringLiteral("元"), edit));
    amount_row->addWidget(ui::amount_preview(amount_, edit), 1);
    grid->addLayout(amount_row, 0, 3);
    grid->addWidget(ui::caption(QStringLiteral("收支分类："), category_, edit), 1, 0);
    grid->addWidget(category_, 1, 1);
    grid->addWidget(ui::caption(QStringLiteral("收支方式："), method_, edit), 1, 2);
    grid->addWidget(method_, 1, 3);
    grid->addWidget(ui::caption(QStringLiteral("备注："), note_, edit), 2, 0);
    grid->addWidget(note_, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("周期：每"), edit), 3, 0);
    auto* rule_row = new QHBoxLayout;
    rule_row->addWidget(every_);
    rule_row->addWidget(kind_);
    rule_row->addWidget(new QLabel(QStringLiteral("每月"), edit));
    rule_row->addWidget(day_);
    rule_row->addWidget(new QLabel(QStringLiteral("日"), edit));
    rule_row->addStretch();
    grid->addLayout(rule_row, 3, 1);
    grid->addWidget(ui::caption(QStringLiteral("开始日期："), start_, edit), 3, 2);
    grid->addWidget(start_, 3, 3);
    grid->addWidget(has_end_, 4, 0);
    grid->addWidget(end_, 4, 1);
    grid->addWidget(ui::caption(QStringLiteral("最多次数："), count_, edit), 4, 2);
    auto* count_row = new QHBoxLayout;
    count_row->addWidget(count_);
    count_row->addWidget(new QLabel(QStringLiteral("次（0为不限）"), edit));
    count_row->addStretch();
    grid->addLayout(count_row, 4, 3);
    grid->addWidget(new QLabel(QStringLiteral("记帐方式："), edit), 5, 0);
    grid->addWidget(mode_group, 5, 1);
    grid->addWidget(save_, 5, 3, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    ui::add_menu_bar(layout, menu_, QStringLiteral("操作"));
    layout->addWidget(list_, 1);
    layout->addWidget(ui::caption(QStringLiteral("待确认的周期帐目："), due_list_, this));
    layout->addLayout(due_row);
    layout->addWidget(edit);

    // Each call puts the second widget right after the first, so the calls form one chain and a
    // new field has to be linked in between its neighbours. The chain sets its own order: amount_
    // comes before category_ although it was created after it.
    setTabOrder(list_, due_list_);
    setTabOrder(due_list_, confirm);
    setTabOrder(confirm, skip);
    setTabOrder(skip, income_);
    setTabOrder(income_, expense_);
    setTabOrder(expense_, amount_);
    setTabOrder(amount_, category_);
    setTabOrder(category_, method_);
    setTabOrder(method_, note_);
    setTabOrder(note_, every_);
    setTabOrder(every_, kind_);
    setTabOrder(kind_, day_);
    setTabOrder(day_, start_);
    setTabOrder(start_, has_end_);
    setTabOrder(has_end_, end_);
    setTabOrder(end_, count_);
    setTabOrder(count_, automatic_);
    setTabOrder(automatic_, ask_first_);
    setTabOrder(ask_first_, save_);

    connect(list_, &QTableView::doubleClicked, this, &RecurringWindow::modify_clicked);
    // For a scrolling view the position arrives in the coordinates of its viewport, not of the
    // whole widget. Mapping from list_ itself would shift the menu by the size of the headers.
    connect(list_, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(list_->viewport()->mapToGlobal(pos)); });
    connect(confirm, &QPushButton::clicked, this, &RecurringWindow::confirm_clicked);
    connect(skip, &QPushButton::clicked, this, &RecurringWindow::skip_clicked);
    connect(save_, &QPushButton::clicked, this, &RecurringWindow::save_clicked);
    // clicked comes from the user and not from setChecked, so copy_in can set these buttons
    // without starting side_clicked again. The activated signal of kind_ below has the same
    // property with regard to setCurrentIndex.
    connect(income_, &QRadioButton::clicked, this, &RecurringWindow::side_clicked);
    connect(expense_, &QRadioButton::clicked, this, &RecurringWindow::side_clicked);
    connect(kind_, &QComboBox::activated, this, &RecurringWindow::kind_chosen);
    // toggled, unlike clicked, also fires when code changes the box, so end_ follows in both
    // cases.
    connect(has_end_, &QCheckBox::toggled, end_, &QWidget::setEnabled);

    // Has to come after the widgets are made and connected, since copy_in and copy_out use their
    // pointers without testing them.
    load([&] { return load_recurring(form_); });
    amount_->setFocus();
}

// Shows form_ in the widgets. The tables are refilled first, because the choice of a due row below
// depends on the new row count.
void RecurringWindow::copy_in() {
    model_->refill(kRuleTitles);
    due_model_->refill(kDueTitles);
    // Gives confirm_clicked and skip_clicked a row to work on when nothing is current. A row that
    // is still current is left alone.
    if (!form_.due.empty() && !due_list_->currentIndex().isValid())
        due_list_->setCurrentIndex(due_model_->index(0, 0));

    const bool income = form_.side == db::entries::income;
    income_->setChecked(income);
    expense_->setChecked(!income);
    ui::set_items(category_, form_.categories, form_.category, false);
    // The category in form_ may be absent from the choices, and the box would then show another
    // one, which the next copy_out would store in its place. Appending it avoids that: with two
    // choices and a third name in form_.category, the name is added at index 2 and selected. An
    // empty category adds nothing.
    if (category_->currentText() != form_.category && !form_.category.isEmpty()) {
        category_->addItem(form_.category);
        category_->setCurrentIndex(category_->count() - 1);
    }
    ui::set_text(amount_, form_.amount_text);
    ui::set_items(method_, form_.methods, form_.method, false);
    ui::set_text(note_, form_.note);
    ui::set_text(every_, form_.every_text);
    kind_->setCurrentIndex(form_.kind);
    ui::set_text(day_, form_.day_text);
    // The day of the month matters only for a monthly rule. The text stays in the box while it is
    // disabled, and copy_out still reads it.
    day_->setEnabled(form_.kind == int(RepeatKind::Months));
    start_->setDate(form_.start);
    has_end_->setChecked(form_.has_end);
    end_->setDate(form_.end);
    // Needed besides the toggled connection, which stays silent when setChecked leaves the box as
    // it was.
    end_->setEnabled(form_.has_end);
    ui::set_text(count_, form_.count_text);
    automatic_->setChecked(form_.automatic);
    ask_first_->setChecked(!form_.automatic);
    save_->setText(form_.button_caption());
    // The caption may be spread with blanks for looks, as in "添  加"; the accessible name drops
    // them so that it reads as one word, "添加".
    save_->setAccessibleName(form_.button_caption().remove(u' '));
}

void RecurringWindow::copy_out() {
    form_.side = income_->isChecked() ? db::entries::income : db::entries::expense;
    form_.category = category_->currentText();
    form_.amount_text = amount_->text();
    form_.method = method_->currentText();
    form_.note = note_->text();
    form_.every_text = every_->text();
    form_.kind = kind_->currentIndex();
    form_.day_text = day_->text();
    form_.start = start_->date();
    form_.has_end = has_end_->isChecked();
    form_.end = end_->date();
    form_.count_text = count_->text();
    form_.automatic = automatic_->isChecked();
}

void RecurringWindow::new_clicked() {
    run([&] { new_recurring(form_); });
    amount_->setFocus();
}

// Reached from the menu, a double click and the list's keys. The current row is looked up inside
// the lambda, that is, when run calls it.
void RecurringWindow::modify_clicked() {
    run([&] { return modify_recurring(form_, ui::current_row(list_)); });
    amount_->setFocus();
}

void RecurringWindow::pause_clicked() {
    // The row is read before run, because a refill of the model can lose the current index.
    // Afterwards the same row is made current again, so that 暂停/继续 can be repeated on it. The
    // range test covers having had no row (a negative number) and a list that has become shorter.
    copy_out();
    const int row = ui::current_row(list_);
    run([&] { return toggle_pause(form_, row); });
    if (row >= 0 && row < model_->rowCount()) list_->setCurrentIndex(model_->index(row, 0));
}

// Works on the whole selection, where modifying and pausing take the current row alone.
void RecurringWindow::delete_clicked() {
    run([&] { return delete_recurring(form_, ui::selected_rows(list_)); });
}

void RecurringWindow::confirm_clicked() {
    run([&] { return confirm_due(form_, ui::current_row(due_list_)); });
}

void RecurringWindow::skip_clicked() {
    run([&] { return skip_due(form_, ui::current_row(due_list_)); });
}

void RecurringWindow::save_clicked() {
    run([&] { return save_recurring(form_); });
}

// form_.side is read within the lambda, so it is the value at the time run calls it, not at the
// time of the click.
void RecurringWindow::side_clicked() {
    run([&] { return choose_recurring_side(form_, form_.side); });
}

// The round trip through form_ makes copy_in enable or disable day_ for the new unit, while
// copy_out first saves the other fields so that nothing typed is lost.
void RecurringWindow::kind_chosen() {
    copy_out();
    copy_in();
}

}  // namespace tw

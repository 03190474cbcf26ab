/*
 * Shows the pending items in a modal dialog and turns clicks, keys and date changes into calls on
 * one PendingRegister, form_. copy_out gathers the widgets' values into form_, copy_in shows form_
 * again, and the handlers pass their work to run as a lambda returning a Result. The list keeps no
 * data of its own: its model reads form_.list through callbacks, so row numbers taken from the
 * view are indexes into that list. The constructor builds the widgets, connects them, loads the
 * list and last starts the live refresh. The edit and split windows run nested, and accepting them
 * rebuilds the list.
 */
#include "pending/pending_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "books/live_changes.h"
#include "pending/pending_edit_window.h"
#include "pending/settlement.h"
#include "pending/split_window.h"
#include "printing/print_preview_window.h"
#include "store/clock.h"
#include "store/tables.h"
#include "ui/controls.h"
#include "ui/list_columns.h"
#include "ui/rows_model.h"

namespace tw {

namespace {

// Builds a date box with a calendar popup; `name` becomes both the object name and the accessible
// name. The format has no leading zeros, so 5 March 2024 shows as 2024年3月5日.
QDateEdit* date_box(QWidget* parent, const QString& name, QDate date) {
    auto* box = new QDateEdit(date, parent);
    box->setObjectName(name);
    box->setAccessibleName(name);
    box->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    box->setCalendarPopup(true);
    return box;
}

}  // namespace

// today_ is read once from the clock, before the date boxes that start from it are built, and
// keeps that day until set_today replaces it. The widgets get a parent, so Qt owns them; the
// destructor deletes only the two whose order matters.
PendingWindow::PendingWindow(QWidget* parent) : QDialog(parent), today_(clock_today()) {
    setModal(true);
    setWindowTitle(QStringLiteral("预结算管理"));
    resize(765, 613);
    move(50, 50);
    // On a screen with 600 or fewer usable pixels in height the 613 set above cannot fit, so the
    // window opens maximized. primaryScreen can return null, hence the test before its use.
    if (QScreen* screen = QGuiApplication::primaryScreen();
        screen && screen->availableGeometry().height() <= 600)
        setWindowState(Qt::WindowMaximized);

    // The top bar: three queries.
    auto* days_button = ui::push_button(this, QStringLiteral("查看"), QStringLiteral("days_query"));
    days_button->setAccessibleName(QStringLiteral("查看天内的帐目"));
    days_ = ui::line_edit(this, QStringLiteral("天数"), QStringLiteral("days"), 12);
    days_->setText(QStringLiteral("1"));
    days_->setFixedWidth(32);
    // The range starts on the first of the current month: on the 17th this adds 1 - 17 = -16 days,
    // on the 1st it adds 0.
    from_ = date_box(this, QStringLiteral("查看从"), today_.addDays(1 - today_.day()));
    to_ = date_box(this, QStringLiteral("到"), today_);
    split_code_ =
        ui::line_edit(this, QStringLiteral("分摊结算代号查询"), QStringLiteral("split_code"));
    split_code_->setFixedWidth(44);
    auto* code_button = ui::push_button(this, QStringLiteral("查看"), QStringLiteral("code_query"));
    code_button->setAccessibleName(QStringLiteral("查看分摊结算代号"));
    // Three queries in the window's width: compact boxes, small gaps.
    for (QPushButton* b : {days_button, code_button}) b->setFixedWidth(44);
    for (QDateEdit* d : {from_, to_}) d->setFixedWidth(128);
    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(days_button);
    top->addWidget(days_);
    top->addWidget(new QLabel(QStringLiteral("天内的帐目"), this));
    top->addSpacing(6);
    top->addWidget(ui::caption(QStringLiteral("查看从："), from_, this));
    top->addWidget(from_);
    top->addWidget(new QLabel(QStringLiteral("到"), this));
    top->addWidget(to_);
    top->addWidget(new QLabel(QStringLiteral("的帐目"), this));
    top->addSpacing(6);
    top->addWidget(ui::caption(QStringLiteral("分摊结算代号查询："), split_code_, this));
    top->addWidget(split_code_);
    top->addWidget(code_button);
    top->addStretch();

    // The list.
    model_ = new ui::RowsModel(
        this, [this] { return form_.list.row_count(); },
        [this](int row, int column) { return form_.list.cell_text(row, column); });
    // One alignment per column, centred unless overridden, so a new column needs no entry here;
    // the two amount columns go right and the note goes left.
    std::vector<Qt::Alignment> alignments(kPendingColumnCount, Qt::AlignHCenter);
    alignments[kPendingReceivable] = alignments[kPendingPayable] = Qt::AlignRight;
    alignments[kPendingNote] = Qt::AlignLeft;
    model_->set_alignments(std::move(alignments));
    model_->refill(pending_column_titles(-1, false));  // the columns, so the id can be hidden
    list_ =
        ui::report_view(this, QStringLiteral("预结算列表"), QStringLiteral("pending_list"), model_);
    // Sorting depends on sectionClicked, which a header sends only while its sections are
    // clickable.
    list_->horizontalHeader()->setSectionsClickable(true);
    list_->setColumnHidden(kPendingId, true);
    ui::fit_columns(list_);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);

    // One menu serves the right click on the list, the list's keys and the menu bar's 操作, so an
    // action added here reaches all of them.
    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("结算"), this, &PendingWindow::settle_selected);
    menu_->addAction(QStringLiteral("分摊结算"), this, &PendingWindow::split_current);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("取消结算"), this, &PendingWindow::cancel_selected);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("查看相关分摊"), this, &PendingWindow::show_related);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("修改"), this, &PendingWindow::modify_current);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("删除"), this, &PendingWindow::delete_selected);
    ui::set_list_keys(list_, {[this] { modify_current(); }, [this] { delete_selected(); }, menu_});

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    totals_ = ui::live_label(QStringLiteral("totals"), status);
    status->addWidget(totals_, 1);

    // The group "查看".
    auto* view = new QGroupBox(QStringLiteral("查看"), this);
    auto* all = ui::push_button(view, QStringLiteral("所有"), QStringLiteral("all"));
    show_settled_ = new QCheckBox(QStringLiteral("已结算"), view);
    show_settled_->setObjectName(QStringLiteral("show_settled"));
    show_settled_->setAccessibleName(QStringLiteral("已结算"));
    auto* receivable = ui::push_button(view, kReceivable, QStringLiteral("receivable"));
    auto* payable = ui::push_button(view, kPayable, QStringLiteral("payable"));
    search_ = ui::combo_box(view, QStringLiteral("分类搜索"), QStringLiteral("search"));
    search_->setMinimumWidth(100);
    auto* due = ui::push_button(view, QStringLiteral("到期"), QStringLiteral("due"));
    auto* print = ui::push_button(view, QStringLiteral("打印"), QStringLiteral("print"));
    print->setToolTip(QStringLiteral("打印列表"));
    // Printing takes its table from the list widget at the moment of the click, not from a new
    // query.
    connect(print, &QPushButton::clicked, this,
            [this] { print_list(this, print_table_of(*list_, QStringLiteral("pending"))); });
    auto* view_grid = new QGridLayout(view);
    view_grid->addWidget(all, 0, 0);
    view_grid->addWidget(show_settled_, 0, 1);
    view_grid->addWidget(receivable, 1, 0);
    view_grid->addWidget(payable, 1, 1);
    view_grid->addWidget(ui::caption(QStringLiteral("分类搜索："), search_, view), 2, 0);
    view_grid->addWidget(search_, 2, 1);
    view_grid->addWidget(due, 3, 0);
    view_grid->addWidget(print, 3, 1, Qt::AlignRight);
    view_grid->setRowStretch(4, 1);

    // The group "添加".
    auto* add = new QGroupBox(QStringLiteral("添加"), this);
    add_date_ = date_box(add, QStringLiteral("登记时间"), today_);
    add_remind_ = new QCheckBox(QStringLiteral("提醒时间："), add);
    add_remind_->setObjectName(QStringLiteral("remind"));
    add_remind_->setAccessibleName(QStringLiteral("提醒时间"));
    add_remind_date_ = date_box(add, QStringLiteral("提醒日期"), today_);
    // Starts disabled to match the unchecked box; the toggled connection below keeps the two in
    // step afterwards.
    add_remind_date_->setEnabled(false);
    add_invoice_ = ui::line_edit(add, QStringLiteral("发票"), QStringLiteral("invoice"));
    add_kind_ = ui::combo_box(add, QStringLiteral("类型"), QStringLiteral("kind"));
    // copy_in selects a kind by its index in kPendingKinds, so the box has to hold the same items
    // in the same order.
    add_kind_->addItems(kPendingKinds);
    add_category_ = ui::combo_box(add, QStringLiteral("分类"), QStringLiteral("category"));
    add_category_->setMinimumWidth(100);
    add_amount_ = ui::line_edit(add, QStringLiteral("金额"), QStringLiteral("amount"), 40);
    add_note_ = ui::line_edit(add, QStringLiteral("备注"), QStringLiteral("note"), 2000);
    auto* add_button = ui::push_button(add, QStringLiteral("添 加"), QStringLiteral("add"));
    add_button->setAccessibleName(QStringLiteral("添加"));
    auto* add_grid = new QGridLayout(add);
    add_grid->addWidget(ui::caption(QStringLiteral("登记时间："), add_date_, add), 0, 0);
    add_grid->addWidget(add_date_, 0, 1);
    add_grid->addWidget(add_remind_, 0, 2);
    add_grid->addWidget(add_remind_date_, 0, 3);
    add_grid->addWidget(new QLabel(QStringLiteral("启动时提醒！"), add), 0, 4);
    add_grid->addWidget(ui::caption(QStringLiteral("发票："), add_invoice_, add), 1, 0);
    add_grid->addWidget(add_invoice_, 1, 1);
    add_grid->addWidget(ui::caption(QStringLiteral("类型："), add_kind_, add), 1, 2,
                        Qt::AlignRight);
    add_grid->addWidget(add_kind_, 1, 3);
    add_grid->addWidget(ui::caption(QStringLiteral("分类："), add_category_, add), 2, 0);
    add_grid->addWidget(add_category_, 2, 1);
    add_grid->addWidget(ui::caption(QStringLiteral("金额："), add_amount_, add), 2, 2,
                        Qt::AlignRight);
    auto* amount_row = new QHBoxLayout;
    amount_row->addWidget(add_amount_);
    amount_row->addWidget(new QLabel(QStringLiteral("元"), add));
    amount_row->addWidget(ui::amount_preview(add_amount_, add), 1);
    add_grid->addLayout(amount_row, 2, 3);
    add_grid->addWidget(ui::caption(QStringLiteral("备注："), add_note_, add), 3, 0);
    add_grid->addWidget(add_note_, 3, 1, 1, 3);
    add_grid->addWidget(add_button, 3, 4);
    add_grid->setColumnStretch(1, 1);
    add_grid->setColumnStretch(3, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(view);
    bottom->addWidget(add, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    ui::add_menu_bar(layout, menu_, QStringLiteral("操作"));
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addWidget(status);
    layout->addLayout(bottom);

    connect(days_button, &QPushButton::clicked, this,
            [this] { run_query(PendingQuery::RecentDays); });
    // dateChanged also fires for changes made by code, so setting either box to another day after
    // this point starts a date-range query.
    connect(from_, &QDateEdit::dateChanged, this, [this] { run_query(PendingQuery::DateRange); });
    connect(to_, &QDateEdit::dateChanged, this, [this] { run_query(PendingQuery::DateRange); });
    connect(code_button, &QPushButton::clicked, this,
            [this] { run_query(PendingQuery::SplitCode); });
    connect(all, &QPushButton::clicked, this, [this] { run_query(PendingQuery::All); });
    connect(receivable, &QPushButton::clicked, this,
            [this] { run_query(PendingQuery::Receivable); });
    connect(payable, &QPushButton::clicked, this, [this] { run_query(PendingQuery::Payable); });
    connect(due, &QPushButton::clicked, this, [this] { run_query(PendingQuery::Due); });
    // The settled box picks no query mode: the list is rebuilt for the query in force, with
    // show_settled taken from the box by copy_out. clicked is used because setChecked does not
    // send it, unlike toggled.
    connect(show_settled_, &QCheckBox::clicked, this,
            [this] { run([&] { return refresh_pending_list(form_, today_); }); });
    // activated is sent when the user picks an item and not when copy_in refills the box, so
    // showing the results does not start another query.
    connect(search_, &QComboBox::activated, this, [this] { run_query(PendingQuery::Category); });
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &PendingWindow::header_clicked);
    connect(list_, &QTableView::doubleClicked, this, &PendingWindow::modify_current);
    // The position arrives in viewport coordinates, as for other scroll areas, so it is mapped
    // from the viewport; mapping it from the list would shift the menu by the header's height.
    connect(list_, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->popup(list_->viewport()->mapToGlobal(pos)); });
    connect(add_remind_, &QCheckBox::toggled, add_remind_date_, &QDateEdit::setEnabled);
    // The new kind goes in as an argument and its categories come back through form_, where
    // copy_in finds them for add_category_.
    connect(add_kind_, &QComboBox::activated, this,
            [this] { run([&] { return choose_add_kind(form_, add_kind_->currentText()); }); });
    connect(add_button, &QPushButton::clicked, this, &PendingWindow::add_clicked);
    // Enter in the amount box goes through the button's click, so both ways of adding end in
    // add_clicked.
    connect(add_amount_, &QLineEdit::returnPressed, add_button, &QPushButton::click);

    // The query boxes' first values go with the list's first query.
    run([this] { return load_pending_window(form_, today_); });
    // A notice rebuilds the list for the query in force and leaves the mode alone. The callback
    // uses `this`, so live_ must not outlast the window's other members.
    live_ = std::make_unique<LiveList>(std::vector<QString>{db::pending::table}, [this] {
        run([&] { return refresh_pending_list(form_, today_); });
    });
    add_amount_->setFocus();
}

// The model reads form_, which goes before QWidget's destructor hides a shown list.
PendingWindow::~PendingWindow() {
    // live_ goes first, so that no notice can reach a window that is being taken down, and the
    // view goes before the model it shows. Deleting a child takes it off its parent's list, so Qt
    // does not delete either of them a second time.
    live_.reset();
    delete list_;
    delete model_;
}

// The days box, the date boxes, the invoice and the note are left as the user has them. Writing
// another day into from_ or to_ here would fire dateChanged and start a query from within the
// update.
void PendingWindow::copy_in() {
    model_->refill(form_.titles);
    ui::set_live_text(totals_, form_.totals_text);
    ui::set_items(search_, form_.search_categories, form_.search_category);
    ui::set_items(add_category_, form_.add_categories, form_.add_category, false);
    ui::set_text(split_code_, form_.split_code_text);
    // indexOf gives -1 for a kind that is not in the list; max turns that into 0, the first kind,
    // where -1 would leave the box blank. setCurrentIndex does not send activated, so
    // choose_add_kind is not called again.
    add_kind_->setCurrentIndex(std::max(0, int(kPendingKinds.indexOf(form_.add_kind))));
    ui::set_text(add_amount_, form_.add_amount_text);
}

// Amount and days are handed over as typed, without parsing or checks here. Of the query only
// show_settled comes from a widget; the list, the titles and the totals are results and are not
// touched.
void PendingWindow::copy_out() {
    form_.query.show_settled = show_settled_->isChecked();
    form_.days_text = days_->text();
    form_.from = from_->date();
    form_.to = to_->date();
    form_.split_code_text = split_code_->text();
    form_.search_category = search_->currentText();
    form_.add_date = add_date_->date();
    form_.add_remind = add_remind_->isChecked();
    form_.add_remind_date = add_remind_date_->date();
    form_.add_invoice = add_invoice_->text();
    form_.add_kind = add_kind_->currentText();
    form_.add_category = add_category_->currentText();
    form_.add_amount_text = add_amount_->text();
    form_.add_note = add_note_->text();
}

// Common path of the query controls: the mode goes in as an argument, while the values that belong
// to it, such as the days text or the two dates, travel in form_.
void PendingWindow::run_query(PendingQuery mode) {
    run([&] { return choose_pending_query(form_, mode, today_); });
}

// Runs the due query first, so that the rows searched are those of the new list, then looks for
// the id row by row. If the item is not found, the due list stays on show and no row is selected
// here.
bool PendingWindow::show_due(qint64 id) {
    run_query(PendingQuery::Due);
    for (int row = 0; row < form_.list.row_count(); ++row) {
        if (form_.list.id(row) != id) continue;
        list_->selectRow(row);
        // QTableView::scrollTo ignores an index in a hidden column, so it gets the category column
        // and not the id.
        list_->scrollTo(model_->index(row, kPendingCategory), QAbstractItemView::PositionAtCenter);
        list_->setFocus();
        return true;
    }
    return false;
}

// Only the column is passed; whether the order flips depends on the sort kept in form_.
void PendingWindow::header_clicked(int column) {
    run([&] { return sort_pending_by(form_, column, today_); });
}

// Focus returns to the amount box whether or not the item was stored, ready for the next amount or
// a correction.
void PendingWindow::add_clicked() {
    run([&] { return add_pending_item(form_, today_); });
    add_amount_->setFocus();
}

// The rows are read from the view inside the lambda and passed as indexes into form_.list. The
// settling time is the clock's at this moment, because today_ is a day without a time.
void PendingWindow::settle_selected() {
    run([&] { return settle_items(form_, ui::selected_rows(list_), clock_now(), today_); });
}

// Takes the whole selection, unlike the split, related and edit actions, which work on the current
// row alone.
void PendingWindow::cancel_selected() {
    run([&] { return cancel_settlement(form_, ui::selected_rows(list_), today_); });
}

// open_split_window takes form_ as const, so it is called without run. It gives an id, not a row,
// so the split window keeps its item even if a live refresh reorders the list meanwhile. When no
// id comes back the message has already been shown.
void PendingWindow::split_current() {
    const auto id = open_split_window(form_, ui::current_row(list_));
    if (!id) return;
    SplitWindow split(*id, this);
    split.set_today(today_);
    if (split.exec() == QDialog::Accepted) {
        run([&] { return refresh_pending_list(form_, today_); });
    }
}

void PendingWindow::show_related() {
    run([&] { return show_related_splits(form_, ui::current_row(list_), today_); });
}

// As with the split, the target holds the item's id and status from before the edit window opens,
// so it does not depend on the row staying where it was. A cancelled edit leaves the list as it
// is.
void PendingWindow::modify_current() {
    const auto target = modify_pending(form_, ui::current_row(list_));
    if (!target) return;
    PendingEditWindow edit(*target, this);
    if (edit.exec() == QDialog::Accepted) {
        run([&] { return refresh_pending_list(form_, today_); });
    }
}

// The confirmation is asked inside delete_pending_items, so the menu and the list's keys can both
// call this without a question of their own.
void PendingWindow::delete_selected() {
    run([&] { return delete_pending_items(form_, ui::selected_rows(list_), today_); });
}

}  // namespace tw

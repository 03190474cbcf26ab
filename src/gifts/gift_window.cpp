/*
 * Runs the gift register: a list of gifts, a group that chooses which of them are listed and a
 * group for entering a new one, all mirrored in form_. Typed values go to the form through
 * copy_out, a form function works on them, and copy_in writes the outcome back to the widgets; as
 * it overwrites the input boxes too, typed values have to be taken first. The windows for editing
 * a gift, for types and for the address book are followed by the same list refresh as commits seen
 * by live_. Closing the window also refreshes the ledger list.
 */
#include "gifts/gift_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStringListModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "books/ledger_refresh.h"
#include "contacts/contact_window.h"
#include "gifts/gift_balance_window.h"
#include "gifts/gift_edit_window.h"
#include "gifts/gift_type_window.h"
#include "printing/print_preview_window.h"
#include "store/clock.h"
#include "store/tables.h"
#include "ui/controls.h"
#include "ui/list_columns.h"
#include "ui/rows_model.h"

namespace tw {
namespace {

QToolButton* plus_button(QWidget* parent, const QString& name, const QString& hint) {
    return ui::tool_button(parent, QStringLiteral("+"), name, hint);
}

// Lays widgets out in one row where only the first one stretches: in {type_, add_type} the box
// takes the spare width and the "+" button keeps its size. The first is recognised by comparing
// pointers, so a widget must not be listed twice.
QHBoxLayout* row_of(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    for (QWidget* w : widgets) row->addWidget(w, w == *widgets.begin() ? 1 : 0);
    return row;
}

}  // namespace

GiftWindow::GiftWindow(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("礼尚往来"));
    // The main window's height, left and top.
    QWidget* main = parent ? parent->window() : nullptr;
    // At least 460 high: a main window of 400 gives 460, one of 900 gives 900. Without a parent
    // the height is 560 and the position is left to the system.
    resize(760, main ? std::max(main->height(), 460) : 560);
    if (main) move(main->pos());

    model_ = new ui::RowsModel(
        this, [this] { return int(form_.rows.size()); },
        [this](int row, int column) { return form_.rows[size_t(row)].cells().value(column); });
    // The first entry belongs to column 0, which is hidden at the end of the constructor but still
    // counts, so the visible columns start with the second entry.
    model_->set_alignments({Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft,
                            Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignLeft,
                            Qt::AlignRight, Qt::AlignLeft});
    list_ = ui::report_view(this, QStringLiteral("礼尚往来列表"), QStringLiteral("gifts"), model_);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);

    // The group "查询".
    auto* query = new QGroupBox(QStringLiteral("查询"), this);
    auto* all = ui::push_button(query, QStringLiteral("所有类别"), QStringLiteral("all"));
    auto* received = ui::push_button(query, QStringLiteral("收礼"), QStringLiteral("received"));
    auto* given = ui::push_button(query, QStringLiteral("送礼"), QStringLiteral("given"));
    from_ = new QDateEdit(query);
    from_->setObjectName(QStringLiteral("from"));
    to_ = new QDateEdit(query);
    to_->setObjectName(QStringLiteral("to"));
    for (QDateEdit* d : {from_, to_}) {
        d->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
        d->setCalendarPopup(true);
    }
    search_text_ = ui::line_edit(query, QStringLiteral("姓名"), QStringLiteral("search_text"));
    // The box's focus events decide whether 查找 can be pressed; see eventFilter.
    search_text_->installEventFilter(this);
    search_ = ui::push_button(query, QStringLiteral("查找"), QStringLiteral("search"));
    search_->setEnabled(false);
    auto* print = ui::push_button(query, QStringLiteral("打印"), QStringLiteral("print"));
    print->setToolTip(QStringLiteral("打印列表"));
    connect(print, &QPushButton::clicked, this,
            [this] { print_list(this, print_table_of(*list_, QStringLiteral("gifts"))); });
    auto* balance = ui::push_button(query, QStringLiteral("人情往来"), QStringLiteral("balance"));
    connect(balance, &QPushButton::clicked, this, [this] {
        GiftBalanceWindow window(this);
        window.exec();
    });
    // With auto-default off, none of these buttons takes over Enter when focused, and 添加 below
    // remains the dialog's default button.
    for (QPushButton* b : {all, received, given, search_, print, balance}) b->setAutoDefault(false);
    auto* q = new QGridLayout(query);
    q->setVerticalSpacing(4);
    q->addLayout(row_of({all, received, given}), 0, 0, 1, 3);
    q->addWidget(ui::caption(QStringLiteral("从："), from_, query), 1, 0);
    q->addWidget(from_, 1, 1, 1, 2);
    q->addWidget(ui::caption(QStringLiteral("到："), to_, query), 2, 0);
    q->addWidget(to_, 2, 1, 1, 2);
    q->addWidget(ui::caption(QStringLiteral("姓名："), search_text_, query), 3, 0);
    q->addWidget(search_text_, 3, 1);
    q->addWidget(search_, 3, 2);
    q->addWidget(balance, 4, 1);
    q->addWidget(print, 4, 2);

    // The group "添加".
    auto* add = new QGroupBox(QStringLiteral("添加"), this);
    direction_ = ui::combo_box(add, QStringLiteral("类别"), QStringLiteral("direction"));
    direction_->addItems(kGiftDirections);
    type_ = ui::combo_box(add, QStringLiteral("类型"), QStringLiteral("type"), true);
    type_->lineEdit()->setMaxLength(ui::kTextLimit);
    auto* add_type = plus_button(add, QStringLiteral("add_type"), QStringLiteral("类型管理"));
    date_ = new QDateTimeEdit(add);
    date_->setObjectName(QStringLiteral("date"));
    date_->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    date_->setCalendarPopup(true);
    person_ = ui::combo_box(add, QStringLiteral("姓名"), QStringLiteral("person"), true);
    person_->lineEdit()->setMaxLength(ui::kTextLimit);
    // The address book can be long: a plain list of names is far cheaper than items, and
    // the box is not sized by the longest of them.
    person_->setModel(new QStringListModel(person_));
    person_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    person_->setMinimumContentsLength(8);
    auto* add_person = plus_button(add, QStringLiteral("add_person"), QStringLiteral("通讯录"));
    relationship_ =
        ui::combo_box(add, QStringLiteral("往来关系"), QStringLiteral("relationship"), true);
    relationship_->lineEdit()->setMaxLength(ui::kTextLimit);
    cash_ = ui::line_edit(add, QStringLiteral("礼金"), QStringLiteral("cash"));
    present_ = ui::line_edit(add, QStringLiteral("礼品"), QStringLiteral("present"));
    value_ = ui::line_edit(add, QStringLiteral("礼品价值"), QStringLiteral("value"));
    // As in the edit window, the note has no practical length limit, unlike the type, name and
    // relationship boxes.
    note_ = ui::line_edit(add, QStringLiteral("说明"), QStringLiteral("note"),
                          std::numeric_limits<int>::max());
    auto* add_button = ui::push_button(add, QStringLiteral("添 加"), QStringLiteral("add"));
    add_button->setAccessibleName(QStringLiteral("添加"));
    add_button->setDefault(true);
    auto* a = new QGridLayout(add);
    a->setVerticalSpacing(4);
    a->addWidget(ui::caption(QStringLiteral("类别："), direction_, add), 0, 0);
    a->addWidget(direction_, 0, 1);
    a->addWidget(ui::caption(QStringLiteral("类型："), type_, add), 0, 2);
    a->addLayout(row_of({type_, add_type}), 0, 3);
    a->addWidget(ui::caption(QStringLiteral("日期："), date_, add), 0, 4);
    a->addWidget(date_, 0, 5, 1, 2);
    a->addWidget(ui::caption(QStringLiteral("姓名："), person_, add), 1, 0);
    a->addLayout(row_of({person_, add_person}), 1, 1);
    a->addWidget(ui::caption(QStringLiteral("往来关系："), relationship_, add), 1, 2);
    a->addWidget(relationship_, 1, 3);
    a->addWidget(ui::caption(QStringLiteral("礼金："), cash_, add), 1, 4);
    a->addWidget(cash_, 1, 5);
    a->addWidget(new QLabel(QStringLiteral("元"), add), 1, 6);
    a->addWidget(ui::amount_preview(cash_, add), 1, 7);
    a->addWidget(ui::caption(QStringLiteral("礼品："), present_, add), 2, 0);
    a->addWidget(present_, 2, 1, 1, 3);
    a->addWidget(ui::caption(QStringLiteral("礼品价值："), value_, add), 2, 4);
    a->addWidget(value_, 2, 5);
    a->addWidget(new QLabel(QStringLiteral("元"), add), 2, 6);
    a->addWidget(ui::amount_preview(value_, add), 2, 7);
    a->addWidget(ui::caption(QStringLiteral("说明："), note_, add), 3, 0);
    a->addWidget(note_, 3, 1, 1, 4);
    a->addWidget(add_button, 3, 5, 1, 2);
    a->setColumnStretch(1, 2);
    a->setColumnStretch(3, 2);
    a->setColumnStretch(5, 2);

    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    totals_ = ui::live_label(QStringLiteral("totals"), bar);
    bar->addWidget(totals_, 1);

    // The query group is capped at 236 pixels, so the width gained by enlarging the window goes to
    // the entry group, which also has the stretch.
    query->setMaximumWidth(236);
    direction_->setMaximumWidth(80);
    for (QComboBox* box : {type_, person_, relationship_}) {
        box->setMinimumContentsLength(4);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }
    auto* groups = new QHBoxLayout;
    groups->addWidget(query);
    groups->addWidget(add, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 0);
    layout->setSpacing(4);
    layout->addWidget(list_, 1);
    layout->addWidget(bar);
    layout->addLayout(groups);

    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("修改"), this, &GiftWindow::modify_clicked);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("删除"), this, &GiftWindow::delete_clicked);
    // Keyboard, context menu, menu bar and double click lead to the same two handlers, which work
    // out the affected rows from the list themselves.
    ui::set_list_keys(list_, {[this] { modify_clicked(); }, [this] { delete_clicked(); }, menu_});
    ui::add_menu_bar(layout, menu_, QStringLiteral("操作"));

    setTabOrder(direction_, type_);
    setTabOrder(type_, add_type);
    setTabOrder(add_type, date_);
    setTabOrder(date_, person_);
    setTabOrder(person_, add_person);
    setTabOrder(add_person, relationship_);
    setTabOrder(relationship_, cash_);
    setTabOrder(cash_, present_);
    setTabOrder(present_, value_);
    setTabOrder(value_, note_);
    setTabOrder(note_, add_button);

    connect(all, &QPushButton::clicked, this, [this] { run_query(GiftQuery::All); });
    connect(received, &QPushButton::clicked, this, [this] { run_query(GiftQuery::Received); });
    connect(given, &QPushButton::clicked, this, [this] { run_query(GiftQuery::Given); });
    connect(search_, &QPushButton::clicked, this, [this] { run_query(GiftQuery::NameSearch); });
    connect(search_text_, &QLineEdit::returnPressed, this,
            [this] { run_query(GiftQuery::NameSearch); });
    // A change to either date lists the range at once. These connections exist before the first
    // load, so copy_in has to block the signals when it sets the dates itself.
    connect(from_, &QDateEdit::dateChanged, this, [this] { run_query(GiftQuery::DateRange); });
    connect(to_, &QDateEdit::dateChanged, this, [this] { run_query(GiftQuery::DateRange); });
    connect(add_button, &QPushButton::clicked, this, &GiftWindow::add_clicked);
    connect(add_type, &QToolButton::clicked, this, &GiftWindow::open_types);
    connect(add_person, &QToolButton::clicked, this, &GiftWindow::open_address_book);
    connect(person_, &QComboBox::activated, this, &GiftWindow::person_chosen);
    connect(list_, &QTableView::doubleClicked, this, &GiftWindow::modify_clicked);
    connect(list_, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->exec(list_->viewport()->mapToGlobal(pos)); });
    connect(list_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { run([&] { return sort_gifts_by(form_, column); }); });

    // Set before the load, whose copy_in puts this date in the box. It holds the time of day as
    // well, though the box shows only the day.
    form_.add.date = clock_now();
    load([this] { return load_gift_list(form_, clock_today()); });
    live_ = std::make_unique<LiveList>(std::vector<QString>{db::gifts::table}, [this] {
        // Uses run, not load, so that a half-typed gift reaches the form before copy_in rewrites
        // the boxes. The selection is restored by gift id, because the refresh may move or remove
        // rows.
        ui::refresh_keeping_selection(
            list_, [this](int row) { return QString::number(form_.rows.id(size_t(row))); },
            [this] { run([&] { return refresh_gift_list(form_); }); });
    });
    list_->setColumnHidden(0, true);
    ui::fit_columns(list_);
    direction_->setFocus();
}

void GiftWindow::copy_in() {
    model_->refill(form_.headers);
    ui::set_live_text(totals_, form_.totals_line);
    // setDate emits dateChanged, which would start a DateRange query from within the display of
    // another one: after 所有类别, showing the period's dates would at once replace the full list by a
    // date query.
    for (QDateEdit* d : {from_, to_}) d->blockSignals(true);
    from_->setDate(form_.from);
    to_->setDate(form_.to);
    for (QDateEdit* d : {from_, to_}) d->blockSignals(false);
    ui::set_text(search_text_, form_.search_text);
    // The focus test keeps 查找 usable when a refresh arrives while the user is in a still empty
    // search box; search_enabled alone is updated only on leaving it.
    search_->setEnabled(form_.search_enabled || search_text_->hasFocus());

    const GiftFields& f = form_.add;
    ui::set_items(direction_, kGiftDirections, f.direction, false);
    ui::set_items(type_, form_.types, f.type, false);
    if (!f.type.isEmpty()) type_->setEditText(f.type);  // a typed type stays after a refresh
    ui::set_items(person_, form_.names, f.person);
    // Written even when empty, unlike the type above, so that an empty name in the form clears the
    // box instead of leaving a listed name in it.
    person_->setEditText(f.person);
    ui::set_items(relationship_, f.relationship_items, f.relationship);
    relationship_->setEditText(f.relationship);
    date_->setDateTime(f.date);
    ui::set_text(cash_, f.cash_text);
    ui::set_text(present_, f.present);
    ui::set_text(value_, f.value_text);
    ui::set_text(note_, f.note);
}

// Covers both groups, since copy_in rewrites all of these widgets. An input added to copy_in but
// forgotten here would lose its typed value at the next refresh. Rows, types and names are not
// taken, as they only flow from the form to the window.
void GiftWindow::copy_out() {
    form_.from = from_->date();
    form_.to = to_->date();
    form_.search_text = search_text_->text();
    GiftFields& f = form_.add;
    f.direction = direction_->currentText();
    f.type = type_->currentText();
    f.date = date_->dateTime();
    f.person = person_->currentText();
    f.relationship = relationship_->currentText();
    f.cash_text = cash_->text();
    f.present = present_->text();
    f.value_text = value_->text();
    f.note = note_->text();
}

void GiftWindow::run_query(GiftQuery query) {
    run([&] {
        // The kind of query is stored in the form and not passed along, so refreshes started
        // elsewhere, by live_ or after an edit, find the last choice there.
        form_.query = query;
        return refresh_gift_list(form_);
    });
}

void GiftWindow::add_clicked() {
    run([&] { return add_gift(form_); });
}

void GiftWindow::modify_clicked() {
    copy_out();
    const QModelIndex current = list_->currentIndex();
    // Without a current row -1 is passed, and modify_gift decides what to do. It returns the id of
    // the gift to edit, or 0 when no edit window is to open.
    const qint64 id = modify_gift(form_, current.isValid() ? current.row() : -1);
    if (id == 0) return;
    GiftEditWindow edit(id, this);
    edit.exec();
    // Refreshes whether or not the edit was saved, because the address book can be opened from the
    // edit window and names may have changed there.
    run([&] { return refresh_gift_list(form_); });
}

void GiftWindow::delete_clicked() {
    std::vector<int> rows;
    // Selected rows come in no dependable order; sorted, a selection of 5, 2, 3 reaches
    // delete_gifts as 2, 3, 5. These are positions in form_.rows, not ids, so they hold only until
    // the next refresh. With nothing selected the vector is empty and is still passed on.
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    run([&] { return delete_gifts(form_, rows); });
}

void GiftWindow::person_chosen() {
    copy_out();
    // The form may change several fields for the chosen name, among them the relationship and the
    // items offered for it, so the whole form is shown again. When it reports false, the boxes
    // stay as typed.
    if (choose_gift_person(form_.add)) copy_in();
}

void GiftWindow::open_types() {
    copy_out();
    // The callback runs after each successful save in the type window, thus while the user is
    // still typing there, and the refresh brings the new types to the 类型 box behind it. Capturing
    // this is fine, as the type window is a local that ends before this method does.
    GiftTypeWindow types(this, [this] { run([&] { return refresh_gift_list(form_); }); });
    types.exec();
}

void GiftWindow::open_address_book() {
    copy_out();
    ContactWindow contacts(this);
    // Blocks until the address book is closed, so the refresh below reads the names as they are
    // afterwards.
    contacts.exec();
    // New contacts appear in the 姓名 box.
    run([&] { return refresh_gift_list(form_); });
}

// QDialog comes through here for accept, reject, Escape and the close button alike, so one
// override covers each way of leaving.
void GiftWindow::done(int result) {
    QDialog::done(result);
    refresh_ledger_list();  // gifts changed ledger entries
}

// 查找 is enabled as soon as the search box gets the focus, and on leaving stays so only if there is
// text: "张" keeps it on, an empty box turns it off. The result is also kept in form_ for the next
// copy_in. The events are only observed, and go on to the base class.
bool GiftWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == search_text_) {
        if (event->type() == QEvent::FocusIn) search_->setEnabled(true);
        if (event->type() == QEvent::FocusOut) {
            form_.search_enabled = !search_text_->text().isEmpty();
            search_->setEnabled(form_.search_enabled);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returns false and leaves the selection alone when the gift is not among the listed rows, for
// instance because the current query excludes it.
bool GiftWindow::select_id(qint64 id) {
    const int row = form_.rows.index_of(id);
    if (row < 0) return false;
    list_->selectRow(row);
    // Column 1 is used because column 0 is hidden, and a table view does not scroll to a hidden
    // cell.
    list_->scrollTo(list_->model()->index(row, 1), QAbstractItemView::PositionAtCenter);
    return true;
}

}  // namespace tw

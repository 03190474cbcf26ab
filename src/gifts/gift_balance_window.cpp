/*
 * Shows the gifts added up per person, the received gifts still to return and one person's history
 * in three tables fed from a single form struct. The constructor builds the widgets, loads the
 * form and then starts listening for commits. After that a click, a header sort or an outside
 * change calls a form function that rewrites form_, and copy_in brings the widgets in line with
 * it. The table models get callbacks that index the vectors in form_, so a change to those vectors
 * has to be followed by a refill. Both tabs share one totals label and one history table.
 */
#include "gifts/gift_balance_window.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "store/tables.h"
#include "ui/controls.h"
#include "ui/list_columns.h"
#include "ui/rows_model.h"

namespace tw {
GiftBalanceWindow::GiftBalanceWindow(QWidget* parent, QDate today) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("人情往来"));
    resize(900, 640);

    const QString format = QStringLiteral("yyyy年M月d日");
    // Neither date box is connected to a query: a typed date counts only once 查询 is pressed,
    // unlike in the gift window, where a changed date lists at once.
    from_ = ui::date_edit(this, QStringLiteral("从"), QStringLiteral("from"), format);
    to_ = ui::date_edit(this, QStringLiteral("到"), QStringLiteral("to"), format);
    auto* query = ui::push_button(this, QStringLiteral("查询"), QStringLiteral("query"));
    query->setDefault(true);
    auto* all = ui::push_button(this, QStringLiteral("全部"), QStringLiteral("all"));
    // In a dialog an auto-default button takes over Enter while it has focus; switched off here,
    // 查询 stays the default button.
    all->setAutoDefault(false);
    auto* period = new QHBoxLayout;
    period->addWidget(ui::caption(QStringLiteral("从："), from_, this));
    period->addWidget(from_);
    period->addWidget(ui::caption(QStringLiteral("到："), to_, this));
    period->addWidget(to_);
    period->addWidget(query);
    period->addWidget(all);
    period->addStretch();

    // Amount columns (and the count) are right-aligned.
    people_model_ = new ui::RowsModel(
        this, [this] { return int(form_.people.size()); },
        [this](int row, int column) { return form_.people[size_t(row)].cells().value(column); });
    // Entries go by column position, 姓名 to 往来次数; reordering the titles or cells() needs the same
    // change here.
    people_model_->set_alignments({Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,
                                   Qt::AlignRight, Qt::AlignRight, Qt::AlignRight});
    people_model_->refill(form_.headers);
    people_ = ui::report_view(this, QStringLiteral("人情往来列表"), QStringLiteral("people"),
                              people_model_, false);
    // value(column) gives an empty string for a column beyond cells(), but the row is used
    // unchecked, so the row count must come from the same vector.
    owed_model_ = new ui::RowsModel(
        this, [this] { return int(form_.owed.size()); },
        [this](int row, int column) { return form_.owed[size_t(row)].cells().value(column); });
    owed_model_->set_alignments({Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight,
                                 Qt::AlignLeft, Qt::AlignRight});
    owed_model_->refill(kOwedColumnTitles);
    owed_ = ui::report_view(this, QStringLiteral("待回礼列表"), QStringLiteral("owed"), owed_model_,
                            false);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->setAccessibleName(QStringLiteral("人情往来或待回礼"));
    tabs_->addTab(people_, QStringLiteral("人情往来"));
    tabs_->addTab(owed_, QStringLiteral("待回礼"));
    totals_ = ui::live_label(QStringLiteral("totals"), this);
    totals_->setWordWrap(true);

    history_model_ = new ui::RowsModel(
        this, [this] { return int(form_.history.size()); },
        [this](int row, int column) { return form_.history_cells(size_t(row)).value(column); });
    history_model_->set_alignments({Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight,
                                    Qt::AlignLeft, Qt::AlignRight});
    history_model_->refill(kHistoryColumnTitles);
    history_ = ui::report_view(this, QStringLiteral("往来明细"), QStringLiteral("history"),
                               history_model_, false);
    history_->setMaximumHeight(180);
    history_caption_ = ui::caption(QStringLiteral("往来明细："), history_, this);
    history_totals_ = ui::live_label(QStringLiteral("history_totals"), this);
    history_totals_->setWordWrap(true);

    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("查看往来明细"), this, &GiftBalanceWindow::show_history);
    for (QTableView* list : {people_, owed_}) {
        // The empty second slot is where the gift window passes its delete action; nothing can be
        // deleted from these lists.
        ui::set_list_keys(list, {[this] { show_history(); }, {}, menu_});
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // The point arrives in viewport coordinates, so it is mapped through the viewport; mapping
        // it through the list would be off by the header.
        connect(list, &QTableView::customContextMenuRequested, this,
                [this, list](const QPoint& p) { menu_->popup(list->viewport()->mapToGlobal(p)); });
        connect(list, &QTableView::doubleClicked, this, &GiftBalanceWindow::show_history);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    ui::add_menu_bar(layout, menu_, QStringLiteral("操作"));
    layout->addLayout(period);
    layout->addWidget(tabs_, 1);
    layout->addWidget(totals_);
    layout->addWidget(history_caption_);
    layout->addWidget(history_);
    layout->addWidget(history_totals_);

    setTabOrder(from_, to_);
    setTabOrder(to_, query);
    setTabOrder(query, all);
    setTabOrder(all, tabs_);
    setTabOrder(tabs_, people_);
    setTabOrder(people_, owed_);
    setTabOrder(owed_, history_);

    connect(query, &QPushButton::clicked, this,
            [this] { run([this] { return query_gift_balance(form_); }); });
    connect(all, &QPushButton::clicked, this,
            [this] { run([this] { return query_all_gifts(form_); }); });
    // Connected only after the tabs and totals_ exist: the first addTab already emits
    // currentChanged, and totals_ would still be null in show_totals.
    connect(tabs_, &QTabWidget::currentChanged, this, &GiftBalanceWindow::show_totals);
    // Only the order changes: dates typed but not queried go back to the listed period.
    connect(people_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { load([&] { return sort_gift_balance_by(form_, column); }); });

    load([&] { return load_gift_balance(form_, today); });
    // Over the listed period, as a sort reads it.
    live_ = std::make_unique<LiveList>(std::vector<QString>{db::gifts::table}, [this] {
        // Rows can move in a reread, so a selected gift is found again by its id. The two calls
        // are nested so that one reread serves both lists.
        ui::refresh_keeping_selection(
            owed_, [this](int row) { return QString::number(form_.owed[size_t(row)].id); },
            [this] {
                // A person has no id; the blank-free key still matches when the shown spelling
                // changes from "张三" to "张 三".
                ui::refresh_keeping_selection(
                    people_, [this](int row) { return form_.people[size_t(row)].key; },
                    [this] { load([&] { return reread_gift_balance(form_); }); });
            });
    });
    for (QTableView* list : {people_, owed_, history_}) ui::fit_columns(list);
    people_->setFocus();
}

void GiftBalanceWindow::copy_in() {
    people_model_->refill(form_.headers);
    owed_model_->refill(kOwedColumnTitles);
    history_model_->refill(kHistoryColumnTitles);
    ui::set_live_text(history_totals_, form_.history_line);
    // No signals need blocking here, because nothing in this window listens to dateChanged.
    from_->setDate(form_.from);
    to_->setDate(form_.to);
    show_totals();
}

// The two dates are the only input the form takes from widgets; everything else in it is a result.
void GiftBalanceWindow::copy_out() {
    form_.from = from_->date();
    form_.to = to_->date();
}

// Index 1 is 待回礼, the tab added second. Called on a tab change and at the end of copy_in, so the
// label fits both the tab and the latest figures.
void GiftBalanceWindow::show_totals() {
    ui::set_live_text(totals_, tabs_->currentIndex() == 1 ? form_.owed_line : form_.totals_line);
}

void GiftBalanceWindow::show_history() {
    const bool owed = tabs_->currentIndex() == 1;
    const int row = ui::current_row(owed ? owed_ : people_);
    // A row of -1 means no current row; the upper bound also turns away a row the vector no longer
    // has.
    if (row < 0 || size_t(row) >= (owed ? form_.owed.size() : form_.people.size())) return;
    // Copied out of the vector, so the name stays valid whatever the load does to form_.
    const QString person = owed ? form_.owed[size_t(row)].person : form_.people[size_t(row)].person;
    load([&] { return load_gift_history(form_, person); });
}

}  // namespace tw

/*
 * Runs the search dialog and lists what was found. copy_in and copy_out move the values between
 * form_ and the controls; a search copies out, runs, refreshes the main list and then shows the
 * result. The listed rows are not stored in one place: the first ones are read live from the main
 * list, the others from form_.hits. form_.ledger_hits marks the border between them, so it must be
 * renewed whenever the main list changes.
 */
#include "ledger/search_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "books/ledger_refresh.h"
#include "ledger/ledger_list.h"
#include "ui/controls.h"
#include "ui/rows_model.h"

namespace tw {

SearchWindow::SearchWindow(QWidget* parent, QDate today,
                           std::function<void(const SearchHit&)> open_hit, const LedgerList* ledger)
    : QDialog(parent), open_hit_(std::move(open_hit)), ledger_(ledger) {
    setModal(true);
    setWindowTitle(QStringLiteral("查找"));
    resize(600, 460);
    // The date boxes start with the current month up to today; the range counts only once by_date
    // is ticked.
    form_.date_from = QDate(today.year(), today.month(), 1);
    form_.date_to = today;

    text_ = ui::line_edit(this, QStringLiteral("查找内容"), QStringLiteral("text"));
    amount_from_ =
        ui::line_edit(this, QStringLiteral("最小金额"), QStringLiteral("amount_from"), 20);
    amount_to_ = ui::line_edit(this, QStringLiteral("最大金额"), QStringLiteral("amount_to"), 20);
    by_date_ = ui::check_box(this, QStringLiteral("按日期"), QStringLiteral("by_date"));
    date_from_ = ui::date_edit(this, QStringLiteral("开始日期"), QStringLiteral("date_from"),
                               QStringLiteral("yyyy-MM-dd"));
    date_to_ = ui::date_edit(this, QStringLiteral("结束日期"), QStringLiteral("date_to"),
                             QStringLiteral("yyyy-MM-dd"));
    side_ = ui::combo_box(this, QStringLiteral("收支"), QStringLiteral("side"));
    account_ = ui::combo_box(this, QStringLiteral("收支方式"), QStringLiteral("account"));
    auto* search = ui::push_button(this, QStringLiteral("查找"), QStringLiteral("search"));
    // Enter starts the search. The close button gives up autoDefault, or it would become the
    // default button while it has the focus.
    search->setDefault(true);
    auto* close = ui::push_button(this, QStringLiteral("关闭"), QStringLiteral("close"));
    close->setAutoDefault(false);
    found_ = ui::live_label(QStringLiteral("查找结果"), this);

    // The model asks these two functions for its rows and texts, so it has no copy of the hits.
    // They use form_ and ledger_ as they are at that moment, and a change there needs a refill.
    model_ = new ui::RowsModel(
        this, [this] { return ledger_rows() + int(form_.hits.size()); },
        [this](int row, int column) {
            const SearchHit h = hit_at(row);
            return column == 0 ? h.where : h.summary;
        });
    hits_ =
        ui::report_view(this, QStringLiteral("找到的记录"), QStringLiteral("hits"), model_, false);
    hits_->horizontalHeader()->setStretchLastSection(true);
    model_->refill({QStringLiteral("位置"), QStringLiteral("内容")});
    hits_->setColumnWidth(0, 90);

    auto* form = new QFormLayout;
    ui::add_row(form, QStringLiteral("查找内容："), text_);
    // The boxes keep their own names (最小金额, 开始日期 …): one caption cannot name two.
    auto* amounts = new QHBoxLayout;
    amounts->addWidget(amount_from_);
    amounts->addWidget(new QLabel(QStringLiteral("到"), this));
    amounts->addWidget(amount_to_);
    form->addRow(new QLabel(QStringLiteral("金额："), this), amounts);
    auto* dates = new QHBoxLayout;
    dates->addWidget(by_date_);
    dates->addWidget(date_from_);
    dates->addWidget(new QLabel(QStringLiteral("到"), this));
    dates->addWidget(date_to_);
    dates->addStretch();
    form->addRow(new QLabel(QStringLiteral("日期："), this), dates);
    ui::add_row(form, QStringLiteral("收支："), side_);
    ui::add_row(form, QStringLiteral("收支方式："), account_);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(found_, 1);
    buttons->addWidget(search);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(hits_, 1);

    // Each call places its second widget right after its first, so the calls have to run along the
    // chain from start to end.
    setTabOrder(text_, amount_from_);
    setTabOrder(amount_from_, amount_to_);
    setTabOrder(amount_to_, by_date_);
    setTabOrder(by_date_, date_from_);
    setTabOrder(date_from_, date_to_);
    setTabOrder(date_to_, side_);
    setTabOrder(side_, account_);
    setTabOrder(account_, search);
    setTabOrder(search, close);
    setTabOrder(close, hits_);

    connect(by_date_, &QCheckBox::toggled, this, [this](bool on) {
        date_from_->setEnabled(on);
        date_to_->setEnabled(on);
    });
    connect(search, &QPushButton::clicked, this, &SearchWindow::search_clicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(hits_, &QTableView::doubleClicked, this, &SearchWindow::open_current);
    ui::set_list_keys(hits_, {[this] { open_current(); }, {}, nullptr});

    // Comes after the controls, the model and the connections are made, because copy_in writes to
    // the input boxes and refills the model.
    load([&] { return load_search_form(store_, form_); });
    text_->setFocus();
}

// Counts the found entries at the top of the list: none without a main list, and none while the
// count is still -1.
int SearchWindow::ledger_rows() const { return ledger_ ? std::max(form_.ledger_hits, 0) : 0; }

// `row` must be within the model's row count. With 3 entries, rows 0 to 2 come from the main list
// and row 4 is form_.hits[1].
SearchHit SearchWindow::hit_at(int row) const {
    const int entries = ledger_rows();
    if (row < entries)
        return {kLedgerSearchPlace, ledger_->id(row), ledger_hit_summary(*ledger_, row)};
    return form_.hits[size_t(row - entries)];
}

void SearchWindow::copy_in() {
    ui::set_text(text_, form_.text);
    ui::set_text(amount_from_, form_.amount_from);
    ui::set_text(amount_to_, form_.amount_to);
    by_date_->setChecked(form_.by_date);
    date_from_->setDate(form_.date_from);
    date_to_->setDate(form_.date_to);
    // Set here as well as in the toggled handler, because setChecked sends no signal when the tick
    // does not change: an unticked box that stays unticked would leave the dates enabled.
    date_from_->setEnabled(form_.by_date);
    date_to_->setEnabled(form_.by_date);
    ui::set_items(side_, form_.side_items, form_.side, false);
    ui::set_items(account_, form_.account_items, form_.account, false);
    model_->refill({QStringLiteral("位置"), QStringLiteral("内容")});
}

// form_.category and form_.book have no control here and keep their values.
void SearchWindow::copy_out() {
    form_.text = text_->text();
    form_.amount_from = amount_from_->text();
    form_.amount_to = amount_to_->text();
    form_.by_date = by_date_->isChecked();
    form_.date_from = date_from_->date();
    form_.date_to = date_to_->date();
    form_.side = side_->currentText();
    form_.account = account_->currentText();
}

void SearchWindow::search_clicked() {
    copy_out();
    if (!run_search(store_, form_)) return;  // told; the list keeps what it showed
    // run_search only sets the list mode, so the main list has to be rebuilt before show_found
    // counts its rows.
    refresh_ledger_list();
    show_found();
    // Selected after show_found, which refills the model.
    if (model_->rowCount() > 0) hits_->selectRow(0);
}

// The main list holds the found entries (an entry changed where it opened may have left it).
void SearchWindow::show_found() {
    // Without a main list the count stays unknown, and the count line leaves the entries out.
    form_.ledger_hits = ledger_ ? ledger_->row_count() : -1;
    copy_in();
    ui::set_live_text(found_, search_hits_text(form_));
}

// Opens the current row where it belongs. An empty open_hit_ is caught first, since calling it
// would throw.
void SearchWindow::open_current() {
    const int row = ui::current_row(hits_);
    if (row < 0 || row >= model_->rowCount() || !open_hit_) return;
    // Worked out before opening, because the opened window may change the main list and move the
    // border between entries and other hits.
    const bool entry = row < ledger_rows();
    open_hit_(hit_at(row));
    if (entry) {
        show_found();
        // The row may have been the last and have left the list: row 4 of 5 becomes row 3 of 4. An
        // emptied list gives -1, which selects nothing.
        hits_->selectRow(std::min(row, model_->rowCount() - 1));
    }
}

}  // namespace tw

/*
 * Shows the diary list with its search box, menu and running clock, and opens the page window from
 * it. Buttons, menu and keys lead to the functions of the diary, which change form_; copy_in then
 * brings the model and the status line in step with it. The list is read again after a page window
 * closes and when the live list reports a change to the diary table.
 */
#include "diary/diary_window.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "diary/diary_page_window.h"
#include "diary/lunar_clock.h"
#include "store/clock.h"
#include "store/tables.h"
#include "store/text.h"
#include "ui/controls.h"
#include "ui/list_columns.h"
#include "ui/rows_model.h"

namespace tw {
namespace {

// The fourth column holds the page's id and is hidden in the constructor.
const QStringList kTitles = {QStringLiteral("序号"), QStringLiteral("标题"), QStringLiteral("日期"),
                             QStringLiteral("编号")};

}  // namespace

DiaryWindow::DiaryWindow(QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("日记本"));
    resize(420, 548);

    auto* write = ui::push_button(this, QStringLiteral("写日记"), QStringLiteral("write"));
    // Push buttons in a dialog are auto-default otherwise, and Enter in the keyword box could then
    // press this one. The same goes for the two search buttons.
    write->setAutoDefault(false);
    clock_ = ui::live_label(QStringLiteral("clock"), this);

    // The model keeps no rows of its own but asks form_ for each cell, so it has to be refilled
    // whenever form_.rows changes. The first column is the position, not the id: row 0 shows 1.
    model_ = new ui::RowsModel(
        this, [this] { return int(form_.rows.size()); },
        [this](int row, int column) {
            const DiaryRow& r = form_.rows[size_t(row)];
            switch (column) {
                case 0:
                    return QString::number(row + 1);
                case 1:
                    return r.title;
                case 2:
                    return date_text(r.date);
                default:
                    return QString::number(r.id);
            }
        });
    model_->set_alignments({Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignLeft});
    model_->refill(kTitles);
    list_ = ui::report_view(this, QStringLiteral("日记列表"), QStringLiteral("pages"), model_);
    list_->setColumnHidden(3, true);
    ui::fit_columns(list_);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    ui::set_list_keys(list_,
                      {[this] { open_page(DiaryPageMode::Edit); }, [this] { delete_clicked(); }});

    auto* bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    status_ = ui::live_label(QStringLiteral("status"), bar);
    bar->addWidget(status_, 1);

    keyword_ = ui::line_edit(this, QStringLiteral("根据关键字搜索"), QStringLiteral("keyword"));
    auto* find = ui::push_button(this, QStringLiteral("查找"), QStringLiteral("find"));
    auto* all = ui::push_button(this, QStringLiteral("所有"), QStringLiteral("all"));
    find->setAutoDefault(false);
    all->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(write);
    top->addWidget(clock_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ui::caption(QStringLiteral("根据关键字搜索："), keyword_, this));
    bottom->addWidget(keyword_, 1);
    bottom->addWidget(find);
    bottom->addWidget(all);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addWidget(bar);
    layout->addLayout(bottom);

    menu_ = new QMenu(this);
    menu_->addAction(QStringLiteral("查看"), this, [this] { open_page(DiaryPageMode::View); });
    menu_->addAction(QStringLiteral("编辑"), this, [this] { open_page(DiaryPageMode::Edit); });
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("删除"), this, &DiaryWindow::delete_clicked);
    ui::add_menu_bar(layout, menu_, QStringLiteral("操作"));

    connect(write, &QPushButton::clicked, this, [this] { open_page(DiaryPageMode::New); });
    connect(find, &QPushButton::clicked, this, [this] {
        // The keyword is taken over only when the search is started, so a refresh in between
        // repeats the last search and not a half-typed word.
        form_.search_text = keyword_->text();
        run([&] { return search_diary(form_); });
    });
    connect(keyword_, &QLineEdit::returnPressed, find, &QPushButton::click);
    connect(all, &QPushButton::clicked, this,
            [this] { run([&] { return list_all_diary(form_); }); });
    connect(list_, &QTableView::doubleClicked, this, [this] { open_page(DiaryPageMode::Edit); });
    connect(list_, &QTableView::customContextMenuRequested, this,
            [this](const QPoint& pos) { menu_->exec(list_->viewport()->mapToGlobal(pos)); });

    timer_ = new QTimer(this);
    // Two ticks a second keep the clock label at most about half a second behind.
    timer_->setInterval(500);
    connect(timer_, &QTimer::timeout, this, &DiaryWindow::tick);
    timer_->start();

    load([this] { return load_diary(form_); });
    // Set up after the first load. The selection is kept by page id rather than by row number,
    // because a page added or deleted elsewhere shifts the rows.
    live_ = std::make_unique<LiveList>(std::vector<QString>{db::diary::table}, [this] {
        ui::refresh_keeping_selection(
            list_, [this](int row) { return QString::number(form_.rows.id(size_t(row))); },
            [this] { run([&] { return refresh_diary(form_); }); });
    });
    // Fills the clock at once instead of leaving it empty until the first timeout.
    tick();
}

void DiaryWindow::tick() { ui::set_live_text(clock_, clock_text(clock_now())); }

void DiaryWindow::copy_in() {
    model_->refill(kTitles);
    // With 12 pages and no search this reads "所有-共有：12 篇日记。"; after a search the first word is
    // "搜索结果".
    ui::set_live_text(status_,
                      (form_.search ? QStringLiteral("搜索结果") : QStringLiteral("所有")) +
                          QStringLiteral("-共有：") + QString::number(form_.rows.size()) +
                          QStringLiteral(" 篇日记。"));
}

void DiaryWindow::open_page(DiaryPageMode mode) {
    DiaryPage page;
    if (mode != DiaryPageMode::New) {
        const QModelIndex current = list_->currentIndex();
        // With no current row -1 is passed, which choose_diary_page refuses with its message, and
        // no window opens.
        if (!choose_diary_page(form_, current.isValid() ? current.row() : -1, mode, page)) return;
    }
    DiaryPageWindow window(page, this);
    window.exec();
    // Refreshed however the window was closed, since the page may have been found changed or
    // deleted even when nothing was saved.
    run([&] { return refresh_diary(form_); });
}

void DiaryWindow::delete_clicked() {
    run([&] { return delete_diary_pages(form_, ui::selected_rows(list_)); });
}

// Selects the page with this id and scrolls it to the middle. Returns false and leaves the
// selection alone when the list doesn't hold it, for example because a search filters it out.
bool DiaryWindow::select_id(qint64 id) {
    const int row = form_.rows.index_of(id);
    if (row < 0) return false;
    list_->selectRow(row);
    list_->scrollTo(list_->model()->index(row, 1), QAbstractItemView::PositionAtCenter);
    return true;
}

}  // namespace tw

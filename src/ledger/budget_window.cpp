/*
 * Shows the budgets of a month in a dialog and saves what is typed into them. The form holds the
 * data: the list's model reads its cells through callbacks and puts typed budgets straight into
 * it, while copy_in and copy_out carry the month and the overall amount between form and boxes.
 * Choosing a month loads the form again and lays unsaved texts back over it. The share column is
 * painted by a delegate that takes its numbers from the model's roles and its warning colour from
 * the window.
 */
#include "ledger/budget_window.h"

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/controls.h"
#include "ui/list_columns.h"
#include "ui/rows_model.h"

namespace tw {
namespace {

// The numbers are positions in the form's cells, so their order must match those cells, the
// alignments and the titles given in copy_in.
enum Column { kCategory, kBudget, kSpent, kRemaining, kShare, kColumns };
constexpr int kPercentRole = Qt::UserRole + 1;  // the share as a number, for the bar
// Kept apart from the percentage, which is rounded: a share shown as 100% can already be over.
constexpr int kOverRole = Qt::UserRole + 2;

// The share column: its text over a thin bar. The text keeps the row's colour on the list's
// background, so it stays readable however full the bar is; a screen reader and a copy of the
// row get the same words.
class ShareBar : public QStyledItemDelegate {
  public:
    ShareBar(QObject* parent, const BudgetWindow* window)
        : QStyledItemDelegate(parent), window_(window) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QVariant percent = index.data(kPercentRole);
        if (!percent.isValid()) return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The style draws the background and selection with the text taken out; the text is
        // painted last, above the bar, and would otherwise appear twice.
        opt.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const bool over = index.data(kOverRole).toBool();
        const bool selected = opt.state & QStyle::State_Selected;
        const QRect area = opt.rect.adjusted(4, 2, -4, -3);
        const QRect bar(area.left(), area.bottom() - 4, area.width(), 5);
        painter->save();
        painter->setPen(opt.palette.color(QPalette::Mid));
        painter->setBrush(opt.palette.base());
        painter->drawRect(bar.adjusted(0, 0, -1, -1));
        // Capped at the full width: 63% of a 200 pixel bar fills 126 pixels, 150% fills all 200.
        const int filled = bar.width() * std::min(100, percent.toInt()) / 100;
        painter->fillRect(QRect(bar.left(), bar.top(), filled, bar.height()),
                          over ? window_->over_colour() : QColor(0x27, 0xAE, 0x60));
        // Selection wins over the warning colour, which is chosen to suit the list's background
        // and not the highlight.
        painter->setPen(selected ? opt.palette.color(QPalette::HighlightedText)
                        : over   ? window_->over_colour()
                                 : opt.palette.color(QPalette::Text));
        painter->drawText(QRect(area.left(), area.top(), area.width(), area.height() - 6),
                          Qt::AlignCenter, text);
        painter->restore();
    }

  private:
    const BudgetWindow* window_;
};

}  // namespace

BudgetWindow::BudgetWindow(QWidget* parent, QDate month) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("预算"));
    resize(640, 480);
    form_.month = month;

    month_ = ui::date_edit(this, QStringLiteral("月份"), QStringLiteral("month"),
                           QStringLiteral("yyyy年MM月"));
    overall_ = ui::line_edit(this, QStringLiteral("每月总预算"), QStringLiteral("overall"), 20);
    overall_use_ = ui::live_label(QStringLiteral("本月总计"), this);

    model_ = new ui::RowsModel(
        this, [this] { return int(form_.rows.size()); },
        [this](int row, int column) { return form_.list_cells(size_t(row)).value(column); });
    model_->set_alignments(
        {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignCenter});
    // Typed budgets are kept as text here and read as amounts only when saving.
    model_->set_editable({kBudget}, [this](int row, int, const QString& text) {
        form_.set_budget_text(size_t(row), text);
    });
    // The warning colour covers the whole row, the percentage only the share column. A row without
    // a budget gives no percentage, which ShareBar takes as the sign to draw no bar.
    model_->set_role_data([this](int row, int column, int role) -> QVariant {
        const BudgetRow& r = form_.rows[size_t(row)];
        if (role == Qt::ForegroundRole && r.over()) return QBrush(over_colour());
        if (role == kOverRole) return r.over();
        if (role == kPercentRole && column == kShare && r.has_budget()) return r.percent_used();
        return {};
    });
    list_ = ui::report_view(this, QStringLiteral("各类别预算"), QStringLiteral("budgets"), model_,
                            false);
    // Cells, not rows: the arrow keys reach the 预算 column, and typing there edits it.
    list_->setSelectionBehavior(QAbstractItemView::SelectItems);
    list_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // A view does not take ownership of a column's delegate; the list, as its parent, deletes it.
    list_->setItemDelegateForColumn(kShare, new ShareBar(list_, this));
    list_->verticalHeader()->setDefaultSectionSize(30);  // room for the bar under the text
    list_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    save_ = ui::push_button(this, QStringLiteral("保存"), QStringLiteral("save"));
    save_->setDefault(true);
    auto* close = ui::push_button(this, QStringLiteral("关闭"), QStringLiteral("close"));
    // A dialog's auto-default button becomes the default one when it has the focus; turning that
    // off here leaves Enter with the save button.
    close->setAutoDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(ui::caption(QStringLiteral("月份："), month_, this));
    top->addWidget(month_);
    top->addSpacing(16);
    top->addWidget(ui::caption(QStringLiteral("每月总预算："), overall_, this));
    top->addWidget(overall_);
    top->addWidget(ui::amount_preview(overall_, this));
    top->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(overall_use_, 1);
    buttons->addWidget(save_);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(new QLabel(
        QStringLiteral("各类别预算（在“预算”一栏输入，每月相同，空着表示不设）："), this));
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    setTabOrder(month_, overall_);
    setTabOrder(overall_, list_);
    setTabOrder(list_, save_);
    setTabOrder(save_, close);

    connect(month_, &QDateEdit::dateChanged, this, &BudgetWindow::month_chosen);
    connect(save_, &QPushButton::clicked, this, &BudgetWindow::save_clicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    load([&] { return load_budgets(form_); });
    month_->setFocus();
    // Up and Down step the month at once.
    month_->setCurrentSection(QDateTimeEdit::MonthSection);
}

// Judged by the list's own background, on a scale of 0 to 255. It needs list_, so the model may
// ask for it only once there are rows, which come after the list is built.
QColor BudgetWindow::over_colour() const {
    // A dark skin gets a light red, a light one a dark red: both stay readable.
    return list_->palette().color(QPalette::Base).lightness() < 128 ? QColor(0xFF, 0x6B, 0x5E)
                                                                    : QColor(0xC0, 0x00, 0x00);
}

void BudgetWindow::copy_in() {
    {
        // The form holds the first of the month while the box may hold another day, such as the
        // 15th; setting it unblocked would announce a change and run month_chosen again.
        QSignalBlocker block(month_);
        month_->setDate(form_.month);
    }
    ui::set_text(overall_, form_.overall_text);
    ui::set_live_text(overall_use_, form_.overall_line());
    model_->refill({QStringLiteral("类别"), QStringLiteral("预算"), QStringLiteral("已用"),
                    QStringLiteral("剩余"), QStringLiteral("已用比例")});
}

void BudgetWindow::copy_out() {
    form_.month = month_->date();
    form_.overall_text = overall_->text();  // the 预算 cells went to the form as typed
}

void BudgetWindow::month_chosen() {
    // Amounts typed but not saved stay in their boxes: the budgets are the same every month.
    run([this] {
        // Kept by category and not by row number: categories listed only for their spending differ
        // from month to month, so the same number can mean another category.
        QHash<QString, QString> typed;
        for (size_t i = 0; i < form_.rows.size(); ++i)
            typed.insert(form_.rows[i].category, form_.budget_texts.value(int(i)));
        const QString typed_overall = form_.overall_text;
        const Result loaded = load_budgets(form_);
        for (size_t i = 0; i < form_.rows.size(); ++i)
            if (typed.contains(form_.rows[i].category))
                form_.budget_texts[int(i)] = typed.value(form_.rows[i].category);
        // The load has put the stored overall amount here; this brings the typed one back.
        form_.overall_text = typed_overall;
        return loaded;
    });
}

void BudgetWindow::save_clicked() {
    copy_out();
    // After a refused or failed save the boxes are left alone, so the typed amounts can be
    // corrected or confirmed.
    if (save_budgets(form_)) copy_in();
}

}  // namespace tw

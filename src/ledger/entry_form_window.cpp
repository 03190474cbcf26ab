#include "ledger/entry_form_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "ledger/calculator.h"
#include "ledger/category_window.h"
#include "payment/payment_account_window.h"
#include "store/messenger.h"
#include "ui/controls.h"

namespace tw {

EntryFormWindow::EntryFormWindow(EntryRequest request, QWidget* parent) : QDialog(parent) {
    setModal(true);
    setFixedSize(396, 290);

    date_ = ui::date_edit(this, QStringLiteral("日期"), QStringLiteral("date"),
                          QStringLiteral("yyyy年M月d日"));
    income_ = ui::radio_button(this, QStringLiteral("收入"), QStringLiteral("income"));
    expense_ = ui::radio_button(this, QStringLiteral("支出"), QStringLiteral("expense"));
    auto* sides = new QButtonGroup(this);
    sides->addButton(income_);
    sides->addButton(expense_);

    amount_ = ui::line_edit(this, QStringLiteral("金额"), QStringLiteral("amount"));
    category_ = ui::combo_box(this, QStringLiteral("收支分类"), QStringLiteral("category"));
    add_category_ = ui::tool_button(this, QStringLiteral("+"), QStringLiteral("add_category"),
                                    QStringLiteral("添加分类"));
    payment_ = ui::combo_box(this, QStringLiteral("收支方式"), QStringLiteral("payment"));
    add_payment_ = ui::tool_button(this, QStringLiteral("+"), QStringLiteral("add_payment"),
                                   QStringLiteral("添加收支方式"));

    note_ = new QPlainTextEdit(this);
    note_->setObjectName(QStringLiteral("note"));
    note_->setTabChangesFocus(true);
    note_->installEventFilter(this);

    calculator_ = ui::push_button(this, QStringLiteral("计算器"), QStringLiteral("calculator"));
    calculator_->setAutoDefault(false);
    continuous_ = ui::check_box(this, QStringLiteral("连续记帐"), QStringLiteral("continuous"));
    confirm_ = ui::push_button(this, QStringLiteral("确   定"), QStringLiteral("confirm"));
    confirm_->setToolTip(QStringLiteral("【Enter键】"));
    confirm_->setDefault(true);

    budget_note_ = ui::live_label(QStringLiteral("预算提示"), this);
    budget_note_->setWordWrap(true);
    budget_note_->hide();

    auto* side_label = new QLabel(QStringLiteral("种类："), this);
    auto* side_row = new QHBoxLayout;
    side_row->addWidget(side_label);
    side_row->addWidget(income_);
    side_row->addWidget(expense_);
    side_row->addStretch();
    income_->setAccessibleDescription(QStringLiteral("种类"));
    expense_->setAccessibleDescription(QStringLiteral("种类"));

    auto* grid = new QGridLayout;
    grid->addWidget(ui::caption(QStringLiteral("日期："), date_, this), 0, 0);
    grid->addWidget(date_, 0, 1);
    grid->addLayout(side_row, 0, 2, 1, 2);
    grid->addWidget(ui::caption(QStringLiteral("金额："), amount_, this), 1, 0);
    grid->addWidget(amount_, 1, 1);
    grid->addWidget(ui::amount_preview(amount_, this), 1, 2, 1, 2);
    grid->addWidget(ui::caption(QStringLiteral("收支分类："), category_, this), 2, 0);
    grid->addWidget(category_, 2, 1);
    grid->addWidget(add_category_, 2, 2, Qt::AlignLeft);
    grid->addWidget(ui::caption(QStringLiteral("收支方式："), payment_, this), 3, 0);
    grid->addWidget(payment_, 3, 1);
    grid->addWidget(add_payment_, 3, 2, Qt::AlignLeft);
    grid->addWidget(ui::caption(QStringLiteral("备注："), note_, this), 4, 0, Qt::AlignTop);
    grid->addWidget(note_, 4, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(calculator_);
    buttons->addWidget(continuous_);
    buttons->addStretch();
    buttons->addWidget(confirm_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(budget_note_);
    layout->addLayout(buttons);

    setTabOrder(date_, income_);
    setTabOrder(income_, expense_);
    setTabOrder(expense_, amount_);
    setTabOrder(amount_, category_);
    setTabOrder(category_, add_category_);
    setTabOrder(add_category_, payment_);
    setTabOrder(payment_, note_);
    setTabOrder(note_, calculator_);
    setTabOrder(calculator_, continuous_);
    setTabOrder(continuous_, confirm_);

    connect(income_, &QRadioButton::clicked, this, [this] { side_clicked(EntrySide::Income); });
    connect(expense_, &QRadioButton::clicked, this, [this] { side_clicked(EntrySide::Expense); });
    connect(add_category_, &QToolButton::clicked, this, &EntryFormWindow::open_category_window);
    connect(add_payment_, &QToolButton::clicked, this, &EntryFormWindow::open_payment_window);
    connect(calculator_, &QPushButton::clicked, this, &EntryFormWindow::open_calculator);
    connect(confirm_, &QPushButton::clicked, this, &EntryFormWindow::confirm);

    load([&] { return load_entry_form(form_, request); });
    time_of_day_ = form_.date.time();
    amount_->setFocus();
}

void EntryFormWindow::copy_in() {
    setWindowTitle(form_.title);
    date_->setDate(form_.date.date());
    (form_.side == EntrySide::Income ? income_ : expense_)->setChecked(true);
    amount_->setText(form_.amount_text);
    fill_category_box();
    fill_payment_box();
    note_->setPlainText(form_.note);
    continuous_->setChecked(form_.continuous);
    continuous_->setEnabled(form_.continuous_enabled);
}

void EntryFormWindow::copy_out() {
    form_.date = QDateTime(date_->date(), time_of_day_);
    form_.side = income_->isChecked() ? EntrySide::Income : EntrySide::Expense;
    form_.amount_text = amount_->text();
    form_.category = category_->currentText();
    form_.payment_method = payment_->currentText();
    form_.note = note_->toPlainText();
    form_.continuous = continuous_->isChecked();
}

void EntryFormWindow::fill_category_box() {
    ui::set_items(category_, form_.categories, form_.category, false);
}

void EntryFormWindow::fill_payment_box() {
    ui::set_items(payment_, form_.payment_methods, form_.payment_method, false);
}

void EntryFormWindow::side_clicked(EntrySide side) {
    copy_out();
    // A failure was told. Only the category box follows: copy_in would reset what is typed.
    (void)choose_side(form_, side);
    fill_category_box();
    amount_->setFocus();
}

void EntryFormWindow::open_category_window() {
    copy_out();
    CategoryWindow categories(this);
    categories.exec();
    (void)refill_entry_choices(form_);  // a failure was told; the boxes keep their items
    fill_category_box();
    fill_payment_box();
}

void EntryFormWindow::open_payment_window() {
    copy_out();
    PaymentAccountWindow accounts(this, true);
    accounts.exec();
    (void)refill_entry_choices(form_);  // a failure was told; the boxes keep their items
    fill_category_box();
    fill_payment_box();
}

void EntryFormWindow::open_calculator() {
    (void)start_calculator();  // a failure was shown; the form is not involved
}

void EntryFormWindow::confirm() {
    copy_out();
    const ConfirmOutcome outcome = confirm_entry(form_);
    ui::set_live_text(budget_note_, form_.budget_note);
    budget_note_->setVisible(!form_.budget_note.isEmpty());
    switch (outcome) {
        case ConfirmOutcome::Added:
        case ConfirmOutcome::Modified:
            accept();
            break;
        case ConfirmOutcome::AddedStayOpen:
            amount_->setText(form_.amount_text);
            note_->setPlainText(form_.note);
            fill_category_box();
            amount_->setFocus();
            break;
        case ConfirmOutcome::Refused:
        case ConfirmOutcome::Failed:
            amount_->setFocus();
            break;
    }
}

bool EntryFormWindow::eventFilter(QObject* watched, QEvent* event) {
    // Enter confirms from the note box too; Ctrl+Enter or Shift+Enter starts a new line.
    if (watched == note_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
                note_->insertPlainText(QStringLiteral("\n"));
            else
                confirm_->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tw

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
#include <algorithm>

#include "ledger/calculator.h"
#include "ledger/category_window.h"
#include "store/messenger.h"

namespace tw {
namespace {

QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    buddy->setAccessibleName(text.chopped(1));  // without the colon
    return label;
}

void fill_box(QComboBox* box, const QStringList& items, const QString& current) {
    box->blockSignals(true);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(std::max(0, int(items.indexOf(current))));
    box->blockSignals(false);
}

}  // namespace

EntryFormWindow::EntryFormWindow(EntryRequest request, QWidget* parent) : QDialog(parent) {
    setModal(true);
    setFixedSize(396, 290);

    date_ = new QDateEdit(this);
    date_->setObjectName(QStringLiteral("date"));
    date_->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    date_->setCalendarPopup(true);

    income_ = new QRadioButton(QStringLiteral("收入"), this);
    income_->setObjectName(QStringLiteral("income"));
    income_->setAccessibleName(QStringLiteral("收入"));
    expense_ = new QRadioButton(QStringLiteral("支出"), this);
    expense_->setObjectName(QStringLiteral("expense"));
    expense_->setAccessibleName(QStringLiteral("支出"));
    auto* sides = new QButtonGroup(this);
    sides->addButton(income_);
    sides->addButton(expense_);

    amount_ = new QLineEdit(this);
    amount_->setObjectName(QStringLiteral("amount"));

    category_ = new QComboBox(this);
    category_->setObjectName(QStringLiteral("category"));
    add_category_ = new QToolButton(this);
    add_category_->setObjectName(QStringLiteral("add_category"));
    add_category_->setText(QStringLiteral("+"));
    add_category_->setToolTip(QStringLiteral("添加分类"));
    add_category_->setAccessibleName(QStringLiteral("添加分类"));
    add_category_->setFocusPolicy(Qt::StrongFocus);

    payment_ = new QComboBox(this);
    payment_->setObjectName(QStringLiteral("payment"));
    add_payment_ = new QToolButton(this);
    add_payment_->setObjectName(QStringLiteral("add_payment"));
    add_payment_->setText(QStringLiteral("+"));
    add_payment_->setToolTip(QStringLiteral("添加分类"));
    add_payment_->setAccessibleName(QStringLiteral("添加收支方式"));
    // The payment-account window is not part of the program yet.
    add_payment_->setEnabled(false);

    note_ = new QPlainTextEdit(this);
    note_->setObjectName(QStringLiteral("note"));
    note_->setTabChangesFocus(true);
    note_->installEventFilter(this);

    calculator_ = new QPushButton(QStringLiteral("计算器"), this);
    calculator_->setAccessibleName(QStringLiteral("计算器"));
    calculator_->setAutoDefault(false);
    continuous_ = new QCheckBox(QStringLiteral("连续记帐"), this);
    continuous_->setObjectName(QStringLiteral("continuous"));
    continuous_->setAccessibleName(QStringLiteral("连续记帐"));
    confirm_ = new QPushButton(QStringLiteral("确   定"), this);
    confirm_->setObjectName(QStringLiteral("confirm"));
    confirm_->setToolTip(QStringLiteral("【Enter键】"));
    confirm_->setAccessibleName(QStringLiteral("确定"));
    confirm_->setDefault(true);

    auto* side_label = new QLabel(QStringLiteral("种类："), this);
    auto* side_row = new QHBoxLayout;
    side_row->addWidget(side_label);
    side_row->addWidget(income_);
    side_row->addWidget(expense_);
    side_row->addStretch();
    income_->setAccessibleDescription(QStringLiteral("种类"));
    expense_->setAccessibleDescription(QStringLiteral("种类"));

    auto* grid = new QGridLayout;
    grid->addWidget(caption(QStringLiteral("日期："), date_, this), 0, 0);
    grid->addWidget(date_, 0, 1);
    grid->addLayout(side_row, 0, 2, 1, 2);
    grid->addWidget(caption(QStringLiteral("金额："), amount_, this), 1, 0);
    grid->addWidget(amount_, 1, 1);
    grid->addWidget(caption(QStringLiteral("收支分类："), category_, this), 2, 0);
    grid->addWidget(category_, 2, 1);
    grid->addWidget(add_category_, 2, 2, Qt::AlignLeft);
    grid->addWidget(caption(QStringLiteral("收支方式："), payment_, this), 3, 0);
    grid->addWidget(payment_, 3, 1);
    grid->addWidget(add_payment_, 3, 2, Qt::AlignLeft);
    grid->addWidget(caption(QStringLiteral("备注："), note_, this), 4, 0, Qt::AlignTop);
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
    connect(calculator_, &QPushButton::clicked, this, &EntryFormWindow::open_calculator);
    connect(confirm_, &QPushButton::clicked, this, &EntryFormWindow::confirm);

    (void)load_entry_form(form_, request);  // a failure is shown
    time_of_day_ = form_.date.time();
    copy_in();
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

void EntryFormWindow::fill_category_box() { fill_box(category_, form_.categories, form_.category); }

void EntryFormWindow::fill_payment_box() {
    fill_box(payment_, form_.payment_methods, form_.payment_method);
}

void EntryFormWindow::side_clicked(EntrySide side) {
    copy_out();
    (void)choose_side(form_, side);
    fill_category_box();
    amount_->setFocus();
}

void EntryFormWindow::open_category_window() {
    copy_out();
    CategoryWindow categories(this, true);
    categories.exec();
    (void)refill_entry_choices(form_);
    fill_category_box();
    fill_payment_box();
}

void EntryFormWindow::open_calculator() {
    if (!start_calculator()) messenger().show(kNoCalculatorText);
}

void EntryFormWindow::confirm() {
    copy_out();
    switch (confirm_entry(form_)) {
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

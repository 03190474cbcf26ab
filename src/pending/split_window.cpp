/*
 * Builds the dialog for settling part of an item and moves values between its controls and one
 * SplitForm. The constructor creates and connects the controls before loading the item, since
 * loading needs them in place. After that, typing a part refreshes the remainder, and confirming
 * hands the form to confirm_split. The dialog is accepted only when that call stored something;
 * otherwise it stays open with the typed values.
 */
#include "pending/split_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "pending/pending_register.h"
#include "store/clock.h"
#include "ui/controls.h"

namespace tw {

SplitWindow::SplitWindow(qint64 item_id, QWidget* parent) : QDialog(parent) {
    setModal(true);
    setWindowTitle(QStringLiteral("分摊收付"));
    resize(486, 181);
    // Set before the date box is built, which takes its first value from here. load_split_window
    // leaves the date alone, so the day survives loading.
    form_.date = clock_today();

    date_ = new QDateEdit(form_.date, this);
    date_->setObjectName(QStringLiteral("date"));
    date_->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    date_->setCalendarPopup(true);
    kind_ = ui::combo_box(this, QStringLiteral("类型"), QStringLiteral("kind"));
    // Filled in the order of kPendingKinds, because copy_in selects by position in that list.
    kind_->addItems(kPendingKinds);
    total_ = ui::line_edit(this, QStringLiteral("总金额"), QStringLiteral("total"), 40);
    total_->setReadOnly(true);
    part_ = ui::line_edit(this, QStringLiteral("本次结算金额"), QStringLiteral("part"), 40);
    remainder_ = ui::line_edit(this, QStringLiteral("余额"), QStringLiteral("remainder"), 40);
    remainder_->setReadOnly(true);
    note_ = ui::line_edit(this, QStringLiteral("备注"), QStringLiteral("note"), 2000);
    invoice_ = ui::line_edit(this, QStringLiteral("发票"), QStringLiteral("invoice"));
    invoice_->setReadOnly(true);
    category_ = ui::line_edit(this, QStringLiteral("分类"), QStringLiteral("category"));
    category_->setReadOnly(true);
    confirm_ = ui::push_button(this, QStringLiteral("确 定"), QStringLiteral("confirm"));
    confirm_->setAccessibleName(QStringLiteral("确定"));
    confirm_->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(ui::caption(QStringLiteral("分摊时间："), date_, this), 0, 0);
    grid->addWidget(date_, 0, 1);
    grid->addWidget(ui::caption(QStringLiteral("类型："), kind_, this), 0, 2, Qt::AlignRight);
    grid->addWidget(kind_, 0, 3);
    grid->addWidget(ui::caption(QStringLiteral("总金额："), total_, this), 1, 0);
    grid->addWidget(total_, 1, 1);
    grid->addWidget(ui::caption(QStringLiteral("本次结算金额："), part_, this), 1, 2,
                    Qt::AlignRight);
    grid->addWidget(part_, 1, 3);
    grid->addWidget(ui::amount_preview(part_, this), 1, 4);
    grid->addWidget(ui::caption(QStringLiteral("余额："), remainder_, this), 2, 0);
    grid->addWidget(remainder_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("(余额自动分摊到下次结算)"), this), 2, 2, 1, 2);
    grid->addWidget(ui::caption(QStringLiteral("备注："), note_, this), 3, 0);
    grid->addWidget(note_, 3, 1, 1, 3);
    auto* carried = new QHBoxLayout;
    carried->addWidget(ui::caption(QStringLiteral("发票："), invoice_, this));
    carried->addWidget(invoice_);
    carried->addWidget(ui::caption(QStringLiteral("分类："), category_, this));
    carried->addWidget(category_);
    carried->addStretch();
    carried->addWidget(confirm_);
    // Invoice, category and the button share one nested row across the first four columns instead
    // of taking grid cells of their own.
    grid->addLayout(carried, 4, 0, 1, 4);
    // Columns 1 and 3 hold the input boxes, so they take the extra width when the window grows.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // textChanged also reports text set by code, which textEdited would not.
    connect(part_, &QLineEdit::textChanged, this, &SplitWindow::part_changed);
    connect(confirm_, &QPushButton::clicked, this, &SplitWindow::confirm_clicked);
    connect(part_, &QLineEdit::returnPressed, confirm_, &QPushButton::click);

    // An item that cannot be read or is gone leaves the form empty; confirming refuses.
    load([&] { return load_split_window(form_, item_id); });
    part_->setFocus();
}

// Form and box change together: with only the form set, the next copy_out would bring the old day
// back, and with only the box set, the next copy_in would.
void SplitWindow::set_today(QDate today) {
    form_.date = today;
    date_->setDate(today);
}

void SplitWindow::copy_in() {
    date_->setDate(form_.date);
    // indexOf gives -1 for a kind outside the list, which would leave the box without a selection;
    // the clamp picks the first entry instead.
    kind_->setCurrentIndex(std::max(0, int(kPendingKinds.indexOf(form_.kind))));
    ui::set_text(total_, form_.total_text);
    ui::set_text(part_, form_.part_text);
    ui::set_text(remainder_, form_.remainder_text);
    ui::set_text(note_, form_.note);
    ui::set_text(invoice_, form_.invoice);
    ui::set_text(category_, form_.category);
}

// Reads back just the editable controls. Total, invoice and category keep what loading put in the
// form, and the remainder is calculated by update_remainder.
void SplitWindow::copy_out() {
    form_.date = date_->date();
    form_.kind = kind_->currentText();
    form_.part_text = part_->text();
    form_.note = note_->text();
}

// The form must take the new text before the remainder is calculated. Only the remainder box is
// written back, so the cursor in the part box is not disturbed.
void SplitWindow::part_changed() {
    copy_out();
    update_remainder(form_);
    ui::set_text(remainder_, form_.remainder_text);
}

// Part and remainder are brought into step once more, because confirm_split reads both and does
// not recalculate. The clock's time dates the ledger entry, while the day in the date box goes
// into the split-off row.
void SplitWindow::confirm_clicked() {
    copy_out();
    update_remainder(form_);
    if (confirm_split(form_, clock_now()) != SplitOutcome::Stay) accept();
}

}  // namespace tw

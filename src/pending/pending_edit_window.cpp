/*
 * Builds a modal dialog for one pending item and moves values between its boxes and a
 * PendingEditForm. The constructor takes the id and status text from the caller, lays out and
 * connects the controls, then has the item loaded into form_. copy_in puts form_ into the boxes
 * and copy_out takes the boxes back into form_; reading, choosing a kind and storing are done on
 * form_ by functions outside the window. Saving therefore runs copy_out first, then
 * save_pending_changes, and closes the dialog on success.
 */
#include "pending/pending_edit_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "store/clock.h"
#include "ui/controls.h"

namespace tw {
namespace {

QDateEdit* date_box(QWidget* parent, const QString& name) {
    auto* box = new QDateEdit(clock_today(), parent);
    box->setObjectName(name);
    box->setAccessibleName(name);
    box->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    // Typed, not picked: two calendar buttons would not fit the window's 500 pixels.
    box->setCalendarPopup(false);
    return box;
}

}  // namespace

PendingEditWindow::PendingEditWindow(const PendingEditTarget& target, QWidget* parent)
    : QDialog(parent) {
    setModal(true);
    resize(500, 199);
    form_.id = target.id;
    form_.status = target.status;
    // Valid dates to start from: QDateEdit::setDate ignores an invalid QDate, which is what the
    // form holds by default.
    form_.registered = form_.remind_date = clock_today();

    auto* group = new QGroupBox(QStringLiteral("修改"), this);
    registered_ = date_box(group, QStringLiteral("登记时间"));
    remind_ = new QCheckBox(QStringLiteral("提醒时间："), group);
    remind_->setObjectName(QStringLiteral("remind"));
    remind_->setAccessibleName(QStringLiteral("提醒时间"));
    remind_date_ = date_box(group, QStringLiteral("提醒日期"));
    invoice_ = ui::line_edit(group, QStringLiteral("发票"), QStringLiteral("invoice"));
    kind_ = ui::combo_box(group, QStringLiteral("类型"), QStringLiteral("kind"));
    kind_->addItems(kPendingKinds);
    category_ = ui::combo_box(group, QStringLiteral("分类"), QStringLiteral("category"));
    category_->setMinimumWidth(90);
    amount_ = ui::line_edit(group, QStringLiteral("金额"), QStringLiteral("amount"), 40);
    note_ = new QPlainTextEdit(group);
    note_->setObjectName(QStringLiteral("note"));
    note_->setAccessibleName(QStringLiteral("备注"));
    note_->setTabChangesFocus(true);
    save_ = ui::push_button(group, QStringLiteral("修 改"), QStringLiteral("save"));
    save_->setAccessibleName(QStringLiteral("修改"));
    save_->setDefault(true);

    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(4);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->addWidget(ui::caption(QStringLiteral("登记时间："), registered_, group), 0, 0);
    grid->addWidget(registered_, 0, 1);
    grid->addWidget(remind_, 0, 2);
    grid->addWidget(remind_date_, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("启动时提醒！"), group), 0, 4);
    grid->addWidget(ui::caption(QStringLiteral("发票："), invoice_, group), 1, 0);
    grid->addWidget(invoice_, 1, 1);
    grid->addWidget(ui::caption(QStringLiteral("类型："), kind_, group), 1, 2, Qt::AlignRight);
    grid->addWidget(kind_, 1, 3);
    grid->addWidget(ui::caption(QStringLiteral("分类："), category_, group), 2, 0);
    grid->addWidget(category_, 2, 1);
    grid->addWidget(ui::caption(QStringLiteral("金额："), amount_, group), 2, 2, Qt::AlignRight);
    auto* amount_row = new QHBoxLayout;
    amount_row->addWidget(amount_);
    amount_row->addWidget(new QLabel(QStringLiteral("元"), group));
    amount_row->addWidget(ui::amount_preview(amount_, group), 1);
    grid->addLayout(amount_row, 2, 3);
    grid->addWidget(ui::caption(QStringLiteral("备注："), note_, group), 3, 0, Qt::AlignTop);
    grid->addWidget(note_, 3, 1, 1, 3);
    grid->addWidget(save_, 3, 4, Qt::AlignBottom);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(group);

    connect(remind_, &QCheckBox::toggled, remind_date_, &QDateEdit::setEnabled);
    // activated reports a user's choice and not setCurrentIndex, so copy_in can select a kind
    // without starting this handler. The text is read when the lambda runs, once the new choice is
    // in the box.
    connect(kind_, &QComboBox::activated, this,
            [this] { run([this] { return choose_edit_kind(form_, kind_->currentText()); }); });
    connect(save_, &QPushButton::clicked, this, &PendingEditWindow::save_clicked);
    connect(amount_, &QLineEdit::returnPressed, save_, &QPushButton::click);

    // Loading waits until the widgets exist and are connected, as copy_in and copy_out use their
    // pointers without a check.
    load([this] { return load_pending_for_edit(form_); });
    amount_->setFocus();
}

void PendingEditWindow::copy_in() {
    setWindowTitle(form_.title);
    save_->setEnabled(form_.save_enabled);
    registered_->setDate(form_.registered);
    remind_->setChecked(form_.remind);
    remind_date_->setDate(form_.remind_date);
    // Set here as well as through toggled, which fires on a change: the check box starts unchecked
    // and the date box enabled, so an item without a reminder would leave the date open to typing.
    remind_date_->setEnabled(form_.remind);
    invoice_->setText(form_.invoice);
    // A kind missing from kPendingKinds gives index -1, which max turns into 0, the first kind.
    kind_->setCurrentIndex(std::max(0, int(kPendingKinds.indexOf(form_.kind))));
    ui::set_items(category_, form_.categories, form_.category);
    amount_->setText(form_.amount_text);
    // setPlainText resets the cursor and the undo history, so an unchanged note is left alone.
    if (note_->toPlainText() != form_.note) note_->setPlainText(form_.note);
}

void PendingEditWindow::copy_out() {
    form_.registered = registered_->date();
    form_.remind = remind_->isChecked();
    form_.remind_date = remind_date_->date();
    form_.invoice = invoice_->text();
    form_.kind = kind_->currentText();
    form_.category = category_->currentText();
    form_.amount_text = amount_->text();
    form_.note = note_->toPlainText();
}

void PendingEditWindow::save_clicked() {
    copy_out();
    // A refused save leaves the dialog open with what was typed. copy_out does not touch
    // row_version, so a version that save_pending_changes put into form_ is still there at the
    // next click.
    if (save_pending_changes(form_)) accept();
}

}  // namespace tw

/*
 * Shows a dialog with two password boxes and hands their texts to change_password. A click on the
 * button copies both boxes into form_ and closes the dialog as accepted only when the change
 * succeeds; otherwise it stays open for another try.
 */
#include "books/change_password_window.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls.h"

namespace tw {

ChangePasswordWindow::ChangePasswordWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("修改密码"));
    setModal(true);

    password_ = ui::password_edit(this, QStringLiteral("密码"), QStringLiteral("password"));
    confirmation_ =
        ui::password_edit(this, QStringLiteral("确认密码"), QStringLiteral("confirmation"));
    auto* form = new QFormLayout;
    ui::add_row(form, QStringLiteral("密  码："), password_);
    ui::add_row(form, QStringLiteral("确认密码："), confirmation_);

    auto* change = ui::push_button(this, QStringLiteral("修改"), QStringLiteral("change"));
    // Enter in either box presses this button.
    change->setDefault(true);
    connect(change, &QPushButton::clicked, this, &ChangePasswordWindow::change);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(change, 0, Qt::AlignRight);
    resize(300, sizeHint().height());
    password_->setFocus();
}

void ChangePasswordWindow::copy_out() {
    form_.password = password_->text();
    form_.confirmation = confirmation_->text();
}

void ChangePasswordWindow::change() {
    // Copied at each click, so a second try sends what the boxes hold by then.
    copy_out();
    if (change_password(form_)) accept();
}

}  // namespace tw

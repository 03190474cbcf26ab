/*
 * Lays out a question, a password field and the two buttons in a modal dialog. The ok button
 * accepts whatever was typed, an empty password included, and the caller reads password() once
 * exec() has returned.
 */
#include "ui/password_dialog.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls.h"
#include "ui/dialog_buttons.h"

namespace tw {

PasswordDialog::PasswordDialog(const QString& text, const QString& title, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    setModal(true);
    text_ = ui::live_label(QStringLiteral("text"), this);
    ui::set_live_text(text_, text);
    text_->setWordWrap(true);
    password_ = ui::password_edit(this, QStringLiteral("密码"), QStringLiteral("password"));
    // What the question says is read out with the box.
    password_->setAccessibleDescription(text);
    auto* form = new QFormLayout;
    ui::add_row(form, QStringLiteral("密  码："), password_);

    const ui::DialogButtons buttons = ui::dialog_buttons(this, QStringLiteral("确定"));
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    // The width is fixed and the height follows the contents, so this comes after the layouts are
    // filled.
    resize(380, sizeHint().height());
    password_->setFocus();
}

QString PasswordDialog::password() const { return password_->text(); }

}  // namespace tw

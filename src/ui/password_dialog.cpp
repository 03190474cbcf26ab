#include "ui/password_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/controls.h"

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

    auto* ok = ui::push_button(this, QStringLiteral("确定"), QStringLiteral("ok"));
    auto* cancel = ui::push_button(this, QStringLiteral("取消"), QStringLiteral("cancel"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(380, sizeHint().height());
    password_->setFocus();
}

QString PasswordDialog::password() const { return password_->text(); }

}  // namespace tw

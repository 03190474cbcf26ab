#include "books/change_password_window.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "books/password_protection.h"

namespace tw {

ChangePasswordWindow::ChangePasswordWindow(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("修改密码"));
    setModal(true);

    auto masked = [this](const QString& caption, const QString& name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setAccessibleName(caption);
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
        return edit;
    };
    password_ = masked(QStringLiteral("密  码："), QStringLiteral("password"));
    confirmation_ = masked(QStringLiteral("确认密码："), QStringLiteral("confirmation"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("密  码："), password_);
    form->addRow(QStringLiteral("确认密码："), confirmation_);

    auto* change = new QPushButton(QStringLiteral("修改"), this);
    change->setObjectName(QStringLiteral("change"));
    change->setDefault(true);
    connect(change, &QPushButton::clicked, this, &ChangePasswordWindow::change);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(change, 0, Qt::AlignRight);
    resize(300, sizeHint().height());
}

void ChangePasswordWindow::change() {
    if (change_password(password_->text(), confirmation_->text())) accept();
}

}  // namespace tw

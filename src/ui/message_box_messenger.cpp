/*
 * Puts the core's notices, questions and password requests into modal boxes over the active
 * window. Each call blocks in exec() until the user answers, and the answer goes back as the
 * return value. Installing hands the core a pointer to a single messenger.
 */
#include "ui/message_box_messenger.h"

#include <QApplication>
#include <QMessageBox>

#include "ui/password_dialog.h"

namespace tw {
namespace {

QMessageBox::Icon box_icon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

void MessageBoxMessenger::present(const QString& text, const QString& title, MessageIcon icon) {
    QMessageBox box(box_icon(icon), title.isEmpty() ? QStringLiteral("信息：") : title, text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

bool MessageBoxMessenger::confirm(const QString& text, const QString& title) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                    QApplication::activeWindow());
    return box.exec() == QMessageBox::Ok;
}

bool MessageBoxMessenger::request_password(const QString& text, const QString& title,
                                           QString& password) {
    PasswordDialog box(text, title, QApplication::activeWindow());
    // On a cancelled dialog `password` keeps what the caller had in it.
    if (box.exec() != QDialog::Accepted) return false;
    password = box.password();
    return true;
}

void install_message_boxes() {
    // Static, so the pointer given to set_messenger stays valid after this function returns.
    static MessageBoxMessenger boxes;
    set_messenger(&boxes);
}

}  // namespace tw

/*
 * Shows notices and yes-or-no questions as modal message boxes over the active window, and
 * registers the object that does so as the messenger. Calls return only after the box is closed.
 */
#include "ui/message_box_view.h"

#include <QApplication>
#include <QMessageBox>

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
    // Escape or closing the window counts as Cancel, so only a press of OK gives true.
    return box.exec() == QMessageBox::Ok;
}

void install_message_boxes() {
    // A local static outlives this call, as the registered pointer needs.
    static MessageBoxMessenger boxes;
    set_messenger(&boxes);
}

}  // namespace tw

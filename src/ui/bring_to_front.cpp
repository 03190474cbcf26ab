/*
 * Restores, shows and raises a window, then raises the active modal dialog last, because the
 * window's own raise could cover it.
 */
#include "ui/bring_to_front.h"

#include <QApplication>

namespace tw::ui {

void bring_to_front(QWidget* window) {
    if (window) {
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
    }
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        dialog->raise();
        dialog->activateWindow();
    }
}

}  // namespace tw::ui

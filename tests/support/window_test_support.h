#pragma once
// Test support for window tests: controls found as a screen reader finds them, and pictures of
// windows for a person to look at.
#include <QColor>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <QtTest>

#include "ui/controls.h"

namespace tw::test {

/// The control called `name` (its accessible name, object name or text). A missing control is
/// a broken window, not a failed check: the test program stops and names it.
template <typename T>
T* control(const QWidget& window, const QString& name) {
    T* c = ui::find_control<T>(window, name);
    if (!c) qFatal("no control %s in %s", qPrintable(name), qPrintable(window.windowTitle()));
    return c;
}

/// When TALLOWICK_SHOT_DIR names a folder, saves the window there under `file`, with a strip
/// that carries its title as a desktop frame would.
inline void save_shot(QWidget& w, const QString& file) {
    const QString dir = qEnvironmentVariable("TALLOWICK_SHOT_DIR");
    if (dir.isEmpty()) return;
    const QPixmap body = w.grab();
    QPixmap framed(body.width(), body.height() + 26);
    framed.fill(QColor(0x3c, 0x3f, 0x41));
    QPainter painter(&framed);
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 0, body.width() - 16, 26), Qt::AlignVCenter | Qt::AlignLeft,
                     w.windowTitle());
    painter.drawPixmap(0, 26, body);
    painter.end();
    QVERIFY(framed.save(dir + u'/' + file));
}

}  // namespace tw::test

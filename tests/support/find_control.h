#pragma once
// Window tests find controls the way a screen reader does: by caption (accessible name),
// falling back to the object name and a button's text.
#include <QString>
#include <QVariant>
#include <QWidget>

namespace tw::test {

template <typename T>
T* find_control(QWidget& window, const QString& name) {
    for (T* c : window.findChildren<T*>())
        if (c->accessibleName() == name || c->objectName() == name || c->property("text") == name)
            return c;
    return nullptr;
}

}  // namespace tw::test

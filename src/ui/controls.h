#pragma once
// Controls made the one way every window makes them: each carries its caption as its
// accessible name (screen readers and tests find it by that), an object name, and the
// limits of the column it fills.
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tw::ui {

inline constexpr int kTextLimit = 255;  // a text(255) column

/// A label for `buddy` (Alt+letter moves there); the buddy's accessible name is the caption
/// without its trailing colon.
QLabel* caption(const QString& text, QWidget* buddy, QWidget* parent = nullptr);
/// A label whose text changes (totals, counts, a clock): the accessible name follows the text.
QLabel* live_label(const QString& name, QWidget* parent = nullptr);
void set_live_text(QLabel* label, const QString& text);

QLineEdit* line_edit(QWidget* parent, const QString& caption, const QString& name,
                     int max_length = kTextLimit);
/// `mask` is the character shown for each typed one ('*' or 'X').
QLineEdit* password_edit(QWidget* parent, const QString& caption, const QString& name,
                         char mask = '*');
QComboBox* combo_box(QWidget* parent, const QString& caption, const QString& name,
                     bool editable = false);
QPushButton* push_button(QWidget* parent, const QString& text, const QString& name);

/// Sets the text only when it differs, so the cursor stays where the user is typing.
void set_text(QLineEdit* edit, const QString& text);
/// Replaces the items (signals blocked) and selects `current`; -1 when it is not listed and
/// `keep_none`, else the first item.
void set_items(QComboBox* box, const QStringList& items, const QString& current,
               bool keep_none = true);

/// A control of `window` by caption (accessible name), object name or button text; the way
/// tests and the windows themselves look controls up.
template <typename T>
T* find_control(const QWidget& window, const QString& name) {
    for (T* c : window.findChildren<T*>())
        if (c->accessibleName() == name || c->objectName() == name || c->property("text") == name)
            return c;
    return nullptr;
}

}  // namespace tw::ui

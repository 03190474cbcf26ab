#pragma once
// The row of buttons that ends a dialog, made the one way every dialog makes it.
#include <QString>

class QDialog;
class QHBoxLayout;
class QPushButton;

namespace tw::ui {

struct DialogButtons {
    QHBoxLayout* row;  // add it at the bottom of the dialog's layout
    QPushButton* ok;
    QPushButton* cancel;
};

/// "ok_text  cancel_text" at the right of a row: `ok` is the default button, so Enter anywhere
/// in the dialog presses it; `cancel` rejects the dialog, as Escape does. The caller connects
/// `ok` to what it does. The names are the buttons' object names.
DialogButtons dialog_buttons(QDialog* dialog, const QString& ok_text,
                             const QString& cancel_text = QStringLiteral("取消"),
                             const QString& ok_name = QStringLiteral("ok"),
                             const QString& cancel_name = QStringLiteral("cancel"));

}  // namespace tw::ui

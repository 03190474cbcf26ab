#pragma once
// A window the user asked for again comes to the front, wherever it was put away.
#include <QWidget>

namespace tw::ui {

/// Shows `window` when it is hidden (in the tray) or minimised, keeping it maximised if it
/// was, raises and activates it; a dialog open over it stays in front. Null: only the dialog.
void bring_to_front(QWidget* window);

}  // namespace tw::ui

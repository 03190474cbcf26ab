#pragma once
// Windows that fit on the screen: none opens larger than the screen's free area (the desktop
// less its panels), and one that opens by itself stands beside the window it belongs to
// instead of over it.
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace tw::ui {

/// The top-left corner of a frame of `size` that lies inside `available` and covers none of
/// `owner`: to its right, else its left, below it, above it; when none of these has room, the
/// bottom-right corner of `available`.
QPoint place_beside(const QRect& owner, QSize size, const QRect& available);

/// The free area of the screen `window` is on, or its parent's before it is shown.
QRect available_area(const QWidget* window);

/// Shrinks `window` (and its minimum size) to the free area of its screen and moves it back
/// inside that area.
void fit_to_screen(QWidget* window);

/// From now on every window is fitted to the screen as it is shown the first time.
void fit_windows_to_screen();

/// Shows `window` beside `owner` (see place_beside) without taking the keyboard focus from it.
void show_beside(QWidget* window, QWidget* owner);

}  // namespace tw::ui

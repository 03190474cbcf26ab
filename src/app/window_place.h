#pragma once
// The main window's size and place between runs: size.ini holds width|||height,
// position.ini top|||left (decimal pixels). Garbage or a place off every screen gives the
// defaults: as tall as the screen less 60, centred, 10 pixels below the top.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace tw {

inline constexpr int kMainWidth = 760;
inline constexpr int kMainHeight = 680;

std::optional<QSize> read_window_size();
void write_window_size(QSize size);
/// The stored top-left corner (x = left, y = top).
std::optional<QPoint> read_window_position();
void write_window_position(QPoint top_left);

/// The size to open with on `screen` (its available geometry).
QSize initial_window_size(const QRect& screen);
/// The place to open with: the stored one when the window's title strip would be on one of
/// `screens`, else centred on `screen`, 10 pixels below its top.
QPoint initial_window_position(QSize size, const QRect& screen, const QList<QRect>& screens);

}  // namespace tw

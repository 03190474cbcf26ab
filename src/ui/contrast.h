#pragma once
// How well one colour reads on another, as the contrast ratio of the web's accessibility
// guidelines (1:1 to 21:1): text wants 4.5:1, the edge of a control 3:1.
#include <QColor>

namespace tw::ui {

inline constexpr double kTextContrast = 4.5;
inline constexpr double kEdgeContrast = 3.0;

/// The contrast ratio of `a` and `b`, from 1 to 21.
double contrast_ratio(const QColor& a, const QColor& b);

/// A colour `share` of the way from `from` to `to`.
QColor mix(const QColor& from, const QColor& to, double share);

/// `colour`, or the least change of it toward black or white (whichever reads better on
/// `background`) that reaches `least` on `background`.
QColor readable_on(const QColor& colour, const QColor& background, double least = kTextContrast);

}  // namespace tw::ui

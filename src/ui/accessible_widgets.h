#pragma once
// Controls that Qt on Linux puts on the accessibility bus badly, told right.
// - A drop-down box: Qt names it by its current item, so a screen reader says "餐饮" where it
//   should say "分类", then "餐饮". Here it is named by its accessible name (its caption, see
//   controls.h) and its current item is its value.
// - A picture drawn in a graphics view (a chart): Qt gives it no role; here it is a graphic,
//   named and described by its accessible name and description.

namespace tw::ui {

/// Installs the accessibility factory for these controls; once per program.
void install_accessible_widgets();

}  // namespace tw::ui

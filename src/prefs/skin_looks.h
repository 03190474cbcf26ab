#pragma once
// The 33 skins drawn with Qt: a widget style, a palette and a style sheet for the bars.
#include <QPalette>
#include <QString>

namespace tw {

struct SkinLook {
    QString style;  // a QStyleFactory key
    QPalette palette;
    QString style_sheet;
};

/// The look of skin n (1..33). Any other n gives the desktop's own look.
SkinLook skin_look(int n);
/// Applies skin n to the whole application; the skin hook installed at start-up.
void apply_skin_look(int n);

}  // namespace tw

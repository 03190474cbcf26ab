#pragma once
// The 33 skins by number and name, and choosing one: stored under key p of the settings text
// and applied through the skin hook (see skin_looks.h for the looks themselves).
#include <QString>

#include "store/result.h"

namespace tw {

inline constexpr int kSkinCount = 33;
inline constexpr int kDefaultSkin = 13;

/// The name of skin n (1..33); empty for any other n.
QString skin_name(int n);
/// The list row of skin n in the skin window; -1 when n is not a skin.
int skin_row(int n);
/// The skin window's choice: reload the settings text, then use_skin(n).
Result choose_skin(int n);

}  // namespace tw

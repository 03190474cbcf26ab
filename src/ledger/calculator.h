#pragma once
// Starts the desktop's calculator without waiting for it.
#include <QString>

#include "store/result.h"

namespace tw {

inline const QString kNoCalculatorText =
    QStringLiteral("没有找到计算器！请在 tallowick.conf 的 tools/calculator 中指定计算器程序。");

/// The `tools/calculator` setting, else the first desktop calculator found on the PATH
/// (GNOME, KDE, galculator, MATE, Qalculate, xcalc); empty when there is none.
QString find_calculator();
/// The 计算器 button and command: starts find_calculator(). When there is none, or it does not
/// start, the user is told (with the program's name) and the failure returned.
Result start_calculator();
}  // namespace tw

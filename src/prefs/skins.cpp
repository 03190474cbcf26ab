/*
 * Maps skin numbers to names and list rows, and passes a choice on to the settings.
 */
#include "prefs/skins.h"

#include <array>

#include "store/settings.h"

namespace tw {
namespace {

// The position is the number: skin n is entry n - 1, in the same order as kLooks in
// skin_looks.cpp, so a change of order must be made in both.
const std::array<const char*, kSkinCount> kNames = {
    "MSN",        "qq2008",    "QQ2009_宽_底边", "QQ2009_窄_底边", "REA",      "积木",   "炫绿",
    "QQ影音",     "黑色",      "adamant",        "aero",           "asus",     "中国风", "Vista",
    "office2007", "compact",   "darkroyale",     "dogmax",         "elegance", "enjoy",  "gem",
    "hlong",      "homestead", "insomnia",       "longhorn",       "ouframe",  "pixos",  "qqgame",
    "royale",     "storm",     "wish",           "Xenes",          "xmp"};

}  // namespace

QString skin_name(int n) {
    if (n < 1 || n > kSkinCount) return {};
    return QString::fromUtf8(kNames[size_t(n - 1)]);
}

// Skin 13 gives row 12; 0 and 34 give -1.
int skin_row(int n) { return n >= 1 && n <= kSkinCount ? n - 1 : -1; }

Result choose_skin(int n) {
    // Reloaded first, so that use_skin starts from freshly read settings.
    reload_settings();
    return use_skin(n);
}

}  // namespace tw

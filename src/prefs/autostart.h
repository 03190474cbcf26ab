#pragma once
// "开机自启动": an XDG autostart entry (tlwck.desktop) starts the program with the desktop
// session; the flag a of zorq.ini records the choice.
#include <QString>

#include "store/result.h"

namespace tw {

/// $XDG_CONFIG_HOME/autostart/tlwck.desktop ($HOME/.config when the variable is unset).
QString autostart_entry_path();
/// The entry that starts `program` on the run directory.
QString autostart_entry_text(const QString& program, const QString& run_directory);

/// Writes or removes the entry and sets the flag; the settings copy in memory stays as it is.
Result set_autostart(bool on, const QString& program);

/// The menu item clicked: `checked` is its check mark, which flips only when the entry
/// could be written or removed; a failure is shown.
Result toggle_autostart(bool& checked, const QString& program);

}  // namespace tw

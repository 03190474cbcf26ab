#pragma once
// Qt's own texts (standard buttons, dialogs) in the program's language.

namespace tw {

/// Installs Qt's Chinese translations (qtbase_zh_CN) into the running application.
/// False when they are not installed (Debian package qt6-translations-l10n).
bool install_qt_translations();

}  // namespace tw

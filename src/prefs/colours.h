#pragma once
// The colour window's behaviour: the text and background colours of income and expense rows
// in the ledger list, kept in color.ini.
#include <QString>

#include "ledger/ledger_list.h"
#include "store/result.h"

namespace tw {

/// The four pickers of "收支颜色设置", as 0x00BBGGRR numbers.
struct ColourForm {
    LedgerColours colours;  // black text on white until color.ini says otherwise
};

/// "aa" expense text "aabb" expense background "bbcc" income text "ccdd" income background "dd".
QString colour_file_text(const LedgerColours& colours);
/// Writes color.ini whole.
Result write_ledger_colours(const LedgerColours& colours);

/// The window opens: the pickers from color.ini when it exists.
void load_colours(ColourForm& form);
/// "确定修改": writes color.ini, says so and refreshes the ledger list.
Result save_colours(const ColourForm& form);

inline const QString kColoursSavedText = QStringLiteral("修改成功!");
inline const QString kColoursSavedTitle = QStringLiteral("恭喜：");

}  // namespace tw

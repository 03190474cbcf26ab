#pragma once
// The ledger list as a printable table.
#include <vector>

#include "printing/print_table.h"
#include "store/result.h"

namespace tw {

class LedgerList;

inline const QString kLedgerPrintName = QStringLiteral("ledger");

/// Every column as the list shows it (the hidden id column too, with width 0), the rows in
/// list order, read in one pass. `widths` are the view's column widths in pixels; missing
/// ones take the list's defaults. A failure to read the rows is shown and returned.
Result ledger_print_table(const LedgerList& list, PrintTable& table,
                          const std::vector<int>& widths = {}, double font_points = 9);

}  // namespace tw

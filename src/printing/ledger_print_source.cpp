/*
 * Copies the ledger list into a printable table: first one column description per sheet column,
 * then the cell texts through the callback of a single ordered read. The table is reset at the
 * start, so nothing from an earlier use survives, and a failed read leaves the columns but no
 * rows.
 */
#include "printing/ledger_print_source.h"

#include "ledger/ledger_list.h"
#include "store/messenger.h"

namespace tw {

Result ledger_print_table(const LedgerList& list, PrintTable& table, const std::vector<int>& widths,
                          double font_points) {
    static const int default_widths[kLedgerSheetColumnCount] = {0, 130, 70, 80, 80, 370};
    static const int alignments[kLedgerSheetColumnCount] = {kAlignLeft,  kAlignCentre, kAlignCentre,
                                                            kAlignRight, kAlignRight,  kAlignLeft};
    table = PrintTable();
    table.window_name = kLedgerPrintName;
    table.font_points = font_points;
    const QStringList titles = list.column_titles();
    for (int c = 0; c < kLedgerSheetColumnCount; ++c) {
        PrintColumn column;
        column.title = c < titles.size() ? titles[c] : QString();
        // With three widths given, columns 0 to 2 use them and column 3 falls back to 80.
        column.width = c < int(widths.size()) ? widths[c] : default_widths[c];
        column.alignment = alignments[c];
        column.number = c == kColumnIncome || c == kColumnExpense;
        table.columns.push_back(column);
    }
    table.rows.reserve(list.row_count());
    const Result read = list.read_in_order([&](int r) {
        QStringList cells;
        cells.reserve(kLedgerSheetColumnCount);
        for (int c = 0; c < kLedgerSheetColumnCount; ++c) cells << list.cell_text(r, c);
        table.rows.push_back(std::move(cells));
    });
    if (!read) {
        // The callback may already have added some rows before the failure; dropping them keeps a
        // partial list from being printed.
        table.rows.clear();
        show_store_failure(read);
    }
    return read;
}

}  // namespace tw

// Bytes → CSV rows → import preview. Checks that every preview row has exactly the preview's
// columns, starts on a row that exists and in order, and that reading is deterministic.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "workbook/workbook_rows.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const SheetRows rows = read_csv(bytes);
    if (!(read_csv(bytes) == rows)) abort();
    for (int columns : {6, 8}) {
        const std::vector<PreviewRow> preview = preview_rows(rows, columns);
        int previous = 1;
        for (const PreviewRow& row : preview) {
            if (row.cells.size() != columns) abort();
            if (row.sheet_row <= previous || row.sheet_row > int(rows.size())) abort();
            previous = row.sheet_row;
            // A preview row starts on a row whose first cell is filled.
            if (is_blank(rows[size_t(row.sheet_row - 1)].value(0))) abort();
        }
        for (const PreviewRow& row : preview)
            (void)read_import_date(ledger_date_cell(row.cells[1]));
    }
    return 0;
}

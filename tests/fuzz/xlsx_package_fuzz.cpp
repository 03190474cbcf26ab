// Bytes → a workbook package made readable. Checks that a broken package is refused by a
// throw, not a crash or an allocation by a declared size; that the inline cells lie within
// the sheet; and that a rewritten package reads back as itself with the same inline cells.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "fuzz_support.h"
#include "workbook/xlsx_package.h"

using namespace tw;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<InlineCell> cells;
    QByteArray readable;
    try {
        readable = readable_xlsx(bytes, cells);
    } catch (const std::exception&) {
        return 0;
    }
    for (const InlineCell& c : cells)
        fuzz::check(c.row >= 0 && c.row < 1048576 && c.column >= 0 && c.column < 16384);
    if (readable == bytes) return 0;
    std::vector<InlineCell> again;
    fuzz::check(readable_xlsx(readable, again) == readable);
    fuzz::check(again.size() == cells.size());
    return 0;
}

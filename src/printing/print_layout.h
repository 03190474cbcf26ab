#pragma once
// dy.dat: the saved choices of the print settings window, one record per list window
// (a JSON object keyed by the window's name), in the run directory.
#include <QString>

#include "store/result.h"

namespace tw {

struct PrintLayout {
    QString title;
    QString unit;   // kept, not used
    QString maker;  // kept, not used
    QString notes;
    int page_number_position = 0;
    int paper = 0;
    QString font_size;
    QString rows_per_page;
    bool serial = false;
    int line_style = 0;   // kept, not used: the line style is not restored
    int orientation = 0;  // 0 portrait, 1 landscape
    int totals = 0;       // kept, not used: the totals mode is not restored
    bool default_colour = false;
    bool builtin_colour = false;
    bool custom_rows = false;
    bool custom_columns = false;
    quint32 row_title = 0;  // 0x00BBGGRR
    quint32 odd_row = 0;
    quint32 even_row = 0;
    quint32 column_title = 0;
    quint32 odd_column = 0;
    quint32 even_column = 0;
    bool operator==(const PrintLayout&) const = default;
};

QString print_layout_path();

enum class LayoutRead { Missing, Read, Unreadable };
/// The record of `window`; Missing when the file or the window's record is not there.
LayoutRead read_print_layout(const QString& window, PrintLayout& layout);
/// Writes the record of `window`, keeping the other windows' records.
Result save_print_layout(const QString& window, const PrintLayout& layout);
/// Drops the record of `window`; the file goes when no record is left.
Result forget_print_layout(const QString& window);

}  // namespace tw

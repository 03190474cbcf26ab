#pragma once
// What a list window hands to printing: its columns as the list shows them and the texts of
// its rows. Any list (ledger, pending items, gifts) is printed from one of these.
#include <QString>
#include <QStringList>
#include <vector>

namespace tw {

/// Cell alignment codes of the print grid: a 3 × 3 layout, 1 top-left … 9 bottom-right.
enum GridAlign : int {
    kAlignTopLeft = 1,
    kAlignTopCentre = 2,
    kAlignTopRight = 3,
    kAlignLeft = 4,
    kAlignCentre = 5,
    kAlignRight = 6,
    kAlignBottomLeft = 7,
    kAlignBottomCentre = 8,
    kAlignBottomRight = 9,
};

struct PrintColumn {
    QString title;        // as the list header shows it, sort mark included
    int width = 80;       // list pixels; 0 for a hidden column
    int alignment = 0;    // kAlignLeft, kAlignCentre or kAlignRight; 0: by `number`
    bool number = false;  // amounts: right-aligned unless an alignment is given

    int data_alignment() const { return alignment ? alignment : number ? kAlignRight : kAlignLeft; }
};

struct PrintTable {
    QString window_name;  // which list: the key of its layout in dy.dat
    std::vector<PrintColumn> columns;
    std::vector<QStringList> rows;  // cell texts in column order
    double font_points = 9;         // the list's font size
};

}  // namespace tw

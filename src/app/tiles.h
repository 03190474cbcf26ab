#pragma once
// The pictures of the toolbar commands and of the program: a coloured tile with one bold
// character, or with a small chart. The lettered ones are stored pictures (tiles/*.png, made by
// build/tools/tile_pictures from draw_tile): drawing them at start loaded the bold face of the
// Chinese font, megabytes, for twelve characters.
#include <QIcon>
#include <QImage>
#include <QString>

namespace tw {

enum class Tile {
    None,
    AddEntry,
    Today,
    Yesterday,
    ThisMonth,
    AllEntries,
    AllIncome,
    AllExpenses,
    Categories,
    Pending,
    MonthChart,
    QuarterChart,
    YearChart,
    PrintPage,
    Program,
    Pie,  // drawn: no character
    Bars,
    Count
};

/// The tile's picture: stored for a lettered tile, drawn for a chart, none for Tile::None.
QIcon tile_icon(Tile tile);
/// The tile drawn now with the desktop's fonts, 32 by 32: what its stored picture holds.
QImage draw_tile(Tile tile);
/// The stored picture's resource path (":/tiles/today.png"); empty for a drawn tile.
QString tile_picture(Tile tile);
/// The file name of the stored picture ("today.png"); empty for a drawn tile.
QString tile_file_name(Tile tile);

}  // namespace tw

/*
 * Turns a Tile into an icon by way of one table of looks. A row with a name leads to a picture in
 * the program's resources; a chart row has no name, so its icon is painted on request. Both the
 * painting and the file names read the same row, which keeps a stored picture and its drawn form
 * in step.
 */
#include "app/tiles.h"

#include <QPainter>
#include <QPixmap>

// Outside the namespace: the resource's initialiser is a global function.
static void load_tile_resources() { Q_INIT_RESOURCE(resources); }

namespace tw {
namespace {

struct Look {
    const char* name;  // of the stored picture; none for a drawn chart
    QRgb colour;
    const char* glyph;
    int chart;  // 1 pie, 2 bars
};

constexpr QRgb kGreen = 0x27AE60, kBlue = 0x2980B9, kOrange = 0xE67E22, kPurple = 0x8E44AD,
               kGrey = 0x7F8C8D, kRed = 0xC0392B;

// In the order of Tile.
constexpr Look kLooks[] = {
    {nullptr, 0, "", 0},
    {"add_entry", kGreen, "+", 0},
    {"today", kBlue, "今", 0},
    {"yesterday", kBlue, "昨", 0},
    {"this_month", kBlue, "月", 0},
    {"all_entries", kBlue, "全", 0},
    {"all_income", kRed, "收", 0},
    {"all_expenses", kGreen, "支", 0},
    {"categories", kGreen, "类", 0},
    {"pending", kGrey, "预", 0},
    {"month_chart", kPurple, "月", 0},
    {"quarter_chart", kPurple, "季", 0},
    {"year_chart", kPurple, "年", 0},
    {"print_page", kGrey, "印", 0},
    {"program", kRed, "帐", 0},
    {nullptr, kOrange, "", 1},
    {nullptr, kOrange, "", 2},
};
// A Tile added without its row stops the build here, as look_of indexes by the enum's value. Rows
// in the wrong order still compile.
static_assert(std::size(kLooks) == size_t(Tile::Count));

const Look& look_of(Tile tile) { return kLooks[size_t(tile)]; }

}  // namespace

QImage draw_tile(Tile tile) {
    const Look& look = look_of(tile);
    // The table's colours have no alpha byte; fromRgb ignores alpha, so the tile is opaque.
    const QColor colour = QColor::fromRgb(look.colour);
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour.darker(130));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    p.setPen(Qt::white);
    p.setBrush(Qt::white);
    if (look.chart == 1) {  // pie
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: the slice
        // starts at twelve and spans 250 degrees, leaving 110 open at the upper right.
        p.drawPie(QRectF(6, 6, 20, 20), 90 * 16, 250 * 16);
    } else if (look.chart == 2) {  // bars
        const int heights[] = {8, 16, 12, 20};
        // The bars stand on y = 26, so the tallest, 20 high, starts at y = 6.
        for (int i = 0; i < 4; ++i) p.drawRect(QRectF(6 + i * 5.5, 26 - heights[i], 4, heights[i]));
    } else {
        QFont f = p.font();
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, QString::fromUtf8(look.glyph));
    }
    p.end();
    return pm.toImage();
}

QString tile_file_name(Tile tile) {
    const char* name = look_of(tile).name;
    return name ? QString::fromLatin1(name) + QStringLiteral(".png") : QString();
}

QString tile_picture(Tile tile) {
    const QString file = tile_file_name(tile);
    return file.isEmpty() ? file : QStringLiteral(":/tiles/") + file;
}

QIcon tile_icon(Tile tile) {
    // The static runs the loader once, before the first ":/tiles/" path is opened.
    static const bool loaded = (load_tile_resources(), true);
    (void)loaded;
    // None has no stored picture either, so without this return it would be drawn as a blank black
    // tile.
    if (tile == Tile::None) return {};
    const QString picture = tile_picture(tile);
    return QIcon(picture.isEmpty() ? QPixmap::fromImage(draw_tile(tile)) : QPixmap(picture));
}

}  // namespace tw

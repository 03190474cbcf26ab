// The toolbar's stored pictures: each lettered tile has one, in the program's resources, and it
// is what draw_tile makes of the tile now (a tile changed without drawing its picture anew
// shows the old look).
#include <QIcon>
#include <QtTest>

#include "app/tiles.h"

using namespace tw;

class TilesWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void every_tile_has_its_picture() {
        for (int t = int(Tile::None) + 1; t < int(Tile::Count); ++t) {
            const QIcon icon = tile_icon(Tile(t));
            QVERIFY2(!icon.isNull(), qPrintable(QString::number(t)));
            QCOMPARE(icon.availableSizes().value(0), QSize(32, 32));
        }
        QVERIFY(tile_icon(Tile::None).isNull());
        QVERIFY(tile_picture(Tile::Pie).isEmpty());  // drawn, no character
    }

    void stored_pictures_are_the_tiles_drawn_now() {
        for (int t = int(Tile::None) + 1; t < int(Tile::Count); ++t) {
            const QString picture = tile_picture(Tile(t));
            if (picture.isEmpty()) continue;
            (void)tile_icon(Tile(t));  // loads the resources
            const QImage stored = QImage(picture).convertToFormat(QImage::Format_ARGB32);
            const QImage drawn = draw_tile(Tile(t)).convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(
                stored == drawn,
                qPrintable(picture + QStringLiteral(" differs from its tile: run "
                                                    "build/tools/tile_pictures src/app/tiles")));
        }
    }
};

QTEST_MAIN(TilesWindowTest)
#include "tiles_window_test.moc"

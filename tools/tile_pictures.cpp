// Writes the stored tile pictures, drawn with this desktop's fonts, into DIR (src/app/tiles):
// tile_pictures DIR. Run it after changing a tile's look, and look at the pictures.
#include <QApplication>
#include <QDir>
#include <cstdio>

#include "app/tiles.h"

using namespace tw;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2 || !QDir(QString::fromLocal8Bit(argv[1])).exists()) {
        std::fprintf(stderr, "usage: tile_pictures DIR (an existing folder)\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    for (int t = 0; t < int(Tile::Count); ++t) {
        const QString file = tile_file_name(Tile(t));
        if (file.isEmpty()) continue;
        if (!draw_tile(Tile(t)).save(dir.filePath(file), "PNG")) {
            std::fprintf(stderr, "tile_pictures: cannot write %s\n",
                         qPrintable(dir.filePath(file)));
            return 1;
        }
        std::printf("%s\n", qPrintable(dir.filePath(file)));
    }
    return 0;
}

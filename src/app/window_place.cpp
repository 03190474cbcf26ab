#include "app/window_place.h"

#include <QStringList>

#include "store/settings.h"

namespace tw {
namespace {

const QString kSeparator = QStringLiteral("|||");

// Two whole numbers joined by "|||"; anything else is garbage.
std::optional<QPoint> read_pair(const QString& name) {
    // Empty text still splits into one piece, so the count below refuses it.
    const QStringList pieces = read_text_file(run_path(name)).split(kSeparator);
    if (pieces.size() != 2) return std::nullopt;
    bool ok1 = false, ok2 = false;
    int a = pieces[0].trimmed().toInt(&ok1);
    int b = pieces[1].trimmed().toInt(&ok2);
    if (!ok1 || !ok2) return std::nullopt;
    return QPoint(a, b);
}

// Written at every move and resize: a place that is not remembered only opens the window at the
// default one next time, which is no reason for a message each time.
void write_pair(const QString& name, int a, int b) {
    (void)write_text_file(run_path(name), QString::number(a) + kSeparator + QString::number(b));
}

}  // namespace

std::optional<QSize> read_window_size() {
    auto p = read_pair(QStringLiteral("size.ini"));
    // Both sides must lie in 100 to 16384; "99|||500" is refused whole, not raised to the limit.
    if (!p || p->x() < 100 || p->y() < 100 || p->x() > 16384 || p->y() > 16384) return std::nullopt;
    return QSize(p->x(), p->y());
}

void write_window_size(QSize size) {
    write_pair(QStringLiteral("size.ini"), size.width(), size.height());
}

std::optional<QPoint> read_window_position() {
    auto p = read_pair(QStringLiteral("position.ini"));
    if (!p) return std::nullopt;
    return QPoint(p->y(), p->x());  // the file holds top first
}

void write_window_position(QPoint top_left) {
    write_pair(QStringLiteral("position.ini"), top_left.y(), top_left.x());
}

QSize initial_window_size(const QRect& screen) {
    if (auto size = read_window_size()) return *size;
    // A screen 1040 high gives 760 by 980; one 300 high would give 240, so half of kMainHeight,
    // 340, is used.
    return QSize(kMainWidth, std::max(kMainHeight / 2, screen.height() - 60));
}

QPoint initial_window_position(QSize size, const QRect& screen, const QList<QRect>& screens) {
    if (auto pos = read_window_position()) {
        // The title strip must be reachable, or the window could never be moved back.
        const QRect strip(pos->x(), pos->y(), size.width(), 30);
        for (const QRect& s : screens) {
            const QRect seen = s.intersected(strip);
            // 50 by 10 pixels must show on a single screen; parts on two screens are not added up.
            if (seen.width() >= 50 && seen.height() >= 10) return *pos;
        }
    }
    return QPoint(screen.x() + (screen.width() - size.width()) / 2, screen.y() + 10);
}

}  // namespace tw

/*
 * Measures how two colours contrast and shifts one that falls short. contrast_ratio compares the
 * luminances of both, and readable_on tries blends made by mix, 5% further each time, until one
 * passes. Alpha plays no part in any of it.
 */
#include "ui/contrast.h"

#include <cmath>

namespace tw::ui {
namespace {

double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

double contrast_ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The order of the arguments does not matter. Black on white gives (1 + 0.05) / (0 + 0.05) =
    // 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor mix(const QColor& from, const QColor& to, double share) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * share),
                            float(from.greenF() + (to.greenF() - from.greenF()) * share),
                            float(from.blueF() + (to.blueF() - from.blueF()) * share));
}

QColor readable_on(const QColor& colour, const QColor& background, double least) {
    if (contrast_ratio(colour, background) >= least) return colour;
    const QColor black(Qt::black), white(Qt::white);
    const QColor end =
        contrast_ratio(black, background) >= contrast_ratio(white, background) ? black : white;
    // A little past the least, so rounding to 8 bits per channel keeps it.
    for (int step = 1; step <= 20; ++step) {
        const QColor c = mix(colour, end, step / 20.0);
        if (contrast_ratio(c, background) >= least + 0.05) return c;
    }
    // No blend passed, so the far end is the best there is, even where it stays under `least`.
    return end;
}

}  // namespace tw::ui

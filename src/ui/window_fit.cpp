#include "ui/window_fit.h"

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace tw::ui {
namespace {

// Inside the free area and clear of the owner.
bool fits(const QRect& candidate, const QRect& owner, const QRect& available) {
    return available.contains(candidate) && !candidate.intersects(owner);
}

// Moves `along` so that a span of `length` starting there lies within [low, high).
int clamp_span(int along, int length, int low, int high) {
    // low is applied last, so a span that is too long starts at low: 1200 in [0, 1024) gives -176
    // and then 0, which keeps the top or left edge in sight.
    return std::max(low, std::min(along, high - length));
}

// What the desktop adds around a window: the owner's frame less its inside.
QSize frame_extra(const QWidget* w) { return w->frameGeometry().size() - w->geometry().size(); }

// Before the desktop has framed a window its frame is unknown; the frame of the window it
// belongs to (or of the active one) is what it will get, title bar included.
QSize expected_frame_extra(const QWidget* w) {
    const QSize own = frame_extra(w);
    if (!own.isEmpty()) return own;
    const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    for (const QWidget* other :
         {owner, static_cast<const QWidget*>(QApplication::activeWindow())}) {
        if (other && other != w && other->isVisible() && !frame_extra(other).isEmpty())
            return frame_extra(other);
    }
    return own;
}

const char* const kFitted = "tw_fitted_to_screen";
const char* const kFramePending = "tw_frame_pending";

class FitOnShow : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return QObject::eventFilter(watched, event);
        auto* w = static_cast<QWidget*>(watched);
        const Qt::WindowType type = w->windowType();
        if (type != Qt::Window && type != Qt::Dialog) return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Show && !w->property(kFitted).toBool()) {
            w->setProperty(kFitted, true);
            w->setProperty(kFramePending, true);
            fit_to_screen(w);
        } else if ((event->type() == QEvent::Move || event->type() == QEvent::Paint ||
                    event->type() == QEvent::WindowActivate) &&
                   w->property(kFramePending).toBool() && !frame_extra(w).isEmpty()) {
            // The desktop has framed it now: a title bar it placed above the screen's top
            // comes back down, so the window can still be moved and closed.
            w->setProperty(kFramePending, false);
            const QRect area = available_area(w);
            const QRect frame = w->frameGeometry();
            const QPoint at(
                clamp_span(frame.x(), frame.width(), area.left(), area.left() + area.width()),
                clamp_span(frame.y(), frame.height(), area.top(), area.top() + area.height()));
            if (at != frame.topLeft()) w->move(at);
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

QPoint place_beside(const QRect& owner, QSize size, const QRect& available) {
    // top + height is the exclusive end that clamp_span wants; QRect::bottom() is one less.
    const int top = clamp_span(owner.top(), size.height(), available.top(),
                               available.top() + available.height());
    const int left = clamp_span(owner.left(), size.width(), available.left(),
                                available.left() + available.width());
    const QPoint tries[] = {
        {owner.right() + 1, top},             // right
        {owner.left() - size.width(), top},   // left
        {left, owner.bottom() + 1},           // below
        {left, owner.top() - size.height()},  // above
    };
    for (const QPoint& at : tries)
        if (fits(QRect(at, size), owner, available)) return at;
    // This corner may cover part of the owner, but the window stays inside the free area if it
    // fits there at all.
    return {available.right() + 1 - size.width(), available.bottom() + 1 - size.height()};
}

QRect available_area(const QWidget* window) {
    QScreen* screen = window->isVisible() ? window->screen() : nullptr;
    if (!screen && window->parentWidget()) screen = window->parentWidget()->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

void fit_to_screen(QWidget* window) {
    const QRect area = available_area(window);
    const QSize extra = expected_frame_extra(window);
    const QSize most = (area.size() - extra).expandedTo(QSize(100, 100));
    // A layout asks for its minimum; past the screen the contents squeeze instead.
    if (QLayout* layout = window->layout();
        layout && layout->sizeConstraint() == QLayout::SetDefaultConstraint) {
        const QSize least = layout->minimumSize();
        if (least.width() > most.width() || least.height() > most.height())
            layout->setSizeConstraint(QLayout::SetNoConstraint);
    }
    window->setMinimumSize(window->minimumSize().boundedTo(most));
    if (window->width() > most.width() || window->height() > most.height())
        window->resize(window->size().boundedTo(most));
    const QSize outer = window->size() + extra;
    const QPoint at(
        clamp_span(window->x(), outer.width(), area.left(), area.left() + area.width()),
        clamp_span(window->y(), outer.height(), area.top(), area.top() + area.height()));
    if (at != window->pos()) window->move(at);
}

void fit_windows_to_screen() {
    static FitOnShow* filter = nullptr;
    if (filter) return;
    filter = new FitOnShow(qApp);
    qApp->installEventFilter(filter);
}

void show_beside(QWidget* window, QWidget* owner) {
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    // The window has no frame before it is shown, so the owner's frame stands in for it.
    const QSize outer = window->size() + frame_extra(owner);
    window->move(place_beside(owner->frameGeometry(), outer, available_area(owner)));
    window->show();
}

}  // namespace tw::ui

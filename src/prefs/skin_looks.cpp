#include "prefs/skin_looks.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <vector>

#include "prefs/skins.h"
#include "ui/contrast.h"

namespace tw {
namespace {

// Colours of one skin: window, input fields, text, buttons, selection, and the bar accent
// (toolbar, status bar, header gradients). `bottom` is the status bar's top border in pixels.
struct LookColours {
    const char* style;
    QRgb window, base, text, button, highlight, accent;
    int bottom;
    int radius;
};

// clang-format off
const std::array<LookColours, kSkinCount> kLooks = {{
    {"Fusion",  0xeaf2fb, 0xffffff, 0x10243e, 0xdbe8f7, 0x3a7bd5, 0x5b9be6, 1, 3},  // MSN
    {"Fusion",  0xd6ebfb, 0xf7fbff, 0x0b2a4a, 0xc2e0f8, 0x1e88e5, 0x2a9df4, 1, 4},  // qq2008
    {"Fusion",  0xe3f1fc, 0xffffff, 0x123456, 0xcde6fa, 0x1565c0, 0x42a5f5, 6, 4},  // QQ2009 宽
    {"Fusion",  0xe8f3fd, 0xffffff, 0x123456, 0xd4e9fb, 0x0d47a1, 0x64b5f6, 2, 4},  // QQ2009 窄
    {"Fusion",  0xd9d9d9, 0xf4f4f4, 0x1a1a1a, 0xc8c8c8, 0xc0392b, 0x8e8e8e, 1, 2},  // REA
    {"Fusion",  0xfff3c4, 0xffffff, 0x222222, 0xffd54f, 0x43a047, 0xe53935, 3, 0},  // 积木
    {"Fusion",  0xcfeecf, 0xf3fff3, 0x0d3310, 0xb5e3b5, 0x2e9e3e, 0x43c454, 2, 5},  // 炫绿
    {"Fusion",  0x2b2b2b, 0x353535, 0xf0f0f0, 0x3c3c3c, 0xff8a00, 0xff9f2e, 1, 3},  // QQ影音
    {"Fusion",  0x1e1e1e, 0x121212, 0xffffff, 0x2d2d2d, 0x5a5a5a, 0x000000, 1, 0},  // 黑色
    {"Fusion",  0xc7d0d9, 0xeef2f5, 0x1c2833, 0xb3bfcc, 0x4a6a8a, 0x6d8aa8, 1, 2},  // adamant
    {"Fusion",  0xe8f4fc, 0xffffff, 0x0a1e2e, 0xd0e8f8, 0x0078d7, 0x99d1f5, 1, 6},  // aero
    {"Fusion",  0x3b4252, 0x2e3440, 0xeceff4, 0x4c566a, 0x00b8d4, 0x1fc7e0, 1, 2},  // asus
    {"Fusion",  0xf6ecd9, 0xfffaf0, 0x3b1f0e, 0xead7b5, 0xb22222, 0xc0392b, 2, 4},  // 中国风
    {"Windows", 0xdfe9f5, 0xffffff, 0x0f2238, 0xcfdcec, 0x3399ff, 0x7fb2e5, 1, 0},  // Vista
    {"Fusion",  0xc4d9f1, 0xf5f9fe, 0x15428b, 0xb6cdea, 0xffc861, 0x8fb3e0, 1, 3},  // office2007
    {"Windows", 0xf0f0f0, 0xffffff, 0x000000, 0xe1e1e1, 0x0a246a, 0xa0a0a0, 0, 0},  // compact
    {"Fusion",  0x1f2a44, 0x182238, 0xf5f0dc, 0x2c3a5c, 0xd4af37, 0xc9a227, 1, 3},  // darkroyale
    {"Fusion",  0xd8c3a5, 0xf3ead9, 0x3e2a14, 0xc9ae88, 0x7b4a1e, 0x8d6e4c, 2, 3},  // dogmax
    {"Fusion",  0xe9e4f0, 0xfbf9fd, 0x2e1f45, 0xdcd3e8, 0x7e57c2, 0x9575cd, 1, 8},  // elegance
    {"Fusion",  0xfde2cf, 0xfff6ef, 0x4a2615, 0xf9ceb0, 0xff6f61, 0xff8a65, 1, 8},  // enjoy
    {"Fusion",  0xd0f0ee, 0xf2fcfb, 0x0c3b37, 0xb6e6e2, 0x00897b, 0x26a69a, 1, 5},  // gem
    {"Fusion",  0x4a1414, 0x3a0f0f, 0xfbe9c6, 0x5c1c1c, 0xe0a526, 0xa52a2a, 2, 2},  // hlong
    {"Fusion",  0xefe6d2, 0xfbf7ee, 0x34301c, 0xe0d5b9, 0x6b8e23, 0x8a9a5b, 1, 3},  // homestead
    {"Fusion",  0x2a1f3d, 0x221833, 0xe9def7, 0x3a2b55, 0xd63384, 0x7b3fa0, 1, 4},  // insomnia
    {"Fusion",  0xc9d3dc, 0xeff3f6, 0x1b2a35, 0xb8c5d0, 0x2e8b57, 0x4f7f6a, 1, 2},  // longhorn
    {"Fusion",  0xeef0f3, 0xffffff, 0x1e2533, 0xdfe3ea, 0x5b6b8c, 0x3f4d6b, 4, 0},  // ouframe
    {"Fusion",  0xfbe3ef, 0xfff5fa, 0x4a1030, 0xf7cde2, 0xe91e63, 0xf06292, 1, 10}, // pixos
    {"Fusion",  0xbfe0ff, 0xeef7ff, 0x0b2545, 0xa6d2fb, 0xffd600, 0x2f80ed, 2, 6},  // qqgame
    {"Windows", 0xe5ebf3, 0xffffff, 0x0d1b33, 0xd5dfec, 0x3464c4, 0x2750a8, 1, 0},  // royale
    {"Fusion",  0x5e6b78, 0x4b5662, 0xf1f4f7, 0x6d7b89, 0x9fb8d0, 0x3d4852, 1, 2},  // storm
    {"Fusion",  0xf5f9e0, 0xfdfff5, 0x2f3a0c, 0xe9f2c2, 0x9ccc65, 0xc0ca33, 1, 6},  // wish
    {"Fusion",  0x12343b, 0x0d272c, 0xdff6f8, 0x1c4a53, 0x2ec4b6, 0x178f86, 1, 3},  // Xenes
    {"Fusion",  0xfff5e0, 0xfffcf5, 0x1a237e, 0xffe7b3, 0x283593, 0xffb300, 3, 3},  // xmp
}};
// clang-format on

QColor shade(QRgb rgb, int factor) { return QColor(rgb).lighter(factor); }

bool is_dark(QRgb rgb) { return QColor(rgb).lightness() < 128; }

QColor mix(QRgb from, QRgb to, double share) { return ui::mix(QColor(from), QColor(to), share); }

// Text that reads on every colour of a gradient from `top` to `bottom`.
QColor text_on(const QColor& want, const QColor& top, const QColor& bottom) {
    QColor c = want;
    for (int i = 0; i < 3; ++i) c = ui::readable_on(ui::readable_on(c, top), bottom);
    return c;
}

// The edge of a control on `window`: half-way to the text where that shows, else stronger.
QColor edge_on(const QPalette& p) {
    const QColor window = p.color(QPalette::Window), base = p.color(QPalette::Base);
    QColor c = ui::mix(window, p.color(QPalette::WindowText), 0.45);
    // A little above the least: a ring's smoothed pixels come out a shade lighter.
    const double least = ui::kEdgeContrast + 0.6;
    for (int i = 0; i < 3; ++i) c = ui::readable_on(ui::readable_on(c, window, least), base, least);
    return c;
}

// `colour` moved away from `text` (toward black under light text, white under dark) until
// `text` reads on each of `shades` of it.
QRgb fit_under(QRgb colour, const QColor& text,
               const std::function<std::vector<QColor>(QColor)>& shades) {
    const QColor away = text.lightness() >= 128 ? QColor(Qt::black) : QColor(Qt::white);
    QColor c(colour);
    for (int step = 0; step < 40; ++step) {
        bool reads = true;
        for (const QColor& shade : shades(c))
            reads = reads && ui::contrast_ratio(text, shade) >= ui::kTextContrast + 0.1;
        if (reads) break;
        c = ui::mix(c, away, 0.05);
    }
    return c.rgb() & 0xffffff;
}

// The toolbar's text: white, black or the skin's text.
QColor bar_text_of(const LookColours& s);
std::vector<QColor> bar_shades(const QColor& accent, const QColor& text);

// The skin's colours with its buttons and bars darkened or lightened just enough for their
// texts to read on them (a mid-grey or mustard button takes neither white nor black text).
LookColours fitted(LookColours s) {
    const QColor text(s.text);
    s.button = fit_under(s.button, text, [](const QColor& b) {
        return std::vector<QColor>{ui::mix(b.lighter(135), Qt::white, 0.12),
                                   b.lighter(140),
                                   b.lighter(125),
                                   b.lighter(112),
                                   b,
                                   b.darker(106),
                                   b.darker(112),
                                   b.darker(120)};
    });
    const QColor bar = bar_text_of(s);
    s.accent = fit_under(s.accent, bar, [&](const QColor& a) { return bar_shades(a, bar); });
    return s;
}

QPalette palette_of(const LookColours& s) {
    QPalette p;
    const QColor window(s.window), base(s.base), button(s.button);
    const QColor highlight(s.highlight);
    // The skin's text colour, made to read on each background it is drawn on.
    const QColor text = ui::readable_on(QColor(s.text), base);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, ui::readable_on(QColor(s.text), window));
    p.setColor(QPalette::Base, base);
    const QColor alternate = is_dark(s.base) ? shade(s.base, 120) : shade(s.base, 97);
    p.setColor(QPalette::AlternateBase, alternate);
    // The lightest part of a button's gradient in the widget style.
    const QColor raised = ui::mix(button.lighter(135), Qt::white, 0.12);
    // Boxes draw Text on their base, lists on alternate rows, drop-downs on the button.
    auto on_boxes = [&](QColor c) {
        for (int i = 0; i < 3; ++i)
            c = text_on(text_on(c, base, alternate), raised, button.darker(110));
        return c;
    };
    p.setColor(QPalette::Text, on_boxes(text));
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text_on(QColor(s.text), raised, button.darker(110)));
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, ui::readable_on(ui::mix(base, text, 0.6), base));
    p.setColor(QPalette::Highlight, highlight);
    const QColor on_highlight =
        ui::contrast_ratio(Qt::white, highlight) >= ui::contrast_ratio(Qt::black, highlight)
            ? QColor(Qt::white)
            : QColor(Qt::black);
    p.setColor(QPalette::HighlightedText, on_highlight);
    p.setColor(
        QPalette::Link,
        ui::readable_on(is_dark(s.base) ? shade(s.highlight, 130) : highlight.darker(120), base));
    p.setColor(QPalette::Light, shade(s.button, 130));
    p.setColor(QPalette::Midlight, shade(s.button, 115));
    p.setColor(QPalette::Mid, button.darker(130));
    p.setColor(QPalette::Dark, button.darker(160));
    p.setColor(QPalette::Shadow, button.darker(250));
    // Disabled text is paler than the rest, yet still read.
    p.setColor(QPalette::Disabled, QPalette::Text, on_boxes(ui::mix(base, text, 0.55)));
    p.setColor(QPalette::Disabled, QPalette::WindowText,
               ui::readable_on(ui::mix(window, QColor(s.text), 0.55), window));
    p.setColor(QPalette::Disabled, QPalette::ButtonText,
               text_on(ui::mix(button, QColor(s.text), 0.55), raised, button.darker(110)));
    return p;
}

// Once a style sheet names QPushButton, the style no longer draws its frame, so the sheet
// draws all of it: a border half-way between the text and the window colour shows on every
// background, and the margin keeps neighbouring buttons and the window's edge apart. Tool
// buttons that act as push buttons (ui::tool_button) look the same; those of toolbars do not.
// The focus frame is added with the desktop's colour (apply_skin_look).
QString button_sheet(const LookColours& s, const QPalette& p) {
    auto name = [](const QColor& c) { return c.name(); };
    auto both = [](const char* state) {
        return QStringLiteral("QPushButton%1, QToolButton[push=\"true\"]%1")
            .arg(QLatin1String(state));
    };
    const QColor button(s.button);
    const bool dark = is_dark(s.button);
    const QColor top = dark ? button.lighter(125) : button.lighter(108);
    const QColor bottom = dark ? button : button.darker(106);
    const QColor hover = dark ? button.lighter(140) : button.lighter(112);
    const QColor pressed = dark ? button.darker(120) : button.darker(112);
    auto reads = [&](QColor c) {
        for (int i = 0; i < 3; ++i) c = text_on(text_on(c, top, bottom), hover, pressed);
        return c;
    };
    const QColor edge = edge_on(p);
    return both("") +
           QStringLiteral(
               " { color: %1; border: 1px solid %2; border-radius: %3px; "
               "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %4, "
               "stop:1 %5); padding: 3px 10px; margin: 1px; }")
               .arg(name(reads(QColor(s.text))), name(edge))
               .arg(std::min(s.radius, 4))
               .arg(name(top), name(bottom)) +
           "QToolButton[push=\"true\"] { padding: 2px 5px; }" + both(":hover") +
           QStringLiteral(" { background: %1; }").arg(name(hover)) + both(":pressed") +
           QStringLiteral(" { background: %1; }").arg(name(pressed)) +
           QStringLiteral("QPushButton:default { border-color: %1; }")
               .arg(name(ui::readable_on(mix(s.window, s.text, 0.7), QColor(s.window),
                                         ui::kEdgeContrast + 1))) +
           both(":disabled") +
           QStringLiteral(" { color: %1; border-color: %2; }")
               .arg(name(text_on(mix(s.button, s.text, 0.55), top, bottom)), name(edge));
}

std::vector<QColor> bar_shades(const QColor& accent, const QColor& text) {
    const QColor top = accent.lighter(135);
    // Hovering lifts the button away from its text's colour.
    const QColor hover = ui::mix(top, text.lightness() >= 128 ? Qt::black : Qt::white, 0.25);
    return {top, accent.darker(110), hover};
}

QColor bar_text_of(const LookColours& s) {
    // The one that needs the bar's colour changed least to read on it, so the skin keeps its
    // colour: white on a red bar that only needs deepening, black on mustard.
    auto change = [&](const QColor& text) {
        const QColor fitted(
            fit_under(s.accent, text, [&](const QColor& a) { return bar_shades(a, text); }));
        const QColor original(s.accent);
        return std::abs(fitted.red() - original.red()) +
               std::abs(fitted.green() - original.green()) +
               std::abs(fitted.blue() - original.blue());
    };
    QColor best = Qt::white;
    for (const QColor c : {QColor(Qt::black), QColor(s.text)})
        if (change(c) < change(best)) best = c;
    return best;
}

QString sheet_of(const LookColours& s, const QPalette& p) {
    const QColor accent(s.accent);
    const QColor top = accent.lighter(135), bottom = accent.darker(110);
    const QColor bar_text = bar_text_of(s);
    const QColor hover = bar_shades(accent, bar_text).back();
    const QColor bar(s.button), header_top = QColor(s.button).lighter(112);
    const QColor bar_label = text_on(QColor(s.text), bar, header_top);
    auto name = [](const QColor& c) { return c.name(); };
    return QStringLiteral(
               "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, "
               "stop:1 %2); border: none; spacing: 3px; padding: 2px; }"
               "QToolBar QToolButton { color: %3; padding: 3px 6px; border-radius: %6px; }"
               "QToolBar QToolButton:hover { background: %10; }"
               "QStatusBar { background: %4; border-top: %5px solid %2; }"
               "QStatusBar QLabel { color: %7; }"
               "QMenuBar { background: %4; }"
               "QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
               "stop:0 %8, stop:1 %4); color: %7; border: 0px; border-right: 1px solid %9; "
               "border-bottom: 1px solid %9; padding: 3px; }")
               .arg(name(top), name(bottom), name(bar_text), name(bar))
               .arg(s.bottom)
               .arg(s.radius)
               .arg(name(bar_label), name(header_top), name(QColor(s.button).darker(125)),
                    name(hover)) +
           button_sheet(s, p);
}

// The skin's widget style with every box, check box and radio button edged so that it shows
// on the skin's window: Fusion draws those edges a shade darker than the window, which
// vanishes on a dark skin and is faint on a light one.
class EdgeStyle : public QProxyStyle {
    Q_OBJECT
  public:
    explicit EdgeStyle(QStyle* base) : QProxyStyle(base) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        switch (element) {
            case PE_IndicatorCheckBox:
            case PE_FrameLineEdit:
                edge(painter, option, false);
                break;
            case PE_IndicatorRadioButton:
                edge(painter, option, true);
                break;
            default:
                break;
        }
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        if (control == CC_ComboBox || control == CC_SpinBox) edge(painter, option, false);
    }

  private:
    static void edge(QPainter* painter, const QStyleOption* option, bool round) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, round);
        painter->setBrush(Qt::NoBrush);
        // A ring is smoothed, so it is drawn a little wider to keep its full colour.
        const double width = round ? 1.6 : 1;
        painter->setPen(QPen(edge_on(option->palette), width));
        const QRectF r =
            QRectF(option->rect).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        if (round)
            painter->drawEllipse(r);
        else
            painter->drawRect(r);
        painter->restore();
    }
};

struct DesktopLook {
    QString style;
    QPalette palette;
    bool known = false;
};

DesktopLook& desktop_look() {
    static DesktopLook look;
    return look;
}

}  // namespace

SkinLook skin_look(int n) {
    if (n < 1 || n > kSkinCount) {
        const DesktopLook& d = desktop_look();
        return {d.known ? d.style : QStringLiteral("Fusion"), d.known ? d.palette : QPalette(), {}};
    }
    const LookColours s = fitted(kLooks[size_t(n - 1)]);
    const QPalette palette = palette_of(s);
    return {QString::fromLatin1(s.style), palette, sheet_of(s, palette)};
}

void apply_skin_look(int n) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) return;
    DesktopLook& d = desktop_look();
    if (!d.known) {
        d.style = app->style()->name();
        d.palette = app->palette();
        d.known = true;
    }
    const SkinLook look = skin_look(n);
    const bool skin = n >= 1 && n <= kSkinCount;
    const bool edged = qobject_cast<EdgeStyle*>(app->style()) != nullptr;
    if (skin || edged || app->style()->name().compare(look.style, Qt::CaseInsensitive) != 0) {
        if (QStyle* style = QStyleFactory::create(look.style))
            app->setStyle(skin ? new EdgeStyle(style) : style);
    }
    app->setPalette(look.palette);
    // Typing boxes draw their focus frame in the highlight colour; a skin's (red in several)
    // reads as an error there, so they keep the desktop's. Lists keep the skin's selection.
    // (A style sheet overrides per-class palettes, so this is a rule of the sheet.)
    const QString boxes = QStringLiteral(
                              "QLineEdit, QAbstractSpinBox, QTextEdit, QPlainTextEdit "
                              "{ selection-background-color: %1; selection-color: %2; }")
                              .arg(d.palette.color(QPalette::Highlight).name(),
                                   d.palette.color(QPalette::HighlightedText).name());
    // A button with the focus is framed in that colour too.
    const QString focus =
        QStringLiteral("QPushButton:focus, QToolButton[push=\"true\"]:focus { border-color: %1; }")
            .arg(d.palette.color(QPalette::Highlight).name());
    app->setStyleSheet(look.style_sheet.isEmpty() ? QString() : look.style_sheet + boxes + focus);
}

}  // namespace tw

#include "skin_looks.moc"

#pragma once
// The choices of the print settings window, handed to the grid builder.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "printing/formula.h"

namespace tw {

enum class TotalsMode { None, Count, Statistics };
enum class ColourScheme { Default, BuiltIn, CustomRows, CustomColumns };

/// The title font; the size in tenths of a millimetre (points × 3.3).
struct TitleFont {
    QString name = QStringLiteral("宋体");
    quint32 colour = 0;  // 0x00BBGGRR
    bool bold = true;
    int size = 59;  // 18 points
};

inline const QStringList kPaperItems = {
    QStringLiteral("默认纸"),
    QStringLiteral("A3纸(297x420毫米)"),
    QStringLiteral("A4纸(210x297毫米)"),
    QStringLiteral("A5纸(148x210毫米)"),
    QStringLiteral("B4纸(250x354毫米)"),
    QStringLiteral("B5纸(182x257毫米)"),
    QStringLiteral("四开(215x275毫米)"),
    QStringLiteral("十六开(146x215毫米)"),
    QStringLiteral("三十二开(97x151毫米)"),
};
inline const QStringList kPageNumberItems = {
    QStringLiteral("无页号"), QStringLiteral("上左"), QStringLiteral("上中"),
    QStringLiteral("上右"),   QStringLiteral("下左"), QStringLiteral("下中"),
    QStringLiteral("下右"),
};

struct PrintJob {
    QString title;
    TitleFont title_font;
    QString date_line;
    std::vector<int> columns;  // source columns, in list order
    bool serial = false;
    int rows_per_page = 0;  // 0: automatic paging
    int line_style = 1;     // 1 to 4; 0 none
    int paper = 0;          // index of kPaperItems
    int orientation = 1;    // 0 portrait, 1 landscape
    int body_font_size = 30;
    TotalsMode totals = TotalsMode::None;
    QStringList statistics;  // names of the chosen statistics columns
    int page_number_position = 0;
    ColourScheme scheme = ColourScheme::Default;
    std::array<quint32, 3> colours{};  // title row, odd, even
    QString notes;
    std::vector<CustomColumn> custom_columns;
};

inline constexpr quint32 bgr(int r, int g, int b) { return quint32(r | g << 8 | b << 16); }
inline constexpr quint32 kBuiltInTitleColour = bgr(222, 223, 206);
inline constexpr quint32 kBuiltInRowColour = bgr(239, 239, 222);

}  // namespace tw

#pragma once
// The print settings window "打印预览设置" and the formula window "公式设置": their controls'
// values and what their events do. The windows copy values in and out and call these.
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "printing/print_job.h"
#include "printing/print_table.h"
#include "store/result.h"

namespace tw {

struct CheckItem {
    QString title;
    bool checked = false;
    bool operator==(const CheckItem&) const = default;
};

enum class ColourBox { Default, BuiltIn, CustomRows, CustomColumns };

struct PrintSettingsForm {
    QString window_name;
    double source_font_points = 9;
    std::vector<CheckItem> columns;  // "选择要打印的列:"
    std::vector<CustomColumn> custom_columns;
    std::vector<CheckItem> statistics;
    bool statistics_enabled = false;

    QString title;
    TitleFont title_font;
    QString date_line;
    QString notes;
    int paper = 0;
    bool portrait = false;  // "纵向"; "横向" is its opposite when either is checked
    bool landscape = false;
    int line_style = 1;  // the checked line radio, 1 to 4
    int page_number_position = 0;
    QString rows_per_page_text;
    QString font_size_text = QStringLiteral("30");
    bool serial = false;
    bool save_layout = true;
    TotalsMode totals = TotalsMode::None;

    bool default_colour = false;
    bool builtin_colour = false;
    bool custom_rows = false;
    bool custom_columns_colour = false;
    bool row_pickers_enabled = false;
    bool column_pickers_enabled = false;
    std::array<quint32, 3> row_colours{bgr(222, 223, 206), bgr(255, 255, 255), bgr(235, 241, 250)};
    std::array<quint32, 3> column_colours{bgr(222, 223, 206), bgr(255, 255, 255),
                                          bgr(240, 246, 236)};
};

/// The window opens for `source`: its columns all checked, the date line of `today`, the
/// saved layout of its window when there is one. With a print preview in front it opens empty.
/// A saved layout that cannot be read is told, and the window opens on the defaults.
Result load_print_settings(PrintSettingsForm& form, const PrintTable& source, QDate today,
                           bool preview_in_front = false);
/// An item of the columns-to-print list was clicked; `checked` is its new state.
void column_clicked(PrintSettingsForm& form, int index, bool checked);
/// One of "不打印", "打印合计", "打印统计" was chosen.
void choose_totals_mode(PrintSettingsForm& form, TotalsMode mode);
/// A colour box was clicked; `checked` is its new state.
void colour_box_clicked(PrintSettingsForm& form, ColourBox box, bool checked);
/// Context menu "删除" of the custom-column list; `index` -1 when nothing is selected.
Result delete_custom_column(PrintSettingsForm& form, int index);
/// "打印预览": saves or forgets the layout, then the job, or nothing with a message.
std::optional<PrintJob> start_preview(PrintSettingsForm& form);

struct FormulaForm {
    QStringList columns;  // "相关计算列:"
    QString title;
    QString formula;
};

void load_formula_window(FormulaForm& form, const PrintSettingsForm& settings);
/// A column chosen in "相关计算列:": its reference goes at the end of the formula.
void formula_column_chosen(FormulaForm& form, int index);
/// "确定": a refusal (shown) when the title or the formula is empty.
Result confirm_formula(const FormulaForm& form, PrintSettingsForm& settings);

}  // namespace tw

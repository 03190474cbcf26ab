/*
 * Keeps the rules behind the print settings and the custom column formulas as functions over two
 * plain form structs, with no widgets involved. A PrintSettingsForm is filled by
 * load_print_settings, changed in place by the click functions and turned into a PrintJob by
 * start_preview. The statistics list is tied to the columns and custom columns by title, so a
 * function that adds or removes one of those adjusts that list too. Refusals are shown through
 * messenger() before they are returned, so the caller has only to stop.
 */
#include "printing/print_settings.h"

#include <cmath>

#include "printing/print_layout.h"
#include "store/messenger.h"
#include "store/text.h"

namespace tw {
namespace {

const QString kNotice = QStringLiteral("提示");

bool has_statistics_item(const PrintSettingsForm& form, const QString& title) {
    for (const CheckItem& s : form.statistics)
        if (s.title == title) return true;
    return false;
}

// Matches by title, because an entry's position here differs from its position in the column
// lists. Each match goes; no match is no error.
void remove_statistics_items(PrintSettingsForm& form, const QString& title) {
    std::erase_if(form.statistics, [&](const CheckItem& s) { return s.title == title; });
}

// Expects a freshly reset form, since colour and picker flags that the layout does not set are
// left alone rather than cleared.
void apply_layout(PrintSettingsForm& form, const PrintLayout& l) {
    form.title = l.title;
    form.notes = l.notes;
    // The window uses this and the paper as combo box indexes, so stored values are forced into
    // range: a paper of 12 becomes 8, and -1 becomes 0.
    form.page_number_position = std::clamp(l.page_number_position, 0, 6);
    form.paper = std::clamp(l.paper, 0, 8);
    form.font_size_text = l.font_size;
    form.rows_per_page_text = l.rows_per_page;
    form.serial = l.serial;
    form.landscape = l.orientation != 0;
    form.portrait = !form.landscape;
    form.default_colour = l.default_colour;
    form.builtin_colour = l.builtin_colour;
    // The picker flags are not stored but derived here. Rows win if a layout has both custom flags
    // set, so just one set of pickers is enabled.
    if (l.custom_rows) {
        form.custom_rows = true;
        form.row_pickers_enabled = true;
    } else if (l.custom_columns) {
        form.custom_columns_colour = true;
        form.column_pickers_enabled = true;
    }
    form.row_colours = {l.row_title, l.odd_row, l.even_row};
    form.column_colours = {l.column_title, l.odd_column, l.even_column};
}

// The line style, title font, date line, totals mode and column choices are not part of the
// layout, so they start from their defaults at the next opening.
PrintLayout layout_of(const PrintSettingsForm& form) {
    PrintLayout l;
    l.title = form.title;
    l.notes = form.notes;
    l.page_number_position = form.page_number_position;
    l.paper = form.paper;
    l.font_size = form.font_size_text;
    l.rows_per_page = form.rows_per_page_text;
    l.serial = form.serial;
    // With neither orientation chosen this stores 1, and apply_layout then checks landscape next
    // time.
    l.orientation = form.portrait ? 0 : 1;
    l.default_colour = form.default_colour;
    l.builtin_colour = form.builtin_colour;
    l.custom_rows = form.custom_rows;
    l.custom_columns = form.custom_columns_colour;
    l.row_title = form.row_colours[0];
    l.odd_row = form.row_colours[1];
    l.even_row = form.row_colours[2];
    l.column_title = form.column_colours[0];
    l.odd_column = form.column_colours[1];
    l.even_column = form.column_colours[2];
    return l;
}

int whole_number(const QString& text) {
    const double v = read_number_text(text);
    // The limit must come before the cast, because converting a double outside the range of int is
    // undefined. Text with no usable number counts as 0.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) return 0;
    return int(v);  // cut, not rounded
}

}  // namespace

Result load_print_settings(PrintSettingsForm& form, const PrintTable& source, QDate today,
                           bool preview_in_front) {
    form = PrintSettingsForm{};
    form.window_name = source.window_name;
    form.source_font_points = source.font_points;
    // Leaves the column lists and the date line empty, so start_preview will refuse such a form
    // for having no checked column.
    if (preview_in_front) return {};
    for (const PrintColumn& c : source.columns) form.columns.push_back({c.title, true});
    for (const CheckItem& c : form.columns) form.statistics.push_back({c.title, false});
    form.date_line = QStringLiteral("打印日期:") + date_text(today);

    PrintLayout layout;
    switch (read_print_layout(form.window_name, layout)) {
        case LayoutRead::Read:
            apply_layout(form, layout);
            break;
        // The form already holds the columns and defaults at this point, so it stays usable
        // although a failure is returned.
        case LayoutRead::Unreadable: {
            const QString text = QStringLiteral("重要文件丢失！");
            messenger().show(text, kNotice, MessageIcon::Critical);
            return Result::failure(text);
        }
        case LayoutRead::Missing:
            break;
    }
    return {};
}

// Keeps the statistics list in step: unchecking a column drops its entry there, and checking it
// again adds the entry at the end, unchecked.
void column_clicked(PrintSettingsForm& form, int index, bool checked) {
    if (index < 0 || index >= int(form.columns.size())) return;
    CheckItem& item = form.columns[index];
    item.checked = checked;
    if (checked) {
        if (!has_statistics_item(form, item.title)) form.statistics.push_back({item.title, false});
    } else {
        remove_statistics_items(form, item.title);
    }
}

void choose_totals_mode(PrintSettingsForm& form, TotalsMode mode) {
    form.totals = mode;
    form.statistics_enabled = mode == TotalsMode::Statistics;
    if (mode != TotalsMode::Statistics) return;
    // The list is rebuilt from the checked columns followed by the custom ones, so earlier
    // statistics checks are lost even when this mode is chosen twice.
    form.statistics.clear();
    for (const CheckItem& c : form.columns)
        if (c.checked) form.statistics.push_back({c.title, false});
    for (const CustomColumn& c : form.custom_columns) form.statistics.push_back({c.title, false});
}

// Makes the four check boxes exclude each other while still letting the user clear the checked
// one, which leaves no scheme chosen. The row or column pickers are enabled only along with their
// own box.
void colour_box_clicked(PrintSettingsForm& form, ColourBox box, bool checked) {
    switch (box) {
        case ColourBox::Default:
            form.default_colour = checked;
            if (!checked) return;
            form.builtin_colour = form.custom_rows = form.custom_columns_colour = false;
            form.row_pickers_enabled = form.column_pickers_enabled = false;
            break;
        case ColourBox::BuiltIn:
            form.builtin_colour = checked;
            if (!checked) return;
            form.default_colour = form.custom_rows = form.custom_columns_colour = false;
            form.row_pickers_enabled = form.column_pickers_enabled = false;
            break;
        case ColourBox::CustomRows:
            form.custom_rows = checked;
            if (checked) {
                form.custom_columns_colour = form.default_colour = form.builtin_colour = false;
                form.column_pickers_enabled = false;
            }
            form.row_pickers_enabled = checked;
            break;
        case ColourBox::CustomColumns:
            form.custom_columns_colour = checked;
            if (checked) {
                form.custom_rows = form.default_colour = form.builtin_colour = false;
                form.row_pickers_enabled = false;
            }
            form.column_pickers_enabled = checked;
            break;
    }
}

Result delete_custom_column(PrintSettingsForm& form, int index) {
    if (index < 0 || index >= int(form.custom_columns.size())) {
        const QString text = QStringLiteral("没有选择任何要删除的列名！");
        messenger().show(text, kNotice, MessageIcon::Information);
        return Result::failure(text);
    }
    // Must run before the erase below, which destroys the title being matched.
    remove_statistics_items(form, form.custom_columns[index].title);
    form.custom_columns.erase(form.custom_columns.begin() + index);
    return {};
}

std::optional<PrintJob> start_preview(PrintSettingsForm& form) {
    // The choices are kept even when the preview is refused below.
    const Result saved = form.save_layout ? save_print_layout(form.window_name, layout_of(form))
                                          : forget_print_layout(form.window_name);
    // A failed save is reported but does not stop the preview.
    if (!saved) show_failure(QStringLiteral("打印设置未能保存。"), saved);

    PrintJob job;
    // These are indexes into the source table's columns, since load_print_settings filled the form
    // in that order. Custom columns do not count towards the check below.
    for (int i = 0; i < int(form.columns.size()); ++i)
        if (form.columns[i].checked) job.columns.push_back(i);
    if (job.columns.empty()) {
        messenger().show(QStringLiteral("没有选择要进行打印的列！"), kErrorTitle,
                         MessageIcon::Critical);
        return std::nullopt;
    }
    job.line_style = form.line_style >= 1 && form.line_style <= 4 ? form.line_style : 0;
    job.rows_per_page =
        form.rows_per_page_text.isEmpty() ? 0 : whole_number(form.rows_per_page_text);
    // Empty text, letters and negative numbers all end as 0 rows per page, the value for automatic
    // paging.
    if (job.rows_per_page < 0) job.rows_per_page = 0;

    // The first flag set wins. With none set, the job keeps the scheme and colours it was created
    // with.
    if (form.default_colour) {
        job.scheme = ColourScheme::Default;
    } else if (form.builtin_colour) {
        job.scheme = ColourScheme::BuiltIn;
        job.colours = {kBuiltInTitleColour, kBuiltInRowColour, kBuiltInRowColour};
    } else if (form.custom_rows) {
        job.scheme = ColourScheme::CustomRows;
        job.colours = form.row_colours;
    } else if (form.custom_columns_colour) {
        job.scheme = ColourScheme::CustomColumns;
        job.colours = form.column_colours;
    }

    job.totals = form.totals;
    if (job.totals == TotalsMode::Statistics) {
        for (const CheckItem& s : form.statistics)
            if (s.checked) job.statistics << s.title;
        if (job.statistics.isEmpty()) {
            messenger().show(QStringLiteral("没有选择要进行统计的列！"), kErrorTitle,
                             MessageIcon::Critical);
            return std::nullopt;
        }
    }

    // A size that is no size (empty, "0", letters) takes the list's own font.
    job.body_font_size = std::min(whole_number(form.font_size_text), 1000);
    // The factor turns points into the unit of the size field: a 9 point list gives 29.7, cut to
    // 29.
    if (job.body_font_size <= 0) job.body_font_size = int(form.source_font_points * 3.3);
    job.page_number_position = std::clamp(form.page_number_position, 0, 6);
    job.title_font = form.title_font;
    job.serial = form.serial;
    job.orientation = form.portrait ? 0 : 1;
    job.title = form.title;
    job.date_line = form.date_line;
    job.paper = std::clamp(form.paper, 0, 8);
    job.notes = form.notes;
    job.custom_columns = form.custom_columns;
    return job;
}

void load_formula_window(FormulaForm& form, const PrintSettingsForm& settings) {
    form = FormulaForm{};
    for (const CheckItem& c : settings.columns)
        if (c.checked) form.columns << c.title;
}

// The index counts the checked columns copied by load_formula_window, not the list's own columns.
// Choosing A after typing 2* gives 2*[A].
void formula_column_chosen(FormulaForm& form, int index) {
    if (index < 0 || index >= form.columns.size()) return;
    form.formula += u'[' + form.columns[index] + u']';
}

// Only emptiness is checked here, not whether the formula can be computed. The new column also
// joins the statistics list, unchecked, whatever the totals mode is.
Result confirm_formula(const FormulaForm& form, PrintSettingsForm& settings) {
    if (form.title.isEmpty() || form.formula.isEmpty()) {
        const QString text = QStringLiteral("自定义列标题或者公式填写错误！");
        messenger().show(text, kNotice, MessageIcon::Critical);
        return Result::failure(text);
    }
    settings.custom_columns.push_back({form.title, form.formula});
    settings.statistics.push_back({form.title, false});
    return {};
}

}  // namespace tw

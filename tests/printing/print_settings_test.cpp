/*
 * Drives the logic behind the print settings window without widgets. load_print_settings fills a
 * PrintSettingsForm from a PrintTable and the saved layout, the click functions change the form as
 * the controls would, and start_preview turns it into a PrintJob, or into nothing when it refuses.
 * start_preview also writes or forgets the layout, so a later opened() in the same test shows what
 * was kept. Layouts are told apart by the table's window_name, and refusals are read from the
 * recorded messages.
 */
#include "printing/print_settings.h"

#include <gtest/gtest.h>

#include <QFile>

#include "printing/print_layout.h"
#include "store/settings.h"
#include "temp_home.h"

using namespace tw;

namespace {

class PrintSettingsTest : public ::testing::Test {
  protected:
    // Declared first, so it is built before the other members and destroyed after them.
    test::TempHome home;
    test::RecordingMessenger messages;
    PrintTable table;
    const QDate today{2024, 3, 20};

    void SetUp() override {
        table.window_name = "ledger";
        table.font_points = 10;
        for (const char* t : {"编号", "日期", "收入 ↓", "支出"})
            table.columns.push_back({QString::fromUtf8(t), 80, kAlignLeft, false});
    }

    // `readable`: whether the saved layouts are expected to read.
    PrintSettingsForm opened(bool readable = true) {
        PrintSettingsForm form;
        // ASSERT_TRUE would need a function returning void, so this is an EXPECT. The form is
        // handed back after a failed read too, because a test looks at the defaults left in it.
        EXPECT_EQ(load_print_settings(form, table, today).ok(), readable);
        return form;
    }

    // Marks a checked item with a trailing "+", as in "编号+", so that one comparison covers titles,
    // order and checks.
    static QStringList titles(const std::vector<CheckItem>& items) {
        QStringList out;
        for (const CheckItem& i : items) out << i.title + (i.checked ? "+" : "");
        return out;
    }
};

}  // namespace

TEST_F(PrintSettingsTest, FirstPreviewWithoutSavedLayout) {
    PrintSettingsForm form = opened();
    EXPECT_EQ(titles(form.columns), (QStringList{"编号+", "日期+", "收入 ↓+", "支出+"}));
    EXPECT_EQ(titles(form.statistics), (QStringList{"编号", "日期", "收入 ↓", "支出"}));
    EXPECT_EQ(form.date_line, "打印日期:2024年3月20日");
    EXPECT_FALSE(form.portrait || form.landscape);

    const std::optional<PrintJob> job = start_preview(form);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->orientation, 1);  // landscape: neither radio is checked
    EXPECT_EQ(job->line_style, 1);
    EXPECT_EQ(job->totals, TotalsMode::None);
    EXPECT_EQ(job->body_font_size, 30);
    EXPECT_EQ(job->scheme, ColourScheme::Default);
    EXPECT_EQ(job->columns, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(job->rows_per_page, 0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(QFile::exists(print_layout_path()));  // "保存配置" starts checked
}

TEST_F(PrintSettingsTest, SavedLayoutComesBackAndForgettingItRestoresDefaults) {
    PrintSettingsForm form = opened();
    form.portrait = true;
    form.title = "三月帐目";
    form.notes = "备注行";
    form.paper = 2;
    form.page_number_position = 5;
    form.rows_per_page_text = "25.9";
    form.font_size_text = "36";
    form.serial = true;
    form.line_style = 3;                          // never restored
    choose_totals_mode(form, TotalsMode::Count);  // never restored
    colour_box_clicked(form, ColourBox::CustomRows, true);
    form.row_colours = {0x0000FF, 0x00FF00, 0xFF0000};
    const std::optional<PrintJob> job = start_preview(form);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->orientation, 0);
    EXPECT_EQ(job->rows_per_page, 25);  // cut, not rounded
    EXPECT_EQ(job->body_font_size, 36);
    EXPECT_EQ(job->scheme, ColourScheme::CustomRows);
    EXPECT_EQ(job->colours, (std::array<quint32, 3>{0x0000FF, 0x00FF00, 0xFF0000}));

    PrintSettingsForm again = opened();
    EXPECT_TRUE(again.portrait);
    EXPECT_FALSE(again.landscape);
    EXPECT_EQ(again.title, "三月帐目");
    EXPECT_EQ(again.notes, "备注行");
    EXPECT_EQ(again.paper, 2);
    EXPECT_EQ(again.page_number_position, 5);
    // The layout keeps the text as typed, not the 25 that the job made of it.
    EXPECT_EQ(again.rows_per_page_text, "25.9");
    EXPECT_EQ(again.font_size_text, "36");
    EXPECT_TRUE(again.serial);
    EXPECT_TRUE(again.custom_rows);
    // The form opens with the pickers already matching the restored colour box, without a click.
    EXPECT_TRUE(again.row_pickers_enabled);
    EXPECT_FALSE(again.column_pickers_enabled);
    EXPECT_EQ(again.row_colours, form.row_colours);
    EXPECT_EQ(again.line_style, 1);
    EXPECT_EQ(again.totals, TotalsMode::None);
    EXPECT_FALSE(again.statistics_enabled);

    again.save_layout = false;
    ASSERT_TRUE(start_preview(again));
    // The ledger's layout was the one saved here, so forgetting it removes the file itself.
    EXPECT_FALSE(QFile::exists(print_layout_path()));
    PrintSettingsForm fresh = opened();
    EXPECT_FALSE(fresh.portrait);
    EXPECT_EQ(fresh.title, "");
    EXPECT_EQ(fresh.font_size_text, "30");
}

TEST_F(PrintSettingsTest, EachListKeepsItsOwnLayout) {
    PrintSettingsForm ledger = opened();
    ledger.title = "帐目";
    ASSERT_TRUE(start_preview(ledger));
    // opened() reads the name from the shared table, so changing it here makes the next form
    // belong to another list.
    table.window_name = "gifts";
    PrintSettingsForm gifts = opened();
    EXPECT_EQ(gifts.title, "");
    gifts.title = "礼金";
    ASSERT_TRUE(start_preview(gifts));
    gifts.save_layout = false;
    ASSERT_TRUE(start_preview(gifts));  // forgets the gift list's layout only
    table.window_name = "ledger";
    EXPECT_EQ(opened().title, "帐目");
}

TEST_F(PrintSettingsTest, UnreadableFileKeepsTheDefaults) {
    ASSERT_TRUE(write_text_file(print_layout_path(), "not a layout"));
    PrintSettingsForm form = opened(false);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "重要文件丢失！");
    EXPECT_EQ(messages.shown[0].title, "提示");
    EXPECT_EQ(form.font_size_text, "30");
    // The columns come from the table and not from the file, so they are present even though the
    // layout could not be read.
    EXPECT_EQ(form.columns.size(), 4u);
    // The next saved preview replaces the broken file.
    form.title = "新";
    ASSERT_TRUE(start_preview(form));
    EXPECT_EQ(opened().title, "新");
}

TEST_F(PrintSettingsTest, RefusedPreviewsStillSaveTheChoices) {
    PrintSettingsForm form = opened();
    for (int i = 0; i < 4; ++i) column_clicked(form, i, false);
    form.title = "保存了";
    EXPECT_FALSE(start_preview(form));
    EXPECT_EQ(messages.last(), "没有选择要进行打印的列！");
    EXPECT_EQ(messages.shown.back().title, "错误");
    // The layout is written before the choices are checked, so the title survives a preview that
    // was refused.
    EXPECT_EQ(opened().title, "保存了");

    column_clicked(form, 2, true);
    choose_totals_mode(form, TotalsMode::Statistics);
    EXPECT_FALSE(start_preview(form));
    EXPECT_EQ(messages.last(), "没有选择要进行统计的列！");
    // Must come after choose_totals_mode, which refills the list and drops its checks. Column 2 is
    // the one column checked, so item 0 is 收入 ↓.
    form.statistics[0].checked = true;
    const std::optional<PrintJob> job = start_preview(form);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->statistics, QStringList{"收入 ↓"});
    EXPECT_EQ(job->columns, std::vector<int>{2});
}

TEST_F(PrintSettingsTest, StatisticsListFollowsColumnsAndCustomColumns) {
    PrintSettingsForm form = opened();
    column_clicked(form, 1, false);
    EXPECT_EQ(titles(form.statistics), (QStringList{"编号", "收入 ↓", "支出"}));
    column_clicked(form, 1, true);
    column_clicked(form, 1, true);
    // A column checked again goes to the end of the list and not back to its old place, and the
    // second click with true adds no duplicate.
    EXPECT_EQ(titles(form.statistics), (QStringList{"编号", "收入 ↓", "支出", "日期"}));

    FormulaForm formula;
    load_formula_window(formula, form);
    formula.title = "两倍";
    // The index counts in table order, where 2 is 收入 ↓. In the statistics list's present order,
    // with 日期 last, it would be 支出.
    formula_column_chosen(formula, 2);
    formula.formula += "*2";
    ASSERT_TRUE(confirm_formula(formula, form));
    EXPECT_EQ(form.custom_columns, (std::vector<CustomColumn>{{"两倍", "[收入 ↓]*2"}}));
    EXPECT_EQ(form.statistics.back().title, "两倍");

    // "打印统计" refills the list: checked columns, then custom columns, checks lost.
    form.statistics[0].checked = true;
    column_clicked(form, 0, false);
    choose_totals_mode(form, TotalsMode::Statistics);
    EXPECT_TRUE(form.statistics_enabled);
    // Refilling brings back table order: 日期, which stood last among the columns above, is first
    // now that 编号 is unchecked.
    EXPECT_EQ(titles(form.statistics), (QStringList{"日期", "收入 ↓", "支出", "两倍"}));
    choose_totals_mode(form, TotalsMode::Count);
    EXPECT_FALSE(form.statistics_enabled);

    EXPECT_FALSE(delete_custom_column(form, -1));
    EXPECT_EQ(messages.last(), "没有选择任何要删除的列名！");
    EXPECT_EQ(messages.shown.back().title, "提示");
    ASSERT_TRUE(delete_custom_column(form, 0));
    EXPECT_TRUE(form.custom_columns.empty());
    // Deleting the custom column takes 两倍 out of the statistics list as well.
    EXPECT_EQ(titles(form.statistics), (QStringList{"日期", "收入 ↓", "支出"}));
}

TEST_F(PrintSettingsTest, FormulaWindowRefusesAnEmptyTitleOrFormula) {
    PrintSettingsForm form = opened();
    column_clicked(form, 0, false);
    FormulaForm formula;
    load_formula_window(formula, form);
    EXPECT_EQ(formula.columns, (QStringList{"日期", "收入 ↓", "支出"}));
    // The first pair has no title, the second no formula; either gap alone must be refused, and
    // after both the form still has no custom column.
    for (const auto& [title, text] : {std::pair{"", "1+1"}, std::pair{"列", ""}}) {
        formula.title = title;
        formula.formula = text;
        EXPECT_FALSE(confirm_formula(formula, form));
        EXPECT_EQ(messages.last(), "自定义列标题或者公式填写错误！");
    }
    EXPECT_TRUE(form.custom_columns.empty());
}

TEST_F(PrintSettingsTest, ColourBoxesExcludeEachOther) {
    PrintSettingsForm form = opened();
    colour_box_clicked(form, ColourBox::CustomRows, true);
    EXPECT_TRUE(form.row_pickers_enabled);
    colour_box_clicked(form, ColourBox::CustomColumns, true);
    EXPECT_FALSE(form.custom_rows);
    EXPECT_FALSE(form.row_pickers_enabled);
    EXPECT_TRUE(form.column_pickers_enabled);
    colour_box_clicked(form, ColourBox::BuiltIn, true);
    EXPECT_FALSE(form.custom_columns_colour || form.column_pickers_enabled);
    std::optional<PrintJob> job = start_preview(form);
    EXPECT_EQ(job->scheme, ColourScheme::BuiltIn);
    EXPECT_EQ(job->colours[0], bgr(222, 223, 206));
    colour_box_clicked(form, ColourBox::Default, true);
    EXPECT_FALSE(form.builtin_colour);
    colour_box_clicked(form, ColourBox::CustomColumns, true);
    // Unchecking the box that was on leaves no colour box chosen for the rest of the test, and
    // start_preview then falls back to the Default scheme.
    colour_box_clicked(form, ColourBox::CustomColumns, false);
    EXPECT_FALSE(form.column_pickers_enabled);
    EXPECT_EQ(start_preview(form)->scheme, ColourScheme::Default);
}

TEST_F(PrintSettingsTest, EmptyFontSizeTakesTheListsFont) {
    PrintSettingsForm form = opened();
    form.font_size_text = "";
    EXPECT_EQ(start_preview(form)->body_font_size, 33);  // 10 points × 3.3
    form.font_size_text = "abc";
    // Text that is not a number counts the same as an empty box.
    EXPECT_EQ(start_preview(form)->body_font_size, 33);
}

TEST_F(PrintSettingsTest, OpensEmptyWithAPreviewInFront) {
    PrintSettingsForm form;
    // The last argument says that a preview is already open. Loading still succeeds but leaves
    // both lists empty, although the table has four columns.
    EXPECT_TRUE(load_print_settings(form, table, today, true));
    EXPECT_TRUE(form.columns.empty());
    EXPECT_TRUE(form.statistics.empty());
}

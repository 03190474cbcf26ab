#include "printing/print_grid.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

// A list like the ledger: a hidden id, a centred date, two amount columns.
PrintTable sample_table(int rows) {
    PrintTable t;
    t.window_name = "ledger";
    t.columns = {{"编号", 0, kAlignLeft, false},
                 {"日期", 130, kAlignCentre, false},
                 {"收入", 80, kAlignRight, true},
                 {"支出", 80, 0, true}};
    for (int i = 1; i <= rows; ++i)
        t.rows.push_back({QString::number(100 + i), QStringLiteral("2024年3月%1日").arg(i),
                          i % 2 ? QStringLiteral("12.5") : QStringLiteral("7.8"),
                          QString::number(i)});
    return t;
}

PrintJob job_of(std::vector<int> columns) {
    PrintJob job;
    job.title = "家庭帐目";
    job.date_line = "打印日期:2024年3月20日";
    job.columns = std::move(columns);
    return job;
}

QStringList row_texts(const PrintGrid& g, int row) {
    QStringList out;
    for (int c = 1; c <= g.columns(); ++c) out << g.text(row, c);
    return out;
}

}  // namespace

TEST(PrintGrid, LaysOutTitleRulesColumnsAndEdges) {
    PrintJob job = job_of({1, 2, 3});
    job.serial = true;
    job.title_font.size = 60;
    const PrintGrid g = build_print_grid(job, sample_table(3));

    // Left edge, 序号, three list columns, right edge.
    ASSERT_EQ(g.columns(), 6);
    EXPECT_EQ(row_texts(g, 4), (QStringList{"", "序号", "日期", "收入", "支出", ""}));
    EXPECT_EQ(row_texts(g, 6), (QStringList{"", "2", "2024年3月2日", "7.8", "2", ""}));
    EXPECT_EQ(g.column_width(1), 1);
    EXPECT_EQ(g.column_width(2), 130);
    EXPECT_EQ(g.column_width(3), 429);  // 130 pixels × 3.3
    EXPECT_EQ(g.column_width(4), 264);
    EXPECT_EQ(g.column_width(6), 1);
    EXPECT_EQ(g.cell(5, 3).align, kAlignCentre);
    EXPECT_EQ(g.cell(5, 4).align, kAlignRight);
    EXPECT_EQ(g.cell(5, 5).align, kAlignRight);  // a number column with no alignment given

    // Title and date line over the whole width; the date at the bottom right.
    EXPECT_EQ(g.text(1, 2), "家庭帐目");
    EXPECT_EQ(g.merge_at(1, 2)->columns, 5);
    EXPECT_EQ(g.row_height(1), 180);
    EXPECT_TRUE(g.cell(1, 2).bold);
    EXPECT_EQ(g.text(2, 2), "打印日期:2024年3月20日");
    EXPECT_EQ(g.cell(2, 2).align, kAlignBottomRight);

    // Heights measured with the template's size 40, before the body size 30 is set.
    EXPECT_EQ(g.row_height(4), 64);
    EXPECT_EQ(g.row_height(5), 60);
    EXPECT_EQ(g.font_size(5, 3), 30);
    EXPECT_TRUE(g.cell(4, 3).bold);

    // Rules: row 3 and the row after the data are black and 0.1 mm high; so are the edges.
    EXPECT_EQ(g.row_height(3), 1);
    EXPECT_EQ(g.cell(3, 3).back, 0u);
    ASSERT_EQ(g.rows(), 8);
    EXPECT_EQ(g.row_height(8), 1);
    for (int c = 1; c <= 6; ++c) EXPECT_EQ(g.cell(8, c).back, 0u) << c;
    for (int r = 4; r <= 7; ++r) {
        EXPECT_EQ(g.cell(r, 1).back, 0u);
        EXPECT_EQ(g.cell(r, 6).back, 0u);
    }
    EXPECT_FALSE(g.cell(5, 3).back.has_value());
    EXPECT_EQ(g.header_rows, 4);
    EXPECT_EQ(g.settings.margins, 180);
}

TEST(PrintGrid, CountLineAfterTwelveRows) {
    PrintJob job = job_of({1, 2});
    job.totals = TotalsMode::Count;
    const PrintGrid g = build_print_grid(job, sample_table(12));
    EXPECT_EQ(g.text(17, 2), " 合计共 12 条记录");
    const GridBlock* line = g.merge_at(17, 2);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(*line, (GridBlock{17, 2, 1, 2}));  // all columns but the edges
    EXPECT_TRUE(g.cell(17, 2).bold);
    EXPECT_EQ(g.row_height(17), 64);
    EXPECT_EQ(g.row_height(18), 1);  // the bottom rule under it
}

TEST(PrintGrid, SerialAndFormulaColumnsAreFilledForEveryRow) {
    PrintJob job = job_of({1, 2, 3});
    job.serial = true;
    job.custom_columns = {{"两倍", "[收入]*2"}, {"加序号", "[序号]+[支出]*[收入]"}};
    const PrintGrid g = build_print_grid(job, sample_table(5));
    EXPECT_EQ(g.text(4, 6), "两倍");
    EXPECT_EQ(g.text(4, 7), "加序号");
    for (int i = 1; i <= 5; ++i) {
        const int r = 4 + i;
        EXPECT_EQ(g.text(r, 2), QString::number(i));
        const double income = i % 2 ? 12.5 : 7.8;
        EXPECT_EQ(g.text(r, 6), QString::number(income * 2)) << i;
        EXPECT_EQ(g.text(r, 7), QString::number(i + i * income)) << i;
        EXPECT_EQ(g.cell(r, 6).align, kAlignCentre);
    }
    EXPECT_EQ(g.column_width(8), 1);  // the right edge stays last
    EXPECT_EQ(g.merge_at(1, 2)->last_column(), 8);
}

TEST(PrintGrid, StatisticsLineSumsTheChosenColumns) {
    PrintTable table = sample_table(2);  // 收入 12.5 and 7.8
    PrintJob job = job_of({1, 2, 3});
    job.custom_columns = {{"三倍", "[收入]*3"}};
    job.totals = TotalsMode::Statistics;
    job.statistics = {"收入", "三倍", "不存在"};
    const PrintGrid g = build_print_grid(job, table);
    EXPECT_EQ(row_texts(g, 7), (QStringList{"", "统 计", "20.3", "", "60.9", ""}));
    EXPECT_TRUE(g.cell(7, 3).bold);

    // A sum in the first column replaces "统 计"; texts count by their leading number.
    job.statistics = {"日期"};
    EXPECT_EQ(build_print_grid(job, table).text(7, 2), "4048");
}

TEST(PrintGrid, ColourSchemes) {
    PrintJob job = job_of({1, 2, 3});
    job.totals = TotalsMode::Count;
    job.scheme = ColourScheme::CustomRows;
    job.colours = {0x111111, 0x222222, 0x333333};
    PrintGrid g = build_print_grid(job, sample_table(3));
    for (int c = 2; c <= 4; ++c) {
        EXPECT_EQ(g.cell(4, c).back, 0x111111u);
        EXPECT_EQ(g.cell(5, c).back, 0x222222u);
        EXPECT_EQ(g.cell(6, c).back, 0x333333u);
        EXPECT_EQ(g.cell(7, c).back, 0x222222u);
        EXPECT_EQ(g.cell(8, c).back, 0x111111u);  // the count line
    }

    job.scheme = ColourScheme::CustomColumns;
    g = build_print_grid(job, sample_table(3));
    EXPECT_EQ(g.cell(4, 3).back, 0x111111u);
    EXPECT_EQ(g.cell(5, 2).back, 0x222222u);
    EXPECT_EQ(g.cell(6, 3).back, 0x333333u);
    EXPECT_EQ(g.cell(7, 4).back, 0x222222u);

    job.scheme = ColourScheme::BuiltIn;
    job.rows_per_page = 6;
    g = build_print_grid(job, sample_table(3));
    EXPECT_EQ(g.cell(4, 2).back, kBuiltInTitleColour);
    EXPECT_EQ(g.cell(6, 4).back, kBuiltInRowColour);
    EXPECT_EQ(g.cell(8, 3).back, kBuiltInTitleColour);
    EXPECT_TRUE(g.cell(6, 3).borders & kLineBottom);

    job.scheme = ColourScheme::Default;
    g = build_print_grid(job, sample_table(3));
    EXPECT_FALSE(g.cell(4, 2).back.has_value());
    EXPECT_FALSE(g.cell(6, 3).back.has_value());
}

TEST(PrintGrid, LineStyles) {
    struct {
        int style;
        bool row_lines;          // between data rows
        bool column_lines;       // between data columns
        bool title_row_columns;  // between the column titles
    } cases[] = {{1, true, true, true},
                 {2, false, false, false},
                 {3, true, false, false},
                 {4, false, true, true},
                 {0, false, false, true}};
    for (const auto& c : cases) {
        PrintJob job = job_of({1, 2, 3});
        job.line_style = c.style;
        const PrintGrid g = build_print_grid(job, sample_table(3));
        EXPECT_EQ(bool(g.cell(5, 3).borders & kLineBottom), c.row_lines) << c.style;
        EXPECT_EQ(bool(g.cell(6, 3).borders & kLineTop), c.row_lines) << c.style;
        EXPECT_EQ(bool(g.cell(5, 3).borders & kLineRight), c.column_lines) << c.style;
        EXPECT_EQ(bool(g.cell(4, 3).borders & kLineRight), c.title_row_columns) << c.style;
        EXPECT_TRUE(g.cell(4, 3).borders & kLineBottom) << c.style;  // the title row's box
    }
}

TEST(PrintGrid, NotesUnderTheTable) {
    PrintJob job = job_of({1});
    job.notes = "第一行\n第二行";
    const PrintGrid g = build_print_grid(job, sample_table(2));
    // 4 header rows, 2 data rows, the bottom rule, then the three notes rows.
    ASSERT_EQ(g.rows(), 10);
    EXPECT_EQ(g.text(8, 1), "第一行\n第二行");
    EXPECT_EQ(g.cell(8, 1).align, kAlignTopLeft);
    EXPECT_EQ(*g.merge_at(10, 2), (GridBlock{8, 1, 3, 2}));
    EXPECT_EQ(g.row_height(10), 150);
    EXPECT_EQ(g.font_size(8, 1), 30);
    EXPECT_EQ(g.font_size(10, 1), 40);  // the last row keeps the template's size
}

TEST(PrintGrid, EmptyListStillHasItsFrame) {
    PrintJob job = job_of({1, 2});
    job.totals = TotalsMode::Count;
    const PrintGrid g = build_print_grid(job, sample_table(0));
    EXPECT_EQ(g.text(5, 2), " 合计共 0 条记录");
    EXPECT_EQ(g.rows(), 6);
    EXPECT_EQ(g.row_height(6), 1);
}

TEST(PrintGrid, InsertingKeepsMergesAndFormats) {
    PrintGrid g = PrintGrid::from_template();
    g.merge({1, 1, 1, 2});
    g.insert_columns(2, 2);  // inside the block: it grows
    EXPECT_EQ(g.merge_at(1, 1)->columns, 4);
    EXPECT_EQ(g.cell(4, 3).borders, kLineOutline);  // row 4's box is copied
    g.insert_columns(1, 1);                         // before it: it moves
    EXPECT_EQ(*g.merge_at(1, 2), (GridBlock{1, 2, 1, 4}));
    EXPECT_EQ(g.merge_at(1, 1), nullptr);
    g.insert_rows(1, 1);
    EXPECT_EQ(g.merge_at(2, 2)->row, 2);
    g.append_rows(2);
    EXPECT_EQ(g.rows(), 7);
    EXPECT_EQ(g.cell(7, 1).borders, 0);
    EXPECT_EQ(g.row_height(7), 59);

    g.remove_lines({5, 1, 1, g.columns()});
    EXPECT_FALSE(g.cell(5, 1).borders & kLineLeft);
    EXPECT_FALSE(g.cell(4, 2).borders & kLineBottom);  // the line is gone from both sides
    EXPECT_TRUE(g.cell(5, 2).borders & kLineRight);    // inner lines stay
}

TEST(PrintGrid, PagesRepeatNothingButFitTheirRows) {
    PrintJob job = job_of({1, 2, 3});
    job.totals = TotalsMode::Count;
    job.notes = "备注";
    const PrintGrid g = build_print_grid(job, sample_table(100));
    // Rows 5–104 data (60 high), 105 count line, 106 bottom rule, 107–109 notes.
    double header = 0;
    for (int r = 1; r <= 4; ++r) header += g.row_height(r);
    const PageLayout layout = paginate_print_grid(g, 2000, header + 60 * 30);
    ASSERT_EQ(layout.scale, 1);
    ASSERT_EQ(layout.pages.size(), 4u);
    EXPECT_EQ(layout.pages[0].first_row, 5);
    EXPECT_EQ(layout.pages[0].last_row, 34);
    for (size_t i = 1; i < layout.pages.size(); ++i)
        EXPECT_EQ(layout.pages[i].first_row, layout.pages[i - 1].last_row + 1);
    EXPECT_EQ(layout.pages.back().last_row, g.rows());
    // The three merged notes rows stay together.
    for (const PrintPage& p : layout.pages)
        EXPECT_TRUE(p.last_row < 107 || p.first_row <= 107) << p.first_row << "-" << p.last_row;

    // Rows per page count rows, not rules; a grid wider than the page is shrunk.
    PrintGrid fixed = g;
    fixed.settings.rows_per_page = 25;
    const PageLayout by_count = paginate_print_grid(fixed, g.total_width() / 2.0, 1e6);
    EXPECT_DOUBLE_EQ(by_count.scale, 0.5);
    ASSERT_EQ(by_count.pages.size(), 5u);
    EXPECT_EQ(by_count.pages[0].last_row, 29);
    EXPECT_EQ(by_count.pages[3].last_row, 104);
    EXPECT_EQ(by_count.pages[4].first_row, 105);
}

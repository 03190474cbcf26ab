/*
 * Checks how a chart gets its file name and type, and how saving and printing report their
 * outcome. The actual drawing and printing are replaced by callables, so each test decides whether
 * they succeed and sees whether they were called. Messages go to a recording messenger, which lets
 * the tests count them.
 */
#include "charts/chart_file.h"

#include <gtest/gtest.h>

#include "temp_home.h"

using namespace tw;

namespace {

// A known suffix beats the filter, in capitals too. An unknown one stays part of the name and the
// filter's suffix is added behind it, so a.bmp becomes a.bmp.pdf.
TEST(ChartFile, TheSuffixNamesTheTypeAndTheChosenFilterAddsOneWhenMissing) {
    struct Case {
        QString chosen, filter, path;
        // The type of the completed path, not of the name as typed.
        std::optional<ChartFileType> type;
    };
    const Case cases[] = {
        {"/p/a.png", kChartPdfFilter, "/p/a.png", ChartFileType::Png},  // the name wins
        {"/p/a.PDF", kChartPngFilter, "/p/a.PDF", ChartFileType::Pdf},
        {"/p/a", kChartPdfFilter, "/p/a.pdf", ChartFileType::Pdf},
        {"/p/a", kChartPngFilter, "/p/a.png", ChartFileType::Png},
        {"/p/a.bmp", kChartPdfFilter, "/p/a.bmp.pdf", ChartFileType::Pdf},
        {"", kChartPngFilter, "", std::nullopt},  // cancelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        EXPECT_EQ(chart_save_path(c.chosen, c.filter), c.path);
        EXPECT_EQ(chart_file_type(c.path), c.type);
    }
    EXPECT_EQ(chart_file_type("/p/a.bmp"), std::nullopt);
    EXPECT_EQ(chart_save_start("/home/u/Pictures", "收支图表"), "/home/u/Pictures/收支图表.png");
    EXPECT_EQ(chart_save_filters(), kChartPngFilter + ";;" + kChartPdfFilter);
}

TEST(ChartFile, SavingWritesByTypeAndShowsEveryFailureOnce) {
    test::RecordingMessenger msg;
    std::vector<std::pair<QString, ChartFileType>> written;
    bool can_write = true;
    // Stands in for the drawing: it notes each call and returns whatever can_write says at that
    // moment.
    const ChartFileWriter write = [&](const QString& path, ChartFileType type) {
        written.emplace_back(path, type);
        return can_write;
    };

    EXPECT_TRUE(save_chart("/p/a.pdf", write));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].second, ChartFileType::Pdf);
    EXPECT_TRUE(msg.shown.empty());

    const Result other = save_chart("/p/a.bmp", write);
    EXPECT_FALSE(other);
    EXPECT_EQ(written.size(), 1u);  // nothing drawn for a type it cannot hold
    EXPECT_TRUE(other.error().contains("PNG"));

    can_write = false;
    // Here the writer is reached and fails, so the error names the path; the .bmp above was
    // refused for its type.
    const Result unwritable = save_chart("/p/a.png", write);
    EXPECT_FALSE(unwritable);
    EXPECT_TRUE(unwritable.error().contains("/p/a.png"));

    // One message for each of the two failed saves and none for the successful one.
    ASSERT_EQ(msg.shown.size(), 2u);
    for (const auto& m : msg.shown) {
        EXPECT_TRUE(m.text.startsWith(kChartNotSavedText));
        EXPECT_EQ(m.title, "错误");
    }
    // The same refusal through write_chart_file returns the failure without showing it; save_chart
    // is the one that adds the message.
    EXPECT_FALSE(write_chart_file("/p/a.bmp", write));  // the window's own call says nothing
    EXPECT_EQ(msg.shown.size(), 2u);
}

TEST(ChartFile, APrintThatDidNotStartOrFinishIsShown) {
    test::RecordingMessenger msg;
    EXPECT_TRUE(print_chart([] { return ChartPrint::Printed; }));
    EXPECT_TRUE(msg.shown.empty());
    // Both outcomes return the error text that chart_print_result gives for them and show one
    // message each.
    for (ChartPrint outcome : {ChartPrint::NotStarted, ChartPrint::NotFinished}) {
        const Result r = print_chart([&] { return outcome; });
        EXPECT_FALSE(r);
        EXPECT_EQ(r.error(), chart_print_result(outcome).error());
    }
    ASSERT_EQ(msg.shown.size(), 2u);
    EXPECT_NE(msg.shown[0].text, msg.shown[1].text);  // each says why
    EXPECT_TRUE(msg.shown[0].text.startsWith(kChartNotPrintedText));
    EXPECT_EQ(chart_print_dialog_title("收支图表"), "打印收支图表");
}

}  // namespace

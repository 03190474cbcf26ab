#include "prefs/colours.h"

#include <gtest/gtest.h>

#include "books/ledger_refresh.h"
#include "store/messenger.h"
#include "store/settings.h"
#include "temp_home.h"

using namespace tw;

namespace {

TEST(ColourFile, KeepsTheExactFormatAndReadsBack) {
    LedgerColours c;
    c.expense = {0, 0xFFFFFF};
    c.income = {0x0000FF, 0xFFFFFF};
    EXPECT_EQ(colour_file_text(c), "aa0aabb16777215bbcc255ccdd16777215dd");
    // Four different values, none the same with its red and blue bytes swapped except pure green,
    // so a mixed-up field or byte order shows in the round trip.
    LedgerColours odd;
    odd.expense = {0x123456, 0x00FF00};
    odd.income = {0xABCDEF, 0x000001};
    EXPECT_EQ(parse_ledger_colours(colour_file_text(odd)).expense, odd.expense);
    EXPECT_EQ(parse_ledger_colours(colour_file_text(odd)).income, odd.income);
}

// Each number is read on its own: with "x" between the aa marks the expense text becomes 0, while
// the three numbers after it are still read.
TEST(ColourFile, MissingKeysReadAsBlack) {
    struct Case {
        QString text;
        CellColours expense, income;
    } cases[] = {
        {"aa255aabb65280bb", {255, 65280}, {0, 0}},
        {"cc255ccdd", {0, 0}, {255, 0}},
        {"aaxaabb16777215bbcc255ccdd16777215dd", {0, 0xFFFFFF}, {255, 0xFFFFFF}},
        {"", {0, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        LedgerColours read = parse_ledger_colours(c.text);
        EXPECT_EQ(read.expense, c.expense) << c.text.toStdString();
        EXPECT_EQ(read.income, c.income) << c.text.toStdString();
    }
}

TEST(ColourWindow, OpensFromTheFileSavesAndRefreshesTheList) {
    test::TempHome home;
    test::RecordingMessenger messages;
    int refreshes = 0;
    set_ledger_refresh([&] { ++refreshes; });

    ColourForm form;
    load_colours(form);
    EXPECT_EQ(form.colours.expense, (CellColours{0, 0xFFFFFF})) << "no file: black on white";
    form.colours.income.text = 0x0000FF;
    ASSERT_TRUE(save_colours(form));
    EXPECT_EQ(read_text_file(run_path("color.ini")), "aa0aabb16777215bbcc255ccdd16777215dd");
    EXPECT_EQ(messages.last(), kColoursSavedText);
    EXPECT_EQ(messages.shown.back().title, kColoursSavedTitle);
    EXPECT_EQ(refreshes, 1);

    ColourForm again;
    load_colours(again);
    EXPECT_EQ(again.colours.income.text, 0x0000FFu);
    set_ledger_refresh({});
}

TEST(ColourWindow, AnUnwritableFileIsReportedWithoutSuccess) {
    test::TempHome home;
    test::RecordingMessenger messages;
    int refreshes = 0;
    set_ledger_refresh([&] { ++refreshes; });
    set_run_dir(home.file("no such folder"));
    EXPECT_FALSE(save_colours(ColourForm{}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, kErrorTitle);
    EXPECT_EQ(refreshes, 0);
    set_ledger_refresh({});
}

}  // namespace

/*
 * Carries entries from a test book through LedgerList and ledger_print_table into a PrintGrid,
 * checking that cell texts, titles and the expense total stay those of the list.
 */
#include "printing/ledger_print_source.h"

#include <gtest/gtest.h>

#include "book_fixture.h"
#include "books/app_state.h"
#include "ledger/ledger_list.h"
#include "printing/print_grid.h"
#include "store/text.h"

using namespace tw;

class LedgerPrintSourceTest : public ::testing::Test {
  protected:
    test::BookFixture book{QStringLiteral("小明")};
    // Refers into book, so book must stay declared above it.
    RecordStore& store = book.store;
    qint64 add(const QString& fl, double amount, const QString& when, const QString& lc,
               const QString& bs, const QString& owner = {}) {
        return book.add_entry(fl, amount, lc, bs, owner, when);
    }
};

TEST_F(LedgerPrintSourceTest, PrintsTheListAsItShowsIt) {
    add("收入", 3000, "2008-05-03 14:30:00", "工资", "五月");
    add("支出", 12.5, "2008-05-04 09:00:00", "餐饮", "午饭");
    add("支出", 7.8, "2008-05-05 09:00:00", "餐饮", "晚饭", "小红");  // another book: not listed
    app_state().list_mode = kModeAll;
    app_state().ledger_sort.column = 4;
    app_state().ledger_sort.ascending = true;
    LedgerList list;
    ASSERT_TRUE(list.refresh(store, QDate(2008, 5, 20)));

    PrintTable table;
    ASSERT_TRUE(ledger_print_table(list, table, {0, 150, 70, 80, 80, 370}, 9));
    EXPECT_EQ(table.window_name, "ledger");
    ASSERT_EQ(table.columns.size(), 6u);
    EXPECT_EQ(table.columns[4].title, "支出 ↑");
    EXPECT_EQ(table.columns[0].width, 0);
    EXPECT_EQ(table.columns[1].width, 150);
    EXPECT_EQ(table.columns[3].data_alignment(), kAlignRight);
    ASSERT_EQ(table.rows.size(), 2u);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 6; ++c) EXPECT_EQ(table.rows[r][c], list.cell_text(r, c));

    // The printed expense column sums like the status bar's total.
    PrintJob job;
    job.columns = {1, 4};
    job.totals = TotalsMode::Statistics;
    // Columns are picked by their title in the table, so the sort arrow has to be included.
    job.statistics = {"支出 ↑"};
    const PrintGrid grid = build_print_grid(job, table);
    // Row 7 follows four header rows and two data rows; grid column 3 is list column 4, after the
    // left edge and list column 1. The sum is 12.5, the only expense listed, as the 7.8 is in the
    // other book.
    EXPECT_EQ(grid.text(7, 3), number_text(list.expense_sum()));
}

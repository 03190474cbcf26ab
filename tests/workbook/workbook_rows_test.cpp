/*
 * Pins down the text rules between a raw sheet and an import, with no files involved: splitting
 * CSV bytes into rows, merging sheet rows into preview rows, and reading dates from cells. Most
 * tests are tables of input and expected result, run by one loop that prints the failing input or
 * its description. To cover a new rule, add a line to the matching table.
 */
#include "workbook/workbook_rows.h"

#include <gtest/gtest.h>

#include "store/text.h"

using namespace tw;

namespace {

// Rows written as "a|b|c" lines, the cells of a row split at '|'.
SheetRows sheet_of(std::initializer_list<const char*> lines) {
    SheetRows rows;
    // split keeps empty parts, so "|d9|" gives three cells and an empty line gives a row with one
    // empty cell, not a row without cells.
    for (const char* line : lines) rows.push_back(QString::fromUtf8(line).split(u'|'));
    return rows;
}

QStringList preview_text(const std::vector<PreviewRow>& rows) {
    // Puts the sheet row number before the cells, so "4:2|d2|c2" is a preview row that began on
    // sheet row 4. Numbers count from 1 with the title as row 1.
    QStringList out;
    for (const PreviewRow& r : rows)
        out << QStringLiteral("%1:%2").arg(r.sheet_row).arg(r.cells.join(u'|'));
    return out;
}

TEST(PreviewRows, FollowTheContinuationAndStopRules) {
    struct Case {
        const char* what;
        SheetRows sheet;
        QStringList expected;
    };
    // A continuation replaces the cells from its first filled one onward, blanks included: "|d9|"
    // after "1|d1|c1" gives "1|d9|", so c1 is cleared. The merged row keeps the number of the row
    // it continues. Cells holding just spaces count as blank, and a row blank in its first three
    // columns ends the reading, even with text in a fourth.
    const Case cases[] = {
        {"title row only", sheet_of({"编号|日期|分类"}), {}},
        {"plain rows", sheet_of({"t|t|t", "1|d1|c1", "2|d2|c2"}), {"2:1|d1|c1", "3:2|d2|c2"}},
        {"short rows are padded", sheet_of({"t", "1", "2|x"}), {"2:1||", "3:2|x|"}},
        {"a blank first cell continues the previous row",
         sheet_of({"t|t|t", "1|d1|c1", "|d9|", "2|d2|c2"}),
         {"2:1|d9|", "4:2|d2|c2"}},
        {"cells before the first filled one keep their value",
         sheet_of({"t|t|t", "1|d1|c1", " ||c9"}),
         {"2:1|d1|c9"}},
        {"a continuation before any row is lost",
         sheet_of({"t|t|t", "|d0|c0", "1|d1|c1"}),
         {"3:1|d1|c1"}},
        {"reading stops at the first blank row",
         sheet_of({"t|t|t", "1|d1|c1", " | |  ", "2|d2|c2"}),
         {"2:1|d1|c1"}},
        {"an empty row stops too", sheet_of({"t|t|t", "1|d1|c1", "", "2|d2|c2"}), {"2:1|d1|c1"}},
        {"cells past the columns are not read and do not keep a row alive",
         sheet_of({"t|t|t", "1|d1|c1|extra", "||| extra", "2|d2|c2"}),
         {"2:1|d1|c1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preview_text(preview_rows(c.sheet, 3)), c.expected) << c.what;
}

TEST(ReadCsv, QuotesLineBreaksAndEncodings) {
    struct Case {
        const char* what;
        QByteArray bytes;
        SheetRows expected;
    };
    // A final line break adds no row, while a blank line inside the text gives a row with one
    // empty field. In the BOM case the text after the escapes must not begin with a hex digit, or
    // the compiler would take it into the last escape.
    const Case cases[] = {
        {"plain, LF", "a,b\n1,2\n", {{"a", "b"}, {"1", "2"}}},
        {"CRLF and no final line break", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"lone CR ends a row", "a\rb", {{"a"}, {"b"}}},
        {"quoted comma, doubled quote, embedded CRLF",
         "\"x,y\",\"say \"\"hi\"\"\",\"l1\r\nl2\"\nz,\"\"\n",
         {{"x,y", "say \"hi\"", "l1\r\nl2"}, {"z", ""}}},
        {"UTF-8 with a BOM", "\xEF\xBB\xBF日期,收入\n", {{"日期", "收入"}}},
        {"blank line is an empty row", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"empty fields kept", ",,\n", {{"", "", ""}}},
        {"unterminated quote runs to the end", "\"a\nb", {{"a\nb"}}},
    };
    for (const Case& c : cases) {
        SheetRows expected;
        for (const QStringList& row : c.expected) {
            QStringList r;
            for (const QString& cell : row) r << cell;
            expected.push_back(r);
        }
        EXPECT_EQ(read_csv(c.bytes), expected) << c.what;
    }
}

TEST(ReadCsv, GbkWithQuotesAndLineBreaksIsDetected) {
    const QString text = QStringLiteral(
        "编号,日期,收支分类,收入,支出,备注\r\n"
        "1,2008年5月3日 周六,工资,\"1,250.5\",,\"第一行\r\n第二行，"
        "“引号”\"\"双\"\"\"\r\n");
    const QByteArray gbk = to_gbk(text);
    // Were these bytes also valid UTF-8, the test could pass without any detection of GBK.
    ASSERT_FALSE(is_utf8(gbk));
    const SheetRows rows = read_csv(gbk);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][2], QStringLiteral("收支分类"));
    EXPECT_EQ(rows[1][1], QStringLiteral("2008年5月3日 周六"));
    EXPECT_EQ(rows[1][3], QStringLiteral("1,250.5"));
    EXPECT_EQ(rows[1][5], QStringLiteral("第一行\r\n第二行，“引号”\"双\""));
    // The same text in UTF-8 reads the same.
    EXPECT_EQ(read_csv(text.toUtf8()), rows);
}

TEST(ReadImportDate, TheFormsAnExportAndSpreadsheetsWrite) {
    struct Case {
        const char* text;
        QDateTime expected;  // invalid: refused
    };
    const QDateTime may3(QDate(2008, 5, 3), QTime(0, 0), Qt::UTC);
    // Month and day may have one digit or two, but minutes and seconds need two and the year four.
    // Both separators must be the same, the date must exist, and nothing may follow except a real
    // weekday after the Chinese form or a full time.
    const Case cases[] = {
        {"2008年5月3日 周六", may3},
        {"2008年05月03日", may3},
        {" 2008年5月3日周六 ", may3},
        {"2008-5-3", may3},
        {"2008/05/03", may3},
        {"2008-05-03 10:30", QDateTime(QDate(2008, 5, 3), QTime(10, 30), Qt::UTC)},
        {"2008-05-03 10:30:15", QDateTime(QDate(2008, 5, 3), QTime(10, 30, 15), Qt::UTC)},
        {"2008-02-30", {}},
        {"2008-5/3", {}},
        {"2008年13月1日", {}},
        {"2008-05-03 25:00", {}},
        {"2008-05-03 10:3", {}},
        {"2008-05-03 10:30:", {}},
        {"2008-05-03x", {}},
        {"08-05-03", {}},
        {"20080-5-3", {}},
        {"2008年5月3日 周六 早", {}},
        {"2008年5月3", {}},
        {"5/3/2008", {}},
        {"2008年5月3日 周八", {}},
        {"", {}},
        {"昨天", {}},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> got = read_import_date(QString::fromUtf8(c.text));
        if (c.expected.isValid()) {
            // Has to stop the test here, since the next line dereferences got.
            ASSERT_TRUE(got.has_value()) << c.text;
            EXPECT_EQ(*got, c.expected) << c.text;
        } else {
            EXPECT_FALSE(got.has_value()) << c.text;
        }
    }
}

TEST(LedgerDateCell, DayNumbersBecomeDatesOtherTextStays) {
    struct Case {
        const char* cell;
        const char* expected;
    };
    // Day numbers count from 1899-12-30, so 2 is 1900-01-01 and 39571 is 2008-05-03. A fraction
    // adds the time: 0.4375 * 24 = 10.5 hours, or 10:30:00. Numbers outside 2 to 2958465 stay as
    // text, which keeps 20080503 from turning into a date.
    const Case cases[] = {
        {"39571", "2008-05-03"},      {"39571.4375", "2008-05-03 10:30:00"},
        {"2", "1900-01-01"},          {"2958465", "9999-12-31"},
        {"2958466", "2958466"},       {"1", "1"},
        {"20080503", "20080503"},     {"-5", "-5"},
        {"2008-05-03", "2008-05-03"}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ledger_date_cell(QString::fromUtf8(c.cell)), QString::fromUtf8(c.expected))
            << c.cell;
}

}  // namespace

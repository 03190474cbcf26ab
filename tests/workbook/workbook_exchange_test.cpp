/*
 * Checks that ledger entries and contacts survive a trip through workbook files, and that imports
 * which cannot succeed say why. Rows travel as lists of text cells: exported from a list, written
 * to a file, read back, cut to the layout's columns by preview_rows and then added to the store.
 * Later tests take the same path through ImportForm, where a preview must be loaded before it can
 * be imported, and check its status, flags and messages. The entries table is aa_quorvindel and
 * the contacts table txl_quorvindel; the shared fixture also records messages shown and list
 * refreshes.
 */
#include "workbook/workbook_exchange.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include "book_fixture.h"
#include "contacts/contacts.h"
#include "contacts/contacts_workbook.h"
#include "ledger/ledger_list.h"
#include "store/text.h"
#include "zip_fixture.h"

using namespace tw;

namespace {

// GoogleTest builds a new object for each test, so the book, the recorded messages and the refresh
// count start afresh.
class WorkbookExchangeTest : public ::testing::Test {
  protected:
    test::BookFixture f;

    QString path(const char* name) const { return f.home.file(QString::fromUtf8(name)); }

    // Entries as "side amount time category note-start", ordered, for comparing copies.
    QStringList entries() {
        QStringList out;
        // The name column holds the book, so entries of another book stay out. Notes are cut to 12
        // characters to keep a very long one comparable, and id settles the order of equal rows.
        Query q(f.store,
                "select fl, qqqq, ttime, lc, substr(bs, 1, 12) from aa_quorvindel where name=? "
                "order by "
                "ttime, lc, bs, id",
                {f.book});
        // One arg call with all five values replaces the places together, so a percent sign inside
        // a note is not taken for another place.
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(q.text(0), number_text(q.real(1)), q.text(2), q.text(3), q.text(4));
        return out;
    }

    // Writes UTF-8 and returns the path, ready to be passed to ImportForm::for_file.
    QString write_csv(const char* name, const QString& text) {
        test::write_file(path(name), text.toUtf8());
        return path(name);
    }
};

// The XML of the first sheet of an .xlsx.
QString sheet_xml(const QString& file) {
    // Gives an empty string when the file cannot be opened or has no first sheet, which the caller
    // asserts against.
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = in.readAll();
    // The stream is given just a pointer and a size, so bytes has to stay alive until the entry
    // has been read.
    orcus::zip_archive_stream_blob stream(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                          size_t(bytes.size()));
    orcus::zip_archive archive(&stream);
    // The archive's directory must be loaded before an entry can be found by name.
    archive.load();
    std::vector<unsigned char> xml;
    if (!archive.read_file_entry("xl/worksheets/sheet1.xml", xml)) return {};
    // The text ends at the first zero byte of the buffer, which keeps the terminator out of the
    // string. XML text itself cannot contain one.
    return QString::fromUtf8(reinterpret_cast<const char*>(xml.data()),
                             qsizetype(std::strlen(reinterpret_cast<const char*>(xml.data()))));
}

// A cell's element: <c r="C2" s="1" t="s"> (t missing for a number).
QString cell_element(const QString& xml, const QString& ref) {
    // The quote right after the reference keeps B2 from matching B20. Without a match the result
    // is empty.
    const QRegularExpression c(QStringLiteral("<c r=\"%1\"[^>]*>").arg(ref));
    return c.match(xml).captured(0);
}

// Columns A to F are 编号, 日期, 收支分类, 收入, 支出 and 备注. The values are picked to break if a cell gets
// the wrong type: fractions, a leap day, a time of day, and notes made of digits with leading
// zeros.
TEST_F(WorkbookExchangeTest, ExportWritesNumberAndDateCellsAndImportsTheSameEntries) {
    f.add_entry_at(kIncome, 0.1, "2008-05-03 10:30:15", "工资", "007");
    f.add_entry_at(kExpense, 1234.5678, "2024-02-29 00:00:00", "餐饮", "午饭");
    f.add_entry_at(kExpense, 3000000.25, "2026-12-31 23:59:59", "房租", "0123456");
    // The list mode is set before the refresh, since the rows that are exported are those the list
    // holds.
    app_state().list_mode = kModeAll;
    LedgerList list;
    ASSERT_TRUE(list.refresh(f.store, QDate(2027, 1, 1)));
    ASSERT_EQ(list.row_count(), 3);
    const QStringList before = entries();

    SheetRows rows;
    ASSERT_TRUE(ledger_export_rows(list, rows));
    // The column kinds make numbers and dates typed cells. The round trip test below writes
    // without them.
    ASSERT_TRUE(write_workbook(path("typed.xlsx"), rows, ledger_export_kinds()));
    const QString xml = sheet_xml(path("typed.xlsx"));
    ASSERT_FALSE(xml.isEmpty());
    // Rows come newest first: row 2 is the rent, row 4 the salary.
    for (const char* number : {"A2", "E2", "E3", "D4"})
        EXPECT_FALSE(cell_element(xml, number).contains("t=")) << number << " is a number cell";
    EXPECT_TRUE(xml.contains("<v>1234.5678</v>"));
    EXPECT_TRUE(xml.contains("<v>0.1</v>"));
    // F2 and F4 hold the notes 0123456 and 007; as numbers they would lose their zeros. In a
    // sheet, t="s" marks a shared string.
    for (const char* text : {"A1", "D1", "C2", "F2", "F4"})
        EXPECT_TRUE(cell_element(xml, text).contains("t=\"s\"")) << text << " is a text cell";
    // Dates are day numbers with a date format: 2008-05-03 10:30:15 is day 39571.4376.
    for (const char* date : {"B2", "B3", "B4"})
        EXPECT_FALSE(cell_element(xml, date).contains("t=")) << date << " is a number cell";
    // 10:30:15 is 37815 of 86400 seconds, or 0.43767 of a day. The pattern stops after four
    // decimals, so the rounding of the last digits does not matter.
    EXPECT_TRUE(xml.contains(QRegularExpression("<v>39571\\.4376")));
    SheetRows sheet;
    ASSERT_TRUE(read_workbook(path("typed.xlsx"), sheet));
    // The title row and three entries.
    ASSERT_EQ(sheet.size(), 4u);
    EXPECT_EQ(sheet[1][1], "2026-12-31 23:59:59");
    EXPECT_EQ(sheet[2][1], "2024-02-29");  // midnight: the date alone
    EXPECT_EQ(sheet[3][5], "007");         // a text cell keeps its zeros
    EXPECT_EQ(sheet[1][5], "0123456");
    EXPECT_EQ(sheet[2][4], "1234.5678");

    // 6 is the number of ledger columns.
    const ImportOutcome outcome = import_ledger_rows(f.store, preview_rows(sheet, 6));
    ASSERT_TRUE(outcome.result) << outcome.result.error().toStdString();
    EXPECT_EQ(outcome.imported, 3);
    // The import adds to the book and replaces nothing, so each entry is expected twice. Both
    // lists are sorted because joining two ordered lists does not give an ordered one.
    QStringList twice = before + before;
    twice.sort();
    QStringList after = entries();
    after.sort();
    EXPECT_EQ(after, twice);  // side, amount, date with its time, category and note
}

TEST_F(WorkbookExchangeTest, LedgerRoundTripAddsACopyOfEveryShownEntry) {
    f.add_entry_at(kIncome, 1250.5, "2008-05-03 00:00:00", "工资", "五月");
    f.add_entry_at(kExpense, 30, "2008-05-04 00:00:00", "餐饮", "0571 午饭");
    f.add_entry_at(kExpense, 0.3, "2024-02-29 00:00:00", "交通", "");
    // Belongs to another book, so it must be missing from the list, the file and the copies.
    const qint64 other = f.add_entry_at(kExpense, 99, "2008-05-05 00:00:00", "餐饮", "", "邻");
    app_state().list_mode = kModeAll;
    LedgerList list;
    ASSERT_TRUE(list.refresh(f.store, QDate(2024, 3, 1)));
    ASSERT_EQ(list.row_count(), 3);
    const QStringList before = entries();

    SheetRows rows;
    ASSERT_TRUE(ledger_export_rows(list, rows));
    EXPECT_EQ(rows[0], ledger_workbook().titles);
    ASSERT_TRUE(write_workbook(path("ledger.xlsx"), rows));
    SheetRows sheet;
    ASSERT_TRUE(read_workbook(path("ledger.xlsx"), sheet));
    SheetRows shown = rows;  // the reader drops empty cells at the end of a row
    // The 交通 entry has no note, so its row of six cells shrinks to five. Empty cells in the
    // middle, such as the income of an expense, stay and keep the later cells in their columns.
    for (QStringList& cells : shown)
        while (!cells.isEmpty() && cells.constLast().isEmpty()) cells.removeLast();
    EXPECT_EQ(sheet, shown);  // every cell came back as the text the list showed

    // Taken before the import, so that the new rows can be told apart by their higher ids.
    const qint64 last_id = f.store.last_insert_id();
    const ImportOutcome outcome = import_ledger_rows(f.store, preview_rows(sheet, 6));
    ASSERT_TRUE(outcome.result) << outcome.result.error().toStdString();
    EXPECT_EQ(outcome.imported, 3);
    EXPECT_TRUE(outcome.skipped.empty());
    QStringList twice = before + before;
    twice.sort();
    QStringList after = entries();
    after.sort();
    EXPECT_EQ(after, twice);
    // Three shown entries, one of the other book and three copies make 7.
    EXPECT_EQ(f.count("aa_quorvindel"), 8 - 1);  // the viewed book's entry is not copied
    Query fresh(f.store, "select count(*) from aa_quorvindel where id>? and name=?",
                {std::max(last_id, other), f.book});
    ASSERT_TRUE(fresh.next());
    EXPECT_EQ(fresh.integer(0), 3);  // new ids
    EXPECT_EQ(Messenger::shown_in_transaction(), 0);
}

// A row that cannot be booked is skipped with a reason while the others still go in: of ten rows,
// four are imported and six left out.
TEST_F(WorkbookExchangeTest, RowsThatCannotBecomeEntriesAreLeftOutAndNamed) {
    // Sheet rows count from the titles, so the row numbered 4 is sheet row 5 in the messages. Good
    // rows cover several date forms, an amount with 元 after it, both amounts filled, and a
    // negative amount.
    const SheetRows sheet = {
        ledger_workbook().titles,
        {"1", "2008-5-3", "工资", "100", "", "收入"},
        {"2", "2008/05/04", "餐饮", "", "12.5元", "支出"},
        {"3", "2008-5-5", "餐饮", "7", "8", "两个都填：支出"},
        {"4", "2008-5-6", "餐饮", "", "", "没有金额"},
        {"5", "昨天", "餐饮", "", "3", "日期不认识"},
        {"6", "", "餐饮", "", "3", "没有日期"},
        {"7", "2008-5-7", "餐饮", "", "三块", "金额不是数字"},
        {"8", "2008-5-8", QString(300, u'类'), "", "3", "分类太长"},
        {"9", "2008年5月9日 周五", "餐饮", "", "1000000000000000", "太大"},
        {"10", "2008-05-10 10:30", "餐饮", "", "-2", QString(1 << 20, u'长')},
    };
    const ImportOutcome outcome = import_ledger_rows(f.store, preview_rows(sheet, 6));
    // Rows left out do not make the import a failure as long as others are added.
    ASSERT_TRUE(outcome.result);
    EXPECT_EQ(outcome.imported, 4);
    QStringList skipped;
    for (const SkippedRow& s : outcome.skipped)
        skipped << QStringLiteral("%1 %2").arg(s.sheet_row).arg(s.reason);
    // The reasons come in sheet order. The category has 300 characters against a limit of 255, and
    // the last amount is 1000000000000000 against a limit of 900000000000000.
    EXPECT_EQ(skipped, QStringList({"5 收入和支出都没有金额", "6 日期无法识别：昨天", "7 没有日期",
                                    "8 金额不是数字或算式：三块", "9 收支分类超过255个字符",
                                    "10 金额超出范围（最大900000000000000）：1000000000000000"}));
    // With both 7 as income and 8 as expense, the expense is booked. 2008-05-10 10:30 gains zero
    // seconds, and the last note shows 12 characters because entries() cuts it.
    EXPECT_EQ(entries(), QStringList({"收入 100 2008-05-03 00:00:00 工资 收入",
                                      "支出 12.5 2008-05-04 00:00:00 餐饮 支出",
                                      "支出 8 2008-05-05 00:00:00 餐饮 两个都填：支出",
                                      "支出 -2 2008-05-10 10:30:00 餐饮 " + QString(12, u'长')}));
    // The length is asked for separately, since entries() cuts notes. The -2 row is the one with a
    // negative amount.
    Query note(f.store, "select length(bs) from aa_quorvindel where qqqq<0");
    ASSERT_TRUE(note.next());
    EXPECT_EQ(note.integer(0), 1 << 20);  // a megabyte note is kept whole

    const QString report = import_report_text(outcome);
    EXPECT_TRUE(report.startsWith(QStringLiteral("数据导入成功！共导入4行。")));
    EXPECT_TRUE(report.contains(QStringLiteral("第6行：日期无法识别：昨天")));
}

// Both rows are valid, so the refusal comes from the store. The message names sheet row 2, the
// first row under the titles, and neither row may remain.
TEST_F(WorkbookExchangeTest, AFailedWriteImportsNothing) {
    const SheetRows sheet = {ledger_workbook().titles,
                             {"1", "2008-5-3", "工资", "100"},
                             {"2", "2008-5-4", "工资", "200"}};
    test::fail_writes(f.store, "aa_quorvindel");
    const ImportOutcome outcome = import_ledger_rows(f.store, preview_rows(sheet, 6));
    EXPECT_FALSE(outcome.result);
    EXPECT_TRUE(outcome.result.error().contains(QStringLiteral("第2行")));
    EXPECT_EQ(outcome.imported, 0);
    EXPECT_EQ(f.count("aa_quorvindel"), 0);
}

TEST_F(WorkbookExchangeTest, ContactsRoundTripKeepsLeadingZerosAndEmptyCells) {
    // Phone numbers with leading zeros and an empty QQ between two filled cells: the first must
    // stay text, the second must not shift the note to the left.
    for (const auto& [name, tel] : {std::pair{"表哥", "05718888123"}, {"小王", "0012"}})
        ASSERT_TRUE(
            f.store.execute("insert into txl_quorvindel (xm, xb, gj, name, dz, tel, qq, bs) values "
                            "(?, '男', '亲戚', ?, '杭州', ?, '', '备注')",
                            {QString::fromUtf8(name), f.book, QString::fromUtf8(tel)}));
    ContactForm form;
    EXPECT_TRUE(load_address_book(form));
    ASSERT_EQ(form.rows.size(), 2u);
    ASSERT_TRUE(write_workbook(path("contacts.xlsx"), contact_export_rows(form.rows)));
    SheetRows sheet;
    ASSERT_TRUE(read_workbook(path("contacts.xlsx"), sheet));
    ASSERT_EQ(sheet.size(), 3u);
    EXPECT_EQ(sheet[0], kContactColumnTitles);

    // 8 counts the contact columns: the running number and the seven fields read back below.
    const ImportOutcome outcome = import_contact_rows(f.store, preview_rows(sheet, 8));
    ASSERT_TRUE(outcome.result);
    EXPECT_EQ(outcome.imported, 2);
    Query q(f.store,
            "select xm, xb, gj, dz, tel, qq, bs from txl_quorvindel where name=? order by "
            "xm, id",
            {f.book});
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < 7; ++c) cells << q.text(c);
        rows << cells.join(u'|');
    }
    // Each contact appears twice, the original and its copy, and the double bar is the empty QQ. 小
    // (U+5C0F) comes before 表 (U+8868) by code point.
    EXPECT_EQ(rows, QStringList({"小王|男|亲戚|杭州|0012||备注", "小王|男|亲戚|杭州|0012||备注",
                                 "表哥|男|亲戚|杭州|05718888123||备注",
                                 "表哥|男|亲戚|杭州|05718888123||备注"}));
}

// Unlike a ledger row that is left out alone, a contact cell that is too long stops the whole
// import, so the valid row 甲 is not added either.
TEST_F(WorkbookExchangeTest, AnOverlongContactCellRefusesTheImport) {
    const SheetRows sheet = {
        kContactColumnTitles, {"1", "甲", "男"}, {"2", "乙", "不男不女不男不女"}};
    const ImportOutcome outcome = import_contact_rows(f.store, preview_rows(sheet, 8));
    EXPECT_FALSE(outcome.result);
    EXPECT_TRUE(outcome.result.error().contains(QStringLiteral("第3行的“性别”")));
    EXPECT_EQ(f.count("txl_quorvindel"), 0);
}

// Takes one form after another through a bad file, a partly good file and a store that refuses
// writes, expecting exactly one message for each.
TEST_F(WorkbookExchangeTest, TheImportWindowTellsEachOutcomeOnce) {
    // A file that is not a workbook: one failure, nothing to import.
    {
        // The inner block closes the file, which writes out its buffer before the form reads it.
        QFile bad(path("bad.xlsx"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write("not a workbook");
    }
    ImportForm bad = ImportForm::for_file(ledger_workbook(), path("bad.xlsx"));
    EXPECT_EQ(bad.title, QStringLiteral("EXCEL导入"));
    EXPECT_FALSE(load_import_preview(bad));
    EXPECT_EQ(bad.title, QStringLiteral("数据导入（bad.xlsx）"));
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].title, kErrorTitle);
    // The failed load has already told the user, so trying to import returns false without a
    // second message.
    EXPECT_FALSE(import_preview(bad));
    EXPECT_EQ(f.messages.shown.size(), 1u);

    // A day-number date cell is previewed as a date and imported.
    f.messages.shown.clear();
    {
        QFile csv(path("book.csv"));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        // Written as GBK here, while write_csv writes UTF-8, so the reader meets both encodings.
        // Row 3 has no amount and must be left out.
        csv.write(
            to_gbk(QStringLiteral("编号,日期,收支分类,收入,支出,备注\r\n"
                                  "1,39571,工资,100,,\r\n"
                                  "2,2008-5-4,餐饮,,,\r\n")));
    }
    ImportForm form = ImportForm::for_file(ledger_workbook(), path("book.csv"));
    ASSERT_TRUE(load_import_preview(form));
    EXPECT_EQ(form.status, QStringLiteral("数据提取完成"));
    ASSERT_EQ(form.rows.size(), 2u);
    EXPECT_EQ(form.rows[0].cells[1], QStringLiteral("2008-05-03"));
    int ticks = 0;
    // The callback counts progress reports; that there are some is checked, not how many.
    EXPECT_TRUE(import_preview(form, [&](int, int) { ++ticks; }));
    EXPECT_GT(ticks, 0);
    EXPECT_EQ(form.status, QStringLiteral("数据导入完成"));
    EXPECT_TRUE(form.finished);
    EXPECT_FALSE(form.progress_visible);
    EXPECT_EQ(f.refreshes, 1);
    ASSERT_EQ(f.messages.shown.size(), 1u);
    // The row left out is named in the success message itself, so one message tells the whole
    // outcome.
    EXPECT_TRUE(f.messages.last().contains(QStringLiteral("第3行：收入和支出都没有金额")));
    EXPECT_EQ(f.count("aa_quorvindel"), 1);

    // A store that refuses the rows: the failure alone, nothing imported, no refresh.
    f.messages.shown.clear();
    // From here on writes to the entries table fail. The preview still loads, and the entry and
    // the refresh counted earlier must stay at 1.
    test::fail_writes(f.store, "aa_quorvindel");
    ImportForm again = ImportForm::for_file(ledger_workbook(), path("book.csv"));
    ASSERT_TRUE(load_import_preview(again));
    EXPECT_FALSE(import_preview(again));
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].title, kErrorTitle);
    EXPECT_FALSE(again.finished);
    EXPECT_EQ(f.refreshes, 1);
    EXPECT_EQ(f.count("aa_quorvindel"), 1);
}

// Workbooks in other writers' forms import their rows through the window's operations.
TEST_F(WorkbookExchangeTest, WorkbooksOfOtherWritersImportTheirRows) {
    // Holds the expected refresh count, raised by one for each file as the comparison below is
    // made.
    int refreshes = f.refreshes;
    for (const char* name :
         {"inline_strings.xlsx", "absolute_targets.xlsx", "openpyxl_style.xlsx"}) {
        f.messages.shown.clear();
        // Emptied for each file, so that entries() shows the rows of this one alone.
        ASSERT_TRUE(f.store.execute("delete from aa_quorvindel"));
        ImportForm form = ImportForm::for_file(ledger_workbook(), test::fixture(name));
        ASSERT_TRUE(load_import_preview(form)) << name << ": " << f.messages.last().toStdString();
        ASSERT_EQ(form.rows.size(), 2u) << name;
        EXPECT_TRUE(import_preview(form)) << name << ": " << f.messages.last().toStdString();
        // The second note starts with a space, hence two spaces after 餐饮: one separates the fields
        // and one belongs to the note, which must not be trimmed.
        EXPECT_EQ(entries(), QStringList({"收入 5200 2008-05-03 00:00:00 工资 五月工资",
                                          "支出 36.5 2008-05-04 00:00:00 餐饮  和同事 午饭"}))
            << name;
        ASSERT_EQ(f.messages.shown.size(), 1u) << name;
        EXPECT_EQ(f.messages.last(), QStringLiteral("数据导入成功！共导入2行。")) << name;
        EXPECT_EQ(f.refreshes, ++refreshes) << name;
    }
}

// A file that previews no row says why as it is opened, and leaves nothing to import.
TEST_F(WorkbookExchangeTest, AnEmptyPreviewSaysWhyWhenTheFileIsOpened) {
    const QString ledger = QStringLiteral("编号,日期,收支分类,收入,支出,备注\n");
    struct Case {
        const char* name;
        WorkbookLayout layout;
        QString text;
        QStringList said;  // parts of the message, in order
    };
    // A row whose first cell is empty ends the preview: in blank_row_2.csv the good entry on row 3
    // is not reached, and in no_number.csv just the number is missing. The message must tell these
    // cases apart from an empty file and from wrong titles.
    const Case cases[] = {
        {"empty.csv",
         ledger_workbook(),
         "",
         {"没有数据", "编号、日期、收支分类、收入、支出、备注"}},
        {"titles_only.csv", ledger_workbook(), ledger, {"第1行（列标题）下面没有数据"}},
        {"blank_row_2.csv",
         ledger_workbook(),
         ledger + ",,,,,\n1,2008-5-3,工资,100,,\n",
         {"第2行是空行"}},
        {"no_number.csv",
         ledger_workbook(),
         ledger + ",2008-5-3,工资,100,,\n",
         {"第2行的“编号”（第1列）是空的"}},
        // Data starting in column B: the titles found are named beside those expected.
        {"shifted.csv",
         ledger_workbook(),
         ",日期,收支分类,收入\n,2008-5-3,工资,100\n",
         {"第1行不是所要的列标题", "应有的列：编号、日期、收支分类、收入、支出、备注",
          "文件第1行：（空）、日期、收支分类、收入"}},
        {"contacts.csv",
         contacts_workbook(),
         "编号,姓名,性别\n",
         {"第1行不是所要的列标题",
          "应有的列：编号、姓名、性别、往来关系、联系地址、联系电话、QQ、备注",
          "文件第1行：编号、姓名、性别"}},
    };
    for (const Case& c : cases) {
        f.messages.shown.clear();
        ImportForm form = ImportForm::for_file(c.layout, write_csv(c.name, c.text));
        // The failure is told while loading, so the user learns the cause before trying to import.
        EXPECT_FALSE(load_import_preview(form)) << c.name;
        EXPECT_TRUE(form.rows.empty()) << c.name;
        EXPECT_FALSE(form.can_import) << c.name;
        EXPECT_EQ(form.status, QStringLiteral("没有可以导入的行")) << c.name;
        ASSERT_EQ(f.messages.shown.size(), 1u) << c.name;
        EXPECT_EQ(f.messages.shown[0].title, kErrorTitle) << c.name;
        const QString text = f.messages.last();
        EXPECT_TRUE(text.startsWith(QStringLiteral("文件“%1”里没有可以导入的行。").arg(c.name)))
            << text.toStdString();
        qsizetype at = 0;
        for (const QString& part : c.said) {
            // Each search starts where the previous part was found, which enforces the order.
            // After a miss the position is -1, which Qt counts from the end, so later parts are
            // likely to be reported as well.
            at = text.indexOf(part, at);
            EXPECT_GE(at, 0) << c.name << ": no \"" << part.toStdString() << "\" in order in "
                             << text.toStdString();
        }
        // Importing the empty form returns false and adds no message to the one already shown.
        EXPECT_FALSE(import_preview(form)) << c.name;
        EXPECT_EQ(f.messages.shown.size(), 1u) << c.name;
    }
    // Both tables are summed because one of the cases uses the contacts layout.
    EXPECT_EQ(f.count("aa_quorvindel") + f.count("txl_quorvindel"), 0);
    EXPECT_EQ(f.refreshes, 0);
}

// An import that adds no row is a failure that says why, never a success.
TEST_F(WorkbookExchangeTest, AnImportThatAddsNoRowSaysWhyAndIsNoSuccess) {
    struct Case {
        const char* name;
        QString text;
        QStringList said;  // parts of the cause, in order
        const char* not_said;
    };
    // The first case has the right titles, so its message must not blame them; not_said checks
    // that. The second has nothing to exclude and passes null.
    const Case cases[] = {
        // Every row left out: the first reasons, as the report of rows left out lists them.
        {"left_out.csv",
         "编号,日期,收支分类,收入,支出,备注\n1,昨天,餐饮,,3,\n2,2008-5-4,餐饮,,,\n",
         {"以下2行都没有导入", "第2行：日期无法识别：昨天", "第3行：收入和支出都没有金额"},
         "所要的列标题"},
        // Another layout: the titles expected and found, then what became of its rows.
        {"other_layout.csv",
         "日期,金额,备注\n2008-5-3,100,午饭\n2008-5-4,30,晚饭\n",
         {"第1行不是所要的列标题", "应有的列：编号、日期、收支分类、收入、支出、备注",
          "文件第1行：日期、金额、备注", "第2行：收入和支出都没有金额"},
         nullptr},
    };
    for (const Case& c : cases) {
        f.messages.shown.clear();
        ImportForm form = ImportForm::for_file(ledger_workbook(), write_csv(c.name, c.text));
        ASSERT_TRUE(load_import_preview(form)) << c.name;
        ASSERT_EQ(form.rows.size(), 2u) << c.name;
        // Titles that do not fit are not reported yet when rows can be previewed; they are named
        // once the import adds nothing.
        EXPECT_TRUE(f.messages.shown.empty()) << c.name;
        EXPECT_FALSE(import_preview(form)) << c.name;
        EXPECT_FALSE(form.finished) << c.name;
        // The form is left neither finished nor ready, so the same rows are not offered for import
        // again.
        EXPECT_FALSE(form.can_import) << c.name;
        EXPECT_FALSE(form.progress_visible) << c.name;
        EXPECT_EQ(form.status, QStringLiteral("没有导入任何行")) << c.name;
        ASSERT_EQ(f.messages.shown.size(), 1u) << c.name;
        EXPECT_EQ(f.messages.shown[0].title, kErrorTitle) << c.name;
        const QString text = f.messages.last();
        EXPECT_TRUE(text.startsWith(QStringLiteral("数据导入失败，没有导入任何行。")))
            << text.toStdString();
        // The word for success must not appear anywhere in the message, even beside the failure.
        EXPECT_FALSE(text.contains(QStringLiteral("成功"))) << text.toStdString();
        if (c.not_said) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(c.not_said))) << c.name;
        }
        qsizetype at = 0;
        for (const QString& part : c.said) {
            at = text.indexOf(part, at);
            EXPECT_GE(at, 0) << c.name << ": no \"" << part.toStdString() << "\" in order in "
                             << text.toStdString();
        }
    }
    EXPECT_EQ(f.count("aa_quorvindel"), 0);
    // With nothing added, the lists on screen are not refreshed.
    EXPECT_EQ(f.refreshes, 0);
    EXPECT_EQ(Messenger::shown_in_transaction(), 0);
}

}  // namespace

namespace {

// Both outcomes pass through tell_export_outcome, which returns whether the write succeeded and
// shows one message either way.
TEST_F(WorkbookExchangeTest, AnExportTellsItsFailureWithTheCauseOrItsSuccessOnce) {
    const SheetRows rows = {{"日期", "金额"}, {"2024-03-01", "12.5"}};
    const Result written = write_workbook(path("out.xlsx"), rows);
    EXPECT_TRUE(tell_export_outcome(written));
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].text, kExportDoneText);

    f.messages.shown.clear();
    // The folder does not exist under the fixture's home, so the write fails and its Result
    // carries the cause.
    const Result refused = write_workbook(path("missing/folder/out.xlsx"), rows);
    ASSERT_FALSE(refused);
    EXPECT_FALSE(tell_export_outcome(refused));
    ASSERT_EQ(f.messages.shown.size(), 1u);  // no success after the failure
    EXPECT_EQ(f.messages.shown[0].title, kErrorTitle);
    // The general sentence comes first and the cause from the Result has to be in the same
    // message.
    EXPECT_TRUE(f.messages.shown[0].text.startsWith(kExportFailedText));
    EXPECT_TRUE(f.messages.shown[0].text.contains(refused.error()));
}

}  // namespace

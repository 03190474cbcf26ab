/*
 * Checks write_workbook and read_workbook through real files: round trips of exported rows,
 * workbooks built with libxlsxwriter, and packages put together by hand from XML or raw bytes.
 * Both calls return a Result that is true on success and otherwise carries an error text, and the
 * reader fills a SheetRows passed in by the caller. Several tests put a stale row there first,
 * because a read must replace earlier content and a refused one must leave the rows empty.
 * Expected cells are text throughout, numbers and dates included.
 */
#include "workbook/workbook_file.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include "store/text.h"
#include "temp_home.h"
#include "zip_fixture.h"

using namespace tw;

namespace {

// gtest builds a new fixture object for each test, so the files a test makes through path() lie
// under that object's own home.
class WorkbookFileTest : public ::testing::Test {
  protected:
    test::TempHome home;
    test::RecordingMessenger messages;

    QString path(const char* name) const { return home.file(QString::fromUtf8(name)); }
};

TEST_F(WorkbookFileTest, WrittenTextCellsReadBackAsTheSameText) {
    // Texts a number cell would change: leading zeros, trailing zeros, long digit runs.
    const SheetRows rows = {
        {"编号", "联系电话", "收入", "备注"},
        {"17", "05718888123", "1250.50", "=1+1"},
        {"18", "0012", "1e3", "第一行\n第二行"},
        {"19", "", "13800138000123456", "  前后空格  "},
    };
    // Starts at -1, a value no finished export reports, so a callback that was not called fails
    // the check below. With four rows, the heading included, the last call must say 4.
    int last_done = -1;
    ASSERT_TRUE(write_workbook(path("out.xlsx"), rows, [&](int done, int) { last_done = done; }));
    EXPECT_EQ(last_done, int(rows.size()));
    SheetRows back;
    ASSERT_TRUE(read_workbook(path("out.xlsx"), back));
    // Empty cells at the end of a row are not kept by the reader.
    SheetRows expected = rows;
    // Stops on a wrong count, because the loop below indexes back by the positions of rows.
    ASSERT_EQ(back.size(), expected.size());
    // The last row has its empty cell in the middle, before two filled ones, so it must come back
    // as an empty string and not shift the others left.
    for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(back[r], expected[r]) << "row " << r + 1;
    EXPECT_FALSE(QFile::exists(path("out.xlsx.part")));
}

TEST_F(WorkbookFileTest, ExportRefusalsWriteNothing) {
    // One character past the limit. The place named in the error counts from one and includes the
    // heading row, so the first cell of the second row is 第2行第1列.
    const QString big(kMaxCellLength + 1, u'x');
    const Result too_long = write_workbook(path("big.xlsx"), {{"备注"}, {big}});
    EXPECT_FALSE(too_long);
    EXPECT_TRUE(too_long.error().contains(QStringLiteral("第2行第1列")));
    // The heading row alone would be fine, but one refused cell means no file at all under the
    // target name.
    EXPECT_FALSE(QFile::exists(path("big.xlsx")));

    const Result no_folder = write_workbook(path("missing/out.xlsx"), {{"a"}});
    EXPECT_FALSE(no_folder);
    EXPECT_TRUE(no_folder.error().contains(QStringLiteral("文件夹不存在")))
        << no_folder.error().toStdString();
}

TEST_F(WorkbookFileTest, CellsShowWhatTheSpreadsheetShows) {
    // libxlsxwriter takes the file name as bytes, hence encodeName. Its rows and columns count
    // from zero, so row 1 here is rows[1] below but row 2 in a formula such as =A2*2.
    lxw_workbook* book = workbook_new(QFile::encodeName(path("cells.xlsx")).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "账目");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_datetime may3 = {2008, 5, 3, 0, 0, 0};
    worksheet_write_string(sheet, 0, 0, "title", nullptr);
    worksheet_write_number(sheet, 1, 0, 1250.555, nullptr);
    worksheet_write_number(sheet, 1, 1, 13800138000, nullptr);
    worksheet_write_datetime(sheet, 1, 2, &may3, date);
    // libxlsxwriter does not calculate. The last argument is the result stored beside the formula,
    // and that stored result is what the reader must return, also for the error and the text
    // below.
    worksheet_write_formula_num(sheet, 1, 3, "=A2*2", nullptr, 2501.11);
    worksheet_write_formula_str(sheet, 1, 4, "=1/0", nullptr, "#DIV/0!");
    worksheet_write_formula_str(sheet, 1, 5, "=\"a\"&\"b\"", nullptr, "ab");
    worksheet_write_boolean(sheet, 1, 6, 1, nullptr);
    lxw_format* builtin_date = workbook_add_format(book);
    // The built-in format is picked by number, with no pattern string in the call. The reader must
    // still see a date, and gives it year first with seconds, not in the m/d/yy form.
    format_set_num_format_index(builtin_date, 22);  // m/d/yy h:mm
    lxw_datetime morning = {2008, 5, 3, 10, 30, 0};
    worksheet_write_datetime(sheet, 1, 7, &morning, builtin_date);
    // Closing writes the file and frees the book with its sheets and formats, so it must come
    // before the read, and none of these pointers may be used afterwards.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);

    SheetRows rows;
    ASSERT_TRUE(read_workbook(path("cells.xlsx"), rows));
    ASSERT_EQ(rows.size(), 2u);
    // The eleven digits must come back in full, not in exponent form, and the first date without a
    // time because its format shows none.
    EXPECT_EQ(rows[1], QStringList({"1250.555", "13800138000", "2008-05-03", "2501.11", "#DIV/0!",
                                    "ab", "TRUE", "2008-05-03 10:30:00"}));
}

TEST_F(WorkbookFileTest, OpenDocumentSheetsRead) {
    const QByteArray xml =
        "<table:table-row>"
        "<table:table-cell office:value-type=\"string\"><text:p>编号</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"string\"><text:p>日期</text:p></table:table-cell>"
        "</table:table-row><table:table-row>"
        "<table:table-cell office:value-type=\"float\" office:value=\"7\"><text:p>7</text:p>"
        "</table:table-cell>"
        "<table:table-cell office:value-type=\"string\"><text:p>2008年5月3日 周六</text:p>"
        "</table:table-cell>"
        "<table:table-cell office:value-type=\"float\" office:value=\"1250.5\"><text:p>1250.5"
        "</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"string\"><text:p>0571</text:p></table:table-cell>"
        "</table:table-row>";
    ASSERT_TRUE(test::write_file(path("sheet.ods"), test::ods_package(xml)));
    SheetRows rows;
    const Result r = read_workbook(path("sheet.ods"), rows);
    ASSERT_TRUE(r) << r.error().toStdString();
    ASSERT_EQ(rows.size(), 2u);
    // Rows keep their own lengths, two cells and then four, with no padding of the shorter one.
    // 0571 is a string cell and so keeps its leading zero.
    EXPECT_EQ(rows[0], QStringList({"编号", "日期"}));
    EXPECT_EQ(rows[1], QStringList({"7", "2008年5月3日 周六", "1250.5", "0571"}));
}

// Forms other writers use (openpyxl, pandas, web exports): text cells as inline strings,
// relationship targets named from the package root, and both at once.
TEST_F(WorkbookFileTest, WorkbooksOfOtherWritersRead) {
    // Rich text runs joined, the phonetic guide left out, a day number in the date style.
    const SheetRows expected = {
        {"编号", "日期", "收支分类", "收入", "支出", "备注"},
        {"1", "2008-05-03", "工资", "5200", "", "五月工资"},
        {"2", "2008-05-04", "餐饮", "", "36.5", " 和同事 午饭"},
    };
    for (const char* name :
         {"inline_strings.xlsx", "absolute_targets.xlsx", "openpyxl_style.xlsx"}) {
        // A reader that appended to the stale row would give four rows instead of three.
        SheetRows rows = {{"stale"}};
        const Result r = read_workbook(test::fixture(name), rows);
        ASSERT_TRUE(r) << name << ": " << r.error().toStdString();
        ASSERT_EQ(rows.size(), expected.size()) << name;
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i], expected[i]) << name << " row " << i + 1;
    }

    // Nothing but inline text, cells placed by their order where they carry no address.
    const QByteArray only_inline =
        "<row><c t=\"inlineStr\"><is><t>编号</t></is></c><c t=\"inlineStr\"><is><t>备注</t>"
        "</is></c></row><row><c t=\"inlineStr\"><is><t>7</t></is></c><c t=\"inlineStr\">"
        "<is><t>a&amp;b</t></is></c></row><row r=\"5\"><c r=\"C5\" t=\"inlineStr\"><is>"
        "<t>far</t></is></c></row>";
    ASSERT_TRUE(test::write_file(path("inline.xlsx"),
                                 test::xlsx_package(only_inline, "/xl/worksheets/sheet1.xml")));
    SheetRows rows;
    const Result r = read_workbook(path("inline.xlsx"), rows);
    ASSERT_TRUE(r) << r.error().toStdString();
    // The first two rows carry no addresses and become rows 1 and 2, columns A and B. C5 then
    // jumps ahead: rows 3 and 4 come back as empty lists, A5 and B5 as empty strings.
    EXPECT_EQ(rows, SheetRows({{"编号", "备注"}, {"7", "a&b"}, {}, {}, {"", "", "far"}}));
}

QByteArray fixture_bytes(const char* name) {
    QFile f(test::fixture(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(WorkbookFileTest, BadFilesAreRefusedWithTheirCause) {
    QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    ole += QByteArray(504, '\0');
    QByteArray encrypted = ole;
    // A zero byte after each letter makes the name UTF-16 little endian, 14 letters in 28 bytes.
    // These bytes are all that locked.xlsx has beyond broken.xls, and they must change the cause
    // from 不是工作簿 to 密码.
    for (char c : QByteArray("EncryptionInfo")) encrypted.append(c).append('\0');
    // The content types, the root relationship and the workbook part agree with one another, so
    // the package counts as a workbook and is refused later, for its empty sheet list.
    const QByteArray no_sheet_xlsx = test::stored_zip({
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Override "
         "PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+"
         "xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
         "Id=\"rId1\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
         "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\"?><workbook "
         "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets/></"
         "workbook>"},
    });
    // The first part declares 2 GiB, which its bytes cannot hold.
    QByteArray declared_huge = no_sheet_xlsx;
    // Offsets 20 and 24 of a central directory entry hold the compressed and uncompressed sizes,
    // and indexOf finds the first entry. data() detaches the copy, so no_sheet_xlsx stays whole
    // for its own cases.
    for (qsizetype field : {20, 24})
        qToLittleEndian(quint32(0x7FFFFFFF),
                        declared_huge.data() + declared_huge.indexOf("PK\x01\x02") + field);
    struct Case {
        const char* name;
        QByteArray bytes;
        // A piece of the error text, so the wording around it may change.
        const char* cause;
    };
    // The explicit length 5 for binary.csv keeps the zero byte and the c after it; without it the
    // array would end at a,b and be ordinary CSV. Cutting the package in half drops the end record
    // by which a zip is opened.
    const Case cases[] = {
        {"text.xlsx", "just some text", "不是工作簿"},
        {"empty.xls", "", "不是工作簿"},
        {"binary.csv", QByteArray("a,b\0c", 5), "不是工作簿"},
        {"other.xlsx", test::stored_zip({{"readme.txt", "hello"}}), "不是工作簿"},
        {"cut.xlsx", no_sheet_xlsx.left(no_sheet_xlsx.size() / 2), "不是工作簿"},
        {"nosheet.xlsx", no_sheet_xlsx, "没有工作表"},
        {"huge.xlsx", declared_huge, "声明的大小"},
        {"locked.xlsx", encrypted, "密码"},
        {"broken.xls", ole, "不是工作簿"},
        // A damaged part that liborcus's detection throws on (found by fuzzing).
        {"detection.xlsx", fixture_bytes("detection_throws.xlsx"), "不是工作簿"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(test::write_file(path(c.name), c.bytes));
        SheetRows rows = {{"stale"}};
        const Result r = read_workbook(path(c.name), rows);
        EXPECT_FALSE(r) << c.name;
        EXPECT_TRUE(r.error().contains(QString::fromUtf8(c.cause)))
            << c.name << ": " << r.error().toStdString();
        EXPECT_TRUE(rows.empty()) << c.name;
    }
    SheetRows rows;
    const Result missing = read_workbook(path("missing.xlsx"), rows);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.error().contains(QStringLiteral("无法打开文件")));
}

TEST_F(WorkbookFileTest, AFewCellsSpanningTooManyAreRefused) {
    // Two cells, but every row is filled out to the last column: 1.6e9 cells for 300 bytes.
    const QByteArray far =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>"
        "<row r=\"100000\"><c r=\"XFD100000\" t=\"inlineStr\"><is><t>b</t></is></c></row>";
    // XFD is column 16384, so the extent is 100000 × 16384 = 1,638,400,000 cells. The refusal must
    // come from that extent, since the file itself holds just two small cells.
    ASSERT_TRUE(test::write_file(path("far.xlsx"), test::xlsx_package(far)));
    SheetRows rows = {{"stale"}};
    const Result r = read_workbook(path("far.xlsx"), rows);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.error().contains(QStringLiteral("太大"))) << r.error().toStdString();
    EXPECT_TRUE(rows.empty());
}

TEST_F(WorkbookFileTest, HundredThousandRowsAndAMegabyteCell) {
    SheetRows rows = {{"编号", "日期", "收支分类", "收入", "支出", "备注"}};
    for (int i = 0; i < 100000; ++i)
        rows.push_back({QString::number(i),
                        "2008年5月3日 周六",
                        "工资",
                        number_text(i * 1.5),
                        {},
                        QStringLiteral("备注%1").arg(i)});
    // The progress callback is optional and left out here.
    ASSERT_TRUE(write_workbook(path("many.xlsx"), rows));
    SheetRows back;
    ASSERT_TRUE(read_workbook(path("many.xlsx"), back));
    ASSERT_EQ(back.size(), rows.size());
    // Index 0 is the heading, so index 100000 holds i = 99999, with an income of 99999 × 1.5 =
    // 149998.5.
    EXPECT_EQ(back[100000],
              QStringList({"99999", "2008年5月3日 周六", "工资", "149998.5", "", "备注99999"}));

    // 1 << 20 is 1,048,576 characters. Each takes three bytes in UTF-8, so the quoted field is 3
    // MiB in the file.
    const QString mega(1 << 20, u'长');
    QByteArray csv = "编号,备注\n1,\"" + mega.toUtf8() + "\"\n";
    ASSERT_TRUE(test::write_file(path("mega.csv"), csv));
    ASSERT_TRUE(read_workbook(path("mega.csv"), back));
    // back still held the 100001 rows of the earlier read, so a count of two also shows that they
    // were replaced.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1][1].size(), mega.size());
}

}  // namespace

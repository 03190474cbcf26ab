// Bill import: WeChat Pay and Alipay bills and mapped files are read whatever their encoding,
// preamble and column order; rows that moved no money are left out with their reason; refunds,
// duplicates and learned category rules behave; the insert is all or nothing.
#include "workbook/bill_import.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "book_fixture.h"
#include "store/record_store.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

namespace e = db::entries;

// WORKBOOK_FIXTURES must expand to a string literal, because QStringLiteral takes nothing else.
// The name goes through fromUtf8, so a fixture file with a Chinese name would be found too.
QString fixture(const char* name) {
    return QDir(QStringLiteral(WORKBOOK_FIXTURES)).filePath(QString::fromUtf8(name));
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own book in
// f. Within one test the forms returned by load share that book: a second load sees the entries,
// ids, rules and mappings that an earlier import or save left there.
class BillImportTest : public ::testing::Test {
  protected:
    // Transfers are left out unless a test books them.
    BillImportForm load(const QString& path, const QString& layout = {}, bool reduce = false,
                        bool transfers = false) {
        // The helpers use EXPECT and not ASSERT because they return a value, and ASSERT needs a
        // void function. A load that fails therefore marks the test and still hands back the form,
        // so the caller checks a row pointer or a size before using it.
        BillImportForm form;
        form.refunds_reduce = reduce;
        form.transfers = transfers;
        EXPECT_TRUE(load_bill_import(form).ok());
        form.path = path;
        // With no layout named, the form keeps what load_bill_import put there, and the tests read
        // form.found to see which layout the file was recognised as.
        if (!layout.isEmpty()) form.layout = layout;
        const Result r = load_bill(form);
        EXPECT_TRUE(r.ok()) << qPrintable(r.error());
        return form;
    }

    // The counterparty alone does not pick a row: 小林面馆 stands in the WeChat bill with 28 and with
    // 32. The tolerance of 0.001 is below one fen, so two different amounts cannot be confused.
    // The pointer leads into form.rows, so it is good only while the form lives and its rows are
    // not rebuilt.
    const BillRow* row_of(const BillImportForm& form, const QString& counterparty, double amount) {
        for (const BillRow& r : form.rows)
            if (r.counterparty == counterparty && qAbs(r.amount - amount) < 0.001) return &r;
        return nullptr;
    }

    // The "<kept>" answer means just that no left-out row carries this line number. A number past
    // the end of the file gives it as well, so the numbers in the tables must follow the fixture
    // files.
    QString left_reason(const BillImportForm& form, int line) {
        for (const LeftOutRow& l : form.left_out)
            if (l.line == line) return l.reason;
        return QStringLiteral("<kept>");
    }

    // "side category amount note" of every entry of the book, oldest first.
    QStringList entries() {
        QStringList out;
        // The date comes as the fifth column and is also the first sort key, with the id settling
        // the order within a day. Neither depends on the order in which an import happened to
        // insert its rows.
        Query q(
            f.store,
            QStringLiteral("select %1,%2,%3,%4,%5 from %6 where %7=? order by %5,%8")
                .arg(e::side, e::category, e::amount, e::note, e::date, e::table, e::book, e::id),
            {f.book});
        // The text starts with the first ten characters of the date, as in "2024-03-05 支出 餐饮 32
        // 小林面馆 牛肉面". All five parts go into a single arg call, so a percent sign inside a note is
        // not taken for a placeholder, as it could be with chained calls.
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(q.text(4).left(10), q.text(0), q.text(1), number_text(q.real(2)),
                            q.text(3));
        // The loop ends the same way on the last row and on an error, so the status is looked at
        // afterwards; otherwise a failed read could pass for an empty ledger, which
        // AFailureMidwayAddsNothing expects to see.
        test::must(q.status());
        return out;
    }

    // The byte count is compared too, since a short write would leave a truncated bill that might
    // still parse. The QFile closes when the function returns, so the bytes are flushed before the
    // caller opens the path.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = f.home.file(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("could not write the test file");
        return path;
    }

    test::BookFixture f;
};

// Currency signs of both widths, thousands commas, a trailing 元, tabs and spaces are dropped, and
// a minus sign is kept: " -12.30 " reads as -12.3. Text without a readable number gives nullopt
// and not 0, so a bad cell can be told from a zero amount.
TEST(BillAmountTest, ReadsTheAmountsBillsWrite) {
    const struct {
        const char* text;
        std::optional<double> amount;
    } cases[] = {
        {"¥1,234.50", 1234.5},
        {"1234.5", 1234.5},
        {"￥28.00\t", 28},
        {" -12.30 ", -12.3},
        {"+3", 3},
        {"1,000,000", 1e6},
        {"12元", 12},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"¥", std::nullopt},
        {"1.2.3", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> got = read_bill_amount(QString::fromUtf8(c.text));
        // Checked with ASSERT so that the amounts are compared only when both sides agree on
        // having one; *c.amount on an empty optional would be undefined.
        ASSERT_EQ(got.has_value(), c.amount.has_value());
        if (got) {
            EXPECT_DOUBLE_EQ(*got, *c.amount);
        }
    }
}

// The result is the zero-based index of the header row, or -1 when no row carries the titles
// wanted. The preamble has five rows, so a header put after it is found at 5.
TEST(BillHeaderTest, IsFoundAfterAnyPreambleInAnyOrder) {
    const QStringList wechat = {"交易时间", "交易类型", "交易对方", "商品",     "收/支", "金额(元)",
                                "支付方式", "当前状态", "交易单号", "商户单号", "备注"};
    const QStringList alipay = {"交易时间", "交易分类", "交易对方",    "对方账号", "商品说明",
                                "收/支",    "金额",     "收/付款方式", "交易状态", "交易订单号"};
    QStringList shuffled = wechat;
    std::reverse(shuffled.begin(), shuffled.end());
    shuffled.insert(3, QStringLiteral("标签"));
    QStringList padded;  // titles padded with tabs as a spreadsheet export leaves them
    for (const QString& t : alipay) padded << t + QStringLiteral("\t ");
    // The rows differ in length, one is empty, and the last begins with 交易时间, a real column title.
    // A search that settled for one title, or for a title as a prefix, would stop at index 4 and
    // not at 5.
    const SheetRows preamble = {{"微信支付账单明细"},
                                {"起始时间：[2024-03-01]", "", ""},
                                {},
                                {"共12笔记录", "收入：2笔"},
                                {"交易时间：见下"}};
    const struct {
        const char* name;
        SheetRows before;
        QStringList header;
        const BillColumns& columns;
        int expected;
    } cases[] = {
        {"wechat first row", {}, wechat, wechat_columns(), 0},
        {"wechat after preamble", preamble, wechat, wechat_columns(), 5},
        {"wechat reordered with an extra column", preamble, shuffled, wechat_columns(), 5},
        {"alipay padded", preamble, padded, alipay_columns(), 5},
        {"alipay titles are not wechat's", preamble, alipay, wechat_columns(), -1},
        {"wechat titles are not alipay's", preamble, wechat, alipay_columns(), -1},
        {"a title missing", preamble, wechat.mid(1), wechat_columns(), -1},
    };
    // A data row follows the header in each sheet, so the header is never simply the last row. In
    // the "a title missing" case mid(1) drops 交易时间 alone, which shows that ten of the eleven
    // WeChat titles are not enough.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SheetRows sheet = c.before;
        sheet.push_back(c.header);
        sheet.push_back({"2024-03-01 10:00:00", "x"});
        EXPECT_EQ(find_bill_header(sheet, c.columns), c.expected);
    }
}

// No layout is passed to load, so form.found shows that the layout was recognised from the file.
// The row counts are of kept rows: the WeChat bill has twelve lines, four are left out, eight
// remain.
TEST_F(BillImportTest, BothLayoutsAreReadInTheirEncodings) {
    const struct {
        const char* file;
        QString found;
        int rows;
        QString counterparty;
        double amount;
        QString side;
        QString note;
    } cases[] = {
        // UTF-8 with a BOM; a quoted note with a comma; "¥1,234.50".
        {"wechat_bill.csv", kWeChatLayout, 8, "青松超市", 1234.5, "支出", "日用品"},
        {"wechat_bill.csv", kWeChatLayout, 8, "小林面馆", 28, "支出", "牛肉面, 大碗"},
        {"wechat_bill.csv", kWeChatLayout, 8, "阿亮", 200, "支出", "生日红包"},
        // GBK; cells padded with tabs.
        {"alipay_bill.csv", kAlipayLayout, 4, "阿明", 3000, "收入", "还款"},
        {"alipay_bill.csv", kAlipayLayout, 4, "城市地铁", 4, "支出", "地铁票"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.counterparty.toStdString());
        const BillImportForm form = load(fixture(c.file));
        EXPECT_EQ(form.found, c.found);
        EXPECT_EQ(int(form.rows.size()), c.rows);
        const BillRow* row = row_of(form, c.counterparty, c.amount);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->side, c.side);
        EXPECT_EQ(row->note, c.note);
        // The book is empty, so nothing can be a duplicate and each of these rows starts ticked.
        EXPECT_TRUE(row->ticked);
        // Ids are compared with the ones stored at earlier imports. A padding tab left on the id
        // would make the same payment look new when another export pads it differently.
        EXPECT_FALSE(row->id.contains(u'\t'));
    }
}

TEST_F(BillImportTest, RowsThatMovedNoMoneyAreLeftOutWithTheirReason) {
    const struct {
        const char* file;
        int line;
        const char* reason;
    } cases[] = {
        {"wechat_bill.csv", 21, "已全额退款"},
        {"wechat_bill.csv", 22, "原支出（第21行）已全额退款，退款也不导入"},
        {"wechat_bill.csv", 25, "不计收支"},  // 收/支 "/"
        {"wechat_bill.csv", 26, "交易失败"},
        {"wechat_bill.csv", 27, "<kept>"},
        {"wechat_bill.csv", 24, "<kept>"},  // partly refunded: the payment stands
        {"alipay_bill.csv", 19, "交易关闭"},
        {"alipay_bill.csv", 20, "不计收支"},
        {"alipay_bill.csv", 21, "<kept>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " line " + std::to_string(c.line));
        const BillImportForm form = load(fixture(c.file));
        EXPECT_EQ(left_reason(form, c.line), QString::fromUtf8(c.reason));
    }
}

// The lines are built by hand and judged one at a time, without a file or a book. Status can
// overrule the side: 支出 with 支付失败 is left out, while 不计收支 with 退款成功 is kept as income.
TEST(BillJudgeTest, SideAndStatusDecideWhatIsKept) {
    const struct {
        const char* side;
        const char* status;
        const char* type;
        const char* kept_side;  // or the reason it was left out
    } cases[] = {
        {"收入", "已存入零钱", "微信红包", "收入"},
        {"支出", "支付成功", "商户消费", "支出"},
        {"/", "提现已到账", "零钱提现", "不计收支"},
        {"不计收支", "交易成功", "投资理财", "不计收支"},
        {"", "", "", "不计收支"},
        {"支出", "支付失败", "", "交易失败"},
        {"支出", "交易关闭", "", "交易关闭"},
        {"支出", "等待付款", "", "尚未付款"},
        {"支出", "已全额退款", "商户消费", "已全额退款"},
        {"支出", "已退款(￥5.00)", "商户消费", "支出"},
        {"不计收支", "退款成功", "退款", "收入"},  // a refund with nothing to go with
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.side) + "/" + c.status);
        BillLine line;
        line.line = 2;
        line.when = QDateTime(QDate(2024, 3, 1), QTime(9, 0));
        line.side = QString::fromUtf8(c.side);
        line.amount = 5;
        line.counterparty = QStringLiteral("某店");
        line.status = QString::fromUtf8(c.status);
        line.type = QString::fromUtf8(c.type);
        // judge_bill_lines takes the refund flag as given, so the test sets it from the type and
        // status. "已退款(￥5.00)" on a 商户消费 line does not set it: that line is the payment which was
        // refunded, not the refund, and it stays an expense.
        line.refund = line.type.contains(QStringLiteral("退款")) ||
                      line.status.contains(QStringLiteral("退款成功"));
        std::vector<LeftOutRow> left;
        // Transfers are switched off, so the 零钱提现 case must come out as 不计收支 and not as a move
        // between accounts.
        const std::vector<BillRow> rows = judge_bill_lines({line}, {}, {.transfers = false}, left);
        // One string stands for either outcome: the side of a kept row or the reason of a left-out
        // one. If both lists were empty it would be an empty string, which no case expects.
        const QString got =
            rows.empty() ? (left.empty() ? QString() : left.front().reason) : rows.front().side;
        EXPECT_EQ(got, QString::fromUtf8(c.kept_side));
        // Every line must end up in exactly one list; a line that vanished, or was both kept and
        // left out, would make the sum 0 or 2.
        EXPECT_EQ(rows.size() + left.size(), 1u);
    }
}

TEST_F(BillImportTest, ARefundBecomesIncomeOrReducesTheOriginal) {
    const struct {
        bool reduce;
        double expense;      // the book shop's payment as booked
        bool refund_income;  // the refund kept as income
        const char* refund_reason;
    } cases[] = {
        {false, 120, true, "<kept>"},
        {true, 100, false, "已冲减第24行的支出"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reduce ? "reduce" : "income");
        const BillImportForm form = load(fixture("wechat_bill.csv"), {}, c.reduce);
        const BillRow* expense = row_of(form, QStringLiteral("远山书店"), c.expense);
        ASSERT_NE(expense, nullptr);
        EXPECT_EQ(expense->side, QStringLiteral("支出"));
        const BillRow* refund = row_of(form, QStringLiteral("远山书店"), 20);
        EXPECT_EQ(refund != nullptr, c.refund_income);
        if (refund) {
            EXPECT_EQ(refund->side, QStringLiteral("收入"));
        }
        EXPECT_EQ(left_reason(form, 23), QString::fromUtf8(c.refund_reason));
    }
    // Switching in the preview keeps what the user changed.
    BillImportForm form = load(fixture("wechat_bill.csv"));
    // The index is looked up again on every call because switching the refund mode changes which
    // rows there are, and a remembered index could then point at another row. The shop's second
    // payment, 15, failed and is left out, so the name is enough here.
    const auto shop = [&] {
        for (size_t i = 0; i < form.rows.size(); ++i)
            if (form.rows[i].counterparty == QStringLiteral("晨光便利店")) return int(i);
        return -1;
    };
    form.rows[size_t(shop())].ticked = false;
    set_row_category(form, shop(), QStringLiteral("早餐"));
    set_refunds_reduce(form, true);
    // The shop must still be found after the switch before its index is used as a subscript; -1
    // cast to size_t would be far out of range.
    ASSERT_GE(shop(), 0);
    EXPECT_FALSE(form.rows[size_t(shop())].ticked);
    EXPECT_EQ(form.rows[size_t(shop())].category, QStringLiteral("早餐"));
    EXPECT_EQ(left_reason(form, 23), QStringLiteral("已冲减第24行的支出"));
}

TEST_F(BillImportTest, TheListsShowAmountsDatesAndTicksAsWritten) {
    // A lambda that returns a value cannot use ASSERT, so a missing row is recorded as a failure
    // and index 0 is returned to let the loop go on.
    const auto index_of = [](const BillImportForm& form, const char* counterparty, double amount) {
        for (size_t i = 0; i < form.rows.size(); ++i)
            if (form.rows[i].counterparty == QString::fromUtf8(counterparty) &&
                qAbs(form.rows[i].amount - amount) < 0.001)
                return i;
        ADD_FAILURE() << counterparty;
        return size_t(0);
    };
    const struct {
        bool reduce;
        const char* counterparty;
        double amount;
        QStringList cells;  // from 日期 on, without 分类
    } cases[] = {
        {false, "青松超市", 1234.5, {"2024-03-19 18:02", "支出", "1234.5", "青松超市", "日用品"}},
        {false, "远山书店", 120, {"2024-03-10 15:45", "支出", "120", "远山书店", "图书"}},
        {true,
         "远山书店",
         100,
         {"2024-03-10 15:45", "支出", "100（已冲减退款20）", "远山书店", "图书"}},
        {false, "阿明", 66, {"2024-03-18 09:00", "收入", "66", "阿明", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counterparty);
        BillImportForm form = load(fixture("wechat_bill.csv"), {}, c.reduce);
        const size_t i = index_of(form, c.counterparty, c.amount);
        const QStringList cells = form.preview_cells(i);
        // The cells are the tick box, date, side, amount, counterparty, note, category, account
        // and a last one for remarks. The size is asserted first because the checks below use
        // fixed positions up to 8.
        ASSERT_EQ(cells.size(), 9);
        EXPECT_EQ(cells[0], "");  // the tick box has no text
        EXPECT_EQ(cells.mid(1, 5), c.cells);
        // The category is compared with the row itself because this table is about formatting;
        // which category gets proposed is tested with the rules further down.
        EXPECT_EQ(cells[6], form.rows[i].category);
        EXPECT_EQ(cells[7], "现金");  // the book has no accounts
        EXPECT_EQ(cells[8], "");
        EXPECT_EQ(form.tick_text(i), "导入");
        // The tick text follows the row's current state, so changing the flag is enough and no
        // reload is needed.
        form.rows[i].ticked = false;
        EXPECT_EQ(form.tick_text(i), "不导入");
    }
    const BillImportForm form = load(fixture("wechat_bill.csv"));
    QStringList left;
    for (size_t i = 0; i < form.left_out.size(); ++i) left << form.left_out_cells(i).join('|');
    EXPECT_EQ(left,
              (QStringList{"21|2024-03-15 蓝湾影城 80|已全额退款",
                           "22|2024-03-15 蓝湾影城 80|原支出（第21行）已全额退款，退款也不导入",
                           "25|2024-03-09 招商银行(0000) 500|不计收支",
                           "26|2024-03-08 晨光便利店 15|交易失败"}));
}

TEST_F(BillImportTest, DuplicatesStartUnticked) {
    // Already in the ledger: the noodle shop's 28 on its day, a 9.9 elsewhere that day.
    f.add_entry_at(QStringLiteral("支出"), 28, QStringLiteral("2024-03-20 00:00:00"),
                   QStringLiteral("餐饮"), QStringLiteral("小林面馆 午饭"));
    // This entry shares day and amount with the bill's 晨光便利店 row but has another shop in its note.
    // The next one shares shop and amount with the 32 row but is a day late, the 6th and not the
    // 5th. Each misses by one condition, so neither may count as a duplicate.
    f.add_entry_at(QStringLiteral("支出"), 9.9, QStringLiteral("2024-03-08 00:00:00"),
                   QStringLiteral("餐饮"), QStringLiteral("另一家店"));
    f.add_entry_at(QStringLiteral("支出"), 32, QStringLiteral("2024-03-06 00:00:00"),
                   QStringLiteral("餐饮"), QStringLiteral("小林面馆"));
    // Imported before: the supermarket's id.
    test::must(f.store.execute(
        QStringLiteral("insert into %1 (%2,%3,%4) values (?,?,?)")
            .arg(db::bills::table, db::bills::book, db::bills::kind, db::bills::key),
        {f.book, QStringLiteral("单号"), QStringLiteral("4200000002")}));
    // Loaded after the entries and the stored id are in place, because duplicates are marked while
    // the bill is being loaded. The ledger times are midnight and the bill's are not, so the match
    // goes by day; the counterparty is found in the entry's note, as in "小林面馆 午饭".
    const BillImportForm form = load(fixture("wechat_bill.csv"));
    const struct {
        const char* counterparty;
        double amount;
        const char* duplicate;
    } cases[] = {
        {"青松超市", 1234.5, "单号已导入"},
        {"小林面馆", 28, "同日同额同对方已有帐目"},
        {"晨光便利店", 9.9, ""},  // same day and amount, another counterparty
        {"小林面馆", 32, ""},     // same counterparty and amount, another day
        {"阿明", 66, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counterparty);
        const BillRow* row = row_of(form, QString::fromUtf8(c.counterparty), c.amount);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->duplicate, QString::fromUtf8(c.duplicate));
        // Duplicates stay in the preview and merely start unticked, so the user can still import
        // one on purpose.
        EXPECT_EQ(row->ticked, row->duplicate.isEmpty());
    }
}

// A rule applies when its side equals the row's and its text occurs in the counterparty or the
// note. For 小林面馆 both 面馆 and 小林面馆 match, and the longer gives 午饭; 大王面馆 matches just the shorter
// and gives 餐饮. The 阿明 rule is for income, so an expense to 阿明 gets an empty category.
TEST(BillRuleTest, TheLongestMatchingRuleOfTheSideWins) {
    // The order of the list matters for rules of the same length: 超市 stands twice, and the later
    // 买菜 wins, so a newer choice replaces an older one.
    const std::vector<CategoryRule> rules = {
        {"支出", "面馆", "餐饮"}, {"支出", "小林面馆", "午饭"}, {"收入", "阿明", "红包"},
        {"支出", "超市", "日用"}, {"支出", "超市", "买菜"},     {"支出", "地铁票", "交通"},
    };
    const struct {
        const char* side;
        const char* counterparty;
        const char* note;
        const char* category;
    } cases[] = {
        {"支出", "小林面馆", "", "午饭"},
        {"支出", "大王面馆", "", "餐饮"},
        {"支出", "阿明", "", ""},
        {"收入", "阿明", "", "红包"},
        {"支出", "青松超市", "", "买菜"},  // the later of equal rules
        {"支出", "城市地铁", "地铁票", "交通"},
        {"支出", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.side) + c.counterparty + c.note);
        EXPECT_EQ(rule_category(rules, QString::fromUtf8(c.side), QString::fromUtf8(c.counterparty),
                                QString::fromUtf8(c.note)),
                  QString::fromUtf8(c.category));
    }
}

TEST_F(BillImportTest, ACorrectedCategoryIsLearnedForTheNextImport) {
    f.add_category(QStringLiteral("餐饮"), QStringLiteral("支出"), 1);
    f.add_category(QStringLiteral("外出吃饭"), QStringLiteral("支出"), 2);
    BillImportForm first = load(fixture("wechat_bill.csv"));
    const BillRow* noodles = row_of(first, QStringLiteral("小林面馆"), 28);
    ASSERT_NE(noodles, nullptr);
    EXPECT_EQ(noodles->category, QStringLiteral("餐饮"));  // the side's first category
    // set_row_category takes an index, which is worked out from the pointer's distance to the
    // start of the vector. The row is looked up afresh afterwards and the old pointer is not used
    // again.
    set_row_category(first, int(noodles - first.rows.data()), QStringLiteral("外出吃饭"));
    // The other row of the shop follows in the same preview.
    EXPECT_EQ(row_of(first, QStringLiteral("小林面馆"), 32)->category, QStringLiteral("外出吃饭"));
    BillOutcome done;
    ASSERT_TRUE(import_bill(first, done).ok());

    // This is a new form for the other app's bill, so it cannot have the choice from the first
    // form's memory; it has to come from what the import kept.
    const BillImportForm next = load(fixture("alipay_bill.csv"));
    const struct {
        const char* counterparty;
        double amount;
        const char* category;
    } cases[] = {
        {"小林面馆", 45, "外出吃饭"},  // the rule beats the bill's own 餐饮美食
        {"城市地铁", 4, "交通出行"},   // no rule: the bill's category
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counterparty);
        const BillRow* row = row_of(next, QString::fromUtf8(c.counterparty), c.amount);
        ASSERT_NE(row, nullptr);
        // The proposal is checked and not the current category, since that is where a learned rule
        // must show before the user touches anything. 交通出行 is proposed although the book has no
        // such category yet.
        EXPECT_EQ(row->proposed, QString::fromUtf8(c.category));
    }
}

TEST_F(BillImportTest, TheImportAddsTheTickedRowsAndTellsWhatWasSkipped) {
    f.add_category(QStringLiteral("餐饮"), QStringLiteral("支出"), 1);
    f.add_entry_at(QStringLiteral("支出"), 28, QStringLiteral("2024-03-20 00:00:00"),
                   QStringLiteral("餐饮"), QStringLiteral("小林面馆"));
    BillImportForm form = load(fixture("wechat_bill.csv"));
    for (BillRow& r : form.rows)
        if (r.counterparty == QStringLiteral("阿亮")) r.ticked = false;
    BillOutcome done;
    ASSERT_TRUE(import_bill(form, done).ok());
    // The eight kept rows split without overlap: the 28 at 小林面馆 is already in the ledger, 阿亮 was
    // unticked by hand, and 8 - 1 - 1 = 6 are added. A row unticked for being a duplicate is not
    // counted again as unticked.
    EXPECT_EQ(done.added, 6);
    EXPECT_EQ(done.duplicates, 1);
    EXPECT_EQ(done.unticked, 1);
    // Seven entries, the six added and the one from before. The 28 appears once and without the
    // bill's 牛肉面, 大碗, which shows that it is the old entry, left as it was.
    EXPECT_EQ(entries(), QStringList({
                             "2024-03-05 支出 餐饮 32 小林面馆 牛肉面",
                             "2024-03-08 支出 餐饮 9.9 晨光便利店 早餐",
                             "2024-03-10 支出 餐饮 120 远山书店 图书",
                             "2024-03-12 收入 退款 20 远山书店",
                             "2024-03-18 收入 其他 66 阿明",
                             "2024-03-19 支出 餐饮 1234.5 青松超市 日用品",
                             "2024-03-20 支出 餐饮 28 小林面馆",
                         }))
        << qPrintable(entries().join(u'\n'));
    // The categories the rows needed were made with them.
    EXPECT_EQ(done.new_categories, QStringList({"收入：其他", "收入：退款"}));
    QStringList income_categories;
    Query cats(f.store,
               QStringLiteral("select %1 from %2 where %3=? and %4=? order by %5")
                   .arg(db::categories::category, db::categories::table, db::categories::book,
                        db::categories::side, db::categories::position),
               {f.book, QStringLiteral("收入")});
    while (cats.next()) income_categories << cats.text(0);
    EXPECT_EQ(income_categories, QStringList({"其他", "退款"}));
    const QString told = f.messages.last();
    EXPECT_TRUE(
        told.contains(QStringLiteral("新增6条帐目，1条重复已跳过，4条没有实际收付，未导入")))
        << qPrintable(told);
    EXPECT_TRUE(told.contains(QStringLiteral("第26行 2024-03-08 晨光便利店 15：交易失败")))
        << qPrintable(told);
    EXPECT_TRUE(told.contains(QStringLiteral("另有1条没有勾选"))) << qPrintable(told);
    // The ids are kept: the same bill again shows every row as a duplicate.
    const BillImportForm again = load(fixture("wechat_bill.csv"));
    // 阿亮 was not imported, so its id was not kept and it starts ticked again. The 28 was not
    // imported either, but its ledger entry still marks it as a duplicate.
    for (const BillRow& r : again.rows)
        EXPECT_EQ(r.ticked, r.counterparty == QStringLiteral("阿亮")) << qPrintable(r.counterparty);
}

TEST_F(BillImportTest, AFailureMidwayAddsNothing) {
    f.add_category(QStringLiteral("餐饮"), QStringLiteral("支出"), 1);
    BillImportForm form = load(fixture("wechat_bill.csv"));
    // The ids go in after the entries and the new category.
    test::fail_writes(f.store, db::bills::table);
    // Counted before the import and compared afterwards: this bill needs new income categories, so
    // a count that grew would mean they outlived the failed import.
    const int categories = f.count(db::categories::table);
    BillOutcome done;
    const Result r = import_bill(form, done);
    EXPECT_FALSE(r.ok());
    // The outcome must agree with the ledger: entries were written before the failure and then
    // taken back, so the number reported is 0.
    EXPECT_EQ(done.added, 0);
    EXPECT_TRUE(entries().isEmpty()) << qPrintable(entries().join(u'\n'));
    EXPECT_EQ(f.count(db::categories::table), categories);
    EXPECT_TRUE(f.messages.last().contains(QStringLiteral("没有导入任何行")));
}

TEST_F(BillImportTest, AMappingIsSavedOnceAndFoundByItself) {
    // Under kNewMapping the load succeeds before any column is assigned, since its purpose is to
    // offer the file's own titles for the user to choose from.
    BillImportForm form = load(fixture("bank_statement.csv"), kNewMapping);
    EXPECT_EQ(form.file_columns, QStringList({"记账日期", "摘要", "收入金额", "支出金额", "余额",
                                              "对方户名", "流水号"}));
    form.mapping.name = QStringLiteral("星河银行");
    form.mapping.date = QStringLiteral("记账日期");
    form.mapping.income = QStringLiteral("收入金额");
    // This statement keeps money in and money out in separate columns, so a mapping with income
    // alone is refused. The same form is then completed and saved, so a refusal must leave what
    // was already filled in.
    EXPECT_FALSE(save_bill_mapping(form).ok());  // no expense column yet
    form.mapping.expense = QStringLiteral("支出金额");
    form.mapping.counterparty = QStringLiteral("对方户名");
    form.mapping.note = QStringLiteral("摘要");
    form.mapping.id = QStringLiteral("流水号");
    ASSERT_TRUE(save_bill_mapping(form).ok());

    // A later window finds it by the header alone.
    const BillImportForm later = load(fixture("bank_statement.csv"));
    EXPECT_TRUE(later.layouts.contains(QStringLiteral("星河银行")));
    EXPECT_EQ(later.found, QStringLiteral("星河银行"));
    const struct {
        const char* counterparty;
        double amount;
        const char* side;
        const char* id;
    } cases[] = {
        {"星河科技有限公司", 8000, "收入", "B0001"},
        {"青松超市", 1200, "支出", "B0002"},
        {"阿亮", 300, "支出", "B0003"},
    };
    // The side comes from the column that holds the amount: 8000 stands under 收入金额 and becomes 收入,
    // 1200 under 支出金额 and becomes 支出.
    ASSERT_EQ(later.rows.size(), 3u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.counterparty);
        const BillRow* row = row_of(later, QString::fromUtf8(c.counterparty), c.amount);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->side, QString::fromUtf8(c.side));
        EXPECT_EQ(row->id, QString::fromUtf8(c.id));
    }
}

TEST_F(BillImportTest, ColumnsInAnotherOrderWithAnExtraOneReadTheSame) {
    // The WeChat fixture's columns reversed, a 标签 column inserted, GBK without a preamble.
    QFile in(fixture("wechat_bill.csv"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const SheetRows sheet = read_csv(in.readAll());
    const int header = find_bill_header(sheet, wechat_columns());
    // Asserted before the index is cast to size_t, where -1 would turn into a huge number and the
    // loop would copy nothing.
    ASSERT_GE(header, 0);
    QString text;
    // Copying starts at the header, which drops the preamble. Each row is cut to the eleven WeChat
    // columns before it is reversed, so that spare cells at the end cannot shift the columns to
    // the front.
    for (size_t r = size_t(header); r < sheet.size(); ++r) {
        QStringList cells = sheet[r].mid(0, 11);
        std::reverse(cells.begin(), cells.end());
        // The extra column goes in at the same place in the header and in the data; left out of
        // either, the cells after it would slip under the wrong titles.
        cells.insert(2, r == size_t(header) ? QStringLiteral("标签") : QStringLiteral("无"));
        // Cells are quoted because some contain commas, such as "牛肉面, 大碗" and "¥1,234.50", and
        // would otherwise split in two.
        for (QString& c : cells) c = u'"' + c + u'"';
        text += cells.join(u',') + u'\n';
    }
    text.replace(QChar(0x00A5), QChar(0xFFE5));  // GBK has only the full-width sign
    const BillImportForm moved = load(write(QStringLiteral("moved.csv"), to_gbk(text)));
    const BillImportForm plain = load(fixture("wechat_bill.csv"));
    ASSERT_EQ(moved.rows.size(), plain.rows.size());
    for (size_t i = 0; i < plain.rows.size(); ++i) {
        EXPECT_EQ(moved.rows[i].counterparty, plain.rows[i].counterparty);
        // Compared exactly, without a tolerance: both files hold the same digits, so they must
        // parse to the same double.
        EXPECT_EQ(moved.rows[i].amount, plain.rows[i].amount);
        EXPECT_EQ(moved.rows[i].side, plain.rows[i].side);
        EXPECT_EQ(moved.rows[i].note, plain.rows[i].note);
        EXPECT_EQ(moved.rows[i].when, plain.rows[i].when);
    }
    // Only the number of left-out rows is compared. Without the preamble the line numbers are
    // different, and so is a reason that names one, such as 第21行.
    EXPECT_EQ(moved.left_out.size(), plain.left_out.size());
}

// The same statement that AMappingIsSavedOnceAndFoundByItself recognises is unknown here because
// this test's book has no mapping saved. The steps are written out since the load helper expects
// success. The message has to point to 新建映射, the way to get such a file read.
TEST_F(BillImportTest, AFileOfNoKnownLayoutIsTold) {
    BillImportForm form;
    ASSERT_TRUE(load_bill_import(form).ok());
    form.path = fixture("bank_statement.csv");
    EXPECT_FALSE(load_bill(form).ok());
    EXPECT_TRUE(form.rows.empty());
    EXPECT_TRUE(f.messages.last().contains(QStringLiteral("新建映射")));
}

}  // namespace
}  // namespace tw

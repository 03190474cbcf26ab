// Every amount box reads what is typed the same way: the same texts store the same value in
// each window, or are refused there with a message naming the box, and nothing is written.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "book_fixture.h"
#include "gifts/gifts.h"
#include "ledger/budget.h"
#include "ledger/entry_form.h"
#include "payment/payment_accounts.h"
#include "pending/pending_edit.h"
#include "pending/pending_register.h"
#include "pending/split_settlement.h"
#include "recurring/recurring.h"
#include "store/messenger.h"
#include "workbook/bill_import.h"

namespace tw {
namespace {

using test::BookFixture;

// Fixed day and moment handed to the forms that take one, so no expected value depends on the
// clock.
const QDate kToday(2024, 3, 5);
const QDateTime kNow(kToday, QTime(10, 0));

// The value of a money column of the newest row of `table`; nothing when there are no rows
// or fewer than `rows_before` + 1.
std::optional<double> newest(BookFixture& f, const QString& table, const QString& column,
                             int rows_before) {
    // The caller counts the rows before it acts. With 3 rows before and still 3 after, 3 <= 3
    // gives nothing, so an older row's amount is not taken for the one just typed. Passing 0
    // accepts whatever row is newest.
    if (f.count(table) <= rows_before) return std::nullopt;
    // Table and column go into the statement by arg() because SQL cannot bind identifiers as
    // parameters; callers pass fixed names only. The highest id counts as the newest row.
    Query q(f.store,
            QStringLiteral("select %1 from %2 order by id desc limit 1").arg(column, table));
    if (!q.next()) return std::nullopt;
    return q.real(0);
}

// First column of the first row found. No row and a null both give nothing, which the boxes below
// report as "not stored".
std::optional<double> money_of(BookFixture& f, const QString& sql, const QVariantList& params) {
    Query q(f.store, sql, params);
    if (!q.next() || q.is_null(0)) return std::nullopt;
    return q.real(0);
}

// Inserts a pending item directly, without the window, and returns its id. Amounts lie in the
// table as integers of ten-thousandths: 1 is written as 10000, while the comparisons below expect
// it to read back as 1.0.
qint64 unsettled_item(BookFixture& f, double amount) {
    test::must(f.store.execute(
        "insert into dd_quorvindel (name, lb, lc, qqqq, yn, ynbx, bs) values (?,?,?,?,?,?,?)",
        {f.book, "应付", "借款", qint64(amount * 10000), "no", "no", ""}));
    // Read straight after the insert; another insert in between would change the answer.
    return f.store.last_insert_id();
}

// One amount box: its caption as refusals name it, and how a text typed into it is stored.
// `store` returns what was written (nothing when nothing was).
struct Box {
    // Shown only in the trace of a failure, to tell which box it came from.
    const char* name;
    // A refusal's message must contain this text.
    QString caption;
    // Run once on the fresh book, before any text is typed. May be empty when the box needs no
    // category or account beforehand.
    std::function<void(BookFixture&)> set_up;
    // Called once for each typed text on the same book, so it has to tell its own result from the
    // rows that earlier texts left behind.
    std::function<std::optional<double>(BookFixture&, const QString&)> store;
};

// Each `store` loads or fills a form, assigns the text, and confirms. The result of confirming is
// discarded on purpose: the test judges by what the tables hold and by the messages shown.
const Box kBoxes[] = {
    {"entry form", "金额", [](BookFixture& f) { f.add_category("餐饮", "支出"); },
     [](BookFixture& f, const QString& text) {
         const int before = f.count("aa_quorvindel");
         EntryForm form;
         EXPECT_TRUE(load_entry_form(form, EntryRequest::add()));
         form.amount_text = text;
         (void)confirm_entry(form);
         return newest(f, "aa_quorvindel", "qqqq", before);
     }},
    {"pending add", "金额", [](BookFixture& f) { f.add_category("借款", "支出"); },
     [](BookFixture& f, const QString& text) {
         const int before = f.count("dd_quorvindel");
         PendingRegister form;
         EXPECT_TRUE(load_pending_window(form, kToday));
         form.add_date = kToday;
         form.add_amount_text = text;
         (void)add_pending_item(form, kToday);
         return newest(f, "dd_quorvindel", "qqqq", before);
     }},
    {"pending edit", "金额", [](BookFixture& f) { f.add_category("借款", "支出"); },
     [](BookFixture& f, const QString& text) {
         // A new item for each text, so an amount saved by an earlier one cannot show up here. Its
         // amount of 1 marks "unchanged", which works because no text in kTyped is worth 1.
         const qint64 id = unsettled_item(f, 1);
         PendingEditForm form;
         form.id = id;
         form.status = QStringLiteral("×未结算");
         EXPECT_TRUE(load_pending_for_edit(form));
         form.amount_text = text;
         (void)save_pending_changes(form);
         const std::optional<double> now =
             money_of(f, "select qqqq from dd_quorvindel where id=?", {id});
         return now == 1.0 ? std::nullopt : now;
     }},
    {"split settlement",
     "本次结算金额",
     {},
     [](BookFixture& f, const QString& text) {
         // Larger than every accepted amount in kTyped (the largest is 1280), so some of the item
         // always stays pending.
         const qint64 id = unsettled_item(f, 10000);
         SplitForm form;
         EXPECT_TRUE(load_split_window(form, id));
         form.date = kToday;
         form.part_text = text;
         // The text was assigned directly, so the remainder is worked out here before confirming.
         update_remainder(form);
         const int before = f.count("aa_quorvindel");
         (void)confirm_split(form, kNow);
         const std::optional<double> entry = newest(f, "aa_quorvindel", "qqqq", before);
         // The part settled and the rest still pending.
         if (entry) {
             // Typing 1280 must leave 10000 - 1280 = 8720 on the pending item.
             EXPECT_EQ(money_of(f, "select qqqq from dd_quorvindel where id=?", {id}),
                       10000 - *entry);
         }
         return entry;
     }},
    {"account add",
     "金额",
     {},
     [](BookFixture& f, const QString& text) {
         // The row count makes the name new after each account saved: with 2 rows it is 卡2, and
         // after a save the next is 卡3. A refused text adds no row, so the lookup by name finds
         // nothing.
         const QString name = QStringLiteral("卡%1").arg(f.count("xyk_quorvindel"));
         AccountForm form;
         (void)refresh_accounts(form);
         form.name_text = name;
         form.amount_text = text;
         (void)save_account(form);
         return money_of(f, "select qqqq from xyk_quorvindel where kname=?", {name});
     }},
    {"transfer", "转帐金额", [](BookFixture& f) { f.add_account("工资卡", 0); },
     [](BookFixture& f, const QString& text) {
         // All balances go back to zero, so the receiving account's balance afterwards is exactly
         // what this text moved.
         test::must(f.store.execute("update xyk_quorvindel set qqqq=0"));
         AccountForm form;
         (void)refresh_accounts(form);
         form.from = "现金";
         form.to = "工资卡";
         form.transfer_text = text;
         (void)transfer(form);
         const double moved = f.balance("工资卡");
         // Zero stands for "nothing moved"; a typed amount of 0 could not be told from a refusal
         // here.
         return moved == 0 ? std::nullopt : std::optional<double>(moved);
     }},
    {"gift cash",
     "礼金",
     {},
     [](BookFixture& f, const QString& text) {
         const int before = f.count("lp_quorvindel");
         GiftListForm form;
         form.add.direction = kGiftReceived;
         form.add.person = "表哥";
         form.add.type = "结婚";
         form.add.cash_text = text;
         (void)add_gift(form);
         const std::optional<double> cash = newest(f, "lp_quorvindel", "qqqq", before);
         if (cash) {
             EXPECT_EQ(newest(f, "aa_quorvindel", "qqqq", 0), cash);  // its entry
         }
         return cash;
     }},
    {"gift present value",
     "礼品价值",
     {},
     [](BookFixture& f, const QString& text) {
         const int before = f.count("lp_quorvindel");
         GiftListForm form;
         form.add.direction = kGiftGiven;
         form.add.person = "表哥";
         form.add.type = "结婚";
         form.add.value_text = text;
         (void)add_gift(form);
         // The value of a present is kept in lpqq, unlike cash, which the box above reads from
         // qqqq. The ledger entry carries the amount in qqqq either way.
         const std::optional<double> value = newest(f, "lp_quorvindel", "lpqq", before);
         if (value) {
             EXPECT_EQ(newest(f, "aa_quorvindel", "qqqq", 0), value);
         }
         return value;
     }},
    {"budget", "餐饮的预算", [](BookFixture& f) { f.add_category("餐饮", "支出"); },
     [](BookFixture& f, const QString& text) {
         // Without this, a refused text would find the budget stored by the text before it.
         test::must(f.store.execute("delete from ys_quorvindel"));
         BudgetForm form;
         form.month = kToday;
         EXPECT_TRUE(load_budgets(form));
         // A single text, for the category 餐饮 that the set-up adds.
         form.budget_texts = QStringList{text};
         (void)save_budgets(form);
         return money_of(f, "select qqqq from ys_quorvindel where lc=?", {"餐饮"});
     }},
    {"recurring", "金额", [](BookFixture& f) { f.add_category("房租", "支出"); },
     [](BookFixture& f, const QString& text) {
         const int before = f.count("zq_quorvindel");
         RecurringForm form;
         form.today = kToday;
         EXPECT_TRUE(load_recurring(form));
         form.amount_text = text;
         form.start = kToday;
         form.automatic = false;
         (void)save_recurring(form);
         return newest(f, "zq_quorvindel", "qqqq", before);
     }},
    {"bill mapping",
     "金额",
     {},
     [](BookFixture&, const QString& text) -> std::optional<double> {
         BillColumns mapping;
         mapping.name = "我的账单";
         mapping.date = "日期";
         mapping.amount = "金额";
         // Row 0 holds the titles that the mapping names, and the one row under it has the typed
         // text as its amount cell. Nothing is written to the book, so the value comes from the
         // parsed line.
         const SheetRows sheet = {{"日期", "金额"}, {"2024-03-05", text}};
         std::vector<LeftOutRow> left;
         const std::vector<BillLine> lines = read_bill_lines(sheet, 0, mapping, left);
         // A refused row comes back in `left` with its reason. Showing that reason puts it where
         // the test looks for the messages of the other boxes.
         if (!left.empty()) messenger().show(left.front().reason);  // what the preview lists
         if (lines.empty()) return std::nullopt;
         return lines.front().amount;
     }},
};

struct Typed {
    const char16_t* text;
    std::optional<double> stored;  // nothing: refused
};

// Stored values are compared exactly, so 100/3 is listed with the four decimals that are kept.
// Among the refusals, "1,28" has a comma that does not part off three digits, and "12 8" has two
// numbers with no operator between them.
const Typed kTyped[] = {
    {u"30", 30},
    {u"12+8", 20},
    {u"1,280", 1280},
    {u"１，２８０", 1280},
    {u"￥12.5", 12.5},
    {u"30元", 30},
    {u"3×4.5", 13.5},
    {u"100/3", 33.3333},
    {u"(20+5)*2", 50},
    {u"30abc", std::nullopt},
    {u"1,28", std::nullopt},
    {u"12 8", std::nullopt},
    {u"5/0", std::nullopt},
    {u"900000000000001", std::nullopt},
};

// One book serves all texts of a box, and the next box starts with a new one.
TEST(AmountBoxes, EveryBoxStoresWhatWasTypedOrRefusesItNamingTheBox) {
    for (const Box& box : kBoxes) {
        SCOPED_TRACE(box.name);
        BookFixture f;
        if (box.set_up) box.set_up(f);
        for (const Typed& t : kTyped) {
            const QString text = QString::fromUtf16(t.text);
            SCOPED_TRACE(text.toStdString());
            // Leaves only this text's messages, so an earlier refusal cannot pass for the present
            // one.
            f.messages.shown.clear();
            const std::optional<double> stored = box.store(f, text);
            // Two empty optionals compare equal, so this line also checks that a refused text
            // stored nothing.
            EXPECT_EQ(stored, t.stored) << f.messages.last().toStdString();
            if (!t.stored) {
                // Ends the whole test when no message came, since last() below needs one to look
                // at.
                ASSERT_FALSE(f.messages.shown.empty());
                const QString told = f.messages.last();
                EXPECT_TRUE(told.contains(box.caption)) << told.toStdString();
                EXPECT_TRUE(told.contains(text)) << told.toStdString();
            }
        }
    }
}

}  // namespace
}  // namespace tw

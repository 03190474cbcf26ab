// Every window and import that writes ledger entries writes them the same way: the same entry
// for a valid amount, the same refusal (and nothing written) for one no money column holds,
// and an entry stored without moving any balance when the account it names is gone — but a
// recurring rule, which would book onto that name again every period, refuses and says so.
#include <gtest/gtest.h>

#include <functional>

#include "book_fixture.h"
#include "gifts/gifts.h"
#include "ledger/entry_form.h"
#include "pending/settlement.h"
#include "pending/split_settlement.h"
#include "recurring/recurring.h"
#include "store/text.h"
#include "workbook/bill_import.h"
#include "workbook/workbook_exchange.h"

namespace tw {
namespace {

using test::BookFixture;

// The workbook import row below spells this same day out as the text "2024-03-05", so changing the
// day here means changing it there too.
const QDate kToday(2024, 3, 5);
const QDateTime kNow(kToday, QTime(10, 0));
const QString kCard = QStringLiteral("工资卡");
const QString kGone = QStringLiteral("旧卡");  // named, but no longer an account
// One more than the 900000000000000 that the refusal text names, so it tests the first whole
// amount past the limit. It lies well below 2^53, so a double holds it exactly and rounding cannot
// bring it back into range.
constexpr double kTooMuch = 900000000000001;

// Inserts the item straight into the table, so a refusal has to come from the settlement under
// test. Amounts are stored in ten-thousandths: 30 becomes 300000, and even kTooMuch gives about
// 9.0e18, which still fits a qint64 (about 9.22e18).
qint64 pending_item(BookFixture& f, double amount) {
    test::must(f.store.execute(
        "insert into dd_quorvindel (name, lb, lc, qqqq, yn, ynbx, bs) values (?,?,?,?,?,?,?)",
        {f.book, "应付", "餐饮", qint64(std::llround(amount * 10000)), "no", "no", ""}));
    return f.store.last_insert_id();
}

// One writer: it writes an expense of `amount` (paid from `method` where it takes one) and
// returns what it told the user or its caller: empty on success.
struct Writer {
    const char* name;
    bool takes_method;
    std::function<QString(BookFixture&, double amount, const QString& method)> write;
    // Defaults to false, so a row of the table below may leave it out; the recurring writer sets
    // it as its last value.
    bool refuses_gone_account = false;
};

// Prefers the message shown to the user over the result's own error, because a window reports by
// message. Success gives an empty text even if something was shown on the way.
QString told(BookFixture& f, const Result& r) {
    if (!f.messages.shown.empty() && !r) return f.messages.last();
    return r ? QString() : r.error();
}

// The test runs each row of this table through each case, so a new writer needs just one more row
// here.
const Writer kWriters[] = {
    {"entry form", true,
     [](BookFixture& f, double amount, const QString& method) {
         EntryForm form;
         EXPECT_TRUE(load_entry_form(form, EntryRequest::add()));
         form.amount_text = number_text(amount);
         form.payment_method = method;
         form.category = "餐饮";
         const ConfirmOutcome out = confirm_entry(form);
         return out == ConfirmOutcome::Added ? QString() : f.messages.last();
     }},
    {"gift", false,
     [](BookFixture& f, double amount, const QString&) {
         GiftListForm form;
         form.add.direction = kGiftGiven;
         form.add.person = "表哥";
         form.add.type = "结婚";
         form.add.cash_text = number_text(amount);
         form.add.date = kNow;
         return told(f, add_gift(form));
     }},
    {"settlement", false,
     [](BookFixture& f, double amount, const QString&) {
         const PendingChange done = settle_pending(f.store, {pending_item(f, amount)}, kNow);
         return done.result ? QString() : done.result.error();
     }},
    {"split settlement", false,
     [](BookFixture& f, double amount, const QString&) {
         SplitForm form;
         // The item is worth 1000 and the case's amount is the part split off: 30 leaves 970.
         // kTooMuch is also more than the whole item, yet the range refusal is the one expected.
         EXPECT_TRUE(load_split_window(form, pending_item(f, 1000)));
         form.date = kToday;
         form.part_text = number_text(amount);
         update_remainder(form);
         return confirm_split(form, kNow) == SplitOutcome::Split ? QString() : f.messages.last();
     }},
    {"recurring", true,
     [](BookFixture& f, double amount, const QString& method) {
         RecurringRule rule;
         rule.side = "支出";
         rule.category = "餐饮";
         rule.amount = amount;
         rule.method = method;
         rule.when.kind = RepeatKind::Months;
         rule.when.start = kToday;
         rule.when.day = kToday.day();
         // Storing the rule has to succeed even for kTooMuch and for the account that is gone; the
         // refusal under test comes from booking the occurrence. Start and day of month both come
         // from kToday, so the rule falls due on that date.
         test::must(store_rule(f.store, f.book, rule));
         const Result r = book_occurrence(f.store, f.book, rule.id, kToday);
         return r ? QString() : r.error();
     },
     true},
    {"bill import", false,
     [](BookFixture& f, double amount, const QString&) {
         BillImportForm form;
         form.context.expense_categories = QStringList{"餐饮"};
         BillRow row;
         row.line = 2;
         row.when = kNow;
         row.side = "支出";
         row.amount = amount;
         row.counterparty = "面馆";
         row.proposed = row.category = "餐饮";
         form.rows = {row};
         form.can_import = true;
         BillOutcome outcome;
         return told(f, import_bill(form, outcome));
     }},
    {"workbook import", false,
     [](BookFixture& f, double amount, const QString&) {
         const SheetRows sheet = {ledger_workbook().titles,
                                  {"1", "2024-03-05", "餐饮", "", number_text(amount), "面馆"}};
         const ImportOutcome out = import_ledger_rows(f.store, preview_rows(sheet, 6));
         if (!out.result) return out.result.error();
         // An import can succeed as a whole and still leave its one row out, so the reason for a
         // skipped row counts as the refusal.
         return out.skipped.empty() ? QString() : out.skipped.front().reason;
     }},
};

struct Case {
    const char* name;
    double amount;
    QString method;
    bool stored;
    double card_after;  // 工资卡 starts at 1000
};

// The valid case takes 30 from 1000 and leaves 970. With the account gone the entry is still
// expected, but 工资卡 keeps its 1000.
const Case kCases[] = {
    {"valid", 30, kCard, true, 970},
    {"out of range", kTooMuch, kCard, false, 1000},
    {"account gone", 30, kGone, true, 1000},
};

TEST(EntryWriters, EveryWriterStoresRefusesAndMovesBalancesAlike) {
    for (const Writer& w : kWriters) {
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(w.name) + " / " + c.name);
            // A new book for each pair of writer and case: the checks below count all stored
            // entries and expect the card to start at 1000.
            BookFixture f;
            f.add_category("餐饮", "支出");
            f.add_account(kCard, 1000);
            const QString said = w.write(f, c.amount, c.method);

            Query q(f.store, "select fl, qqqq, lc from aa_quorvindel");
            std::vector<std::tuple<QString, double, QString>> rows;
            while (q.next()) rows.emplace_back(q.text(0), q.real(1), q.text(2));
            const double card = f.balance(kCard);
            // Has to come before the test of c.stored, since the "account gone" case is marked as
            // stored for the other writers.
            if (c.method == kGone && w.refuses_gone_account) {
                EXPECT_EQ(said, QStringLiteral("支付帐户“旧卡”已经不存在！"));
                EXPECT_TRUE(rows.empty());
                EXPECT_EQ(card, 1000);
            } else if (c.stored) {
                EXPECT_EQ(said, QString()) << said.toStdString();
                // ASSERT leaves the test here when the count is wrong, so rows[0] below is not
                // read from an empty vector.
                ASSERT_EQ(rows.size(), 1u);
                EXPECT_EQ(std::get<0>(rows[0]), "支出");
                EXPECT_EQ(std::get<1>(rows[0]), c.amount);
                // Only a writer that takes a payment method moves its account.
                EXPECT_EQ(card, w.takes_method ? c.card_after : 1000);
            } else {
                EXPECT_TRUE(said.contains(QStringLiteral("超出范围（最大900000000000000）")))
                    << said.toStdString();
                EXPECT_TRUE(rows.empty());
                EXPECT_EQ(card, 1000);
            }
        }
    }
}

}  // namespace
}  // namespace tw

#include "payment/payment_accounts.h"

#include <gtest/gtest.h>

#include "book_fixture.h"
#include "books/app_state.h"
#include "books/ledger_refresh.h"
#include "entries/entry_writer.h"
#include "ledger/entry_form.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/startup.h"
#include "temp_home.h"

using namespace tw;

namespace {

// GoogleTest builds a new object for each test, so form, messages and counter start afresh.
// Members are destroyed in reverse order, so the store goes before the home declared above it.
class PaymentAccountsTest : public ::testing::Test {
  protected:
    test::TempHome home;
    test::RecordingMessenger messages;
    RecordStore store;
    AccountForm form;
    int ledger_refreshes = 0;

    void SetUp() override {
        ASSERT_TRUE(run_startup(store).store_open);
        ASSERT_TRUE(store.connect());
        app_state().book_name = "家";
        // "朋友" is made visible on purpose: its accounts must stay out of the list even so.
        app_state().visible_books = {"朋友"};
        set_ledger_refresh([this] { ++ledger_refreshes; });
    }
    // The callback captures this fixture, so it is removed before the object is destroyed.
    void TearDown() override { set_ledger_refresh({}); }

    qint64 add_account(const QString& name, double balance, const QString& book = "家") {
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_TRUE(
            store.execute("insert into xyk_quorvindel (kname,qqqq,name,bs) values (?,?,?,'')",
                          {name, balance, book}));
        return store.last_insert_id();
    }
    // Reads the stored balance, not the form's copy. -999999 means that no such account exists,
    // which the deletion tests rely on.
    double balance(const QString& name, const QString& book = "家") {
        Query q(store, "select qqqq from xyk_quorvindel where kname=? and name=?", {name, book});
        return q.next() ? q.real(0) : -999999;
    }
    QStringList listed() const {
        QStringList names;
        for (const AccountRow& r : form.rows) names << r.name;
        return names;
    }
};

TEST_F(PaymentAccountsTest, ListsTheBooksOwnAccountsWithTheirTotal) {
    // The text a form holds before its first refresh.
    EXPECT_EQ(form.total_text, "0.0");
    add_account("工资卡", 1500.5);
    add_account("信用卡", -200);
    add_account("朋友的卡", 99, "朋友");  // accounts are never shared
    ASSERT_TRUE(refresh_accounts(form));
    // The newest account is listed first; the total is -200 + 1500.5 = 1300.5.
    EXPECT_EQ(listed(), (QStringList{"信用卡", "工资卡"}));
    EXPECT_EQ(form.total_text, "￥： 1300.5");
    EXPECT_EQ(form.from_items, (QStringList{"现金", "信用卡", "工资卡"}));
    EXPECT_EQ(form.from, "现金");
    EXPECT_EQ(form.to_items, (QStringList{"信用卡", "工资卡"}));
    EXPECT_EQ(form.to, "信用卡");
}

// The total adds the balances one by one in list order (newest first): a sum of doubles
// depends on its order, and the line must show the same figure however the rows are read.
TEST_F(PaymentAccountsTest, TheTotalAddsTheBalancesInListOrder) {
    // Near 1e16 neighbouring doubles are 2 apart, so 1 + 1e16 rounds back to 1e16 and the sum
    // would end at 0. Newest first gives -1e16 + 1e16 + 1 = 1.
    add_account("零钱", 1);
    add_account("大额存单", 1e16);
    add_account("贷款", -1e16);
    ASSERT_TRUE(refresh_accounts(form));
    EXPECT_EQ(form.total_text, "￥： 1");  // oldest first would lose the 1
}

// A list longer than a page of rows: numbers, cells and the actions on list rows follow the
// list's order wherever the row is.
TEST_F(PaymentAccountsTest, LongListsActOnTheChosenRows) {
    // Inserts 卡0 to 卡699, each with its number as the balance. Newest first, row r holds 卡(699 -
    // r), so row 300 is 卡399, and the total is 699 * 700 / 2 = 244650.
    ASSERT_TRUE(store.execute(
        "with recursive n(i) as (select 0 union all select i+1 from n where i<699) "
        "insert into xyk_quorvindel (kname,qqqq,name,bs) select '卡'||i,i,'家','第'||i from n"));
    add_account("朋友的卡", 5, "朋友");
    ASSERT_TRUE(refresh_accounts(form));
    ASSERT_EQ(form.rows.size(), 700u);
    EXPECT_EQ(form.total_text, "￥： 244650");
    // The 700 accounts and cash.
    EXPECT_EQ(form.from_items.size(), 701);
    EXPECT_EQ(form.to_items.last(), "卡0");
    const AccountRow& last = form.rows[699];
    // The argument of cells is the number to show, which counts from 1, so index 699 is shown as
    // 700.
    EXPECT_EQ(last.cells(700), (QStringList{QString::number(last.id), "700", "卡0", "0", "第0"}));
    EXPECT_EQ(form.rows[300].cells(301).mid(1), (QStringList{"301", "卡399", "399", "第399"}));

    ASSERT_TRUE(modify_account(form, 650));
    EXPECT_EQ(form.name_text, "卡49");
    EXPECT_EQ(form.amount_text, "49");
    EXPECT_EQ(form.note_text, "第49");
    // Both positions refer to the list before the deletion: row 1 is 卡698 and row 650 is 卡49. Had
    // the list been renumbered after the first removal, 650 would hit 卡48, which is why 卡48 is
    // checked to survive.
    ASSERT_TRUE(delete_accounts(form, {1, 650}));
    EXPECT_EQ(balance("卡698"), -999999);
    EXPECT_EQ(balance("卡49"), -999999);
    EXPECT_EQ(balance("卡48"), 48);
    ASSERT_EQ(form.rows.size(), 698u);
    EXPECT_EQ(form.rows[1].name, "卡697");
    // Two rows above it are gone, so 卡48 moves from row 651 to 649. The total falls by 698 + 49 to
    // 243903.
    EXPECT_EQ(form.rows[649].name, "卡48");
    EXPECT_EQ(form.total_text, "￥： 243903");
}

// Two copies have the same account open for 修改; the other copy writes it (a rename, or an
// entry booked from it moving its balance) or deletes it before this one saves. The save is
// refused, says what the account holds now and writes nothing; saving again goes on top.
TEST_F(PaymentAccountsTest, ASaveOverAnAccountWrittenSinceItWasReadIsRefusedUntilConfirmedAgain) {
    RecordStore other;
    test::connect_other_copy(other);
    auto stored = [&](qint64 id) {
        Query q(store, "select kname, qqqq, bs from xyk_quorvindel where id=?", {id});
        return q.next() ? q.text(0) + ' ' + QString::number(q.real(1)) + ' ' + q.text(2)
                        : QString("<none>");
    };
    const struct {
        const char* what;
        std::function<void(qint64 id)> between;
        QString told;  // in the refusal; empty: saved at once
    } cases[] = {
        {"nobody in between", [](qint64) {}, {}},
        {"the other copy renamed it",
         [&](qint64 id) {
             ASSERT_TRUE(other.execute("update xyk_quorvindel set kname='旧卡' where id=?", {id}));
         },
         "旧卡，余额 100"},
        {"the other copy booked an entry from it",
         [&](qint64) {
             NewEntry e;
             e.side = "支出";
             e.amount = 30;
             e.category = "餐饮";
             e.method = "工资卡";
             e.note = marked_note("午饭", e.method);
             ASSERT_TRUE(in_transaction(other, [&] { return EntryWriter(other, "家").add(e); }));
         },
         "工资卡，余额 70"},
        {"the other copy deleted it",
         [&](qint64 id) {
             ASSERT_TRUE(other.execute("delete from xyk_quorvindel where id=?", {id}));
         },
         "该帐户已经不存在，无法修改！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store.execute("delete from xyk_quorvindel"));
        const qint64 id = add_account("工资卡", 100);
        ASSERT_TRUE(refresh_accounts(form));
        ASSERT_TRUE(modify_account(form, 0));
        c.between(id);
        const QString between = stored(id);
        messages.shown.clear();
        form.name_text = "新卡";
        form.note_text = "我改的";
        const Result saved = save_account(form);
        ASSERT_EQ(messages.shown.size(), 1u) << messages.texts().join('|').toStdString();
        if (c.told.isEmpty()) {
            ASSERT_TRUE(saved);
            EXPECT_EQ(stored(id), "新卡 100 我改的");
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(messages.shown[0].title, "错误");
        EXPECT_TRUE(messages.last().contains(c.told)) << messages.last().toStdString();
        EXPECT_EQ(stored(id), between) << "the refused save wrote the account";
        if (c.told.startsWith("该帐户")) continue;
        EXPECT_EQ(form.name_text, "新卡") << "the form keeps what was typed";

        messages.shown.clear();
        ASSERT_TRUE(save_account(form)) << messages.last().toStdString();
        EXPECT_EQ(messages.texts(), QStringList{"操作成功!"});
        EXPECT_EQ(stored(id).section(' ', 0, 0), "新卡");
        EXPECT_EQ(stored(id).section(' ', 1), between.section(' ', 1, 1) + " 我改的")
            << "the balance the other copy moved stays";
    }
}

TEST_F(PaymentAccountsTest, TransfersMoveBothSidesOrOnlyTheAccountSide) {
    struct Case {
        QString from, to, amount;
        double card, credit;
    } cases[] = {
        {"工资卡", "信用卡", "300", 1200.5, 100},
        {"现金", "信用卡", "300", 1500.5, 100},
        {"工资卡", "现金", "300元", 1200.5, -200},
        {"信用卡", "工资卡", "0.1", 1500.6, -200.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toStdString() + "→" + c.to.toStdString());
        ASSERT_TRUE(store.execute("delete from xyk_quorvindel"));
        add_account("工资卡", 1500.5);
        add_account("信用卡", -200);
        ASSERT_TRUE(refresh_accounts(form));
        form.from = c.from;
        EXPECT_TRUE(fill_transfer_targets(form));
        form.to = c.to;
        form.transfer_text = c.amount;
        ASSERT_TRUE(transfer(form));
        EXPECT_EQ(messages.shown.back().text, "转帐成功！");
        EXPECT_EQ(messages.shown.back().title, "恭喜：");
        EXPECT_DOUBLE_EQ(balance("工资卡"), c.card);
        EXPECT_DOUBLE_EQ(balance("信用卡"), c.credit);
        EXPECT_EQ(form.from, "现金");  // the window is refreshed
    }
    Query entries(store, "select count(*) from aa_quorvindel");
    ASSERT_TRUE(entries.next());
    EXPECT_EQ(entries.integer(0), 0);  // a transfer is no income or expense
}

TEST_F(PaymentAccountsTest, TransfersThatAreNotAcceptedMoveNothing) {
    add_account("工资卡", 100);
    add_account("信用卡", 50);
    ASSERT_TRUE(refresh_accounts(form));
    form.from = "工资卡";
    EXPECT_TRUE(fill_transfer_targets(form));
    form.to = "信用卡";
    struct Case {
        QString amount;
        QString from, to;
        QString text;
    } cases[] = {
        {"0", "工资卡", "信用卡", "转帐金额必须是大于0的数字！"},
        {"-5", "工资卡", "信用卡", "转帐金额必须是大于0的数字！"},
        {"三百", "工资卡", "信用卡", "“转帐金额”里的“三百”不是数字或算式！"},
        {"", "工资卡", "信用卡", "转帐金额必须是大于0的数字！"},
        {"1e999", "工资卡", "信用卡", "“转帐金额”里的“1e999”不是数字或算式！"},
        {"5", "工资卡", "", "请选择转出和转入的帐户！"},
        {"5", "工资卡", "工资卡", "不能在同一个帐户之间转帐！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        form.transfer_text = c.amount;
        form.from = c.from;
        form.to = c.to;
        EXPECT_FALSE(transfer(form));
        EXPECT_EQ(messages.last(), c.text);
        EXPECT_EQ(messages.shown.back().title, "错误");
        EXPECT_EQ(balance("工资卡"), 100);
        EXPECT_EQ(balance("信用卡"), 50);
    }
}

// Source and target always differ: "到：" never offers the account chosen in "从：".
TEST_F(PaymentAccountsTest, TargetsNeverHoldTheSource) {
    add_account("工资卡", 1);
    add_account("信用卡", 2);
    add_account("ABC卡", 3);
    for (int refresh = 0; refresh < 3; ++refresh) ASSERT_TRUE(refresh_accounts(form));
    EXPECT_EQ(form.to_items, (QStringList{"ABC卡", "信用卡", "工资卡"}));
    const QStringList sources = form.from_items;
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        form.from = source;
        EXPECT_TRUE(fill_transfer_targets(form));
        EXPECT_FALSE(form.to_items.contains(source));
        EXPECT_EQ(form.to_items.size(), 3);  // cash or the others, each once
        EXPECT_EQ(form.to_items.contains("现金"), source != "现金");
    }
    form.from = "信用卡";
    EXPECT_TRUE(fill_transfer_targets(form));
    EXPECT_EQ(form.to_items, (QStringList{"现金", "ABC卡", "工资卡"}));
    form.from = "abc卡";  // names compare without Latin case
    EXPECT_TRUE(fill_transfer_targets(form));
    EXPECT_FALSE(form.to_items.contains("ABC卡"));
}

TEST_F(PaymentAccountsTest, SavingChecksTheNameAndKeepsTheBalanceWhenModifying) {
    add_account("ABC卡", 5);
    add_account("工资卡", 5, "朋友");  // another book may use the name
    ASSERT_TRUE(refresh_accounts(form));
    struct Case {
        QString name, amount;
        QString text;
    } refused[] = {
        {"", "1", "帐户名称不能为空！"},
        {"abc卡", "1", "该名称已经存在！"},
        {"现金", "1", "“现金”不是帐户，不能用作帐户名称！"},
        {"新卡", "", "金额不能为空！"},
        {"新卡", "一百", "“金额”里的“一百”不是数字或算式！"},
        {"新卡", "1", "保存失败！\n原因：内容太长：最多255个字符。"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text.toStdString());
        form.name_text = c.text.startsWith("保存失败") ? QString(256, u'长') : c.name;
        form.amount_text = c.amount;
        EXPECT_FALSE(save_account(form));
        EXPECT_EQ(messages.last(), c.text);
        EXPECT_EQ(form.rows.size(), 1u);
    }
    form.name_text = "工资卡";
    form.amount_text = "0.1";
    form.note_text = "发工资";
    ASSERT_TRUE(save_account(form));
    EXPECT_EQ(messages.shown.back().text, "操作成功!");
    EXPECT_EQ(messages.shown.back().title, "恭喜");
    EXPECT_EQ(ledger_refreshes, 1);
    ASSERT_TRUE(store.execute(
        "update xyk_quorvindel set qqqq=qqqq+0.2 where kname='工资卡' and name='家'"));
    ASSERT_TRUE(refresh_accounts(form));

    ASSERT_TRUE(modify_account(form, 0));
    EXPECT_EQ(form.button_caption(), "修  改");
    EXPECT_FALSE(form.amount_enabled);
    EXPECT_EQ(form.name_text, "工资卡");
    EXPECT_EQ(form.note_text, "发工资");
    form.name_text = "ABC卡";
    EXPECT_FALSE(save_account(form));
    EXPECT_EQ(messages.last(), "该名称已经存在！");
    EXPECT_TRUE(form.modify);  // the window keeps its state
    form.name_text = "工资卡2";
    ASSERT_TRUE(save_account(form));
    EXPECT_EQ(balance("工资卡2"), 0.1 + 0.2);  // the stored double, not the shown text
    EXPECT_EQ(form.button_caption(), "添  加");
    EXPECT_TRUE(form.amount_enabled);
    form.name_text = "零钱";
    form.amount_text = "3";
    ASSERT_TRUE(save_account(form));  // a further save adds
    EXPECT_EQ(form.rows.size(), 3u);

    EXPECT_FALSE(modify_account(form, -1));
    EXPECT_EQ(messages.shown.back().text, "未选择要修改的记录");
    EXPECT_EQ(messages.shown.back().title, "错误：");
    new_account(form);
    EXPECT_TRUE(form.name_text.isEmpty());
    EXPECT_TRUE(form.amount_enabled);
}

// Another copy's commit reads the list again under an account being modified: the save that
// follows still modifies that account (it does not add a second one), and the chosen transfer
// accounts stay while they are listed.
TEST_F(PaymentAccountsTest, ReadingAgainKeepsTheModifyAndTheChosenTransfer) {
    add_account("工资卡", 10);
    add_account("信用卡", 20);
    ASSERT_TRUE(refresh_accounts(form));
    ASSERT_TRUE(modify_account(form, 1));  // 工资卡
    form.name_text = "工资卡2";
    form.from = "工资卡";
    ASSERT_TRUE(fill_transfer_targets(form));
    form.to = "现金";  // a target only while the source is an account
    const qint64 other_card = add_account("储蓄卡", 5);  // the other copy

    ASSERT_TRUE(reread_accounts(form));
    EXPECT_EQ(listed(), (QStringList{"储蓄卡", "信用卡", "工资卡"}));
    EXPECT_EQ(form.total_text, "￥： 35");
    EXPECT_TRUE(form.modify);
    EXPECT_EQ(form.name_text, "工资卡2");
    EXPECT_EQ(form.from, "工资卡");
    EXPECT_EQ(form.to_items, (QStringList{"现金", "储蓄卡", "信用卡"}));
    EXPECT_EQ(form.to, "现金");
    ASSERT_TRUE(save_account(form));
    EXPECT_EQ(balance("工资卡2"), 10);
    EXPECT_EQ(balance("工资卡"), -999999);  // renamed, not copied
    EXPECT_EQ(form.rows.size(), 3u);

    // A chosen account the other copy removed is chosen no longer.
    form.from = "储蓄卡";
    ASSERT_TRUE(store.execute("delete from xyk_quorvindel where id=?", {other_card}));
    ASSERT_TRUE(reread_accounts(form));
    EXPECT_EQ(form.from, "现金");
    EXPECT_TRUE(form.to_items.contains(form.to));
}

// Names are compared and stored trimmed: " 现金 " would show as a second 现金 in 收支方式, and
// " ABC卡" as a second ABC卡 whose balance entries never find.
TEST_F(PaymentAccountsTest, NamesAreComparedAndStoredWithoutTheBlanksAroundThem) {
    add_account("ABC卡", 5);
    ASSERT_TRUE(refresh_accounts(form));
    struct Case {
        QString name, text;
    } refused[] = {
        {" 现金 ", "“现金”不是帐户，不能用作帐户名称！"},
        {"现金\u3000", "“现金”不是帐户，不能用作帐户名称！"},
        {"\t现金", "“现金”不是帐户，不能用作帐户名称！"},
        {"  ", "帐户名称不能为空！"},
        {" abc卡", "该名称已经存在！"},
        {"ABC卡\u3000", "该名称已经存在！"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name.toStdString());
        form.name_text = c.name;
        form.amount_text = "1";
        EXPECT_FALSE(save_account(form));
        EXPECT_EQ(messages.last(), c.text);
        EXPECT_EQ(form.rows.size(), 1u);
    }
    form.name_text = " 零钱包 ";
    form.amount_text = "1";
    ASSERT_TRUE(save_account(form));
    EXPECT_EQ(balance("零钱包"), 1);
    // Renaming to another account's name with blanks is refused as well.
    ASSERT_TRUE(modify_account(form, 0));
    form.name_text = "abc卡 ";
    EXPECT_FALSE(save_account(form));
    EXPECT_EQ(messages.last(), "该名称已经存在！");
}

// A rule paid through 零钱卡 follows the account's rename in the rename's own transaction, so
// the next catch-up books onto the renamed account; another book's rule of that name stays.
TEST_F(PaymentAccountsTest, RenamingAnAccountCarriesItsRecurringRules) {
    add_account("零钱卡", 100);
    for (const char* book : {"家", "朋友"})
        ASSERT_TRUE(
            store.execute("insert into zq_quorvindel (fl,lc,qqqq,bs,fs,gz,jg,rq,ks,"
                          "cs,zd,zt,name) values ('支出','房租',1000000,'','零钱卡','月',"
                          "1,1,'2024-01-01 00:00:00',0,1,0,?)",
                          {QString::fromUtf8(book)}));
    ASSERT_TRUE(refresh_accounts(form));
    ASSERT_TRUE(modify_account(form, 0));
    form.name_text = "零钱包";
    ASSERT_TRUE(save_account(form));
    Query q(store, "select name, fs from zq_quorvindel order by name");
    QStringList rules;
    while (q.next()) rules << q.text(0) + ":" + q.text(1);
    EXPECT_EQ(rules, (QStringList{"家:零钱包", "朋友:零钱卡"}));
}

// A file from before holds an account named 现金 beside the built-in method: the start-up step
// gives it a name of its own, and a rule that paid it through a blank-padded name follows.
TEST_F(PaymentAccountsTest, AnOlderAccountNamedCashIsRenamedAtStartUp) {
    const qint64 plain = add_account("现金", 10);
    const qint64 padded = add_account(" 现金 ", 20, "朋友");
    add_account("现金（帐户）", 30, "朋友");  // taken in that book
    ASSERT_TRUE(
        store.execute("insert into zq_quorvindel (fl,lc,qqqq,bs,fs,gz,jg,rq,ks,cs,zd,"
                      "zt,name) values ('支出','房租',1,'',' 现金 ','月',1,1,"
                      "'2024-01-01 00:00:00',0,1,0,'朋友')"));
    ASSERT_TRUE(step_cash_account_name());
    ASSERT_TRUE(step_cash_account_name());  // again: nothing more
    auto name_of = [&](qint64 id) {
        Query q(store, "select kname from xyk_quorvindel where id=?", {id});
        return q.next() ? q.text(0) : QString();
    };
    EXPECT_EQ(name_of(plain), "现金（帐户）");
    EXPECT_EQ(name_of(padded), "现金（帐户）2");
    Query rule(store, "select fs from zq_quorvindel");
    ASSERT_TRUE(rule.next());
    EXPECT_EQ(rule.text(0), "现金（帐户）2");
    EntryForm entry;
    ASSERT_TRUE(load_payment_methods(entry));
    EXPECT_EQ(entry.payment_methods, (QStringList{"现金", "现金（帐户）"}));
}

TEST_F(PaymentAccountsTest, DeletingTheSelectedAccounts) {
    add_account("A", 1);
    add_account("B", 2);
    add_account("C", 3);
    ASSERT_TRUE(refresh_accounts(form));
    EXPECT_FALSE(delete_accounts(form, {}));
    EXPECT_EQ(messages.last(), "最少要选择1个记录才能删除！");
    EXPECT_EQ(form.rows.size(), 3u);
    // The list is C, B, A, so positions 0 and 2 are C and A.
    ASSERT_TRUE(delete_accounts(form, {0, 2}));
    EXPECT_EQ(listed(), QStringList{"B"});
    // The deletion runs without asking a question first.
    EXPECT_TRUE(messages.asked.empty());
}

// The entry form's "+" beside the payment box: back from the account window, the form offers
// the new account and keeps the method, category, amount and note chosen before.
TEST_F(PaymentAccountsTest, EntryFormOffersAnAccountAddedFromIt) {
    // The form is loaded while only 工资卡 exists, so 信用卡 can enter its choices only through the
    // refill.
    add_account("工资卡", 10);
    ASSERT_TRUE(store.execute(
        "insert into bb_quorvindel (flname,fllc,name,px) values ('餐饮','支出','家',1)"));
    EntryForm entry;
    ASSERT_TRUE(load_entry_form(entry, EntryRequest::add()));
    entry.payment_method = "工资卡";
    entry.amount_text = "30";
    entry.note = "午饭";

    // Stands in for the account window: the new account is saved through its own form, and the two
    // forms share only the store.
    ASSERT_TRUE(refresh_accounts(form));
    form.name_text = "信用卡";
    form.amount_text = "0";
    ASSERT_TRUE(save_account(form));

    ASSERT_TRUE(refill_entry_choices(entry));
    // Cash comes first, then the accounts with the newest on top. The new one goes in above 工资卡,
    // yet the choice stays with 工资卡.
    EXPECT_EQ(entry.payment_methods, (QStringList{"现金", "信用卡", "工资卡"}));
    EXPECT_EQ(entry.payment_method, "工资卡");
    EXPECT_EQ(entry.category, "餐饮");
    EXPECT_EQ(entry.amount_text, "30");
    EXPECT_EQ(entry.note, "午饭");
    EXPECT_EQ(entry.record_id, 0);  // the form stays in add mode
}

}  // namespace

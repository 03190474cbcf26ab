// Bills on the book's accounts: payment texts find their accounts (and keep what the user
// chose), transfers between the user's own places move two balances and book no entry, the
// import is one step that undo, redo and the bin take whole, balances included, and category
// rules reach every later file of either app.
#include <gtest/gtest.h>

#include <QDir>

#include "book_fixture.h"
#include "books/book_categories.h"
#include "books/entry_history.h"
#include "books/recycle_bin.h"
#include "store/record_store.h"
#include "store/tables.h"
#include "workbook/bill_import.h"

namespace tw {
namespace {

namespace e = db::entries;

QString fixture(const char* name) {
    return QDir(QStringLiteral(WORKBOOK_FIXTURES)).filePath(QString::fromUtf8(name));
}

TEST(BillTransferTest, EachAppsOwnTransfersAreToldFromSpending) {
    const struct {
        const char* type;  // WeChat's 交易类型; empty for Alipay
        const char* side;
        const char* counterparty;
        const char* note;
        const char* method;
        const char* from;  // empty: not a transfer
        const char* to;
    } cases[] = {
        {"零钱提现", "/", "招商银行(5678)", "", "零钱", "零钱", "招商银行(5678)"},
        {"零钱充值", "/", "", "", "招商银行(5678)", "招商银行(5678)", "零钱"},
        {"转入零钱通-来自零钱", "/", "", "", "", "零钱", "零钱通"},
        {"零钱通转出-到招商银行(5678)", "/", "", "", "", "零钱通", "招商银行(5678)"},
        {"信用卡还款", "支出", "招商银行信用卡", "", "零钱", "零钱", "招商银行信用卡"},
        {"转账", "支出", "阿亮", "", "零钱", "", ""},          // to another person: spending
        {"商户消费", "支出", "话费充值", "", "零钱", "", ""},  // a top-up is spending
        {"零钱提现", "/", "", "", "", "", ""},                 // one end unknown
        {"", "不计收支", "余额宝", "余额宝-单次转入", "招商银行储蓄卡(5678)",
         "招商银行储蓄卡(5678)", "余额宝"},
        {"", "不计收支", "余额宝", "余额宝-转出到余额", "余额宝", "余额宝", "余额"},
        {"", "不计收支", "本人", "提现-实时提现", "招商银行储蓄卡(5678)", "余额",
         "招商银行储蓄卡(5678)"},
        {"", "不计收支", "招商银行", "信用卡还款", "余额宝", "余额宝", "招商银行"},
        {"", "不计收支", "余额宝", "收益发放", "余额宝", "", ""},   // interest, not a transfer
        {"", "支出", "余额宝", "余额宝-单次转入", "余额", "", ""},  // Alipay counts it: spending
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "/" + c.note);
        BillLine line;
        line.type = QString::fromUtf8(c.type);
        line.side = QString::fromUtf8(c.side);
        line.counterparty = QString::fromUtf8(c.counterparty);
        line.note = QString::fromUtf8(c.note);
        line.method = QString::fromUtf8(c.method);
        const std::optional<TransferEnds> ends = own_transfer(line);
        ASSERT_EQ(ends.has_value(), *c.from != 0);
        if (!ends) continue;
        EXPECT_EQ(ends->from, QString::fromUtf8(c.from));
        EXPECT_EQ(ends->to, QString::fromUtf8(c.to));
    }
}

TEST(BillAccountTest, APaymentTextFindsItsAccount) {
    const QStringList accounts = {"招行信用卡1234", "招行储蓄卡5678", "工商银行", "余额宝",
                                  "微信零钱"};
    const QHash<QString, QString> learned = {
        {"零钱", "余额宝"}, {"花呗", "已删除的帐户"}, {"余额", "现金"}};
    const struct {
        const char* text;
        const char* account;
    } cases[] = {
        {"招商银行信用卡(1234)", "招行信用卡1234"},  // the card's last digits
        {"招商银行储蓄卡（尾号5678）", "招行储蓄卡5678"},
        {"招商银行信用卡(9999)", "现金"},      // another card of the bank is not this one
        {"工商银行储蓄卡(0001)", "工商银行"},  // the bank, when no card of it has digits
        {"余额宝", "余额宝"},
        {"零钱", "余额宝"},  // learned wins over the name
        {"花呗", "现金"},    // learned for an account that is gone: proposed afresh
        {"余额", "现金"},    // learned as cash
        {"微信零钱", "微信零钱"},
        {"/", "现金"},
        {"", "现金"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(propose_account(QString::fromUtf8(c.text), accounts, learned),
                  QString::fromUtf8(c.account));
    }
}

class BillAccountsTest : public ::testing::Test {
  protected:
    BillAccountsTest() {
        f.add_account(QStringLiteral("招行信用卡1234"), 0);
        f.add_account(QStringLiteral("招行储蓄卡5678"), 1000);
        f.add_account(QStringLiteral("微信钱包"), 300);
        f.add_account(QStringLiteral("余额宝"), 500);
    }

    BillImportForm load(const char* name) {
        BillImportForm form;
        EXPECT_TRUE(load_bill_import(form).ok());
        form.path = fixture(name);
        const Result r = load_bill(form);
        EXPECT_TRUE(r.ok()) << qPrintable(r.error());
        return form;
    }

    int choice_of(const BillImportForm& form, const QString& text) {
        for (size_t i = 0; i < form.account_choices.size(); ++i)
            if (form.account_choices[i].text == text) return int(i);
        ADD_FAILURE() << qPrintable(text);
        return -1;
    }

    const BillRow* row_of(const BillImportForm& form, const QString& counterparty) {
        for (const BillRow& r : form.rows)
            if (r.counterparty == counterparty) return &r;
        return nullptr;
    }

    // The four balances: credit card, debit card, WeChat wallet, 余额宝.
    std::vector<double> balances() {
        return {f.balance(QStringLiteral("招行信用卡1234")),
                f.balance(QStringLiteral("招行储蓄卡5678")), f.balance(QStringLiteral("微信钱包")),
                f.balance(QStringLiteral("余额宝"))};
    }

    QStringList notes() {
        QStringList out;
        Query q(f.store,
                QStringLiteral("select %1 from %2 where %3=? order by %4")
                    .arg(e::note, e::table, e::book, e::date),
                {f.book});
        while (q.next()) out << q.text(0);
        test::must(q.status());
        return out;
    }

    // The WeChat bill with 零钱 put on 微信钱包 by the user, imported.
    BillImportForm import_wechat() {
        BillImportForm form = load("wechat_accounts.csv");
        set_account_choice(form, choice_of(form, QStringLiteral("零钱")),
                           QStringLiteral("微信钱包"));
        BillOutcome outcome;
        const Result r = import_bill(form, outcome);
        EXPECT_TRUE(r.ok()) << qPrintable(r.error());
        EXPECT_EQ(outcome.added, 3);
        EXPECT_EQ(outcome.transfers, 1);
        return form;
    }

    test::BookFixture f;
    const std::vector<double> before{0, 1000, 300, 500};
    // 30 on the credit card; 20 paid and 100 withdrawn from the wallet into the debit card;
    // 50 received into the wallet.
    const std::vector<double> after_wechat{-30, 1100, 230, 500};
};

TEST_F(BillAccountsTest, ThePreviewNamesEachRowsAccount) {
    BillImportForm form = load("wechat_accounts.csv");
    std::vector<std::pair<QString, QString>> choices;
    for (const AccountChoice& c : form.account_choices) choices.push_back({c.text, c.account});
    EXPECT_EQ(choices, (std::vector<std::pair<QString, QString>>{
                           {"招商银行信用卡(1234)", "招行信用卡1234"},
                           {"零钱", "现金"},  // no account of the book says 零钱
                           {"招商银行(5678)", "招行储蓄卡5678"}}));
    EXPECT_EQ(form.account_cells(1), (QStringList{"零钱", "现金", "3"}));
    ASSERT_EQ(form.rows.size(), 4u);
    const BillRow& withdrawal = form.rows[2];
    EXPECT_EQ(withdrawal.side, kTransferSide);
    EXPECT_TRUE(withdrawal.category.isEmpty());
    set_row_category(form, 2, QStringLiteral("餐饮"));  // a transfer books no entry
    EXPECT_TRUE(form.rows[2].category.isEmpty());
    EXPECT_EQ(form.preview_cells(2).value(7), QStringLiteral("现金 → 招行储蓄卡5678"));
    EXPECT_TRUE(withdrawal.ticked);

    // Both ends on one place: nothing would move, so the row waits unticked and says why.
    set_account_choice(form, choice_of(form, QStringLiteral("零钱")),
                       QStringLiteral("招行储蓄卡5678"));
    EXPECT_FALSE(form.rows[2].ticked);
    EXPECT_EQ(form.preview_cells(2).value(8), QStringLiteral("两端是同一处"));
    set_account_choice(form, choice_of(form, QStringLiteral("零钱")), QStringLiteral("微信钱包"));
    EXPECT_TRUE(form.rows[2].ticked);
    EXPECT_EQ(form.preview_cells(0).value(7), QStringLiteral("招行信用卡1234"));
    EXPECT_EQ(form.preview_cells(1).value(7), QStringLiteral("微信钱包"));
    set_account_choice(form, 0, QStringLiteral("没有这个帐户"));  // not a choice: ignored
    EXPECT_EQ(form.account_choices[0].account, QStringLiteral("招行信用卡1234"));

    // Without transfers the withdrawal is left out as before.
    set_book_transfers(form, false);
    EXPECT_EQ(form.rows.size(), 3u);
    EXPECT_EQ(form.left_out.back().reason, QStringLiteral("不计收支"));
}

TEST_F(BillAccountsTest, ATransferOnOnePlaceIsRefused) {
    BillImportForm form = load("wechat_accounts.csv");
    set_account_choice(form, choice_of(form, QStringLiteral("零钱")),
                       QStringLiteral("招行储蓄卡5678"));
    form.rows[2].ticked = true;  // ticked again by hand
    BillOutcome outcome;
    EXPECT_FALSE(import_bill(form, outcome).ok());
    EXPECT_TRUE(f.messages.last().contains(QStringLiteral("第5行的转帐")))
        << qPrintable(f.messages.last());
    EXPECT_EQ(f.count(QString(e::table)), 0);
    EXPECT_EQ(balances(), before);
}

TEST_F(BillAccountsTest, ImportUndoRedoAndTheBinMoveTheBalancesWhole) {
    import_wechat();
    EXPECT_EQ(balances(), after_wechat);
    EXPECT_EQ(notes(),
              (QStringList{"小林面馆 午饭  收支方式：招行信用卡1234",
                           "青松超市 日用品  收支方式：微信钱包", "阿明  收支方式：微信钱包"}));
    EXPECT_TRUE(f.messages.last().contains(QStringLiteral("另记1笔本人帐户间的转帐")));
    ASSERT_NE(entry_history().next_undo(), nullptr);
    EXPECT_EQ(entry_history().next_undo()->what, QStringLiteral("帐单导入"));

    // 撤销: entries, ids and balances go, and the import waits in the bin as one item.
    ASSERT_TRUE(undo_entry_change().ok());
    EXPECT_EQ(balances(), before);
    EXPECT_EQ(f.count(QString(e::table)), 0);
    RecycleBinForm bin;
    ASSERT_TRUE(load_recycle_bin(bin).ok());
    ASSERT_EQ(bin.rows.size(), 1u);
    EXPECT_EQ(bin.rows[0].kind, QStringLiteral("帐单导入"));
    EXPECT_EQ(bin.rows[0].summary, QStringLiteral("wechat_accounts.csv：3条帐目，1笔转帐"));
    // Undone, its rows are new again.
    EXPECT_EQ(load("wechat_accounts.csv").rows[0].duplicate, QString());

    // 重做: back as imported, out of the bin.
    ASSERT_TRUE(redo_entry_change().ok());
    EXPECT_EQ(balances(), after_wechat);
    EXPECT_EQ(f.count(QString(e::table)), 3);
    ASSERT_TRUE(load_recycle_bin(bin).ok());
    EXPECT_EQ(bin.rows.size(), 0u);

    // Undone again, 还原 from the bin brings the whole import back, balances and ids included.
    ASSERT_TRUE(undo_entry_change().ok());
    ASSERT_TRUE(load_recycle_bin(bin).ok());
    ASSERT_TRUE(restore_from_bin(bin, {0}).ok());
    EXPECT_EQ(balances(), after_wechat);
    EXPECT_EQ(f.count(QString(e::table)), 3);
    const BillImportForm again = load("wechat_accounts.csv");
    for (const BillRow& r : again.rows) EXPECT_EQ(r.duplicate, QStringLiteral("单号已导入"));
    // What the user chose for 零钱 was learned.
    EXPECT_EQ(again.account_choices[size_t(choice_of(again, QStringLiteral("零钱")))].account,
              QStringLiteral("微信钱包"));
    // The step can no longer be redone: the rows it would add are back already.
    EXPECT_FALSE(redo_entry_change().ok());
    EXPECT_EQ(balances(), after_wechat);

    // The other app's bill moves the same card and 余额宝; its transfer goes debit → 余额宝.
    BillImportForm alipay = load("alipay_accounts.csv");
    EXPECT_EQ(alipay.account_of(QStringLiteral("招商银行储蓄卡(5678)")),
              QStringLiteral("招行储蓄卡5678"));
    BillOutcome outcome;
    ASSERT_TRUE(import_bill(alipay, outcome).ok());
    EXPECT_EQ(balances(), (std::vector<double>{-75, 900, 230, 688}));
}

TEST_F(BillAccountsTest, RulesReachLaterFilesOfBothApps) {
    BillImportForm wechat = load("wechat_accounts.csv");
    for (size_t i = 0; i < wechat.rows.size(); ++i)
        if (wechat.rows[i].counterparty == QStringLiteral("小林面馆"))
            set_row_category(wechat, int(i), QStringLiteral("外食"));
    BillOutcome outcome;
    ASSERT_TRUE(import_bill(wechat, outcome).ok());

    // Learned in the WeChat bill, applied in the Alipay one.
    BillImportForm alipay = load("alipay_accounts.csv");
    EXPECT_EQ(row_of(alipay, QStringLiteral("小林面馆"))->category, QStringLiteral("外食"));
    QStringList listed;
    for (size_t i = 0; i < alipay.rules().size(); ++i) listed << alipay.rule_cells(i).join(u'|');
    EXPECT_EQ(listed, QStringList{"支出|小林面馆|外食"});

    // 规则: added, the preview follows at once; changed; deleted.
    const QString shop = QStringLiteral("青松超市");
    const QString proposed = row_of(alipay, shop)->category;
    ASSERT_TRUE(
        add_bill_rule(alipay, {kExpense, QStringLiteral(" 青松 "), QStringLiteral("日用")}).ok());
    EXPECT_EQ(row_of(alipay, shop)->category, QStringLiteral("日用"));
    ASSERT_EQ(alipay.rules().size(), 2u);
    EXPECT_EQ(alipay.rule_cells(1), (QStringList{"支出", "青松", "日用"}));
    ASSERT_TRUE(change_bill_rule(alipay, 1, {kExpense, shop, QStringLiteral("家用")}).ok());
    EXPECT_EQ(row_of(alipay, shop)->category, QStringLiteral("家用"));
    const BillImportForm other = load("wechat_bill.csv");
    EXPECT_EQ(row_of(other, shop)->category, QStringLiteral("家用"));
    EXPECT_EQ(row_of(other, QStringLiteral("小林面馆"))->category, QStringLiteral("外食"));
    ASSERT_TRUE(delete_bill_rule(alipay, 1).ok());
    EXPECT_EQ(row_of(alipay, shop)->category, proposed);
    EXPECT_EQ(alipay.rules().size(), 1u);

    // Refused, with why, and nothing kept.
    const struct {
        int row;
        CategoryRule rule;
        const char* told;
    } refusals[] = {
        {-1, {kExpense, QStringLiteral("超市"), QString()}, "分类"},
        {-1, {kExpense, QStringLiteral("  "), QStringLiteral("日用")}, "文字"},
        {-1,
         {QStringLiteral("转帐"), QStringLiteral("超市"), QStringLiteral("日用")},
         "收入还是支出"},
        {-1, {kExpense, QString(300, u'超'), QStringLiteral("日用")}, "太长"},
        {5, {kExpense, QStringLiteral("超市"), QStringLiteral("日用")}, "选一条规则"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.told);
        const Result r =
            c.row < 0 ? add_bill_rule(alipay, c.rule) : change_bill_rule(alipay, c.row, c.rule);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(f.messages.last().contains(QString::fromUtf8(c.told)))
            << qPrintable(f.messages.last());
    }
    EXPECT_FALSE(delete_bill_rule(alipay, 3).ok());
    EXPECT_EQ(load("alipay_accounts.csv").rules().size(), 1u);
}

}  // namespace
}  // namespace tw

/*
 * Fills a store with a dozen named entries, runs searches over them and compares the rows, totals,
 * label and messages with what each form should give. A search takes two steps: run_search accepts
 * or refuses the form, then LedgerList::refresh loads the rows for the mode held in app_state().
 * That state is shared by the fixture, the search and the list, so what one case leaves there is
 * still in place for the next. The last tests turn to the account choices offered by the form and
 * to the text search over gifts, contacts and diary pages.
 */
#include "ledger/ledger_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "book_fixture.h"
#include "ledger/ledger_list.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/text.h"

using namespace tw;

namespace {

// Passed to refresh as the current day, so the results do not depend on when the tests run. The
// entries are all dated March or April, so a list still showing this day's month would come out
// empty.
const QDate kToday(2024, 6, 30);

// Google Test builds a new object of this class for each test, so the entries are added anew and
// ids and list start out empty.
class LedgerSearchTest : public ::testing::Test, protected test::BookFixture {
  protected:
    LedgerSearchTest() : BookFixture("小明") {
        // Entries added without an owner are expected in the results too, though only 小红 is named
        // here. The entry owned by 外人 must stay out of every result.
        app_state().visible_books = {"小红"};
        app_state().list_mode = kModeThisMonth;
        // Each name's text shows what a wrongly escaped or wrongly bounded search would catch.
        auto add = [&](const char* name, const char* side, double amount, const char* when,
                       const char* category, const char* note, const QString& owner = {}) {
            ids[name] = add_entry(side, amount, category, note, owner, when);
        };
        // Pairs with the next entry: if % acted as a wildcard, a search for "50%" would also match
        // "打折50元".
        add("percent", "支出", 10, "2024-03-01 08:00:00", "餐饮", "打折50%");
        add("fifty", "支出", 11, "2024-03-02 08:00:00", "交通", "打折50元");
        // Pairs with the next entry in the same way: an unescaped _ matches any one character, so
        // "a_b" would also find "axb".
        add("underscore", "支出", 20, "2024-03-03 08:00:00", "交通", "卡号a_b");
        add("no_underscore", "支出", 21, "2024-03-04 08:00:00", "交通", "卡号axb");
        add("quote", "收入", 30, "2024-03-05 08:00:00", "工资", "O'Neil报销");
        add("backslash", "支出", 40, "2024-03-06 08:00:00", "日用", "C:\\tmp");
        // One second before April, while the next entry falls exactly on midnight of 1 April.
        // Together they show whether a date range cuts at the right second.
        add("in_category", "支出", 50, "2024-03-31 23:59:59", "饭卡充值", "");
        // The account is the tail of the note, after the marker. 工行卡 is also the start of card2's
        // 工行卡2, so a search for it must match up to the end of the note to find this entry alone.
        add("card", "支出", 100, "2024-04-01 00:00:00", "餐饮", "晚饭  收支方式：工行卡");
        add("card2", "收入", 100.5, "2024-04-02 00:00:00", "奖金", "  收支方式：工行卡2");
        add("viewed", "支出", 60, "2024-04-03 00:00:00", "餐饮", "午饭", "小红");
        // 付出 is the older word for the expense side. Searches and sums for 支出 must count it as
        // well.
        add("old_side", "付出", 70, "2024-04-04 00:00:00", "餐饮", "午饭");
        add("unviewed", "支出", 60, "2024-04-03 00:00:00", "餐饮", "午饭", "外人");
    }

    // Maps the name given to each entry to its row id, so that expectations can be written with
    // names.
    std::map<std::string, qint64> ids;
    LedgerList list;

    // Turns the listed rows back into entry names. The result is sorted, so comparisons ignore the
    // list's own order and each expected list must be written alphabetically.
    std::vector<std::string> names(const LedgerList& l) {
        std::vector<std::string> out;
        for (int r = 0; r < l.row_count(); ++r)
            for (const auto& [name, id] : ids)
                if (id == l.id(r)) out.push_back(name);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(LedgerSearchTest, FindsTheEntriesThatMeetEveryCondition) {
    using Names = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void(SearchForm&)> fill;
        Names found;
    };
    // Full-width １００.５ must read as 100.5, which leaves out card at 100. The upper bound 10.9999
    // keeps the entry of 10 and drops the one of 11, so it must not be rounded up.
    const Case cases[] = {
        {"text in the note", [](SearchForm& f) { f.text = "打折"; }, {"fifty", "percent"}},
        {"text in the category", [](SearchForm& f) { f.text = "饭卡"; }, {"in_category"}},
        {"text in a category and a note",
         [](SearchForm& f) { f.text = "饭"; },
         {"card", "in_category", "old_side", "viewed"}},
        {"% is a percent sign", [](SearchForm& f) { f.text = "50%"; }, {"percent"}},
        {"_ is an underscore", [](SearchForm& f) { f.text = "a_b"; }, {"underscore"}},
        {"a quote", [](SearchForm& f) { f.text = "O'Neil"; }, {"quote"}},
        {"a backslash", [](SearchForm& f) { f.text = "C:\\t"; }, {"backslash"}},
        {"the text is trimmed", [](SearchForm& f) { f.text = "  O'Neil "; }, {"quote"}},
        {"amount bounds are included",
         [](SearchForm& f) {
             // Entries of exactly 20 and 30 are found along with 21, so both ends belong to the
             // range.
             f.amount_from = "20";
             f.amount_to = "30";
         },
         {"no_underscore", "quote", "underscore"}},
        {"amount from alone, in full-width digits",
         [](SearchForm& f) { f.amount_from = "１００.５"; },
         {"card2"}},
        {"amount to alone", [](SearchForm& f) { f.amount_to = "10.9999"; }, {"percent"}},
        {"dates include the whole last day",
         [](SearchForm& f) {
             f.by_date = true;
             f.date_from = QDate(2024, 3, 6);
             // The entry at 23:59:59 on this day is found and the one at 00:00:00 on 1 April is
             // not. The range therefore runs up to the next midnight, without including it.
             f.date_to = QDate(2024, 3, 31);
         },
         {"backslash", "in_category"}},
        {"one day",
         [](SearchForm& f) {
             f.by_date = true;
             f.date_from = f.date_to = QDate(2024, 4, 1);
         },
         {"card"}},
        {"income", [](SearchForm& f) { f.side = "收入"; }, {"card2", "quote"}},
        {"expense takes the old side too",
         [](SearchForm& f) {
             f.side = "支出";
             // Leaves 100, 70 and 60 on the expense side; the 70 is the entry stored as 付出.
             f.amount_from = "60";
         },
         {"card", "old_side", "viewed"}},
        {"the account marker ends the note", [](SearchForm& f) { f.account = "工行卡"; }, {"card"}},
        {"all conditions together",
         [](SearchForm& f) {
             // The text alone matches amounts 100, 50, 70 and 60. The bounds 55 to 80 keep 70 and
             // 60, and both of those also meet the date and side conditions.
             f.text = "饭";
             f.amount_from = "55";
             f.amount_to = "80";
             f.by_date = true;
             f.date_from = QDate(2024, 4, 3);
             f.date_to = QDate(2024, 4, 4);
             f.side = "支出";
         },
         {"old_side", "viewed"}},
        {"nothing given lists the viewed books",
         [](SearchForm&) {},
         {"backslash", "card", "card2", "fifty", "in_category", "no_underscore", "old_side",
          "percent", "quote", "underscore", "viewed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SearchForm form;
        c.fill(form);
        ASSERT_TRUE(run_search(store, form));
        // The rows are read only after run_search has succeeded, since refresh follows the search
        // now in force. The same list serves all the cases, so each refresh must also drop the
        // rows of the case before.
        ASSERT_TRUE(list.refresh(store, kToday));
        EXPECT_EQ(app_state().list_mode, kModeSearch);
        EXPECT_EQ(names(list), c.found);
        EXPECT_TRUE(list.totals_text().startsWith("查找结果："));
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.texts().join('\n').toStdString();
}

TEST_F(LedgerSearchTest, TotalsAndSortingCoverTheFoundRowsOnly) {
    SearchForm form;
    form.text = "饭";  // card 100 (expense), in_category 50, old_side 70, viewed 60
    ASSERT_TRUE(run_search(store, form));
    // Sorting may change the order but not the sums, so the same totals are expected for every
    // column. The casts give the braced list one element type, which the range-for needs.
    for (int column : {0, int(kColumnCategory), int(kColumnExpense)}) {
        SCOPED_TRACE(column);
        app_state().ledger_sort = {column, true};
        ASSERT_TRUE(list.refresh(store, kToday));
        ASSERT_EQ(list.row_count(), 4);
        EXPECT_DOUBLE_EQ(list.income_sum(), 0);
        // 100 + 50 + 70 + 60 = 280. The 70 is stored as 付出, so the total takes the old side as an
        // expense too.
        EXPECT_DOUBLE_EQ(list.expense_sum(), 280);
        EXPECT_EQ(list.totals_text(), "查找结果：“饭”-总收入：0元，总支出：280元，余额：-280元");
    }
    // A header click sorts the found rows.
    for (bool ascending : {true, false}) {
        app_state().ledger_sort = {kColumnDate, ascending};
        ASSERT_TRUE(list.refresh(store, kToday));
        // By date the four rows run in_category (31 March), card, viewed, old_side (4 April), so
        // reversing the sort swaps the first and last rows.
        EXPECT_EQ(list.id(0), ascending ? ids["in_category"] : ids["old_side"]);
        EXPECT_EQ(list.id(3), ascending ? ids["old_side"] : ids["in_category"]);
    }
}

TEST_F(LedgerSearchTest, TheLabelSaysWhatWasSearched) {
    SearchForm form;
    form.text = "饭";
    form.amount_from = "5";
    form.by_date = true;
    form.date_from = QDate(2024, 4, 1);
    form.date_to = QDate(2024, 4, 2);
    form.side = "支出";
    form.account = "工行卡";
    SqlCondition c;
    QString label;
    // Builds the condition and the label without running a search, so the SQL text itself can be
    // examined.
    ASSERT_TRUE(search_condition(form, c, label));
    // With only the lower amount given, the label leaves the upper end open: "金额5～". The dates go
    // through date_text so that the expectation follows its format.
    EXPECT_EQ(label, "查找结果：“饭”，金额5～，" + date_text(QDate(2024, 4, 1)) + "到" +
                         date_text(QDate(2024, 4, 2)) + "，支出，收支方式：工行卡");
    // The values are bound, never part of the statement.
    EXPECT_FALSE(c.sql.contains("饭"));
    EXPECT_FALSE(c.sql.contains("工行卡"));
}

TEST_F(LedgerSearchTest, RefusesWhatCannotBeSearchedAndKeepsTheList) {
    struct Case {
        const char* what;
        std::function<void(SearchForm&)> fill;
        QString message;
    };
    // Qt's number parsing accepts "inf", so a successful parse is not enough and the amount must
    // also be finite. "12元" must be refused as a whole, not read as 12.
    const Case cases[] = {
        {"from is not a number", [](SearchForm& f) { f.amount_from = "abc"; },
         "最小金额必须是数字！"},
        {"to is not a number", [](SearchForm& f) { f.amount_to = "元"; }, "最大金额必须是数字！"},
        {"text after the number", [](SearchForm& f) { f.amount_to = "12元"; },
         "最大金额必须是数字！"},
        {"not a finite amount", [](SearchForm& f) { f.amount_from = "inf"; },
         "最小金额必须是数字！"},
        {"a negative amount", [](SearchForm& f) { f.amount_from = "-1"; }, "最小金额不能是负数！"},
        {"from above to",
         [](SearchForm& f) {
             f.amount_from = "30";
             f.amount_to = "20";
         },
         "最小金额不能大于最大金额！"},
        {"dates backwards",
         [](SearchForm& f) {
             f.by_date = true;
             f.date_from = QDate(2024, 3, 2);
             f.date_to = QDate(2024, 3, 1);
         },
         "开始日期不能晚于结束日期！"},
        {"a date left out",
         [](SearchForm& f) {
             f.by_date = true;
             // date_to keeps the form's default. The expected message asks for a date and does not
             // call the range backwards, so the missing date has to be noticed before the two are
             // compared.
             f.date_from = QDate(2024, 3, 2);
         },
         "请选择日期！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages and mode outlive a case, so both are reset here. Otherwise an earlier message
        // would break the exact comparison below.
        messages.shown.clear();
        app_state().list_mode = kModeAll;
        SearchForm form;
        c.fill(form);
        Result r = run_search(store, form);
        EXPECT_FALSE(r);
        EXPECT_EQ(r.error(), c.message);
        // The refusal is shown to the user exactly once, with the same text that the result
        // carries.
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        EXPECT_EQ(app_state().list_mode, kModeAll);
    }
}

TEST_F(LedgerSearchTest, OtherModesAndTheDateBoxesLeaveTheSearch) {
    SearchForm form;
    form.text = "打折";
    ASSERT_TRUE(run_search(store, form));
    set_date_range(QDate(2024, 3, 1), QDate(2024, 3, 3));
    EXPECT_EQ(app_state().list_mode, kModeDateRange);
    ASSERT_TRUE(list.refresh(store, kToday));
    // The note of underscore has no 打折, so its presence shows that the text condition is gone and
    // only the dates 1 to 3 March count.
    EXPECT_EQ(names(list), (std::vector<std::string>{"fifty", "percent", "underscore"}));
}

TEST_F(LedgerSearchTest, AccountItemsAreTheBooksAccounts) {
    add_account("工行卡", 0);
    add_account("支付宝", 0);
    add_account("工行卡", 0);  // the same name twice is one method
    add_account("别人的卡", 0, "小红");
    SearchForm form;
    // This account is not among the items, so loading the form must fall back to 全部. 别人的卡 is left
    // out of the items because it belongs to 小红, even though that book is viewed.
    form.account = "旧卡";
    ASSERT_TRUE(load_search_form(store, form));
    EXPECT_EQ(form.account_items, (QStringList{"全部", "工行卡", "支付宝"}));
    EXPECT_EQ(form.account, "全部");
}

TEST_F(LedgerSearchTest, TheTextFindsGiftsContactsAndDiaryPages) {
    // The id must be read straight after its own insert, before another row is added.
    auto insert = [&](const QString& sql, const QVariantList& params) {
        test::must(store.execute(sql, params));
        return store.last_insert_id();
    };
    const QString gift =
        "insert into lp_quorvindel (lb, xm, name, lc, ttime, qqqq, lpqq, lp, bs) "
        "values ('收礼', ?, ?, '生日', '2024-03-02 00:00:00', 0, 0, ?, '')";
    const QString contact =
        "insert into txl_quorvindel (xm, name, gj, dz, tel, qq, bs) "
        "values (?, ?, '', ?, '', '', '')";
    const QString page =
        "insert into ee_quorvindel (title, content, name, ttime) "
        "values (?, ?, ?, '2024-03-03 09:00:00')";
    // The two kept gifts match in different columns, and the second belongs to the viewed 小红. Of
    // the two that follow, one lacks the percent sign and the other belongs to 外人, so neither may
    // be found.
    const qint64 gift_name = insert(gift, {"王50%", "小明", "茶"});
    const qint64 gift_item = insert(gift, {"李四", "小红", "50%茶"});
    insert(gift, {"王50元", "小明", ""});
    insert(gift, {"王50%", "外人", ""});
    const qint64 contact_address = insert(contact, {"张三", "小明", "路50%号"});
    insert(contact, {"张四", "小明", "路50号"});
    const qint64 page_content = insert(page, {"记", "打折50%了", "小明"});
    const qint64 page_title = insert(page, {"50%", "", "小红"});
    insert(page, {"50", "50", "小明"});

    std::vector<SearchHit> hits;
    ASSERT_TRUE(find_registered_hits(store, "50%", hits));
    std::vector<std::pair<QString, qint64>> got;
    // An id can repeat between tables, so a hit is identified by its place and id together. Both
    // lists are sorted because the order of the hits is not under test here.
    for (const SearchHit& h : hits) got.push_back({h.where, h.id});
    std::sort(got.begin(), got.end());
    std::vector<std::pair<QString, qint64>> want{{"礼尚往来", gift_name},
                                                 {"礼尚往来", gift_item},
                                                 {"通讯录", contact_address},
                                                 {"日记", page_content},
                                                 {"日记", page_title}};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    for (const SearchHit& h : hits) EXPECT_FALSE(h.summary.contains('\n')) << qPrintable(h.summary);
    auto summary_of = [&](qint64 id, const QString& where) {
        for (const SearchHit& h : hits)
            if (h.id == id && h.where == where) return h.summary;
        return QString();
    };
    EXPECT_EQ(summary_of(gift_name, "礼尚往来"), "2024-03-02 收礼 王50% 生日 茶");
    // This page matched in its content, yet the summary shows only the date and title.
    EXPECT_EQ(summary_of(page_content, "日记"), "2024-03-03 记");

    // The count line names every kind, the entries first, in the order the lists registered.
    SearchForm form;
    form.text = "50%";
    form.hits = hits;
    // Set by hand, since find_registered_hits does not count ledger entries. The other numbers
    // come from the five hits: 2 gifts, 1 contact and 2 pages.
    form.ledger_hits = 4;
    EXPECT_EQ(search_hits_text(form), "帐目 4 条，礼尚往来 2 条，通讯录 1 条，日记 2 条");
    // With the text empty, the five hits still in the form must not be counted.
    form.text.clear();
    EXPECT_EQ(search_hits_text(form), "帐目 4 条");

    // No text: the other lists are not searched.
    ASSERT_TRUE(find_registered_hits(store, "  ", hits));
    EXPECT_TRUE(hits.empty());
}

}  // namespace

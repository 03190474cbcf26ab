/*
 * Exercises the category form against a real store: listing, adding, modifying and deleting
 * categories, and what a change does to the entries, pending items and recurring entries filed
 * under them. The tests mostly seed rows, refresh the list into the form, act on it, then read the
 * tables and the recorded messages back. The refresh has to come first, because modifying and
 * deleting take row indexes into the form's list. Names are matched within one book and one side,
 * so many tests add a neighbour's row or one of the other side that must stay untouched.
 */
#include "ledger/categories.h"

#include <gtest/gtest.h>

#include "book_fixture.h"
#include "books/app_state.h"

using namespace tw;

namespace {

// GoogleTest builds a new fixture object for each test, so the form starts out fresh, but within
// one test it carries its state from call to call, as the window's form would.
class CategoriesTest : public ::testing::Test, protected test::BookFixture {
  protected:
    CategoryForm form;

    // The rows as "name/side" in list order, so one comparison checks content, side and sorting.
    QStringList listed() const {
        QStringList names;
        for (const CategoryRow& r : form.rows) names << r.name + "/" + r.side;
        return names;
    }
    // Gives -1 for a category that is not in the current view. modify_category() takes that as "no
    // current row", and the save then fails instead of changing some other category.
    int row_of(const QString& name, const QString& side) const {
        for (size_t i = 0; i < form.rows.size(); ++i)
            if (form.rows[i].name == name && form.rows[i].side == side) return int(i);
        return -1;
    }
    // Goes through the form as a user would: refresh, new, fill in, save. The refresh is checked
    // with EXPECT_TRUE because ASSERT_TRUE cannot be used in a function that returns a value.
    bool add(const QString& name, const QString& side, const QString& order = {}) {
        EXPECT_TRUE(refresh_category_list(form));
        new_category(form);
        form.name_text = name;
        form.side_text = side;
        form.order_text = order;
        return save_category(form).ok();
    }
    // The order is written along with the name and side, so a call that leaves it out sets the
    // category's order to 0. The category must be listed in the current view to be found.
    bool modify(const QString& name, const QString& side, const QString& new_name,
                const QString& new_side, const QString& order = "0") {
        EXPECT_TRUE(refresh_category_list(form));
        modify_category(form, row_of(name, side));
        EXPECT_EQ(form.button_caption(), "修改");
        form.name_text = new_name;
        form.side_text = new_side;
        form.order_text = order;
        return save_category(form).ok();
    }
};

// Two copies have the same category open for 修改; the other copy renames it (with its
// entries) or deletes it before this one saves. A save over the stale name would leave the
// entries filed under a name no category has: it is refused and writes nothing; saving again
// renames the category and its entries from the name it has now.
TEST_F(CategoriesTest, ASaveOverACategoryWrittenSinceItWasListedIsRefusedUntilConfirmedAgain) {
    // A second connection to the same data plays the other copy; its writes reach the tables
    // without this form hearing of them.
    RecordStore other;
    test::connect_other_copy(other);
    // The text in told also picks the path through the loop: empty means the save succeeds at
    // once, one beginning with 分类修改失败 ends the case after the refusal, and any other goes on to
    // the confirming save.
    const struct {
        const char* what;
        std::vector<const char*> between;  // the other copy's writes
        QString told;                      // in the refusal; empty: saved at once
    } cases[] = {
        {"nobody in between", {}, {}},
        {"the other copy renamed it",
         {"update bb_quorvindel set flname='吃饭' where flname='餐饮'",
          "update aa_quorvindel set lc='吃饭' where lc='餐饮'"},
         "吃饭（支出，排序 0）"},
        {"the other copy deleted it",
         {"delete from bb_quorvindel where flname='餐饮'"},
         "分类修改失败：没有找到要修改的分类！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied because the cases share one store and would otherwise meet each
        // other's categories.
        ASSERT_TRUE(store.execute("delete from bb_quorvindel"));
        ASSERT_TRUE(store.execute("delete from aa_quorvindel"));
        const qint64 category = add_category("餐饮", "支出");
        const qint64 entry = add_entry("支出", 30, "餐饮");
        ASSERT_TRUE(refresh_category_list(form));
        modify_category(form, row_of("餐饮", "支出"));
        // The writes fall after the form has taken over 餐饮 and before it saves, which is what
        // makes its name stale.
        for (const char* sql : c.between) ASSERT_TRUE(other.execute(QString::fromUtf8(sql)));
        // Taken after the other copy's writes, so the later comparison shows what the refused save
        // did and not what the other copy did. After the rename it reads 吃饭/吃饭.
        const QString between =
            field("bb_quorvindel", category, "flname") + '/' + field("aa_quorvindel", entry, "lc");
        messages.shown.clear();
        form.name_text = "伙食";
        const Result saved = save_category(form);
        if (c.told.isEmpty()) {
            ASSERT_TRUE(saved);
            EXPECT_EQ(field("aa_quorvindel", entry, "lc"), "伙食");
            continue;
        }
        EXPECT_FALSE(saved);
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.shown[0].title, "错误");
        EXPECT_TRUE(messages.shown[0].text.contains(c.told))
            << messages.shown[0].text.toStdString();
        EXPECT_EQ(messages.texts().filter("成功").size(), 0);
        EXPECT_EQ(
            field("bb_quorvindel", category, "flname") + '/' + field("aa_quorvindel", entry, "lc"),
            between)
            << "the refused save wrote the category or its entries";
        // A deleted category cannot be renamed by saving again, so only the renamed case goes on.
        if (c.told.startsWith("分类修改失败")) continue;
        EXPECT_EQ(form.name_text, "伙食") << "the form keeps what was typed";

        messages.shown.clear();
        // Nothing is listed or opened again here: the second save works from the form as the
        // refusal left it. The entry, by now under 吃饭, must still end up under 伙食.
        ASSERT_TRUE(save_category(form)) << messages.last().toStdString();
        EXPECT_EQ(field("bb_quorvindel", category, "flname"), "伙食");
        EXPECT_EQ(field("aa_quorvindel", entry, "lc"), "伙食") << "the entry follows its category";
    }
}

TEST_F(CategoriesTest, SameNameIsADuplicateOnlyWithTheSameSideInTheSameBook) {
    // The neighbour's 餐饮/支出 is there to show that another book's category does not block the same
    // name and side in this one.
    add_category("餐饮", "支出", 0, "邻居");
    ASSERT_TRUE(add("餐饮", "收入"));
    EXPECT_EQ(messages.shown.back().text, "分类修改成功!");
    EXPECT_EQ(messages.shown.back().title, "恭喜");
    ASSERT_TRUE(add("餐饮", "支出"));
    messages.shown.clear();
    EXPECT_FALSE(add("餐饮", "支出"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "该分类已经存在！");
    EXPECT_EQ(messages.shown[0].title, "错误");
    EXPECT_EQ(listed(), (QStringList{"餐饮/收入", "餐饮/支出"}));

    // Renaming onto another category of the same side is a duplicate; keeping its own name is not.
    ASSERT_TRUE(add("饮料", "支出"));
    messages.shown.clear();
    EXPECT_FALSE(modify("饮料", "支出", "餐饮", "支出"));
    EXPECT_EQ(messages.last(), "该分类已经存在！");
    EXPECT_TRUE(form.modify) << "the edit state is kept";
    // The check must leave out the category being edited; otherwise a change of order alone, here
    // to 5, would be refused as a duplicate of itself.
    EXPECT_TRUE(modify("饮料", "支出", "饮料", "支出", "5"));
}

TEST_F(CategoriesTest, SavingRenamesTheBooksEntriesAndPendingItems) {
    // The rows around the renamed category each miss it by one thing: the side (income), the
    // category name (other_side) or the book (theirs). A rename matching too loosely would show in
    // one of them.
    qint64 food = add_category("餐饮", "支出");
    add_category("餐饮", "收入");
    qint64 expense = add_entry("支出", 10, "餐饮", "");
    qint64 income = add_entry("收入", 20, "餐饮", "");
    qint64 other_side = add_entry("支出", 30, "交通", "");
    qint64 theirs = add_entry("支出", 40, "餐饮", "", "邻居");
    qint64 receivable = add_pending("应收", "餐饮");
    qint64 payable = add_pending("应付", "餐饮");
    qint64 their_pending = add_pending("应付", "餐饮", "邻居");
    // Moved away from the month view, with the counter zeroed after seeding, so that the switch
    // back to kModeThisMonth and the single refresh can be put down to the save.
    app_state().list_mode = kModeAll;
    refreshes = 0;

    ASSERT_TRUE(modify("餐饮", "支出", "伙食", "支出"));
    EXPECT_EQ(field("bb_quorvindel", food, "flname"), "伙食");
    EXPECT_EQ(field("aa_quorvindel", expense, "lc"), "伙食");
    EXPECT_EQ(field("aa_quorvindel", income, "lc"), "餐饮");
    EXPECT_EQ(field("aa_quorvindel", other_side, "lc"), "交通");
    EXPECT_EQ(field("aa_quorvindel", theirs, "lc"), "餐饮");
    EXPECT_EQ(field("dd_quorvindel", receivable, "lc"), "伙食");  // by name, whatever the kind
    EXPECT_EQ(field("dd_quorvindel", payable, "lc"), "伙食");
    EXPECT_EQ(field("dd_quorvindel", their_pending, "lc"), "餐饮");
    EXPECT_EQ(messages.last(), "分类修改成功!");
    EXPECT_EQ(app_state().list_mode, kModeThisMonth);
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(form.modify);
    EXPECT_EQ(form.button_caption(), "添加");

    // Changing the side moves the category's entries to the other side.
    ASSERT_TRUE(modify("伙食", "支出", "伙食", "收入"));
    // The entry was renamed to 伙食 by the first save, so this one has to find it under the new name
    // and then change its side.
    EXPECT_EQ(field("aa_quorvindel", expense, "fl"), "收入");
    EXPECT_EQ(field("aa_quorvindel", expense, "lc"), "伙食");
    EXPECT_EQ(field("aa_quorvindel", other_side, "fl"), "支出");
}

// A recurring entry keeps booking into the renamed category, not into the old name.
TEST_F(CategoriesTest, SavingRenamesTheBooksRecurringEntriesOfThatSide) {
    add_category("餐饮", "支出");
    // Adds a recurring entry under 餐饮 and returns its id. The values are bound in column order,
    // owner then side, the reverse of the lambda's parameters.
    const auto rule = [&](const QString& side, const QString& owner) {
        test::must(
            store.execute("insert into zq_quorvindel (name, fl, lc, gz) values (?,?,'餐饮','月')",
                          {owner, side}));
        return store.last_insert_id();
    };
    const qint64 mine = rule("支出", book);
    const qint64 income = rule("收入", book);
    const qint64 theirs = rule("支出", "邻居");
    ASSERT_TRUE(modify("餐饮", "支出", "伙食", "支出"));
    EXPECT_EQ(field("zq_quorvindel", mine, "lc"), "伙食");
    EXPECT_EQ(field("zq_quorvindel", income, "lc"), "餐饮");
    EXPECT_EQ(field("zq_quorvindel", theirs, "lc"), "餐饮");
    ASSERT_TRUE(modify("伙食", "支出", "伙食", "收入"));
    EXPECT_EQ(field("zq_quorvindel", mine, "fl"), "收入");
}

TEST_F(CategoriesTest, AFailingRenameLeavesCategoryAndEntriesAsTheyWere) {
    qint64 food = add_category("餐饮", "支出", 4);
    qint64 expense = add_entry("支出", 10, "餐饮", "");
    // A rename also updates the pending items, so without their table it cannot be completed. The
    // category and its entries must then be as before: the writes stand or fall together.
    ASSERT_TRUE(store.execute("drop table dd_quorvindel"));
    refreshes = 0;
    EXPECT_FALSE(modify("餐饮", "支出", "伙食", "支出", "9"));
    EXPECT_EQ(field("bb_quorvindel", food, "flname"), "餐饮");
    // The new order 9 is part of the same save and must not stay behind on its own.
    EXPECT_EQ(field("bb_quorvindel", food, "px"), "4");
    EXPECT_EQ(field("aa_quorvindel", expense, "lc"), "餐饮");
    EXPECT_EQ(messages.shown.back().title, "错误");
    EXPECT_EQ(messages.texts().filter("成功").size(), 0);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(CategoriesTest, ModifyWithoutACurrentRowReportsAFailure) {
    add_category("餐饮", "支出");
    ASSERT_TRUE(refresh_category_list(form));
    // With no row the form still enters the modify state, but with id 0 and empty boxes. Saving
    // must then fail rather than fall back to adding 新名字 as a new category, hence the count of 1
    // below.
    modify_category(form, -1);
    EXPECT_TRUE(form.modify);
    EXPECT_EQ(form.id, 0);
    EXPECT_TRUE(form.name_text.isEmpty());
    form.name_text = "新名字";
    EXPECT_FALSE(save_category(form));
    EXPECT_EQ(messages.shown.back().title, "错误");
    EXPECT_EQ(messages.texts().filter("成功").size(), 0);
    EXPECT_EQ(count("bb_quorvindel"), 1);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(CategoriesTest, BadInputIsRefusedAndNothingIsStored) {
    // The order cases lie one step beyond each end of the 16-bit range, and the name is one
    // character over its limit. 1e9 is refused as too large, so it is read as a number, unlike abc
    // further down, which counts as 0.
    struct Case {
        QString name;
        QString order;
        QString message;
        QString title;
    } cases[] = {
        {"", "1", "分类名称不能为空！", ""},
        {QString(256, u'餐'), "1", "分类名称不能超过255个字符！", "错误"},
        {"零食", "32768", "排序必须在-32768到32767之间！", "错误"},
        {"零食", "-32769", "排序必须在-32768到32767之间！", "错误"},
        {"零食", "1e9", "排序必须在-32768到32767之间！", "错误"},
    };
    for (const Case& c : cases) {
        // The order is part of the trace because three cases share the same message.
        SCOPED_TRACE(c.message.toStdString() + c.order.toStdString());
        messages.shown.clear();
        EXPECT_FALSE(add(c.name, "支出", c.order));
        // One message per refusal: the first problem found is reported and the save stops there.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].title, c.title);
    }
    EXPECT_EQ(count("bb_quorvindel"), 0);
    EXPECT_EQ(refreshes, 0);

    // The limits themselves are stored; text that is no number is 0.
    const QString longest(255, u'餐');
    // Quotes and SQL words in a name are plain text and must come back from the store unchanged.
    const QString quoted = R"(a"b' or 1=1 --)";
    ASSERT_TRUE(add(longest, "支出", "-32768"));
    ASSERT_TRUE(add(quoted, "支出", "abc"));
    ASSERT_TRUE(add("零食", "支出", "32767"));
    // The orders -32768, 0 and 32767 fix this sequence.
    EXPECT_EQ(listed(), (QStringList{longest + "/支出", quoted + "/支出", "零食/支出"}));
    EXPECT_EQ(form.rows[1].order, 0);
}

TEST_F(CategoriesTest, ViewsListTheBooksCategoriesByOrder) {
    // Added in the reverse of their order numbers, so a list in order of insertion would fail.
    add_category("交通", "支出", 3);
    add_category("工资", "收入", 2);
    add_category("餐饮", "支出", 1);
    add_category("邻居的", "支出", 0, "邻居");
    app_state().visible_books = {"邻居"};  // the window shows the current book only
    ASSERT_TRUE(refresh_category_list(form));
    EXPECT_EQ(listed(), (QStringList{"餐饮/支出", "工资/收入", "交通/支出"}));
    // The view is kept outside the form and takes effect at the next refresh: 3 lists 支出, 2 lists
    // 收入, 1 lists both.
    category_view() = 3;
    ASSERT_TRUE(refresh_category_list(form));
    EXPECT_EQ(listed(), (QStringList{"餐饮/支出", "交通/支出"}));
    category_view() = 2;
    ASSERT_TRUE(refresh_category_list(form));
    EXPECT_EQ(listed(), QStringList{"工资/收入"});

    // Changing only the order moves the category and touches no entry.
    qint64 entry = add_entry("支出", 1, "交通", "");
    // Needed before modify(): the income view does not list 交通, so row_of() would give -1 and the
    // save would fail.
    category_view() = 1;
    ASSERT_TRUE(modify("交通", "支出", "交通", "支出", "-1"));
    // -1 sorts ahead of 1 and 2. The test does not refresh after the save, so the save itself must
    // have renewed the list.
    EXPECT_EQ(listed(), (QStringList{"交通/支出", "餐饮/支出", "工资/收入"}));
    EXPECT_EQ(form.rows[0].order, -1);
    EXPECT_EQ(field("aa_quorvindel", entry, "lc"), "交通");
    EXPECT_EQ(field("aa_quorvindel", entry, "fl"), "支出");
}

TEST_F(CategoriesTest, ModifyFillsTheBoxesFromTheRow) {
    add_category("工资", "收入", 7);
    ASSERT_TRUE(refresh_category_list(form));
    // Set to the opposite side first, to prove that the row's side replaces what was in the box.
    form.side_text = "支出";
    modify_category(form, 0);
    EXPECT_EQ(form.name_text, "工资");
    EXPECT_EQ(form.side_text, "收入");
    EXPECT_EQ(form.order_text, "7");
    // The name as listed is kept apart from the editable one, so a save can still tell what the
    // category was called once the user has typed over it.
    EXPECT_EQ(form.old_name, "工资");
    new_category(form);
    EXPECT_FALSE(form.modify);
    EXPECT_TRUE(form.name_text.isEmpty());
}

TEST_F(CategoriesTest, DeleteRemovesTheSelectedRowsAndKeepsEntriesNamed) {
    add_category("餐饮", "支出", 1);
    add_category("交通", "支出", 2);
    add_category("工资", "收入", 3);
    qint64 entry = add_entry("支出", 1, "餐饮", "");
    ASSERT_TRUE(refresh_category_list(form));
    // An empty selection is refused with a message and deletes nothing.
    EXPECT_FALSE(delete_categories(form, {}));
    EXPECT_EQ(messages.last(), "最少要选择1个记录才能删除！");
    EXPECT_EQ(count("bb_quorvindel"), 3);

    // The indexes refer to the list as it was refreshed, 餐饮, 交通, 工资, so 0 and 2 leave 交通. Both
    // must be resolved against that same list: once row 0 is gone, index 2 would lie past the end.
    ASSERT_TRUE(delete_categories(form, {0, 2}));
    EXPECT_EQ(listed(), QStringList{"交通/支出"});
    // Unlike a rename, a delete does not reach into the entries: they keep the name of the
    // category that is gone.
    EXPECT_EQ(field("aa_quorvindel", entry, "lc"), "餐饮");
}

TEST_F(CategoriesTest, AFailingDeleteIsShownAndDeletesNothing) {
    add_category("餐饮", "支出", 1);
    add_category("交通", "支出", 2);
    ASSERT_TRUE(refresh_category_list(form));
    // Set up after seeding, because from here on writes to this table fail with the given reason,
    // which the message has to pass on.
    test::fail_writes(store, "bb_quorvindel", "locked");
    messages.shown.clear();
    refreshes = 0;
    EXPECT_FALSE(delete_categories(form, {0, 1}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "删除失败！\n原因：locked");
    EXPECT_EQ(messages.shown[0].title, "错误");
    EXPECT_EQ(count("bb_quorvindel"), 2);
    // The form's list must still show both rows, in step with the table, after the failure.
    EXPECT_EQ(listed(), (QStringList{"餐饮/支出", "交通/支出"}));
    EXPECT_EQ(refreshes, 0);
}

// The list of a view that cannot be read is shown as a failure, not as an empty list.
TEST_F(CategoriesTest, AViewThatCannotBeReadIsShownAndTheListKeepsItsRows) {
    add_category("餐饮", "支出", 1);
    add_category("工资", "收入", 2);
    ASSERT_TRUE(refresh_category_list(form));
    // The first refresh has to succeed before reads are broken, so that the form holds rows it
    // could lose.
    test::fail_reads(store, "bb_quorvindel");
    category_view() = 2;
    EXPECT_FALSE(refresh_category_list(form));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "错误");
    EXPECT_TRUE(messages.shown[0].text.contains(test::read_failure_words(store)));
    // Both rows are from the earlier view. Had the income view been read, 工资 would stand alone;
    // had the failure passed for an empty result, the list would be empty.
    EXPECT_EQ(listed(), (QStringList{"餐饮/支出", "工资/收入"}));
    test::restore_reads(store, "bb_quorvindel");
}

}  // namespace

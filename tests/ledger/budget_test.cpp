// Monthly budgets: what counts as a month's spending (its first and last moments, leap days,
// only the book's own expenses), when a category is over, the overall use line, saving all or
// nothing, and budgets following their category through a rename or a deletion.
#include "ledger/budget.h"

#include <gtest/gtest.h>

#include "book_fixture.h"
#include "books/app_state.h"
#include "ledger/categories.h"
#include "store/record_store.h"

using namespace tw;

namespace {

// Runs the budget functions against the fixture's store: a test writes entries and budgets as
// rows, loads or saves through a form, then compares the form, the shown messages or the stored
// rows. Tests that loop over cases clear the rows they depend on at the start of each pass, since
// SetUp runs once per test and not once per case.
class BudgetTest : public ::testing::Test, protected test::BookFixture {
  protected:
    // The two expense categories have orders 1 and 2, so the tests can count on 餐饮 being row 0 and
    // 交通 row 1. The income category 工资 gets no budget row, which is why the forms below have
    // exactly two.
    void SetUp() override {
        add_book("邻居");
        add_category("餐饮", "支出", 1);
        add_category("交通", "支出", 2);
        add_category("工资", "收入", 1);
    }

    // An empty category stores the overall budget, and an empty owner means the fixture's own
    // book. The row goes straight into the table, so none of the checks in save_budgets apply to
    // it.
    void set_budget(const QString& category, double amount, const QString& owner = {}) {
        test::must(store.execute("insert into ys_quorvindel (name, lc, qqqq) values (?,?,?)",
                                 {owner.isEmpty() ? book : owner, category, to_currency(amount)}));
    }

    // The budgets stored for the book: "category=amount", in id order.
    QStringList stored() {
        QStringList out;
        // Id order shows the order of writing. The overall budget has an empty lc and so reads as
        // "=2000".
        Query q(store, "select lc, qqqq from ys_quorvindel where name=? order by id", {book});
        while (q.next()) out << q.text(0) + "=" + QString::number(q.real(1));
        // A failed read would also end the loop, and must not pass for a shorter list.
        test::must(q.status());
        return out;
    }

    // The expectation is an EXPECT because the ASSERT macros need a function returning void. After
    // a failed load the form is still returned, so callers check its rows before using them.
    BudgetForm load(QDate month) {
        BudgetForm form;
        form.month = month;
        EXPECT_TRUE(load_budgets(form)) << messages.last().toStdString();
        return form;
    }

    // The pointer points into form.rows, so the form must outlive it and its rows must not change
    // meanwhile. It is null when the category has no row.
    static const BudgetRow* row(const BudgetForm& form, const QString& category) {
        for (const BudgetRow& r : form.rows)
            if (r.category == category) return &r;
        return nullptr;
    }
};

TEST_F(BudgetTest, SpendingIsTheBooksOwnExpensesWithinTheMonth) {
    struct Entry {
        const char* side;
        double amount;
        const char* when;
        const char* owner = "";
    };
    struct Case {
        const char* what;
        QDate month;
        std::vector<Entry> entries;
        double spent;
    };
    // The stray amounts are chosen so that a leak shows in the sum: in the leap February 10 + 20
    // gives 30, while letting in the January entry would give 31 and the March one 32.
    const Case cases[] = {
        {"first and last moment of a leap February",
         QDate(2024, 2, 15),
         {{"支出", 10, "2024-02-01 00:00:00"},
          {"支出", 20, "2024-02-29 23:59:59"},
          {"支出", 1, "2024-01-31 23:59:59"},
          {"支出", 2, "2024-03-01 00:00:00"}},
         30},
        {"February of a common year ends on the 28th",
         QDate(2023, 2, 1),
         {{"支出", 5, "2023-02-28 12:00:00"}, {"支出", 7, "2023-03-01 00:00:00"}},
         5},
        {"December runs into the next year",
         QDate(2024, 12, 31),
         {{"支出", 3, "2024-12-31 23:59:59"}, {"支出", 4, "2025-01-01 00:00:00"}},
         3},
        {"income of the same category is not spending",
         QDate(2024, 3, 1),
         {{"收入", 50, "2024-03-05 10:00:00"}, {"支出", 8.5, "2024-03-06 10:00:00"}},
         8.5},
        {"another book's expenses do not count",
         QDate(2024, 3, 1),
         {{"支出", 40, "2024-03-05 10:00:00", "邻居"}, {"支出", 1.25, "2024-03-05 10:00:00"}},
         1.25},
        {"cents add up without drift",
         QDate(2024, 3, 1),
         {{"支出", 0.1, "2024-03-01 10:00:00"},
          {"支出", 0.2, "2024-03-02 10:00:00"},
          {"支出", 0.7, "2024-03-03 10:00:00"}},
         1},
    };
    // Each case runs twice, with and without another book in visible_books, and the expected sums
    // are the same both times.
    for (const bool viewing : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (viewing ? ", viewing 邻居" : ""));
            // A book viewing another's ledger still counts only its own entries.
            app_state().visible_books = viewing ? QStringList{"邻居"} : QStringList{};
            test::must(store.execute("delete from aa_quorvindel"));
            for (const Entry& e : c.entries)
                add_entry_at(e.side, e.amount, e.when, "餐饮", {}, e.owner);
            const BudgetForm form = load(c.month);
            ASSERT_NE(row(form, "餐饮"), nullptr);
            EXPECT_DOUBLE_EQ(row(form, "餐饮")->spent, c.spent);
            // All entries of a case are in 餐饮, so the overall sum must equal that of the one row.
            EXPECT_DOUBLE_EQ(form.overall.spent, c.spent);
            // Loading moves the month to its first day, so 2024-02-15 comes back as 2024-02-01.
            EXPECT_EQ(form.month, QDate(c.month.year(), c.month.month(), 1));
        }
    }
}

TEST_F(BudgetTest, UnderAtAndOverTheBudget) {
    struct Case {
        double spent;
        bool over;
        QStringList cells;
        QString note;
    };
    // Being over is decided by the amounts, not by the rounded percentage: 99.99 of 100 shows as
    // 100% and is still under, as is exactly 100. The cells are category, budget, spent, left and
    // used, so 100.01 leaves 100 - 100.01 = -0.01. The 37.5% of the last case rounds up to 38%.
    const Case cases[] = {
        {99.99, false, {"餐饮", "100", "99.99", "0.01", "100%"}, ""},
        {100, false, {"餐饮", "100", "100", "0", "100%"}, ""},
        {100.01,
         true,
         {"餐饮", "100", "100.01", "-0.01", "100%（超支）"},
         "餐饮 本月已超预算 0.01"},
        {1320, true, {"餐饮", "100", "1320", "-1220", "1320%（超支）"}, "餐饮 本月已超预算 1220"},
        {37.5, false, {"餐饮", "100", "37.5", "62.5", "38%"}, ""},
    };
    set_budget("餐饮", 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spent);
        test::must(store.execute("delete from aa_quorvindel"));
        add_entry_at("支出", c.spent, "2024-03-05 10:00:00", "餐饮");
        const BudgetForm form = load(QDate(2024, 3, 9));
        ASSERT_EQ(form.rows.size(), 2u);
        EXPECT_EQ(form.rows[0].over(), c.over);
        EXPECT_EQ(form.row_cells(0), c.cells);
        // Starting from a non-empty text proves that the call empties the note when there is
        // nothing to report.
        QString note = "stale";
        ASSERT_TRUE(over_budget_note(store, book, "餐饮", QDate(2024, 3, 31), note));
        // The day passed in just picks the month: the 31st finds the entry of the 5th.
        EXPECT_EQ(note, c.note);
        // The same spending in another month is another month's business.
        ASSERT_TRUE(over_budget_note(store, book, "餐饮", QDate(2024, 4, 1), note));
        EXPECT_EQ(note, "");
    }
    // A category without a budget is never over, whatever it spent.
    const BudgetForm form = load(QDate(2024, 3, 9));
    // Without a budget the budget, left and used cells stay blank, while the spent cell still
    // shows 0.
    EXPECT_EQ(form.row_cells(1), (QStringList{"交通", "", "0", "", ""}));
    add_entry_at("支出", 500, "2024-03-05 10:00:00", "交通");
    QString note;
    ASSERT_TRUE(over_budget_note(store, book, "交通", QDate(2024, 3, 5), note));
    EXPECT_EQ(note, "");
}

TEST_F(BudgetTest, StatusTextTellsTheOverallUseOfTheMonth) {
    struct Case {
        double overall;  // 0: none set
        QString text;
    };
    // The month's spending is 1000 + 260 = 1260, so a budget of 2000 is 63% used and one of 1000
    // is 126% used, 260 too much. At exactly 1260 the text says 100% with no excess.
    const Case cases[] = {
        {0, ""},
        {2000, "本月预算已用 63%（1260 / 2000）"},
        {1260, "本月预算已用 100%（1260 / 1260）"},
        {1000, "本月预算已用 126%（1260 / 1000），已超 260"},
    };
    set_budget("餐饮", 100);  // category budgets do not make an overall one
    add_entry_at("支出", 1000, "2024-03-05 10:00:00", "餐饮");
    add_entry_at("支出", 260, "2024-03-31 10:00:00", "交通");
    // This entry and the next two must stay out of the 1260: one is from the last day of February,
    // one is income and one belongs to another book.
    add_entry_at("支出", 999, "2024-02-29 10:00:00", "交通");
    add_entry_at("收入", 5000, "2024-03-01 10:00:00", "工资");
    add_entry_at("支出", 777, "2024-03-02 10:00:00", "餐饮", {}, "邻居");
    set_budget("", 10, "邻居");  // another book's overall budget
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overall);
        // Just the overall row goes; the budget of 餐饮 stays, so the first case really has a
        // category budget without an overall one.
        test::must(store.execute("delete from ys_quorvindel where name=? and lc=''", {book}));
        if (c.overall > 0) set_budget("", c.overall);
        QString text = "stale";
        ASSERT_TRUE(budget_status_text(store, book, QDate(2024, 3, 20), text));
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(BudgetTest, SaveStoresEveryBudgetOrNone) {
    set_budget("交通", 50);
    set_budget("交通", 70, "邻居");
    BudgetForm form = load(QDate(2024, 3, 1));
    // budget_texts runs parallel to the rows, with an empty text where no budget is stored.
    ASSERT_EQ(form.budget_texts, (QStringList{"", "50"}));
    EXPECT_EQ(form.overall_text, "");

    // A wrong amount anywhere refuses the whole save.
    struct Refused {
        QStringList texts;
        QString overall;
        QString message;
    };
    // Each case pairs the wrong amount with a valid one for another category, so a save that wrote
    // the good part would change the stored 交通=50.
    const Refused refused[] = {
        {{"abc", "60"}, "", "“餐饮的预算”里的“abc”不是数字或算式！"},
        {{"10", "-5"}, "", "交通的预算必须是不小于0的数字！"},
        {{"10", "60"}, "很多", "“总预算”里的“很多”不是数字或算式！"},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.message.toStdString());
        form.budget_texts = r.texts;
        form.overall_text = r.overall;
        messages.shown.clear();
        EXPECT_FALSE(save_budgets(form));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, r.message);
        EXPECT_EQ(stored(), QStringList{"交通=50"});
    }

    // Surrounding spaces are dropped and an empty text removes the budget, so the 50 of 交通
    // disappears. After the save the form holds the cleaned text "300.5".
    form.budget_texts = {" 300.5 ", ""};
    form.overall_text = "2000";
    messages.shown.clear();
    ASSERT_TRUE(save_budgets(form));
    EXPECT_EQ(messages.shown.back().text, "预算已保存！");
    EXPECT_EQ(stored(), (QStringList{"餐饮=300.5", "=2000"}));
    EXPECT_EQ(form.budget_texts, (QStringList{"300.5", ""}));
    EXPECT_EQ(form.overall_text, "2000");
    // Another book's budgets are its own.
    Query q(store, "select count(*) from ys_quorvindel where name='邻居'");
    ASSERT_TRUE(q.next());
    // Saving clears the old rows first, and that clearing must stop at the form's own book.
    EXPECT_EQ(q.integer(0), 1);

    // A write that fails halfway, after the old budgets were cleared and the first new one
    // written, keeps the budgets as they were and says so, with no success after.
    form.budget_texts = {"1", "2"};
    // 餐饮 is written before 交通, so the failure comes when one new row is already in. The old rows
    // can only be back if the clearing and the writes are undone together.
    test::fail_writes_when(store, "ys_quorvindel", "insert", "new.lc='交通'", "disk full");
    messages.shown.clear();
    EXPECT_FALSE(save_budgets(form));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("保存预算失败！"))
        << messages.shown[0].text.toStdString();
    EXPECT_EQ(stored(), (QStringList{"餐饮=300.5", "=2000"}));
}

// Two copies have the budgets open; the other copy saves (or clears) them before this one
// does. The save is refused, says what the budgets are now and writes nothing; saving again
// replaces them with what was typed. Another book's budgets change nothing.
TEST_F(BudgetTest, ASaveOverBudgetsSavedSinceTheyWereLoadedIsRefusedUntilConfirmedAgain) {
    // A second connection to the same data stands in for the other copy, so its writes reach the
    // store without passing through the form.
    RecordStore other;
    test::connect_other_copy(other);
    // The raw statements give amounts in ten-thousandths: 800000 is reported as 80. They also
    // spell out the book's name, 家, which has to match the fixture's book.
    const struct {
        const char* what;
        const char* between;  // the other copy's write; empty: none
        QString told;         // in the refusal; empty: saved at once
    } cases[] = {
        {"nobody in between", "", {}},
        {"another book's budget",
         "insert into ys_quorvindel (name, lc, qqqq) values ('邻居', '交通', 10000)",
         {}},
        {"the other copy saved them", "update ys_quorvindel set qqqq=800000 where name='家'",
         "交通 80"},
        {"the other copy cleared them", "delete from ys_quorvindel where name='家'", "没有预算"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store.execute("delete from ys_quorvindel"));
        set_budget("交通", 50);
        BudgetForm form = load(QDate(2024, 3, 1));
        // The write has to fall between the load and the save, because the save compares the
        // stored budgets with those the form loaded.
        if (*c.between) {
            ASSERT_TRUE(other.execute(QString::fromUtf8(c.between)));
        }
        // Taken after the other copy's write, so the later check expects that copy's rows to
        // survive and not the ones loaded. In the cleared case this list is empty.
        const QStringList between = stored();
        messages.shown.clear();
        form.budget_texts = {"300", "60"};
        const Result saved = save_budgets(form);
        ASSERT_EQ(messages.shown.size(), 1u) << messages.texts().join('|').toStdString();
        if (c.told.isEmpty()) {
            ASSERT_TRUE(saved);
            EXPECT_EQ(stored(), (QStringList{"餐饮=300", "交通=60"}));
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(messages.shown[0].title, "错误");
        EXPECT_TRUE(messages.last().contains(c.told)) << messages.last().toStdString();
        EXPECT_EQ(stored(), between) << "the refused save wrote budgets";
        EXPECT_EQ(form.budget_texts, (QStringList{"300", "60"})) << "the boxes keep what was typed";

        messages.shown.clear();
        // Nothing is reloaded here, so the refusal itself must have made the form accept the
        // current budgets as known.
        ASSERT_TRUE(save_budgets(form)) << messages.last().toStdString();
        EXPECT_EQ(messages.texts(), QStringList{"预算已保存！"});
        EXPECT_EQ(stored(), (QStringList{"餐饮=300", "交通=60"}));
    }
}

TEST_F(BudgetTest, BudgetsFollowTheirCategory) {
    struct Case {
        const char* what;
        QString new_name;
        QString new_side;
        QStringList after;
    };
    // A rename changes the budget's row in place, so it keeps its position in id order. A category
    // moved to income loses its budget, since budgets belong to expenses.
    const Case cases[] = {
        {"renamed", "吃饭", "支出", {"吃饭=300", "交通=50", "=900"}},
        {"moved to income", "餐饮", "收入", {"交通=50", "=900"}},
        {"order changed only", "餐饮", "支出", {"餐饮=300", "交通=50", "=900"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::must(store.execute("delete from ys_quorvindel"));
        // The previous case may have left 餐饮 renamed or moved to income, so it is removed and
        // added afresh. 交通 from SetUp stays throughout.
        test::must(store.execute("delete from bb_quorvindel where flname<>'交通'"));
        add_category("餐饮", "支出", 1);
        add_category("餐饮", "支出", 1, "邻居");
        set_budget("餐饮", 300);
        set_budget("交通", 50);
        set_budget("", 900);
        set_budget("餐饮", 10, "邻居");
        CategoryForm form;
        ASSERT_TRUE(refresh_category_list(form));
        int row = -1;
        for (size_t i = 0; i < form.rows.size(); ++i)
            if (form.rows[i].name == "餐饮") row = int(i);
        // This picks the category to edit and has to come before the texts are set, so that the
        // save changes that category and does not add a new one.
        modify_category(form, row);
        form.name_text = c.new_name;
        form.side_text = c.new_side;
        form.order_text = "5";
        ASSERT_TRUE(save_category(form));
        EXPECT_EQ(stored(), c.after);
        // The other book has a category and a budget of the same name, and both must be untouched
        // by the change here.
        Query q(store, "select lc from ys_quorvindel where name='邻居'");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text(0), "餐饮");
    }

    // Deleting a category takes its budget; the others and the overall one stay.
    CategoryForm form;
    // Continues from the rows of the last case, 餐饮=300, 交通=50 and =900, so that case has to remain
    // last or the expected list below must change.
    ASSERT_TRUE(refresh_category_list(form));
    std::vector<int> rows;
    for (size_t i = 0; i < form.rows.size(); ++i)
        if (form.rows[i].name == "交通") rows.push_back(int(i));
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_TRUE(delete_categories(form, rows));
    EXPECT_EQ(stored(), (QStringList{"餐饮=300", "=900"}));
}

TEST_F(BudgetTest, OverallLineTellsTheMonthsTotal) {
    struct Case {
        double overall;  // 0: none set
        QString line;
    };
    // The spending of both categories counts, budgeted or not: 150.5 + 20 = 170.5. Of 2000 that is
    // 8.525%, shown as 9%, and of 100 it is 170.5%, shown as 171%.
    const Case cases[] = {
        {0, "本月总计：已用 170.5"},
        {2000, "本月总计：已用 170.5，预算 2000，剩余 1829.5，已用 9%"},
        {100, "本月总计：已用 170.5，预算 100，剩余 -70.5，已用 171%（超支）"},
    };
    add_entry_at("支出", 150.5, "2024-03-05 10:00:00", "餐饮");
    add_entry_at("支出", 20, "2024-03-31 10:00:00", "交通");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.overall);
        test::must(store.execute("delete from ys_quorvindel where name=? and lc=''", {book}));
        if (c.overall > 0) set_budget("", c.overall);
        EXPECT_EQ(load(QDate(2024, 3, 9)).overall_line(), c.line);
    }
}

TEST_F(BudgetTest, TheListShowsTheBudgetAsTyped) {
    set_budget("餐饮", 100);
    add_entry_at("支出", 150, "2024-03-05 10:00:00", "餐饮");
    BudgetForm form = load(QDate(2024, 3, 9));
    ASSERT_EQ(form.rows.size(), 2u);
    EXPECT_EQ(form.list_cells(0), (QStringList{"餐饮", "100", "150", "-50", "150%（超支）"}));
    // The text ends in a letter, not a zero: typing is kept as it is, with no check until the
    // save.
    form.set_budget_text(0, "16o");
    form.set_budget_text(1, "30");
    form.set_budget_text(2, "99");  // past the rows: nothing to change
    // Only the typed column follows the typing; the rest is what is stored until 保存.
    EXPECT_EQ(form.list_cells(0), (QStringList{"餐饮", "16o", "150", "-50", "150%（超支）"}));
    // The 30 is typed but not stored, so the left and used cells stay blank as for a category
    // without a budget.
    EXPECT_EQ(form.list_cells(1), (QStringList{"交通", "30", "0", "", ""}));
    // The index past the rows must not have lengthened the list, which has to stay parallel to the
    // rows.
    EXPECT_EQ(form.budget_texts, (QStringList{"16o", "30"}));
}

}  // namespace

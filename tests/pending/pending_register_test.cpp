/*
 * Runs the register of pending items against a real data file and checks what the window would
 * show, what it tells the user and what lands in dd_quorvindel. Each test writes rows through the
 * fixture's helpers, fills the fields of a form as a user would, calls one of the window's actions
 * with a fixed date for today, then compares list rows, totals text, messages or stored rows. The
 * register's sort order lives in app_state() and not in the form, so it outlasts a single window.
 * Edit and split forms are reached by item id, and the later tests change or delete the row
 * between loading and saving.
 */
#include "pending/pending_register.h"

#include <cmath>
#include <functional>

#include "book_fixture.h"
#include "pending/pending_edit.h"
#include "pending/split_settlement.h"
#include "pending_fixture.h"
#include "store/tables.h"
#include "store/text.h"

using namespace tw;

namespace {

// Passed to each action that needs the current day, so the expected lists don't depend on when the
// tests run.
const QDate kToday(2024, 4, 5);

// Adds the window under test and ways to read its list back by item id, since ids stay the same
// whatever the order or filter.
class PendingRegisterTest : public test::PendingFixture {
  protected:
    // Built with the fixture object, before SetUp opens the store, so it starts empty. A test has
    // to load, refresh or query before it reads the list.
    PendingRegister form;

    // For cases where only membership matters. A set hides order and would also hide a row listed
    // twice; listed_in_order() shows both.
    std::set<qint64> listed() const {
        std::set<qint64> ids;
        for (int r = 0; r < form.list.row_count(); ++r) ids.insert(form.list.id(r));
        return ids;
    }
    std::vector<qint64> listed_in_order() const {
        std::vector<qint64> ids;
        for (int r = 0; r < form.list.row_count(); ++r) ids.push_back(form.list.id(r));
        return ids;
    }
    // Gives -1 for an item that isn't listed, which modify_pending() takes as no row selected, so
    // a missing row fails the test there instead of picking another item.
    int row_of(qint64 id) const {
        for (int r = 0; r < form.list.row_count(); ++r)
            if (form.list.id(r) == id) return r;
        return -1;
    }
};

// One set of items goes through six kinds of query. All, Receivable and Payable go by
// show_settled, while DateRange and Category list settled items even with it off: e is settled and
// still appears under 工资, giving 10.5 + 7 = 17.5.
TEST_F(PendingRegisterTest, QueriesListTheVisibleBooksWithExactTotals) {
    const qint64 a =
        add_item({.amount = 10.5, .category = "工资", .registered = "2024-03-01 00:00:00"});
    const qint64 b =
        add_item({.amount = 0.7, .category = "奖金", .registered = "2024-03-10 12:00:00"});
    const qint64 c = add_item(
        {.kind = "应付", .amount = 3, .category = "房租", .registered = "2024-03-20 00:00:00"});
    // Registered before March and settled at exactly 2024-04-01 00:00:00, so only its settlement
    // date, right on the inclusive upper bound, brings it into the March range.
    const qint64 d = add_item({.kind = "应付",
                               .amount = 5,
                               .category = "房租",
                               .settled = "yes",
                               .registered = "2024-02-01 00:00:00",
                               .settled_on = "2024-04-01 00:00:00"});
    // Belongs to the other visible book. It counts as receivable in the totals, 10.5 + 0.7 + 7 =
    // 18.2, just like the items of 家.
    const qint64 e = add_item({.amount = 7,
                               .category = "工资",
                               .settled = "yes",
                               .registered = "2024-03-05 00:00:00",
                               .settled_on = "2024-03-06 00:00:00",
                               .book = "朋友"});
    // The split code is part of the note, between the full-width marks. Its quotes and percent
    // sign would upset a query that pasted the code into its SQL text or matched it as a pattern.
    // The 2023 date keeps the item out of the March range.
    const qint64 marked = add_item({.kind = "应付",
                                    .amount = 1,
                                    .note = "x（分摊结算代号：12'\"%）",
                                    .registered = "2023-01-01 00:00:00"});
    // Unsettled, receivable, in 工资 and registered in March, so if this book leaked in, the All,
    // Receivable, DateRange and Category totals would each be 100 too high.
    add_item({.amount = 100,
              .category = "工资",
              .registered = "2024-03-02 00:00:00",
              .book = "外人"});  // a book that shares nothing with 家

    struct Case {
        PendingQuery mode;
        bool show_settled;
        std::set<qint64> ids;
        QString totals;
    } cases[] = {
        {PendingQuery::All, false, {a, b, c, marked}, "所有-总应收：11.2元，总应付：4元"},
        {PendingQuery::All, true, {a, b, c, d, e, marked}, "所有-总应收：18.2元，总应付：9元"},
        {PendingQuery::Receivable, false, {a, b}, "应收-总应收：11.2元，总应付：0元"},
        {PendingQuery::Payable, true, {c, d, marked}, "应付-总应收：0元，总应付：9元"},
        // Up to and including midnight after the last day, registered or settled, either state.
        {PendingQuery::DateRange,
         false,
         {a, b, c, d, e},
         "2024年3月1日到2024年3月31日-总应收：18.2元，总应付：8元"},
        {PendingQuery::Category, false, {a, e}, "工资-总应收：17.5元，总应付：0元"},
        {PendingQuery::SplitCode,
         false,
         {marked},
         "分摊结算代号为：12'\"%-总应收：0元，总应付：1元"},
    };
    // All inputs are set once up front; each query has to use its own and ignore the rest, as the
    // lists of All and Receivable show.
    form.from = QDate(2024, 3, 1);
    form.to = QDate(2024, 3, 31);
    form.search_category = "工资";
    form.split_code_text = "12'\"%";
    for (const Case& query : cases) {
        SCOPED_TRACE(query.totals.toStdString());
        form.query.show_settled = query.show_settled;
        ASSERT_TRUE(choose_pending_query(form, query.mode, kToday));
        EXPECT_EQ(listed(), query.ids);
        EXPECT_EQ(form.totals_text, query.totals);
    }
    // A code is matched as it stands: "%" is no wildcard.
    form.split_code_text = "%";
    // As a pattern, a lone percent sign would match the marked note, so the empty list proves a
    // literal comparison.
    ASSERT_TRUE(choose_pending_query(form, PendingQuery::SplitCode, kToday));
    EXPECT_TRUE(listed().empty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_GT(ledger_refreshes, 0);  // every refresh asks the main list to follow
}

// The count includes today: 1 means today alone, and 7 reaches back six days, to 30 March when
// today is 5 April. An item counts by its registration or its settlement date.
TEST_F(PendingRegisterTest, DaysBoxCountsBackFromToday) {
    // Uses 18:00 rather than midnight, so the limits must work on whole days: an item from the
    // evening of the first day still belongs, and so does one from this evening.
    auto at = [](int days_back) {
        return stored_time_text(QDateTime(kToday.addDays(-days_back), QTime(18, 0)));
    };
    const qint64 today = add_item({.amount = 1, .registered = at(0)});
    const qint64 six = add_item({.amount = 1, .registered = at(6)});
    const qint64 seven = add_item({.amount = 1, .registered = at(7)});
    // Registered 40 days back, outside every case, so it can only be listed through its settlement
    // today.
    const qint64 settled_today =
        add_item({.amount = 1, .settled = "yes", .registered = at(40), .settled_on = at(0)});
    struct Case {
        QString days;
        std::set<qint64> ids;
    } cases[] = {
        {"1", {today, settled_today}},
        {"7", {today, six, settled_today}},
        {"7.9", {today, six, settled_today}},        // the fraction is dropped
        {"８", {today, six, seven, settled_today}},  // full-width digits read as numbers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days.toStdString());
        form.days_text = c.days;
        ASSERT_TRUE(choose_pending_query(form, PendingQuery::RecentDays, kToday));
        EXPECT_EQ(listed(), c.ids);
        EXPECT_TRUE(form.totals_text.startsWith(c.days + "天内的帐目-"));
    }
    // A days box without a number is refused; the list stays on the last query.
    for (const QString bad : {"七天", ""}) {
        // The previous query was for ８ days with four items. After the refusal both the stored
        // query text and the four rows must still be there, so the box is checked before anything
        // is replaced.
        form.days_text = bad;
        EXPECT_FALSE(choose_pending_query(form, PendingQuery::RecentDays, kToday));
        EXPECT_EQ(messages.last(), "天数必须是数字！");
        EXPECT_EQ(form.query.days_text, "８");
        EXPECT_EQ(listed().size(), 4u);
    }
}

// Sorting by an amount column puts that column's kind first and orders by amount within each kind.
// A repeated click turns the amounts round but leaves the kinds in place, so the receivables still
// lead when ascending.
TEST_F(PendingRegisterTest, HeaderClicksSortByKindThenAmount) {
    const qint64 r1 = add_item({.amount = 5, .registered = "2024-03-01 00:00:00"});
    const qint64 r2 = add_item({.amount = 50, .registered = "2024-03-03 00:00:00"});
    const qint64 p1 = add_item({.kind = "应付", .amount = 1, .registered = "2024-03-02 00:00:00"});
    const qint64 p2 = add_item({.kind = "应付", .amount = 80, .registered = "2024-03-04 00:00:00"});
    EXPECT_TRUE(load_pending_window(form, kToday));
    EXPECT_EQ(app_state().pending_sort.column, 0);
    EXPECT_EQ(listed_in_order(), (std::vector<qint64>{p2, r2, p1, r1}));  // newest first
    EXPECT_EQ(form.titles[0], "登记日期 ↓");

    EXPECT_TRUE(sort_pending_by(form, kPendingReceivable, kToday));
    // Descending gives 50 and 5 for the receivables, then 80 and 1 for the payables. A sort by
    // amount alone would have put 80 first.
    EXPECT_EQ(listed_in_order(), (std::vector<qint64>{r2, r1, p2, p1}));
    EXPECT_EQ(form.titles[kPendingReceivable], "应收 ↓");
    EXPECT_EQ(form.titles[0], "登记日期");
    EXPECT_TRUE(sort_pending_by(form, kPendingReceivable, kToday));
    EXPECT_EQ(listed_in_order(), (std::vector<qint64>{r1, r2, p1, p2}));
    EXPECT_EQ(form.titles[kPendingReceivable], "应收 ↑");
    // A newly chosen column starts descending again, although the last sort was ascending, and now
    // the payables lead.
    EXPECT_TRUE(sort_pending_by(form, kPendingPayable, kToday));
    EXPECT_EQ(listed_in_order(), (std::vector<qint64>{p2, p1, r2, r1}));

    // The window opens sorted by 登记日期, newest first, whatever was chosen before.
    PendingRegister again;
    // The sort order is shared through app_state(), so a new form would inherit the payable sort
    // if loading didn't reset it.
    EXPECT_TRUE(load_pending_window(again, kToday));
    EXPECT_EQ(app_state().pending_sort.column, 0);
    EXPECT_FALSE(app_state().pending_sort.ascending);
}

// More items than the list keeps read at once: every row is listed in order with its own
// cells, and the totals are the exact sums of the amounts each row shows.
TEST_F(PendingRegisterTest, LongListsReadEveryRowAndSumExactly) {
    constexpr int kItems = 2500;
    // Expected rows, sorted later to give the order the list must have. Inside this test the name
    // hides the fixture's listed().
    std::vector<std::pair<QString, qint64>> listed;  // (registered, id)
    // Kept as integers in stored units, 10000 to the yuan, so the expected sums carry no rounding
    // error from adding doubles.
    qint64 receivable = 0, payable = 0;
    // One transaction around all the inserts spares a commit for each of the 2500 rows.
    ASSERT_TRUE(store.execute("begin"));
    for (int i = 0; i < kItems; ++i) {
        const bool is_receivable = i % 3 != 0;
        // Fractions of a fen that add up unevenly as doubles.
        const double amount = 0.1 * (i % 7) + 0.0001 * (i % 13) + 0.01;
        // Four items in a row share a date, items 0 to 3 on 2020-01-01 and so on, so the order
        // within a day depends on the id.
        const QString registered = stored_date_text(QDate(2020, 1, 1).addDays(i / 4));
        const qint64 id = add_item({.kind = is_receivable ? "应收" : "应付",
                                    .amount = amount,
                                    .note = QString::number(i),
                                    .registered = registered});
        (is_receivable ? receivable : payable) += to_currency(amount);
        listed.emplace_back(registered, id);
    }
    // Amounts written by other programs as reals between two stored units: each counts as
    // its cell shows it. A server's money column holds whole units only.
    const std::vector<double> reals =
        test::on_server() ? std::vector<double>{} : std::vector<double>{12345.6, 0.4, 7.6, -2.4};
    // Dated 2019, before all the other items, so these rows come last and don't shift the row
    // numbers used below.
    for (double stored : reals) {
        ASSERT_TRUE(
            store.execute("insert into dd_quorvindel (name,lb,qqqq,yn,ttime1) values "
                          "('家','应收',?,'no','2019-01-01 00:00:00')",
                          {stored}));
        // Rounded one by one: 12345.6, 0.4, 7.6 and -2.4 become 12346, 0, 8 and -2, together 12352
        // units or 1.2352 yuan. Adding first and rounding afterwards would give 12351.
        receivable += std::llround(stored);
        listed.emplace_back("2019-01-01 00:00:00", store.last_insert_id());
    }
    ASSERT_TRUE(store.execute("commit"));
    // Newest first, the later of a day's items first.
    std::sort(listed.rbegin(), listed.rend());
    std::vector<qint64> newest_first;
    for (const auto& item : listed) newest_first.push_back(item.second);

    EXPECT_TRUE(load_pending_window(form, kToday));
    EXPECT_EQ(listed_in_order(), newest_first);
    EXPECT_EQ(form.totals_text, QStringLiteral("所有-总应收：%1元，总应付：%2元")
                                    .arg(number_text(from_currency(receivable)),
                                         number_text(from_currency(payable))));
    // Rows far apart, then the first again: each keeps its own cells.
    for (int row : {kItems - 1, 0, kItems / 2, 0}) {
        SCOPED_TRACE(row);
        // Row 1250 is item 1249: 1249 % 3 is 1, so it is receivable, and its amount is 0.3 +
        // 0.0001 + 0.01 = 0.3101. Rows 0 and 2499 are items 2499 and 0, both payable.
        const int i = kItems - 1 - row;  // the items were added oldest first
        EXPECT_EQ(form.list.cell_text(row, kPendingNote), QString::number(i));
        EXPECT_EQ(
            form.list.cell_text(row, i % 3 ? kPendingReceivable : kPendingPayable),
            number_text(from_currency(to_currency(0.1 * (i % 7) + 0.0001 * (i % 13) + 0.01))));
    }
    if (!reals.empty()) {
        // The four extra rows follow the 2500 items, later ids first, so the first one inserted,
        // 12345.6, is the last row. It shows as 12346 units, 1.2346 yuan.
        EXPECT_EQ(form.list.cell_text(kItems + 3, kPendingReceivable), "1.2346");
    }
}

// The window opens on the book's unsettled items, newest first: the data file lists their ids
// from an index, without sorting them.
TEST_F(PendingRegisterTest, TheDefaultOrderIsReadFromAnIndex) {
    if (test::on_server()) GTEST_SKIP() << "the query plan of the data file's engine";
    // Leaves the logged-in book as the only one in the query, the case this test claims can be
    // read in order without a sort.
    app_state().visible_books.clear();
    PendingQueryState query;
    // Built from the same source, order clause and parameters as a real query, so a change to any
    // of them that loses the index shows up here. Only ids are selected, as the list reads its
    // cells separately.
    Query plan(store,
               QStringLiteral("explain query plan select id from ") +
                   pending_source(query, kToday).sql + pending_order_clause(0, false),
               visible_books_condition().params);
    // The last column of SQLite's query plan holds the readable text of each step.
    QStringList steps;
    while (plan.next()) steps << plan.text(plan.column_count() - 1);
    ASSERT_TRUE(plan.status());
    const QString joined = steps.join(u'\n');
    EXPECT_TRUE(joined.contains(db::pending::by_book_settled_registered)) << joined.toStdString();
    // SQLite names a temporary B-tree in the plan when it has to sort the rows itself, so its
    // absence shows that the index already delivers them in order.
    EXPECT_FALSE(joined.contains("TEMP B-TREE")) << joined.toStdString();
}

// A list that cannot be read is shown empty, with the failure told once.
TEST_F(PendingRegisterTest, AFailedReadEmptiesTheList) {
    const qint64 first = add_item({.amount = 1});
    add_item({.amount = 2});
    EXPECT_TRUE(load_pending_window(form, kToday));
    // Two rows are on show before the failure, so the empty list afterwards proves that old rows
    // are dropped and not left standing as if current.
    ASSERT_EQ(form.list.row_count(), 2);
    messages.shown.clear();
    test::fail_reads(store, "dd_quorvindel", first);
    EXPECT_FALSE(refresh_pending_list(form, kToday));
    // Reads work again from here on, but the list must stay empty until something refreshes it.
    test::restore_reads(store, "dd_quorvindel");
    EXPECT_EQ(form.list.row_count(), 0);
    EXPECT_EQ(form.totals_text, "所有-总应收：0元，总应付：0元");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "错误");
}

// The main list keeps its order (and its header arrow) while this list opens and sorts.
TEST_F(PendingRegisterTest, OpeningAndSortingLeaveTheLedgerOrderAlone) {
    // Column 4 ascending differs in both parts from the register's opening order, column 0
    // descending, so a load or sort that wrote to the wrong state would be seen.
    app_state().ledger_sort = {4, true};
    EXPECT_TRUE(load_pending_window(form, kToday));
    EXPECT_TRUE(sort_pending_by(form, kPendingCategory, kToday));
    EXPECT_EQ(app_state().pending_sort.column, kPendingCategory);
    EXPECT_EQ(app_state().ledger_sort.column, 4);
    EXPECT_TRUE(app_state().ledger_sort.ascending);
}

// Dates lose their time of day. An item whose kind is neither 应收 nor 应付 shows its amount in the
// payable column, and a settled item shows no reminder date even though one is stored.
TEST_F(PendingRegisterTest, CellsShowDatesStatusAndTheAmountColumn) {
    const qint64 due = add_item({.amount = 12.5,
                                 .category = "工资",
                                 .registered = "2024-03-01 08:00:00",
                                 .reminder = "2024-03-05 00:00:00",
                                 .invoice = "F-7"});
    const qint64 quiet =
        add_item({.kind = "其他", .amount = 3, .registered = "2024-03-02 00:00:00"});
    const qint64 settled = add_item({.amount = 4,
                                     .settled = "yes",
                                     .registered = "2024-03-03 00:00:00",
                                     .settled_on = "2024-03-04 09:00:00",
                                     .reminder = "2024-03-09 00:00:00"});
    // Without this the settled item wouldn't be listed and row_of() would give -1 for it.
    form.query.show_settled = true;
    ASSERT_TRUE(refresh_pending_list(form, kToday));
    struct Case {
        qint64 id;
        QStringList cells;
    } cases[] = {
        {due,
         {"2024年3月1日", "", "2024年3月5日", "工资", "F-7", "12.5", "", "×未结算", "",
          QString::number(due)}},
        {quiet, {"2024年3月2日", "", "", "", "", "", "3", "×未结算", "", QString::number(quiet)}},
        {settled,
         {"2024年3月3日", "2024年3月4日", "", "", "", "4", "", "√已结算", "",
          QString::number(settled)}},
    };
    for (const Case& c : cases) {
        QStringList cells;
        for (int col = 0; col < kPendingColumnCount; ++col)
            cells << form.list.cell_text(row_of(c.id), col);
        EXPECT_EQ(cells, c.cells);
    }
}

// Categories come from the logged-in book and are ordered by px, not by when they were added. The
// add group offers only the side that fits the kind, 收入 for 应收 and 支出 for 应付, while the search
// group offers both.
TEST_F(PendingRegisterTest, AddingChecksTheAmountAndStoresTheForm) {
    add_category("工资", "收入", 2);
    add_category("奖金", "收入", 1);
    add_category("房租", "支出", 1);
    add_category("朋友的", "收入", 0, "朋友");  // not offered: the add group is the book's own
    EXPECT_TRUE(load_pending_window(form, kToday));
    EXPECT_EQ(form.add_categories, (QStringList{"奖金", "工资"}));
    EXPECT_EQ(form.search_categories, (QStringList{"奖金", "房租", "工资"}));
    EXPECT_TRUE(choose_add_kind(form, "应付"));
    EXPECT_EQ(form.add_categories, QStringList{"房租"});
    // Changing the kind also picks a category from the new group, so the form can't keep one that
    // belongs to the other side.
    EXPECT_EQ(form.add_category, "房租");

    form.add_date = QDate(2024, 3, 8);
    form.add_remind_date = QDate(2024, 4, 1);
    form.add_invoice = "F-9";
    form.add_note = "借给小王";
    struct Case {
        QString amount;
        QString message;
        int items;
    } cases[] = {
        {"", "金额不能为空！", 0},
        {"一千", "“金额”里的“一千”不是数字或算式！", 0},
        {"1000元", "添加成功！", 1},
    };
    // The two refused amounts must leave the table empty. The last one shows that a trailing 元 is
    // accepted, and 1000元 is stored as 1000.
    for (const Case& c : cases) {
        form.add_amount_text = c.amount;
        EXPECT_EQ(add_pending_item(form, kToday).ok(), c.items == 1);
        EXPECT_EQ(messages.shown.front().text, c.message);
        EXPECT_EQ(count("dd_quorvindel"), c.items);
        messages.shown.clear();
    }
    Query q(store, "select name,lb,qqqq,yn,bs,ttime1,ttime3,ynbx,fp,lc,ttime2 from dd_quorvindel");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), "家");
    EXPECT_EQ(q.text(1), "应付");
    EXPECT_EQ(q.real(2), 1000);
    EXPECT_EQ(q.text(3), "no");
    EXPECT_EQ(q.text(4), "借给小王");
    EXPECT_EQ(q.text(5), "2024-03-08 00:00:00");
    EXPECT_EQ(q.text(6), "2024-04-01 00:00:00");  // written even without a reminder
    EXPECT_EQ(q.text(7), "no");
    EXPECT_EQ(q.text(8), "F-9");
    EXPECT_EQ(q.text(9), "房租");
    // A new item has no settlement date, and the column is null rather than an empty text.
    EXPECT_TRUE(q.is_null(10));
    // The list was refreshed by the add itself; the test doesn't ask for it.
    EXPECT_EQ(form.list.row_count(), 1);
    EXPECT_EQ(form.add_amount_text, "1000元");  // the form keeps its contents
}

// ---------------------------------------------------------------- the edit window

TEST_F(PendingRegisterTest, EditingAPayableKeepsWhatWasTyped) {
    add_category("工资", "收入", 1);
    add_category("房租", "支出", 2);
    add_category("房贷", "支出", 1);
    const qint64 item = add_item({.kind = "应付",
                                  .amount = 1000,
                                  .category = "房租",
                                  .note = "三月",
                                  .registered = "2024-03-01 00:00:00",
                                  .reminder = "2024-04-01 00:00:00",
                                  .invoice = "F-1"});
    ASSERT_TRUE(refresh_pending_list(form, kToday));
    // Gives the id and status of the chosen row. The edit form needs both before it is loaded: the
    // id finds the item, and the status is what the list row said.
    const auto target = modify_pending(form, row_of(item));
    ASSERT_TRUE(target);
    PendingEditForm edit;
    edit.id = target->id;
    edit.status = target->status;
    ASSERT_TRUE(load_pending_for_edit(edit));
    EXPECT_EQ(edit.title, "预结算修改");
    EXPECT_TRUE(edit.save_enabled);
    EXPECT_EQ(edit.kind, "应付");
    // Ordered by px, so 房贷 comes first. The item's own 房租 must still be the one selected, not
    // simply the first entry.
    EXPECT_EQ(edit.categories, (QStringList{"房贷", "房租"}));
    EXPECT_EQ(edit.category, "房租");
    EXPECT_TRUE(edit.remind);
    EXPECT_EQ(edit.remind_date, QDate(2024, 4, 1));
    EXPECT_EQ(edit.registered, QDate(2024, 3, 1));
    EXPECT_EQ(edit.amount_text, "1000");
    EXPECT_EQ(edit.invoice, "F-1");

    edit.amount_text = "1200";
    edit.note = "三月和四月";
    // Changing the kind replaces the categories but must leave the typed amount and note alone, or
    // the user's changes would be lost by trying another kind.
    ASSERT_TRUE(choose_edit_kind(edit, "应收"));
    EXPECT_EQ(edit.categories, QStringList{"工资"});
    EXPECT_EQ(edit.category, "");  // nothing begins with 房租
    EXPECT_EQ(edit.amount_text, "1200");
    EXPECT_EQ(edit.note, "三月和四月");
    // The category box was empty just before, so 房租 can only come back because the form remembers
    // the category it was loaded with.
    ASSERT_TRUE(choose_edit_kind(edit, "应付"));
    EXPECT_EQ(edit.category, "房租");

    const QStringList before = dump("dd_quorvindel");
    // Comparing the whole table shows that a refused amount doesn't let the note through on its
    // own.
    for (const QString bad : {"", "很多"}) {
        edit.amount_text = bad;
        EXPECT_FALSE(save_pending_changes(edit));
        EXPECT_NE(messages.last(), "修改成功!");
        EXPECT_EQ(dump("dd_quorvindel"), before);
    }
    edit.amount_text = "1200";
    edit.remind = false;
    ASSERT_TRUE(save_pending_changes(edit));
    EXPECT_EQ(messages.shown.back().text, "修改成功!");
    EXPECT_EQ(messages.shown.back().title, "恭喜");
    EXPECT_EQ(amount_of("dd_quorvindel", item), 1200);
    EXPECT_EQ(field("dd_quorvindel", item, "bs"), "三月和四月");
    // Switching off the reminder clears the flag on the stored item.
    EXPECT_EQ(field("dd_quorvindel", item, "ynbx"), "no");
    EXPECT_EQ(field("dd_quorvindel", item, "yn"), "no");
}

// Two copies have the same item open in the edit window; the other copy writes or deletes it
// before this one saves. The save is refused, says what the item holds now and writes nothing;
// saving again goes on top.
TEST_F(PendingRegisterTest, ASaveOverAnItemWrittenSinceItWasLoadedIsRefusedUntilConfirmedAgain) {
    // A second connection to the same data, so its writes reach the table without passing through
    // the edit form.
    RecordStore other;
    test::connect_other_copy(other);
    const struct {
        const char* what;
        const char* between;  // the other copy's write; empty: none
        QString told;         // in the refusal; empty: saved at once
    } cases[] = {
        {"nobody in between", "", {}},
        {"the other copy saved it",
         "update dd_quorvindel set qqqq=3000000, bs='对方改的' where id=?",
         "应收 工资 300 对方改的"},
        {"the other copy deleted it", "delete from dd_quorvindel where id=?", kPendingGoneText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = add_item({.amount = 100, .category = "工资", .note = "原来的"});
        // Each case works on an item of its own, so what one case saved or deleted can't affect
        // the next.
        PendingEditForm edit{.id = id, .status = "×未结算"};
        ASSERT_TRUE(load_pending_for_edit(edit));
        if (*c.between) {
            ASSERT_TRUE(other.execute(QString::fromUtf8(c.between), {id}));
        }
        // Taken after the other copy's write, because a refused save has to preserve that state
        // and not the one the form was loaded from.
        const QStringList between = dump("dd_quorvindel");
        messages.shown.clear();
        edit.amount_text = "150";
        edit.note = "我改的";
        const Result saved = save_pending_changes(edit);
        ASSERT_EQ(messages.shown.size(), 1u) << messages.texts().join('|').toStdString();
        if (c.told.isEmpty()) {
            ASSERT_TRUE(saved);
            EXPECT_EQ(amount_of("dd_quorvindel", id), 150);
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(messages.shown[0].title, kErrorTitle);
        EXPECT_TRUE(messages.last().contains(c.told)) << messages.last().toStdString();
        EXPECT_EQ(dump("dd_quorvindel"), between) << "the refused save wrote the item";
        // A deleted item has no row left to save over, so the second attempt below applies only to
        // the changed one.
        if (c.told == kPendingGoneText) continue;
        EXPECT_EQ(edit.amount_text, "150") << "the form keeps what was typed";

        messages.shown.clear();
        // The same form is saved again without being reloaded. Having been told once about the
        // other copy's values, the user may overwrite them, and this time only the success message
        // appears.
        ASSERT_TRUE(save_pending_changes(edit)) << messages.last().toStdString();
        EXPECT_EQ(messages.texts(), QStringList{"修改成功!"});
        EXPECT_EQ(amount_of("dd_quorvindel", id), 150);
        EXPECT_EQ(field("dd_quorvindel", id, "bs"), "我改的");
    }
}

// The edit and split windows open on an item deleted meanwhile: each says so, and the edit
// window then saves nothing over it.
TEST_F(PendingRegisterTest, AnItemDeletedMeanwhileIsToldWhenItsWindowOpens) {
    // The row is gone before either window loads it, as when the list still shows an item that
    // another copy has removed.
    const qint64 id = add_item({.amount = 5, .category = "工资"});
    ASSERT_TRUE(store.execute("delete from dd_quorvindel where id=?", {id}));
    PendingEditForm edit{.id = id, .status = "×未结算"};
    SplitForm split;
    const struct {
        const char* window;
        std::function<Result()> open;
        QString told;
    } cases[] = {
        {"edit", [&] { return load_pending_for_edit(edit); }, kPendingGoneText},
        {"split", [&] { return load_split_window(split, id); }, kSplitGoneText},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        const Result opened = c.open();
        EXPECT_FALSE(opened) << c.window;
        // The returned error and the message shown must be the same text, and it is shown just
        // once, so a caller that sees the failure needn't report it again.
        EXPECT_EQ(opened.error(), c.told) << c.window;
        ASSERT_EQ(messages.shown.size(), 1u) << c.window;
        EXPECT_EQ(messages.shown[0].text, c.told) << c.window;
        EXPECT_EQ(messages.shown[0].title, kErrorTitle) << c.window;
    }
    EXPECT_FALSE(edit.save_enabled);
    // A valid amount, so the refusal can't be blamed on the text. Saving must neither succeed nor
    // put the item back.
    edit.amount_text = "7";
    EXPECT_FALSE(save_pending_changes(edit));
    EXPECT_EQ(count("dd_quorvindel"), 0);
}

TEST_F(PendingRegisterTest, ASettledItemOnlyShowsItsValues) {
    const qint64 item =
        add_item({.amount = 8, .settled = "yes", .settled_on = "2024-03-02 00:00:00"});
    // Settled items are left out of the default list, and row_of() would then find nothing to
    // open.
    form.query.show_settled = true;
    ASSERT_TRUE(refresh_pending_list(form, kToday));
    const auto target = modify_pending(form, row_of(item));
    ASSERT_TRUE(target);
    EXPECT_EQ(target->status, "√已结算");
    PendingEditForm edit{.id = target->id, .status = target->status};
    ASSERT_TRUE(load_pending_for_edit(edit));
    EXPECT_EQ(edit.title, "已结算的不可修改");
    EXPECT_FALSE(edit.save_enabled);
    EXPECT_EQ(edit.amount_text, "8");
    const QStringList before = dump("dd_quorvindel");
    // Saving is refused in the function too, not only through the disabled button.
    EXPECT_FALSE(save_pending_changes(edit));
    EXPECT_EQ(dump("dd_quorvindel"), before);

    // The status came from an old list row: the stored state still decides.
    PendingEditForm stale{.id = item, .status = "×未结算"};
    // Loading works even though the status given is out of date. The save is then refused because
    // the stored row is settled, which protects an item settled elsewhere while the list was on
    // screen.
    ASSERT_TRUE(load_pending_for_edit(stale));
    EXPECT_FALSE(save_pending_changes(stale));
    EXPECT_EQ(messages.last(), "已结算的不可修改");
    EXPECT_EQ(dump("dd_quorvindel"), before);

    // With no row selected there is no target at all, and the user is told why no window opens.
    EXPECT_FALSE(modify_pending(form, -1).has_value());
    EXPECT_EQ(messages.last(), "未选择记录！");
}

}  // namespace

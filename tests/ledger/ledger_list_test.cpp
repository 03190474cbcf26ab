/*
 * Runs the ledger list against a real store and checks what the screen would show. A test writes
 * entries through the fixture, sets the mode, days, books and sort in the shared app_state(), then
 * calls refresh(), which fills the list from that state; state set after a refresh shows in the
 * rows after the next one. Expected rows are either written out by hand or read with a plain SQL
 * query on the same table, so that the list's order is measured against the store's own. Error
 * messages land in the fixture's messages, and tests clear them before they count. The last test
 * stands apart and compares two number formatters.
 */
#include "ledger/ledger_list.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>

#include "book_fixture.h"
#include "payment/payment_marker.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/text.h"

using namespace tw;

namespace {

// Runs `sql` on another connection to the store's data.
void write_elsewhere(RecordStore& store, const QString& sql) {
    // The write must come from a connection the store does not own, so that the list can't learn
    // of it from its own connection's writes. A server gets a second RecordStore, a data file a
    // bare sqlite3 handle.
    if (store.is_server()) {
        RecordStore other;
        // An ASSERT in this helper ends the helper, not the test that called it; the test goes on
        // with the failure recorded.
        ASSERT_TRUE(other.connect_server(test::test_server_url() + " application_name=other"));
        ASSERT_TRUE(other.execute(sql));
        return;
    }
    sqlite3* other = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so a missing file fails here instead of giving a new,
    // empty database.
    ASSERT_EQ(sqlite3_open_v2(data_file_path().toUtf8().constData(), &other, SQLITE_OPEN_READWRITE,
                              nullptr),
              SQLITE_OK);
    // The key goes in before the first statement, because that statement is what first reads the
    // file.
    ASSERT_TRUE(apply_key(other, database_password().toUtf8()));
    // EXPECT, not ASSERT, so that a failed statement still reaches the close below.
    EXPECT_EQ(sqlite3_exec(other, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
}

// Googletest builds a new object for each test, so a test starts with an unfilled list. Within one
// test the same list lives through several refreshes, which is what the tests of kept ids and kept
// sums rely on.
class LedgerListTest : public ::testing::Test, protected test::BookFixture {
  protected:
    // Entries added without a book go into this one; the probe query in the failing-query test
    // selects by the same name.
    LedgerListTest() : BookFixture("小明") {}
    LedgerList list;

    // Gives the ids in row order, so comparing the result checks the order as well as the rows.
    static std::vector<qint64> ids(const LedgerList& list) {
        std::vector<qint64> out;
        for (int r = 0; r < list.row_count(); ++r) out.push_back(list.id(r));
        return out;
    }

    // Sorts the ids, so the result tells which rows are listed and nothing of their order. Callers
    // write the expected ids in the order they were added, which matches because later entries get
    // higher ids. Calling it without dc also clears a date condition left by an earlier call.
    std::vector<qint64> listed(ListMode mode, QDate today, DateCondition dc = {}) {
        app_state().list_mode = mode;
        app_state().date_condition = dc;
        // EXPECT, because ASSERT returns without a value and does not compile in a function that
        // returns one.
        EXPECT_TRUE(list.refresh(store, today));
        auto out = ids(list);
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(LedgerListTest, EachModeListsItsRows) {
    // Viewed besides the fixture's own book: entries of both are expected below, those of a third
    // book are not.
    app_state().visible_books = {"小红"};
    // The entries sit on the edges of days and months: the last second of a day, midnight, and a
    // leap day that is the day before March 1.
    qint64 feb29 = add_entry_at("支出", 1, "2024-02-29 10:00:00");
    qint64 mar1 = add_entry_at("收入", 2, "2024-03-01 00:00:00");
    qint64 mar1_late = add_entry_at("支出", 3, "2024-03-01 23:59:59");
    qint64 mar2 = add_entry_at("支出", 4, "2024-03-02 08:00:00");
    qint64 mar31 = add_entry_at("支出", 5, "2024-03-31 23:59:59");
    qint64 apr1 = add_entry_at("收入", 6, "2024-04-01 00:00:00");
    // Same day and month as `first`, a year earlier: a comparison that left out the year would
    // list it under today and this month.
    qint64 last_year = add_entry_at("支出", 7, "2023-03-01 12:00:00");
    qint64 shared = add_entry_at("支出", 8, "2024-03-01 12:00:00", "餐饮", "", "小红");
    add_entry_at("支出", 9, "2024-03-01 12:00:00", "餐饮", "", "外人");  // a book not viewed
    // Belongs to neither side, so the views by day, by month and of everything list it, while the
    // income and expense views leave it out.
    qint64 other_side = add_entry_at("其他", 10, "2024-03-01 13:00:00");

    const QDate first(2024, 3, 1), second(2024, 3, 2);
    using V = std::vector<qint64>;
    EXPECT_EQ(listed(kModeAll, first),
              (V{feb29, mar1, mar1_late, mar2, mar31, apr1, last_year, shared, other_side}));
    // March runs from mar1 at 00:00:00 to mar31 at 23:59:59; apr1, one second later, is out.
    EXPECT_EQ(listed(kModeThisMonth, first), (V{mar1, mar1_late, mar2, mar31, shared, other_side}));
    EXPECT_EQ(listed(kModeIncome, first), (V{mar1, apr1}));
    EXPECT_EQ(listed(kModeExpense, first), (V{feb29, mar1_late, mar2, mar31, last_year, shared}));
    EXPECT_EQ(listed(kModeToday, first), (V{mar1, mar1_late, shared, other_side}));
    // Yesterday is the previous calendar day, also on the first of a month.
    EXPECT_EQ(listed(kModeYesterday, first), (V{feb29}));
    EXPECT_EQ(listed(kModeYesterday, second), (V{mar1, mar1_late, shared, other_side}));
    // An entry at exactly midnight belongs to the day that starts then.
    EXPECT_EQ(listed(kModeToday, QDate(2024, 4, 1)), (V{apr1}));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LedgerListTest, DateBoxesIncludeMidnightAfterTheLastDay) {
    add_entry_at("支出", 1, "2008-04-30 23:59:59");
    qint64 a = add_entry_at("支出", 2, "2008-05-01 00:00:00");
    qint64 b = add_entry_at("支出", 3, "2008-05-03 23:00:00");
    qint64 c = add_entry_at("支出", 4, "2008-05-04 00:00:00");
    add_entry_at("支出", 5, "2008-05-04 00:00:01");

    app_state().list_mode = kModeAll;
    // The boxes hold 1 to 3 May, and the limit is midnight after the 3rd, itself included: the
    // entry at 00:00:00 on the 4th is listed, the one a second later is not. The view of
    // everything honours dates, so the mode stays.
    set_date_range(QDate(2008, 5, 1), QDate(2008, 5, 3));
    EXPECT_EQ(app_state().list_mode, kModeAll);
    ASSERT_TRUE(list.refresh(store, QDate(2008, 5, 10)));
    EXPECT_EQ(ids(list), (std::vector<qint64>{c, b, a}));
    EXPECT_TRUE(list.totals_text().startsWith("所有-"));

    // In a mode that ignores dates the boxes switch to the date-range view.
    for (ListMode mode : {kModeThisMonth, kModeToday, kModeYesterday}) {
        // Set again in each pass, since set_date_range() left the mode at kModeDateRange in the
        // pass before.
        app_state().list_mode = mode;
        set_date_range(QDate(2008, 5, 1), QDate(2008, 5, 3));
        EXPECT_EQ(app_state().list_mode, kModeDateRange);
        ASSERT_TRUE(list.refresh(store, QDate(2008, 5, 10)));
        EXPECT_EQ(list.row_count(), 3);
        // The three listed expenses are 2, 3 and 4, so 9 in all and a balance of 0 - 9.
        EXPECT_EQ(list.totals_text(), "时间段-总收入：0元，总支出：9元，余额：-9元");
    }
}

TEST_F(LedgerListTest, DaysBoxListsFromTheStartOfTheDayNMinusOneDaysAgo) {
    add_entry_at("支出", 1, "2008-05-03 23:59:59");
    qint64 six_days_ago = add_entry_at("支出", 2, "2008-05-04 00:00:00");
    qint64 future = add_entry_at("收入", 3, "2009-01-01 00:00:00");
    // The income view honours dates, so the days box below leaves the mode alone; the second half
    // of the test starts from a mode that does not.
    app_state().list_mode = kModeIncome;
    // Seven days count today: 10 May less 6 is 4 May, from 00:00:00. There is no end, so the entry
    // of 2009 is listed too.
    ASSERT_TRUE(set_days_condition("7", QDate(2008, 5, 10)));
    EXPECT_EQ(app_state().list_mode, kModeIncome);
    // Listed through kModeAll because one of the two rows is an expense. The condition is handed
    // back in, since listed() overwrites the one in app_state().
    EXPECT_EQ(listed(kModeAll, QDate(2008, 5, 10), app_state().date_condition),
              (std::vector<qint64>{six_days_ago, future}));

    app_state().list_mode = kModeToday;
    // One day means today alone: 4 May less 0. The mode was today's view, which ignores dates, so
    // it switches to the range.
    ASSERT_TRUE(set_days_condition("１", QDate(2008, 5, 4)));  // full-width digits read too
    EXPECT_EQ(app_state().list_mode, kModeDateRange);
    EXPECT_EQ(app_state().date_condition.from, QDate(2008, 5, 4));

    // Text that is no number must be refused with a message and leave the earlier condition as it
    // was.
    DateCondition before = app_state().date_condition;
    EXPECT_FALSE(set_days_condition("abc", QDate(2008, 5, 4)));
    EXPECT_EQ(messages.last(), "天数必须是数字！");
    EXPECT_EQ(app_state().date_condition.from, before.from);
}

TEST_F(LedgerListTest, SortOrdersAndTitles) {
    // Dates rise in the order of adding, while amounts, categories and notes each rank the four
    // rows differently, so sorting by a wrong column shows.
    qint64 in5 = add_entry_at("收入", 5, "2008-05-01 00:00:00", "b", "z");
    qint64 out3 = add_entry_at("支出", 3, "2008-05-02 00:00:00", "a", "x");
    qint64 in20 = add_entry_at("收入", 20, "2008-05-03 00:00:00", "c", "y");
    qint64 out10 = add_entry_at("支出", 10, "2008-05-04 00:00:00", "d", "w");
    // One sort setting with the ids it must give, top row first, and the title its column then
    // carries.
    struct Case {
        int column;
        bool ascending;
        std::vector<qint64> order;
        QString title;
    };
    // For an amount column the direction turns the amounts but not the sides. Column 3 ascending
    // gives the incomes 5, 20 and then the expenses 3, 10; descending gives 20, 5 and then 10, 3.
    // The income rows stay on top both ways.
    const Case cases[] = {
        {3, true, {in5, in20, out3, out10}, "收入 ↑"},
        {3, false, {in20, in5, out10, out3}, "收入 ↓"},
        {4, true, {out3, out10, in5, in20}, "支出 ↑"},
        {4, false, {out10, out3, in20, in5}, "支出 ↓"},
        {1, true, {in5, out3, in20, out10}, "日期 ↑"},
        {0, false, {out10, in20, out3, in5}, "编号"},
        {2, true, {out3, in5, in20, out10}, "收支分类 ↑"},
        {5, false, {in5, in20, out3, out10}, "备注 ↓"},
    };
    app_state().list_mode = kModeAll;
    for (const Case& c : cases) {
        app_state().ledger_sort.column = c.column;
        app_state().ledger_sort.ascending = c.ascending;
        ASSERT_TRUE(list.refresh(store, QDate(2008, 5, 10)));
        EXPECT_EQ(ids(list), c.order) << "column " << c.column << " asc " << c.ascending;
        EXPECT_EQ(list.column_titles()[c.column], c.title);
        const QString joined = list.column_titles().join(u'|');
        // Exactly one title has an arrow, which also proves that the arrow of the previous case is
        // gone; sorting by column 0 shows none.
        EXPECT_EQ(joined.count(u'↑') + joined.count(u'↓'), c.column == 0 ? 0 : 1);
    }
}

// Text columns are sorted in memory; the order must be the data file's own text order
// (Latin case folded, code point order beyond the BMP), equal keys newest first.
TEST_F(LedgerListTest, TextColumnsSortLikeTheDataFile) {
    const char* texts[] = {"apple", "Apple", "banana", "餐饮", "😀",    "\uE000x",
                           "",      "B",     "早餐",   "餐",   "apple"};
    int day = 1;
    for (const char* t : texts) {
        // A day of its own for each row, so ttime settles every tie and the expected query has one
        // possible result. The text goes in as category and as note, so both columns sort the same
        // material.
        add_entry_at("支出", day, QString("2008-05-%1 00:00:00").arg(day, 2, 10, QChar('0')), t, t);
        ++day;
    }
    add_entry_at("付出", 7, "2008-05-20 00:00:00", "Apple", "apple");  // neither side: sorts apart
    // Notes longer than an index entry holds (over 3,000 bytes), equal but for case, and none.
    for (const QString& note : {QString(3100, u'b'), QString(3100, u'B'), QString(1200, u'长'),
                                QString(3100, u'b') + "c", QString("none")}) {
        // The note ending in "c" differs from its neighbour only at character 3,101, so a
        // comparison of shortened keys would take the two for equal. The 1,200 Chinese characters
        // make 3,600 bytes in UTF-8.
        add_entry_at("支出", day, QString("2008-05-%1 00:00:00").arg(day, 2, 10, QChar('0')), "x",
                     note);
        ++day;
    }
    // Makes the note null in the store, since the rows above hold texts. A null must land where
    // the store's own order puts it.
    test::must(store.execute("update aa_quorvindel set bs=null where bs='none'"));
    app_state().list_mode = kModeAll;
    // The key is followed by asc or desc in the query below, and in SQL that word binds to the
    // last term alone. The amount key thus becomes "fl<>'支出', qqqq desc": the first term stays
    // ascending, 0 for expenses and 1 for the rest, so expenses lead in both directions.
    const std::pair<int, const char*> columns[] = {{2, "lc"}, {5, "bs"}, {4, "fl<>'支出',qqqq"}};
    for (auto [column, key] : columns) {
        for (bool ascending : {true, false}) {
            app_state().ledger_sort.column = column;
            app_state().ledger_sort.ascending = ascending;
            ASSERT_TRUE(list.refresh(store, QDate(2008, 6, 1)));
            std::vector<qint64> expected;
            Query q(store, QString("select id from aa_quorvindel order by %1 %2, ttime desc")
                               .arg(key, ascending ? "asc" : "desc"));
            while (q.next()) expected.push_back(q.integer(0));
            EXPECT_EQ(ids(list), expected) << key << (ascending ? " asc" : " desc");
        }
    }
}

// 收支方式 shows the method the note's marker names (现金 without one) and sorts by that same
// text, equal methods newest first, over its own index; the note cell stays as stored.
TEST_F(LedgerListTest, TheMethodColumnShowsAndSortsByThePaymentMarker) {
    // The position in this array, counted from 1, becomes the day, and the expected texts below
    // name rows by it. Row 6 holds two markers and must show "甲  ", spaces included; row 7 names a
    // method that begins like 现金 but is another one.
    const char* notes[] = {"午饭  收支方式：工资卡",
                           "",
                           "打车",
                           "A  收支方式：b卡",
                           "x  收支方式：B卡",
                           "两次  收支方式：甲  收支方式：乙",
                           "收支方式：现金（帐户）",
                           "  收支方式：工资卡"};
    int day = 1;
    for (const char* n : notes) {
        add_entry_at("支出", day, QString("2008-05-%1 00:00:00").arg(day, 2, 10, QChar('0')),
                     "餐饮", n);
        ++day;
    }
    // Notes longer than an index entry holds (3,600 bytes), among them methods of 3,100 letters
    // that differ in case only: they sort in with the rest.
    const QString long_text(1200, QChar(u'长'));
    // The two names are equal once case is folded, so the date decides between them: the
    // lower-case one of day 12 stands before the upper-case one of day 10 in both directions.
    const QString upper_method(3100, u'A'), lower_method(3100, u'a');
    for (const QString& n : {long_text + "  收支方式：工资卡", "  收支方式：" + upper_method,
                             long_text, "  收支方式：" + lower_method}) {
        add_entry_at("支出", day, QString("2008-05-%1 00:00:00").arg(day, 2, 10, QChar('0')),
                     "餐饮", n);
        ++day;
    }
    // Row 3 gets a null note and must count as a note without a marker, so it appears as 现金
    // between rows 2 and 11.
    test::must(store.execute("update aa_quorvindel set bs=null where bs='打车'"));
    app_state().list_mode = kModeAll;
    app_state().ledger_sort.column = kColumnMethod;
    for (bool ascending : {true, false}) {
        app_state().ledger_sort.ascending = ascending;
        ASSERT_TRUE(list.refresh(store, QDate(2008, 6, 1)));
        ASSERT_EQ(list.row_count(), 12);
        EXPECT_EQ(list.column_titles()[kColumnMethod], ascending ? "收支方式 ↑" : "收支方式 ↓");
        QStringList methods;
        for (int r = 0; r < list.row_count(); ++r) {
            // The method is worked out from the note cell, so this also shows that the note still
            // holds its marker.
            EXPECT_EQ(list.cell_text(r, kColumnMethod),
                      payment_method_of(list.cell_text(r, kColumnNote)));
            const QString m = list.cell_text(r, kColumnMethod);
            // Writes a row as method@day. A long name is cut to its first letter and length, such
            // as A×3100@10, where the letter still tells the two cases apart.
            methods << (m.size() > 100 ? QString("%1×%2").arg(m[0]).arg(m.size()) : m) + "@" +
                           list.date(r).toString("d");
        }
        // Text order of the data file: Latin case folded, then code points; equal methods newest
        // first both ways. The note with two markers names what stands before the second.
        const QString a = "a×3100@12", A = "A×3100@10";
        // By code point 工 comes before 现 and 现 before 甲, with Latin letters ahead of them. 现金 is
        // the beginning of 现金（帐户） and so sorts before it. Descending turns the methods around but
        // not the rows within one method: 工资卡 runs 9, 8, 1 both times.
        const QStringList expected =
            ascending ? QStringList{a,          A,          "B卡@5",          "b卡@4",
                                    "工资卡@9", "工资卡@8", "工资卡@1",       "现金@11",
                                    "现金@3",   "现金@2",   "现金（帐户）@7", "甲  @6"}
                      : QStringList{"甲  @6", "现金（帐户）@7", "现金@11",  "现金@3",
                                    "现金@2", "工资卡@9",       "工资卡@8", "工资卡@1",
                                    "B卡@5",  "b卡@4",          a,          A};
        EXPECT_EQ(methods, expected);
    }
    if (test::on_server()) return;  // the plan below is the data file's engine's
    Query q(store,
            "explain query plan select id from " + ledger_source(QDate(2008, 6, 1)).sql +
                list_order_clause(kColumnMethod, false),
            ledger_source(QDate(2008, 6, 1)).params);
    QString plan;
    while (q.next()) plan += q.text(3);
    // SQLite reports a separate sorting step as "USE TEMP B-TREE FOR ORDER BY"; its absence means
    // the rows already come out of the index in list order.
    EXPECT_TRUE(plan.contains("INDEX")) << plan.toStdString();
    EXPECT_FALSE(plan.contains("TEMP B-TREE FOR ORDER BY")) << plan.toStdString();
}

// The amount columns list their side first, then every other row by amount, whatever its
// side: rows of sides that sort below, between and above the two are merged in. Equal
// amounts are newest first. More rows than a page, so cells come from several pages.
TEST_F(LedgerListTest, AmountColumnsMergeEverySideLikeTheDataFile) {
    // By code point the sides rank 付出, 支出, 收一, 收入, 退款, so there are strangers below, between and
    // above the two that have columns.
    const char* sides[] = {"收入", "支出", "支出", "付出", "收一", "退款", "收入", "支出"};
    // One transaction around the 700 inserts; without it SQLite would commit each on its own.
    test::must(store.execute("begin"));
    for (int i = 0; i < 700; ++i) {
        const QString when = QDate(2008, 1, 1).addDays(i % 97).toString("yyyy-MM-dd") +
                             QString(" 0%1:00:00").arg(i % 7);
        // The amounts take 23 values from 0.5 to 22.5, so about 30 rows share each one and the
        // order within them rests on the time. The notes are numbered and unique, which lets a
        // cell be traced to its entry.
        add_entry_at(sides[i % 8], (i * 37) % 23 + 0.5, when, QString("类%1").arg(i % 5),
                     QString("备注%1").arg(i));
    }
    test::must(store.execute("commit"));
    app_state().list_mode = kModeAll;
    // As in the text test, asc or desc reaches qqqq alone, so the column's own side stays on top
    // in both directions.
    const std::pair<int, const char*> columns[] = {{3, "fl<>'收入',qqqq"}, {4, "fl<>'支出',qqqq"}};
    for (auto [column, key] : columns) {
        for (bool ascending : {true, false}) {
            SCOPED_TRACE(QString("%1 %2").arg(key, ascending ? "asc" : "desc").toStdString());
            app_state().ledger_sort.column = column;
            app_state().ledger_sort.ascending = ascending;
            ASSERT_TRUE(list.refresh(store, QDate(2008, 6, 1)));
            std::vector<qint64> expected;
            std::vector<QString> notes;
            // The id at the end only makes this query's own order definite; the comparison below
            // does not ask for the same id in a row.
            Query q(store, QString("select id,bs from aa_quorvindel order by %1 %2, ttime desc, id")
                               .arg(key, ascending ? "asc" : "desc"));
            while (q.next()) {
                expected.push_back(q.integer(0));
                notes.push_back(q.text(1));
            }
            ASSERT_EQ(list.row_count(), int(expected.size()));
            // Equal amount and time may come in either order; everything else must match.
            for (int r = 0; r < list.row_count(); ++r) {
                // Looks up the entry that belongs at position r and compares its time, side and
                // amount with what the list shows there.
                Query e(store, "select ttime,qqqq,fl from aa_quorvindel where id=?",
                        {expected[size_t(r)]});
                ASSERT_TRUE(e.next());
                const QString amount = amount_text(e.real(1));
                const bool income = e.text(2) == "收入";
                const QString shown = list.date_time(r).toString("yyyy-MM-dd HH:mm:ss") + "|" +
                                      list.cell_text(r, kColumnIncome) + "|" +
                                      list.cell_text(r, kColumnExpense);
                // Every side but 收入 has its amount in the expense column, so one of the two amount
                // cells is empty in each row.
                const QString stored =
                    e.text(0) + "|" + (income ? amount : "") + "|" + (income ? "" : amount);
                ASSERT_EQ(shown.toStdString(), stored.toStdString()) << "row " << r;
            }
            // Rows read back by page hold their own entry's cells, also after the kept pages
            // were pushed out by later ones.
            for (int r : {699, 0, 255, 256, 511, 512, 698, 1}) {
                // The rows are asked for in leaps between the ends and on both sides of 256 and
                // 512, so cells can't be served by simply reading on.
                const qint64 id = list.id(r);
                // Found by id rather than by r. The note is unique, so a cell taken from a
                // neighbouring row can't match by chance.
                const auto at = std::find(expected.begin(), expected.end(), id);
                ASSERT_NE(at, expected.end());
                EXPECT_EQ(list.cell_text(r, kColumnNote).toStdString(),
                          notes[size_t(at - expected.begin())].toStdString());
            }
        }
    }
}

TEST_F(LedgerListTest, HeaderClicksFlipTheSameColumnAndStartOthersDescending) {
    app_state().ledger_sort.column = 0;
    app_state().ledger_sort.ascending = false;
    // A column that was not sorted before starts descending; a second click on it flips to
    // ascending.
    app_state().ledger_sort.click(2);
    EXPECT_EQ(
        ledger_column_titles(app_state().ledger_sort.column, app_state().ledger_sort.ascending)[2],
        "收支分类 ↓");
    app_state().ledger_sort.click(2);
    EXPECT_EQ(
        ledger_column_titles(app_state().ledger_sort.column, app_state().ledger_sort.ascending)[2],
        "收支分类 ↑");
    // The sort is ascending at this point, and a new column must not take that over.
    app_state().ledger_sort.click(4);
    EXPECT_EQ(app_state().ledger_sort.column, 4);
    EXPECT_FALSE(app_state().ledger_sort.ascending);
}

TEST_F(LedgerListTest, CellTextsAndTotalsLine) {
    qint64 id = add_entry_at("收入", 3000, "2008-05-03 14:30:00", "工资", "五月  收支方式：工资卡");
    add_entry_at("支出", 1250.5, "2008-05-04 00:00:00", "房租");
    add_entry_at("其他", 0.3, "2008-05-05 09:00:00", "杂项");  // neither side: counted as expense
    app_state().list_mode = kModeThisMonth;
    ASSERT_TRUE(list.refresh(store, QDate(2008, 5, 20)));
    // The expenses are 1250.5 and 0.3, together 1250.8, and 3000 - 1250.8 is 1749.2. The sums are
    // shown without trailing zeros or rounding noise.
    EXPECT_EQ(list.totals_text(), "本月-总收入：3000元，总支出：1250.8元，余额：1749.2元");
    ASSERT_EQ(list.row_count(), 3);
    const int last = 2;  // newest first
    EXPECT_EQ(list.cell_text(last, kColumnId), QString::number(id));
    EXPECT_EQ(list.cell_text(last, kColumnDate), "2008年5月3日 周六");
    EXPECT_EQ(list.cell_text(last, kColumnCategory), "工资");
    EXPECT_EQ(list.cell_text(last, kColumnIncome), "3000");
    // The column of the other side stays empty instead of showing 0.
    EXPECT_EQ(list.cell_text(last, kColumnExpense), "");
    EXPECT_EQ(list.cell_text(last, kColumnNote), "五月  收支方式：工资卡");
    EXPECT_EQ(list.cell_text(1, kColumnExpense), "1250.5");
    // The entry that is on neither side shows its amount under expenses, in line with the sum
    // above.
    EXPECT_EQ(list.cell_text(0, kColumnExpense), "0.3");
    EXPECT_EQ(list.cell_text(0, kColumnIncome), "");

    app_state().list_mode = kModeAll;
    // A start in 2030 without an end matches nothing. That is no failure: refresh() returns true,
    // the earlier rows go, and the totals line shows zeros.
    app_state().date_condition = {QDate(2030, 1, 1), {}};
    ASSERT_TRUE(list.refresh(store, QDate(2008, 5, 20)));
    EXPECT_EQ(list.row_count(), 0);
    EXPECT_EQ(list.totals_text(), "所有-总收入：0元，总支出：0元，余额：0元");
}

TEST_F(LedgerListTest, RowColoursFromColorIniAndTodayYesterdayCells) {
    qint64 today = add_entry_at("收入", 1, "2024-03-01 08:00:00");
    add_entry_at("支出", 2, "2024-02-29 08:00:00");
    add_entry_at("支出", 3, "2024-02-28 08:00:00");
    app_state().list_mode = kModeAll;
    // Date descending puts today's entry in row 0, yesterday's (29 February) in row 1 and an older
    // one in row 2; the colour checks count on this.
    app_state().ledger_sort.column = 1;
    app_state().ledger_sort.ascending = false;

    ASSERT_TRUE(list.refresh(store, QDate(2024, 3, 1)));  // no color.ini: black on white
    ASSERT_EQ(list.id(0), today);
    // The first colour is the text's, the second the background's.
    EXPECT_EQ(list.cell_colours(2, kColumnNote), (CellColours{0, 0xFFFFFF}));

    // A number stands between two copies of its key. The checks below show aa and bb as text and
    // background of expense rows, cc and dd as those of income rows.
    ASSERT_TRUE(write_text_file(run_path("color.ini"), "aa255aabb65280bbcc16711680ccdd12345dd"));
    ASSERT_TRUE(list.refresh(store, QDate(2024, 3, 1)));
    // Only the date cell takes the colours for today or yesterday; the other cells of the row keep
    // those of its side.
    EXPECT_EQ(list.cell_colours(0, kColumnDate), (CellColours{kTodayColour, kWhite}));
    EXPECT_EQ(list.cell_colours(0, kColumnIncome), (CellColours{16711680, 12345}));
    EXPECT_EQ(list.cell_colours(1, kColumnDate), (CellColours{kYesterdayColour, kWhite}));
    EXPECT_EQ(list.cell_colours(1, kColumnNote), (CellColours{255, 65280}));
    EXPECT_EQ(list.cell_colours(2, kColumnDate), (CellColours{255, 65280}));

    // A key pair that is missing or holds no number gives black.
    LedgerColours partial = parse_ledger_colours("aaxaabb7bb");
    // Here aa encloses an x and gives 0, while bb gives 7. Without cc and dd both income colours
    // are 0, so the background is black too, not the white used when there is no file.
    EXPECT_EQ(partial.expense, (CellColours{0, 7}));
    EXPECT_EQ(partial.income, (CellColours{0, 0}));
}

// The list by date, category and note, and its totals, are read over an index in list
// order: no sort of the whole list, no read of the rows themselves.
TEST_F(LedgerListTest, ListOrdersAndTotalsAreReadOverIndexes) {
    if (test::on_server()) GTEST_SKIP() << "the query plans of the data file's engine";
    app_state().list_mode = kModeAll;
    const SqlCondition source = ledger_source(QDate(2008, 5, 10));
    // The SQL given must contain source.sql exactly once, since source.params fills its
    // placeholders.
    auto plan = [&](const QString& sql) {
        QString out;
        Query q(store, "explain query plan " + sql, source.params);
        while (q.next()) out += q.text(3) + "\n";
        // A failed query yields no rows, and an empty plan would pass the checks that a sort is
        // absent.
        EXPECT_TRUE(q.status());
        return out;
    };
    // The amount columns are missing here because their order puts one side first; the loop after
    // this one checks them one side at a time.
    for (int column : {0, 1, 2, 5}) {
        for (bool ascending : {true, false}) {
            const QString p =
                plan("select id from " + source.sql + list_order_clause(column, ascending));
            EXPECT_TRUE(p.contains("COVERING INDEX")) << column << ascending << p.toStdString();
            EXPECT_FALSE(p.contains("TEMP B-TREE FOR ORDER BY")) << p.toStdString();
        }
    }
    for (const char* side : {"收入", "支出"}) {
        // source.sql ends inside a where clause, so a further condition can be joined to it with
        // "and".
        const QString p = plan(QString("select id,qqqq,ttime from %1 and fl='%2' order by qqqq "
                                       "desc,ttime desc")
                                   .arg(source.sql, side));
        EXPECT_TRUE(p.contains("COVERING INDEX")) << p.toStdString();
        EXPECT_FALSE(p.contains("TEMP B-TREE FOR ORDER BY")) << p.toStdString();
    }
    const QString totals = plan("select total(qqqq) from " + source.sql);
    EXPECT_TRUE(totals.contains("COVERING INDEX")) << totals.toStdString();
}

// Rows that went from the data file after the list was filled show empty cells, not another
// entry's texts; the totals stay those of the fill.
TEST_F(LedgerListTest, ARowDeletedAfterTheFillShowsEmptyCells) {
    const qint64 kept = add_entry_at("收入", 5, "2008-05-02 00:00:00", "工资", "留下");
    const qint64 gone = add_entry_at("支出", 3, "2008-05-01 00:00:00", "餐", "删掉");
    app_state().list_mode = kModeAll;
    ASSERT_TRUE(list.refresh(store, QDate(2008, 5, 10)));
    // Deleted before any cell was asked for, so the row is already gone when its cells are first
    // read.
    test::must(store.execute("delete from aa_quorvindel where id=?", {gone}));
    ASSERT_EQ(ids(list), (std::vector<qint64>{kept, gone}));
    EXPECT_EQ(list.cell_text(0, kColumnNote), "留下");
    // The id is kept by the list itself and needs no read, which is why the loop below starts at
    // the date column.
    EXPECT_EQ(list.cell_text(1, kColumnId), QString::number(gone));
    // The method column is empty too: a row that is gone must not pass for one without a marker,
    // which would show 现金.
    for (int c = kColumnDate; c < kLedgerColumnCount; ++c) EXPECT_EQ(list.cell_text(1, c), "");
    EXPECT_EQ(list.totals_text(), "所有-总收入：5元，总支出：3元，余额：2元");
}

// Rows that cannot be read when they are drawn show empty cells, and the user is told once
// (here at once: a test program has no event loop to wait for).
TEST_F(LedgerListTest, RowsThatCannotBeReadAreEmptyAndTheFailureIsShown) {
    // Enough rows for 300 and 599 to lie far from row 0, whose cells are read while reading still
    // works.
    for (int i = 0; i < 600; ++i) add_entry_at("支出", 1, "2008-05-02 00:00:00", "餐", "x");
    app_state().list_mode = kModeAll;
    ASSERT_TRUE(list.refresh(store, QDate(2008, 5, 10)));
    EXPECT_EQ(list.cell_text(0, kColumnNote), "x");
    // Cleared here so that the count below covers the failing reads alone.
    messages.shown.clear();
    test::fail_reads(store, "aa_quorvindel");
    EXPECT_EQ(list.cell_text(300, kColumnNote), "");
    EXPECT_EQ(list.cell_text(599, kColumnCategory), "");
    // Two reads failed at distant rows, yet the user gets one message, not one for each cell
    // drawn.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "错误");
    test::restore_reads(store, "aa_quorvindel");
}

// The one-pass read of a whole list gives the rows as the screen lists them, in every order,
// ties included (rows of equal keys may come out of the query in another order), a row gone
// since the fill as empty cells; a failure stops it and is returned.
TEST_F(LedgerListTest, ReadInOrderGivesTheListedRowsInEveryOrder) {
    // Many equal dates, amounts, categories and notes, over several pages.
    for (int i = 0; i < 700; ++i)
        add_entry_at(i % 3 ? "支出" : "收入", i % 5, QString("2008-05-0%1 00:00:00").arg(1 + i % 4),
                     i % 2 ? "餐" : "车", i % 7 ? QString("x  收支方式：卡%1").arg(i % 2) : "");
    // The pattern of the entries repeats after 420, so entries 0 and 420, for example, are equal
    // in all but the id. No sort column separates such pairs, and both ways of reading must still
    // put them in the same order.
    app_state().list_mode = kModeAll;
    // The list as the screen draws it, cell by cell; this is the measure for the one-pass read.
    auto screen = [&] {
        QStringList out;
        for (int r = 0; r < list.row_count(); ++r) {
            QStringList cells;
            for (int c = 0; c < kLedgerColumnCount; ++c) cells << list.cell_text(r, c);
            out << cells.join(u'|');
        }
        return out;
    };
    // Reads the same cells from inside the callback. The counter proves that rows arrive as 0, 1,
    // 2 and so on, without gaps or repeats; a pass that ended early gives a shorter list, which
    // the comparison notices.
    auto one_pass = [&] {
        QStringList out;
        int expected_row = 0;
        EXPECT_TRUE(list.read_in_order([&](int r) {
            EXPECT_EQ(r, expected_row++);
            QStringList cells;
            for (int c = 0; c < kLedgerColumnCount; ++c) cells << list.cell_text(r, c);
            out << cells.join(u'|');
        }));
        return out;
    };
    // The first row where two lists differ, or -1.
    auto first_difference = [](const QStringList& a, const QStringList& b) {
        // Runs to the longer length, so a missing or extra row counts as a difference. A row
        // number also keeps a failure readable where two whole lists of 700 rows would be printed.
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
            if (i >= a.size() || i >= b.size() || a[i] != b[i]) return int(i);
        return -1;
    };
    for (int column = 0; column < kLedgerColumnCount; ++column)
        for (bool ascending : {true, false}) {
            // Column and direction in one number: 31 is column 3 ascending, 30 the same column
            // descending.
            SCOPED_TRACE(column * 10 + ascending);
            app_state().ledger_sort.column = column;
            app_state().ledger_sort.ascending = ascending;
            ASSERT_TRUE(list.refresh(store, QDate(2008, 6, 1)));
            EXPECT_EQ(first_difference(one_pass(), screen()), -1);
        }
    // Taken before the delete, because the expected result is this very list with one row blanked.
    QStringList listed = screen();
    test::must(store.execute("delete from aa_quorvindel where id=?", {list.id(3)}));
    // The id, then six separators for the six empty cells after it; the row keeps its place, so
    // those below do not move up.
    listed[3] = QString::number(list.id(3)) + "||||||";
    EXPECT_EQ(first_difference(one_pass(), listed), -1);

    test::fail_reads(store, "aa_quorvindel");
    int visited = 0;
    EXPECT_FALSE(list.read_in_order([&](int) { ++visited; }));
    // With reads failing from the start, the callback must not be called for any row.
    EXPECT_EQ(visited, 0);
    test::restore_reads(store, "aa_quorvindel");
}

// A header click keeps the sums only while nothing was written, by this program's connection
// or by another one.
TEST_F(LedgerListTest, ASortAfterAWriteSumsAgain) {
    add_entry_at("收入", 5, "2008-05-02 00:00:00", "工资", "甲");
    add_entry_at("支出", 3, "2008-05-01 00:00:00", "餐", "乙");
    // The two run one after the other on the same data, so the second doubles the amounts
    // including the entry added by the first.
    const std::function<void()> writers[] = {
        [&] { add_entry_at("支出", 2, "2008-05-03 00:00:00", "车", "丙"); },
        [&] { write_elsewhere(store, "update aa_quorvindel set qqqq=qqqq*2"); },
    };
    // First 5 of income against 3 + 2 of expenses; then everything doubled, 10 against 10.
    const QString expected[] = {"所有-总收入：5元，总支出：5元，余额：0元",
                                "所有-总收入：10元，总支出：10元，余额：0元"};
    app_state().list_mode = kModeAll;
    for (int w = 0; w < 2; ++w) {
        SCOPED_TRACE(w);
        // Four sorts with no write between them, so that the list has sums to keep before the
        // writer runs.
        for (int column : {kColumnDate, kColumnNote, kColumnCategory, kColumnIncome}) {
            app_state().ledger_sort = {column, true};
            ASSERT_TRUE(list.refresh(store, QDate(2008, 5, 10)));
        }
        writers[w]();
        // These refreshes change the sort as well, the very case in which kept sums might be used;
        // old ones would show here as wrong totals.
        for (int column : {kColumnNote, kColumnDate, kColumnExpense, kColumnCategory}) {
            app_state().ledger_sort = {column, false};
            ASSERT_TRUE(list.refresh(store, QDate(2008, 5, 10)));
            EXPECT_EQ(list.totals_text(), expected[w]) << column;
        }
    }
}

// A refresh with nothing written in between keeps the listed ids and reads the rows again;
// anything else lists anew: a write through this connection or another one, other books
// viewed, another category or other days (the same query with other values), the other
// direction.
TEST_F(LedgerListTest, ARefreshListsAnewUnlessNothingChanged) {
    const QDate today(2008, 5, 10);
    add_entry_at("收入", 5, "2008-05-02 00:00:00", "餐", "甲");
    const qint64 second = add_entry_at("支出", 3, "2008-05-01 00:00:00", "餐", "乙");
    const qint64 third = add_entry_at("支出", 2, "2008-05-03 00:00:00", "餐", "丙");
    add_entry_at("支出", 2, "2008-05-03 00:00:00", "车", "丁");
    add_entry_at("支出", 4, "2008-05-04 00:00:00", "餐", "戊", "小红");
    // A name for the trace and the one thing that happens between two refreshes of the same list.
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"nothing", [] {}},
        {"added here", [&] { add_entry_at("支出", 1, "2008-05-05 00:00:00", "餐", "己"); }},
        {"deleted here",
         [&] { test::must(store.execute("delete from aa_quorvindel where id=?", {second})); }},
        {"deleted elsewhere",
         [&] {
             write_elsewhere(store, QString("delete from aa_quorvindel where id=%1").arg(third));
         }},
        {"another book viewed", [] { app_state().visible_books = {"小红"}; }},
        {"another category", [] { app_state().query_category = "车"; }},
        {"other days",
         [] {
             app_state().date_condition = {QDate(2008, 5, 2), {}};
         }},
        {"the other direction", [] { app_state().ledger_sort.ascending = true; }},
    };
    // Writes stay in the store from one case and column to the next. That does no harm, because
    // the expected rows come from a second list on the same data and not from fixed ids.
    for (const Case& c : cases)
        for (int column : {kColumnDate, kColumnNote, kColumnIncome}) {
            SCOPED_TRACE(testing::Message() << c.what << ", column " << column);
            AppState& s = app_state();
            // Puts back what an earlier case may have changed in the shared state: books,
            // category, days and direction.
            s.visible_books.clear();
            s.list_mode = kModeCategory;
            s.query_category = "餐";
            s.date_condition = {};
            s.ledger_sort = {column, false};
            ASSERT_TRUE(list.refresh(store, today));
            // Gives the list the chance to keep its ids before the change comes.
            ASSERT_TRUE(list.refresh(store, today));  // and once more with nothing changed
            c.change();
            ASSERT_TRUE(list.refresh(store, today));
            // A new list has nothing to keep and must read everything, which makes it the
            // reference for ids, notes and totals.
            LedgerList fresh;
            ASSERT_TRUE(fresh.refresh(store, today));
            ASSERT_EQ(ids(list), ids(fresh));
            for (int r = 0; r < list.row_count(); ++r)
                EXPECT_EQ(list.cell_text(r, kColumnNote), fresh.cell_text(r, kColumnNote));
            EXPECT_EQ(list.totals_text(), fresh.totals_text());
        }
}

TEST_F(LedgerListTest, QueryBoxHoldsEachVisibleCategoryOnceLastByOrderFirst) {
    app_state().visible_books = {"小红"};
    add_category("早餐", "支出", 1);
    add_category("工资", "收入", 2);
    add_category("餐", "支出", 3);
    // 早餐 now has the numbers 1 and 4. It is expected last, so the lower one decides; by 4 it would
    // stand between 奖金 and 餐.
    add_category("早餐", "收入", 4);  // same name on the other side
    add_category("奖金", "收入", 5, "小红");
    add_category("外人的", "支出", 6, "外人");
    QStringList items;
    ASSERT_TRUE(category_query_items(store, items));
    EXPECT_EQ(items, (QStringList{"奖金", "餐", "工资", "早餐"}));
}

TEST_F(LedgerListTest, CategoryViewFollowsTheSortAndARefreshKeepsIt) {
    qint64 a = add_entry_at("支出", 1, "2008-05-01 00:00:00", "餐");
    // Its name contains the category asked for but is another one, and must not be listed.
    add_entry_at("支出", 2, "2008-05-02 00:00:00", "早餐");
    qint64 c = add_entry_at("支出", 3, "2008-05-03 00:00:00", "餐");
    app_state().list_mode = kModeAll;
    // Switches the mode to the category view besides filling the list; the sum of 4 below is 1 +
    // 3, without the 2 of the other category.
    ASSERT_TRUE(list.show_category(store, "餐", QDate(2008, 5, 10)));
    EXPECT_EQ(app_state().list_mode, kModeCategory);
    EXPECT_EQ(ids(list), (std::vector<qint64>{c, a}));
    EXPECT_EQ(list.totals_text(), "餐-总收入：0元，总支出：4元，余额：-4元");
    EXPECT_EQ(list.query_category(), "餐");

    // The first click starts the date column descending, the second flips it.
    app_state().ledger_sort.click(kColumnDate);
    app_state().ledger_sort.click(kColumnDate);  // ascending
    // The category is not given again: the refresh takes it from the state that show_category()
    // left.
    ASSERT_TRUE(list.refresh(store, QDate(2008, 5, 10)));
    EXPECT_EQ(app_state().list_mode, kModeCategory);
    EXPECT_EQ(ids(list), (std::vector<qint64>{a, c}));
    EXPECT_EQ(list.totals_text(), "餐-总收入：0元，总支出：4元，余额：-4元");
}

// Whatever the mode and filter, the date boxes (list.period()), the "查询" box and the totals
// label describe exactly the listed rows, and a header click changes only their order: the
// days shown, as a date range, list the same rows again.
TEST_F(LedgerListTest, TheBoxesDescribeTheRowsBeforeAndAfterAHeaderClick) {
    app_state().visible_books = {"小红"};
    const QDate today(2024, 3, 15);
    add_entry_at("支出", 1, "2023-06-01 08:00:00", "交通");
    add_entry_at("支出", 2, "2024-03-01 09:00:00", "交通");
    add_entry_at("收入", 3, "2024-03-14 10:00:00", "工资");
    add_entry_at("支出", 4, "2024-03-15 11:00:00", "交通", "地铁");
    add_entry_at("支出", 5, "2024-03-15 12:00:00", "餐饮", "", "小红");
    add_entry_at("收入", 6, "2024-04-02 00:00:00", "交通");              // later this year
    add_entry_at("支出", 7, "2024-01-02 00:00:00", "餐饮", "", "外人");  // a book not viewed

    // A way to choose a view, and what the totals label, the date boxes and the category box must
    // say about it.
    struct Case {
        const char* name;
        std::function<void()> choose;
        QString label;
        ListPeriod period;
        QString category;
        double income, expense;
    };
    // Returns a function and changes nothing yet; the state is set when the case runs choose().
    const auto mode = [](ListMode m, DateCondition dc = {}) {
        return [m, dc] {
            app_state().list_mode = m;
            app_state().date_condition = dc;
        };
    };
    const auto category_from = [&](ListMode m, DateCondition dc = {}) {
        // Copies m and dc, since these parameters are gone by the time choose() runs. The mode is
        // set first because the category view takes its days from the view it is opened from:
        // opened from this month, it covers 1 to 31 March.
        return [=, this] {
            mode(m, dc)();
            ASSERT_TRUE(list.show_category(store, "交通", today));
        };
    };
    // The second date of a condition is the day after the last one: the cases with this range
    // expect a period that ends on 31 March.
    const DateCondition march{QDate(2024, 3, 1), QDate(2024, 4, 1)};
    // Without limits the boxes show the first and last day of the viewed entries.
    const ListPeriod whole{QDate(2023, 6, 1), QDate(2024, 4, 2)};
    // The sums follow from the amounts 1 to 6; this month's expenses, for example, are 2 + 4 + 5 =
    // 11. The days box has no end, so its period runs to 2 April although the entry of that day is
    // an income and is not among the listed expenses.
    const Case cases[] = {
        {"this month",
         mode(kModeThisMonth),
         "本月",
         {QDate(2024, 3, 1), QDate(2024, 3, 31)},
         "",
         3,
         11},
        {"today", mode(kModeToday), "今天", {today, today}, "", 0, 9},
        {"yesterday",
         mode(kModeYesterday),
         "昨天",
         {today.addDays(-1), today.addDays(-1)},
         "",
         3,
         0},
        {"all", mode(kModeAll), "所有", whole, "", 9, 12},
        {"income in a range",
         mode(kModeIncome, march),
         "所有收入",
         {QDate(2024, 3, 1), QDate(2024, 3, 31)},
         "",
         3,
         0},
        {"days box",
         mode(kModeExpense, {QDate(2024, 3, 9), {}}),
         "所有支出",
         {QDate(2024, 3, 9), QDate(2024, 4, 2)},
         "",
         0,
         9},
        {"category from this month",
         category_from(kModeThisMonth),
         "交通",
         {QDate(2024, 3, 1), QDate(2024, 3, 31)},
         "交通",
         0,
         6},
        {"category from today", category_from(kModeToday), "交通", {today, today}, "交通", 0, 4},
        {"category from all", category_from(kModeAll), "交通", whole, "交通", 6, 7},
        {"category in a range",
         category_from(kModeDateRange, march),
         "交通",
         {QDate(2024, 3, 1), QDate(2024, 3, 31)},
         "交通",
         0,
         6},
    };
    struct Seen {
        std::vector<qint64> ids;
        QString totals;
        ListPeriod period;
        QString category;
    };
    auto seen = [&] {
        // Sorted, so that a new order after a header click does not count as a difference.
        auto sorted = ids(list);
        std::sort(sorted.begin(), sorted.end());
        return Seen{sorted, list.totals_text(), list.period(), list.query_category()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the default sort, since the clicks of the case before changed it.
        app_state().ledger_sort = {};
        c.choose();
        // The category cases have already filled the list through show_category().
        if (app_state().list_mode != kModeCategory) {
            ASSERT_TRUE(list.refresh(store, today));
        }
        const Seen first = seen();
        EXPECT_EQ(first.totals, c.label + "-总收入：" + number_text(c.income) + "元，总支出：" +
                                    number_text(c.expense) + "元，余额：" +
                                    number_text(c.income - c.expense) + "元");
        EXPECT_EQ(first.period, c.period);
        EXPECT_EQ(first.category, c.category);
        for (int r = 0; r < list.row_count(); ++r) {
            EXPECT_GE(list.date(r), first.period.from);
            EXPECT_LE(list.date(r), first.period.to);
        }
        // The note column comes twice in a row, so the second click turns its direction; both
        // directions must leave rows, totals and boxes alone.
        for (int column : {kColumnIncome, kColumnNote, kColumnNote, kColumnDate}) {
            app_state().ledger_sort.click(column);
            ASSERT_TRUE(list.refresh(store, today));
            const Seen after = seen();
            EXPECT_EQ(after.ids, first.ids) << column;
            EXPECT_EQ(after.totals, first.totals) << column;
            EXPECT_EQ(after.period, first.period) << column;
            EXPECT_EQ(after.category, first.category) << column;
        }
        // The days the boxes show, taken as a range, list the same rows.
        set_date_range(first.period.from, first.period.to);
        ASSERT_TRUE(list.refresh(store, today));
        EXPECT_EQ(seen().ids, first.ids);
        EXPECT_EQ(seen().period, first.period);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LedgerListTest, QuotesAndSqlInValuesAreJustText) {
    // Holds both kinds of quote and a whole statement, so a value pasted into the SQL would end
    // its literal early or drop the table.
    const QString evil = "x\" or \"1\"=\"1'); drop table aa_quorvindel; --";
    add_entry_at("支出", 1, "2008-05-01 00:00:00", evil, evil);
    // From here the viewed book is the one with this name, so the first entry, in the fixture's
    // own book, is out of view and one row is expected.
    app_state().book_name = evil;
    add_entry_at("支出", 1, "2008-05-01 00:00:00", evil, evil, evil);
    ASSERT_TRUE(list.show_category(store, evil, QDate(2008, 5, 10)));
    ASSERT_EQ(list.row_count(), 1);
    EXPECT_EQ(list.cell_text(0, kColumnNote), evil);
    // The table still exists and has both entries.
    EXPECT_EQ(count("aa_quorvindel"), 2);
}

TEST_F(LedgerListTest, AFailingStoreShowsTheErrorAndKeepsTheRows) {
    if (test::on_server()) GTEST_SKIP() << "removes the data file";
    add_entry_at("支出", 1, "2008-05-01 00:00:00");
    app_state().list_mode = kModeAll;
    ASSERT_TRUE(list.refresh(store, QDate(2008, 5, 10)));
    // Comes before the removal, since Windows does not delete a file that is still open.
    RecordStore::release_all();
    ASSERT_TRUE(QFile::remove(data_file_path()));
    RecordStore fresh;
    EXPECT_FALSE(list.refresh(fresh, QDate(2008, 5, 10)));
    EXPECT_TRUE(messages.last().startsWith(kDbErrorText));
    EXPECT_EQ(messages.shown.back().title, "错误");
    // The row of the last good refresh is still there; a failure must not look like an empty
    // ledger.
    EXPECT_EQ(list.row_count(), 1);
}

// A query that fails, at its start or after some rows, is shown; the list is neither emptied
// nor cut short.
TEST_F(LedgerListTest, AFailingQueryIsShownAndTheListKeepsItsRows) {
    // Newest first and oldest last: the ids fall with the date, so a failure above the first
    // id comes after the first row has been read.
    const qint64 newest = add_entry_at("收入", 100, "2008-05-03 00:00:00", "餐");
    const qint64 middle = add_entry_at("支出", 20, "2008-05-02 00:00:00", "餐");
    const qint64 oldest = add_entry_at("支出", 3, "2008-05-01 00:00:00", "餐");
    // With this index the query below gets its rows in date order without a sort. A sort would
    // have to read them all before giving out the first, and the failure would come before any
    // row.
    test::must(store.execute("create index by_name_ttime on aa_quorvindel(name,ttime)"));
    app_state().list_mode = kModeAll;
    ASSERT_TRUE(list.refresh(store, QDate(2008, 5, 10)));
    const std::vector<qint64> before{newest, middle, oldest};
    ASSERT_EQ(ids(list), before);
    const QString totals = list.totals_text();

    // With 0 the reads fail at once. With newest, the lowest of the three ids, the first row is
    // read and the failure comes at the next.
    for (qint64 after : {qint64(0), newest}) {
        SCOPED_TRACE(after);
        test::fail_reads(store, "aa_quorvindel", after);
        {
            // Proves that the failure strikes where it is meant to before the list is put to the
            // test.
            Query q(store, "select id from aa_quorvindel where name='小明' order by ttime desc");
            // A server's rows come whole or not at all.
            EXPECT_EQ(q.next(), after != 0 && !store.is_server())
                << "rows before the failure are read";
            // Read to the end, because next() returns false both at the end and on an error;
            // status() tells which it was.
            while (q.next()) {
            }
            ASSERT_FALSE(q.status());
        }
        messages.shown.clear();
        EXPECT_FALSE(list.refresh(store, QDate(2008, 5, 10)));
        EXPECT_FALSE(list.show_category(store, "餐", QDate(2008, 5, 10)));
        // One message from each of the two calls above.
        ASSERT_EQ(messages.shown.size(), 2u);
        for (const test::Message& m : messages.shown) {
            EXPECT_EQ(m.title, "错误");
            EXPECT_TRUE(m.text.contains(test::read_failure_words(store))) << m.text.toStdString();
        }
        EXPECT_EQ(ids(list), before);
        EXPECT_EQ(list.totals_text(), totals);
        // The category view failed to load, so the mode must not have switched to it.
        EXPECT_EQ(app_state().list_mode, kModeAll);
        // Lifted before the next pass, which sets its own point of failure.
        test::restore_reads(store, "aa_quorvindel");
    }
}

}  // namespace

namespace {

TEST(AmountText, MatchesTheGeneralNumberText) {
    // The values probe the edges: negative zero, amounts around the fourth decimal, 0.1 + 0.2,
    // which is not exactly 0.3, and sizes up to 1e13 and 9e14 on both sides of zero.
    std::vector<double> values = {0,      -0.0,    0.3,         12.5,          100,
                                  0.0001, -0.0001, 1250.8,      -1749.2,       999999999.9999,
                                  1e9,    1e13,    123456789.1, 1e-5,          0.1 + 0.2,
                                  9e14,   -9e14,   1.0 / 3.0,   1234567890123, 33.33333};
    // From -20 to 20 in steps of 0.0037. As 37 shares no factor with 10, every final digit comes
    // up in the fourth decimal.
    for (qint64 k = -200000; k <= 200000; k += 37) values.push_back(double(k) / 10000.0);
    for (double v : values) EXPECT_EQ(amount_text(v), number_text(v)) << v;
}

}  // namespace

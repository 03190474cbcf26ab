/*
 * Checks the balance of gifts received and given per person, the list of gifts still to be
 * returned and the history of one person. The tests write rows straight into lp_quorvindel, run a
 * load, query, refresh or sort on the fixture's form, and then read the lists and total lines that
 * the call left in it. The form lives through a whole test, so a case in a loop starts from the
 * state the previous one left unless the test resets it. The books matter throughout: rows of 家
 * and of the viewed 邻 count, rows of 外 must not. One test compares the totals with those of the
 * gift register, so the two must keep the same rules for periods and directions.
 */
#include "gifts/gift_balance.h"

#include "gift_fixture.h"
#include "store/text.h"

using namespace tw;

namespace {

// One row to insert, in the order the tests list it. The defaults let most rows end after the
// amounts; only a row in another book or for another occasion spells out the rest. Amounts are in
// yuan here, and put() turns them into the stored unit.
struct Gift {
    const char* direction;
    const char* person;
    const char* time;  // stored form
    double cash;
    double value;
    const char* book = "家";
    const char* occasion = "结婚";
};

// Holds the form the helpers read, so they describe the result of the latest call that filled it.
class GiftBalanceTest : public test::SocialFixture {
  protected:
    GiftBalanceForm form;

    // The base set-up comes first because the row below goes into the store. Without 外 in
    // cc_quorvindel the rows of that book would belong to no known book, and the tests would not
    // show that an existing but unviewed one is left out.
    void SetUp() override {
        SocialFixture::SetUp();
        // A book that 家 does not view.
        ASSERT_TRUE(store.execute("insert into cc_quorvindel (name, pass) values ('外', '')"));
    }

    // Replaces the whole gift table, so a case never sees the rows of the one before. In the
    // columns, xm takes the person and name takes the book. The relationship 朋友 and the present 礼品
    // are the same for each row, and the cell checks below rely on them. A failed ASSERT in here
    // leaves only this helper, not the test that called it.
    void put(const std::vector<Gift>& gifts) {
        ASSERT_TRUE(store.execute("delete from lp_quorvindel"));
        for (const Gift& g : gifts)
            ASSERT_TRUE(store.execute(
                "insert into lp_quorvindel (lb, xm, name, lc, gj, ttime, qqqq, lp, lpqq, bs) "
                "values (?,?,?,?,'朋友',?,?,'礼品',?,'')",
                {QString::fromUtf8(g.direction), QString::fromUtf8(g.person),
                 QString::fromUtf8(g.book), QString::fromUtf8(g.occasion),
                 QString::fromUtf8(g.time), to_currency(g.cash), to_currency(g.value)}));
    }

    // Matches the spelling shown, blanks included, so a lookup also checks which spelling the list
    // chose. The pointer goes into form.people and must not be kept across a call that fills the
    // list again; it is null when the person has no line.
    const PersonBalance* person(const QString& name) const {
        for (const PersonBalance& p : form.people)
            if (p.person == name) return &p;
        return nullptr;
    }

    // Keeps the order of the list, so a comparison checks the sorting as well as the content.
    QStringList owed_texts() const {
        QStringList out;
        for (const OwedGift& o : form.owed) out << o.person + ' ' + date_text(o.date);
        return out;
    }

    // In list order too, which the sorting and period tests depend on.
    QStringList names() const {
        QStringList out;
        for (const PersonBalance& p : form.people) out << p.person;
        return out;
    }
};

TEST_F(GiftBalanceTest, EachPersonsLineAddsBothWaysCashAndPresents) {
    put({
        {"收礼", "张三", "2023-05-01 10:00:00", 200, 300},
        {"送礼", "张三", "2024-02-03 09:00:00", 100, 50, "家", "生日"},
        {"送礼", "李四", "2024-01-01 00:00:00", 500, 0},
        // One person however the blanks fall; the latest spelling is shown.
        {"收礼", " 王 五", "2022-01-01 00:00:00", 10, 0},
        {"收礼", "王五", "2022-06-01 00:00:00", 20, 5},
        {"送礼", "王　五 ", "2023-01-01 00:00:00", 0, 40, "家", "乔迁"},
        // The viewed book counts; a book not viewed does not.
        {"收礼", "赵六", "2024-03-01 00:00:00", 66, 0, "邻"},
        {"收礼", "赵六", "2024-03-02 00:00:00", 1000, 1000, "外"},
        {"送礼", "孙七", "2024-03-02 00:00:00", 7, 0, "外"},
    });
    // The form is fresh and no period has been asked for, so gifts from 2022 to 2024 are expected
    // together.
    ASSERT_TRUE(refresh_gift_balance(form));
    struct Case {
        const char* person;
        QStringList cells;
    };
    // The cells are person, cash received, value received, cash given, value given, difference,
    // number of gifts, and the latest gift with its occasion. For 张三 the difference is 200 + 300 -
    // 100 - 50 = 350. The three spellings of 王五 add up to 10 + 20 = 30 cash and 5 in presents
    // against 40 given, so -5, and the name shown is that of the 2023 gift without its trailing
    // blank. 赵六 keeps the 66 from 邻 and loses the 1000 from 外.
    const Case cases[] = {
        {"张三", {"张三", "200", "300", "100", "50", "350", "2", "2024年2月3日 生日"}},
        {"李四", {"李四", "0", "0", "500", "0", "-500", "1", "2024年1月1日 结婚"}},
        {"王　五", {"王　五", "30", "5", "0", "40", "-5", "3", "2023年1月1日 乔迁"}},
        {"赵六", {"赵六", "66", "0", "0", "0", "66", "1", "2024年3月1日 结婚"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.person);
        const PersonBalance* p = person(QString::fromUtf8(c.person));
        // Stops the test before the null pointer would be used below.
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->cells(), c.cells);
    }
    EXPECT_EQ(form.people.size(), std::size(cases));  // 孙七 gave only in a book not viewed
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(GiftBalanceTest, PeriodIncludesBothEndsAsTheGiftRegisterDoes) {
    put({
        {"收礼", "甲", "2024-02-29 23:59:00", 1, 0},
        {"收礼", "乙", "2024-03-01 00:00:00", 2, 0},
        {"收礼", "丙", "2024-03-31 23:00:00", 4, 0},
        {"收礼", "丁", "2024-04-01 00:00:00", 8, 0},  // midnight after the last day
        {"收礼", "戊", "2024-04-01 00:00:01", 16, 0},
    });
    struct Case {
        QDate from, to;
        QStringList people;
    };
    // The upper end reaches midnight after the last day and no further: with 31 March as the end,
    // 丁 at 2024-04-01 00:00:00 is in and 戊 one second later is out. 丁 is therefore listed for
    // March and again for 1 April alone. In the same way 29 February brings in 乙, stored at
    // midnight on 1 March. The names are expected in the order of their character codes, which is
    // why 丁 precedes 丙 and 乙.
    const Case cases[] = {
        {{2024, 3, 1}, {2024, 3, 31}, {"丁", "丙", "乙"}},
        {{2024, 3, 2}, {2024, 3, 31}, {"丁", "丙"}},
        {{2024, 2, 29}, {2024, 2, 29}, {"乙", "甲"}},
        {{2024, 4, 1}, {2024, 4, 1}, {"丁", "戊"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        form.from = c.from;
        form.to = c.to;
        ASSERT_TRUE(query_gift_balance(form));
        EXPECT_EQ(names(), c.people);
    }
    // Leaves the last period, a single day, and must bring back all five persons.
    ASSERT_TRUE(query_all_gifts(form));
    EXPECT_EQ(form.people.size(), 5u);
    EXPECT_TRUE(messages.shown.empty());

    // A period that ends before it starts is refused, and the lists stay as they were.
    form.from = QDate(2024, 4, 2);
    form.to = QDate(2024, 4, 1);
    // The refusal has to come before anything in the form is changed. all_time is still true from
    // query_all_gifts above, and a query that set it first and checked the dates afterwards would
    // fail the next checks.
    EXPECT_FALSE(query_gift_balance(form));
    EXPECT_EQ(messages.last(), "开始日期不能晚于结束日期！");
    EXPECT_TRUE(form.all_time);
    EXPECT_EQ(form.people.size(), 5u);
}

TEST_F(GiftBalanceTest, GiftsToReturnAreThoseWithNothingGivenOnTheDayOrLater) {
    struct Case {
        const char* what;
        std::vector<Gift> gifts;
        QStringList owed;
    };
    // A received gift counts as returned once something was given to the same person on its day or
    // later, in a book that is viewed. Days are compared, not times: a gift given at 08:00 covers
    // one received at 18:00 that day. In the fourth case the return of June 2023 covers the gift
    // of May 2023 but not that of January 2024, so one line stays. The last case also shows that a
    // gift in 邻 is owed like one in 家.
    const Case cases[] = {
        {"returned later",
         {{"收礼", "张三", "2024-01-10 10:00:00", 200, 0},
          {"送礼", "张三", "2024-02-01 10:00:00", 200, 0}},
         {}},
        {"returned before it was received: still owed",
         {{"送礼", "张三", "2023-12-01 10:00:00", 200, 0},
          {"收礼", "张三", "2024-01-10 10:00:00", 200, 0}},
         {"张三 2024年1月10日"}},
        {"returned the same day, even earlier that day",
         {{"收礼", "张三", "2024-01-10 18:00:00", 200, 0},
          {"送礼", "张三", "2024-01-10 08:00:00", 200, 0}},
         {}},
        {"a return covers what came before it only",
         {{"收礼", "张三", "2023-05-01 10:00:00", 100, 0},
          {"送礼", "张三", "2023-06-01 10:00:00", 100, 0},
          {"收礼", "张三", "2024-01-10 10:00:00", 0, 300}},
         {"张三 2024年1月10日"}},
        {"given to the same name written with a blank",
         {{"收礼", "张三", "2024-01-10 10:00:00", 200, 0},
          {"送礼", "张 三", "2024-03-01 10:00:00", 200, 0}},
         {}},
        {"given to someone else, or from a book not viewed",
         {{"收礼", "张三", "2024-01-10 10:00:00", 200, 0},
          {"送礼", "李四", "2024-03-01 10:00:00", 200, 0},
          {"送礼", "张三", "2024-03-01 10:00:00", 200, 0, "外"}},
         {"张三 2024年1月10日"}},
        {"oldest first, whoever it was from",
         {{"收礼", "李四", "2024-02-10 10:00:00", 200, 0},
          {"收礼", "张三", "2023-01-10 10:00:00", 200, 0},
          {"收礼", "赵六", "2023-08-10 10:00:00", 200, 0, "邻"}},
         {"张三 2023年1月10日", "赵六 2023年8月10日", "李四 2024年2月10日"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(c.gifts);
        // The form still holds the list of the previous case, so the cases expecting nothing also
        // check that a refresh empties it.
        ASSERT_TRUE(refresh_gift_balance(form));
        EXPECT_EQ(owed_texts(), c.owed);
    }
}

TEST_F(GiftBalanceTest, GiftsToReturnInAPeriodStillSeeReturnsAfterIt) {
    // The period chooses which received gifts are listed, while the search for a return looks past
    // its end. 张三 received in March and was given something in June, so no line remains for him,
    // although 200 given is less than the 200 in cash and 300 in value received: amounts are not
    // compared.
    put({{"收礼", "张三", "2024-03-10 10:00:00", 200, 300},
         {"收礼", "李四", "2024-03-12 10:00:00", 50, 0},
         {"收礼", "王五", "2024-02-12 10:00:00", 80, 0},
         {"送礼", "张三", "2024-06-01 10:00:00", 200, 0}});
    form.from = QDate(2024, 3, 1);
    form.to = QDate(2024, 3, 31);
    // 李四 alone is left with 50 yuan. 王五 has not been given anything either, but his gift is from
    // February and shows up only once all time is listed, where the cash becomes 80 + 50 = 130.
    ASSERT_TRUE(query_gift_balance(form));
    EXPECT_EQ(owed_texts(), QStringList{"李四 2024年3月12日"});
    EXPECT_EQ(form.owed_line, "待回礼：1笔，礼金50元，礼品价值0元。");
    ASSERT_TRUE(query_all_gifts(form));
    EXPECT_EQ(owed_texts(), (QStringList{"王五 2024年2月12日", "李四 2024年3月12日"}));
    EXPECT_EQ(form.owed_line, "待回礼：2笔，礼金130元，礼品价值0元。");
    // The cells are person, day, occasion, cash, present, value and relationship.
    EXPECT_EQ(form.owed[0].cells(),
              (QStringList{"王五", "2024年2月12日", "结婚", "80", "礼品", "0", "朋友"}));
}

TEST_F(GiftBalanceTest, TotalsEqualTheGiftRegistersTotalsLine) {
    put({
        {"收礼", "张三", "2024-03-01 00:00:00", 200.5, 300},
        {"送礼", "张三", "2024-03-15 12:00:00", 100, 50.25},
        {"送礼", "李四", "2024-03-20 00:00:00", 0, 88},
        {"收礼", "王 五", "2024-04-01 00:00:00", 66, 6},  // midnight after 3月31日
        {"收礼", "王五", "2024-04-02 00:00:00", 1, 1},
        {"收礼", "赵六", "2024-02-28 00:00:00", 5, 0, "邻"},
        {"其它", "孙七", "2024-03-05 00:00:00", 9, 3},  // not 收礼: the register counts it given
        {"收礼", "周八", "2024-03-05 00:00:00", 1000, 1000, "外"},
    });
    // The register is filled from the same rows as the balance and serves as the expected value,
    // so the wording and the sums of its line are not repeated here.
    GiftListForm gifts;
    EXPECT_TRUE(load_gift_list(gifts, QDate(2024, 3, 31)));
    struct Case {
        bool all_time;
        QDate from, to;
        int people;
    };
    // The last number is how many persons have a line. All time gives five, as 周八 is only in 外.
    // March gives four: 赵六 drops out, while 王五 stays through the gift at midnight on 1 April. From
    // 1 February to 10 March there are three: 张三, 赵六 and 孙七.
    const Case cases[] = {
        {true, {}, {}, 5},
        {false, {2024, 3, 1}, {2024, 3, 31}, 4},
        {false, {2024, 2, 1}, {2024, 3, 10}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.all_time ? "all" : c.from.toString(Qt::ISODate).toStdString());
        // Both forms must be asked for the same days, since the text before the hyphen names the
        // period and is compared too.
        gifts.query = c.all_time ? GiftQuery::All : GiftQuery::DateRange;
        gifts.from = c.from;
        gifts.to = c.to;
        ASSERT_TRUE(refresh_gift_list(gifts));
        form.from = c.from;
        form.to = c.to;
        ASSERT_TRUE(c.all_time ? query_all_gifts(form) : query_gift_balance(form));
        // The balance line is the register's line with the number of persons added at its end.
        EXPECT_EQ(form.totals_line, gifts.totals_line + QStringLiteral("往来%1人。").arg(c.people));
        // The totals are those of the persons' lines.
        GiftSums sum;
        for (const PersonBalance& p : form.people) sum += p.sums;
        // Formatting both sums with the same heading compares the four amounts in one go and
        // prints them readably when they differ.
        EXPECT_EQ(gift_totals_line(QStringLiteral("所有"), sum),
                  gift_totals_line(QStringLiteral("所有"), form.totals));
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(GiftBalanceTest, SortsByAnyColumnDescendingFirst) {
    put({
        {"收礼", "乙", "2024-01-01 00:00:00", 300, 0},
        {"送礼", "甲", "2024-03-01 00:00:00", 100, 0},
        {"收礼", "甲", "2024-02-01 00:00:00", 10, 0},
        {"收礼", "丙", "2023-01-01 00:00:00", 0, 500},
    });
    ASSERT_TRUE(refresh_gift_balance(form));
    EXPECT_EQ(names(), (QStringList{"丙", "乙", "甲"}));  // by name while unsorted
    struct Case {
        int column;
        QStringList order;
        const char* header;
    };
    // The cases are successive clicks on one form, so their order counts: the same column again
    // flips the arrow, another column starts descending. The differences are 丙 500, 乙 300 and 甲 10
    // - 100 = -90. Where values tie, as 丙 and 乙 do with nothing given (column 3) and one gift each
    // (column 6), the order by name stays, even in a descending sort.
    const Case cases[] = {
        {1, {"乙", "甲", "丙"}, "收礼金 ↓"},     {1, {"丙", "甲", "乙"}, "收礼金 ↑"},
        {2, {"丙", "乙", "甲"}, "收礼品价值 ↓"}, {3, {"甲", "丙", "乙"}, "送礼金 ↓"},
        {5, {"丙", "乙", "甲"}, "差额 ↓"},       {5, {"甲", "乙", "丙"}, "差额 ↑"},
        {6, {"甲", "丙", "乙"}, "往来次数 ↓"},   {7, {"甲", "乙", "丙"}, "最近往来 ↓"},
        {0, {"甲", "乙", "丙"}, "姓名 ↓"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_TRUE(sort_gift_balance_by(form, c.column));
        EXPECT_EQ(names(), c.order);
        EXPECT_EQ(form.headers[c.column], c.header);
    }
}

// The date boxes (form.from, form.to) always show the days listed: all time shows the first
// and the last gift of the visible books, so "查询" on unchanged boxes and a header click
// change no row and no sum.
TEST_F(GiftBalanceTest, TheDateBoxesShowTheListedDays) {
    struct Case {
        const char* name;
        std::vector<Gift> gifts;
        QDate today, from, to;
    };
    // The first box gets the day of the earliest visible gift, and the second the later of today
    // and the latest gift. In the first case the 2020 gift belongs to 外 and does not pull the
    // start back, and the end is today, 1 June, as the last gift was in February. In the second a
    // gift in September lies after today and moves the end to 9 September. With no gifts both
    // boxes show today.
    const Case cases[] = {
        {"gifts before today",
         {{"收礼", "甲", "2022-05-03 10:00:00", 100, 0},
          {"送礼", "乙", "2024-02-01 00:00:00", 50, 20, "邻"},
          {"收礼", "丙", "2020-01-01 00:00:00", 70, 0, "外"}},  // a book not viewed
         QDate(2024, 6, 1),
         QDate(2022, 5, 3),
         QDate(2024, 6, 1)},
        {"a gift after today",
         {{"收礼", "甲", "2024-05-01 00:00:00", 100, 0},
          {"送礼", "甲", "2024-09-09 23:00:00", 30, 0}},
         QDate(2024, 6, 1),
         QDate(2024, 5, 1),
         QDate(2024, 9, 9)},
        {"no gifts", {}, QDate(2024, 6, 1), QDate(2024, 6, 1), QDate(2024, 6, 1)},
    };
    // Puts the four amounts and the two list lengths into one value to compare. The casts are
    // there because braces refuse a narrowing conversion from an unsigned size.
    auto sums = [](const GiftBalanceForm& f) {
        return std::vector<qint64>{f.totals.received_cash,  f.totals.received_value,
                                   f.totals.given_cash,     f.totals.given_value,
                                   qint64(f.people.size()), qint64(f.owed.size())};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(c.gifts);
        // Drops the days, sorting and lists of the previous case, so the load below fills an empty
        // form.
        form = {};
        EXPECT_TRUE(load_gift_balance(form, c.today));
        EXPECT_EQ(form.from, c.from);
        EXPECT_EQ(form.to, c.to);
        const auto all = sums(form);
        const QStringList people = names();
        // Queries with the days the load put there. In the second case the last gift is at 23:00
        // on the end day, so an end read as the start of that day would lose it.
        ASSERT_TRUE(query_gift_balance(form));
        EXPECT_EQ(sums(form), all);
        EXPECT_EQ(names(), people);
        EXPECT_TRUE(sort_gift_balance_by(form, 1));
        EXPECT_EQ(sums(form), all);
        EXPECT_EQ(form.from, c.from);
        EXPECT_EQ(form.to, c.to);
        ASSERT_TRUE(query_all_gifts(form));
        EXPECT_EQ(sums(form), all);
        EXPECT_EQ(form.from, c.from);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(GiftBalanceTest, HistoryListsEveryGiftWithThePersonByDate) {
    put({
        {"送礼", "张三", "2024-02-03 09:00:00", 100, 50, "家", "生日"},
        {"收礼", "张 三", "2023-05-01 10:00:00", 200, 300},
        {"收礼", "张三", "2023-09-01 10:00:00", 20.5, 0, "邻", "乔迁"},
        {"收礼", "张三丰", "2023-06-01 10:00:00", 1, 0},
        {"收礼", "张三", "2023-07-01 10:00:00", 1, 0, "外"},
    });
    // The history takes names that are equal once blanks are removed: 张 三 belongs to it, 张三丰 does
    // not, and the row in 外 stays out. The oldest gift comes first, whatever the order of
    // insertion.
    ASSERT_TRUE(load_gift_history(form, QStringLiteral("张三")));
    QStringList seen;
    for (const GiftRow& g : form.history)
        seen << date_text(g.date.date()) + ' ' + g.direction + ' ' + g.type;
    EXPECT_EQ(seen, (QStringList{"2023年5月1日 收礼 结婚", "2023年9月1日 收礼 乔迁",
                                 "2024年2月3日 送礼 生日"}));
    // The list's cells: amounts as the program writes numbers, the date without the time.
    ASSERT_EQ(form.history.size(), 3u);
    EXPECT_EQ(form.history_cells(1),
              (QStringList{"2023年9月1日", "收礼", "乔迁", "20.5", "礼品", "0", ""}));
    EXPECT_EQ(form.history_cells(2),
              (QStringList{"2024年2月3日", "送礼", "生日", "100", "礼品", "50", ""}));
    // Received cash is 200 + 20.5 = 220.5, and the balance is 220.5 - 100 + 300 - 50 = 370.5.
    EXPECT_EQ(form.history_line,
              "张三往来明细-总收礼：220.5元，总送礼：100元。总收礼品价值：300元，总送礼品价值："
              "50元。品迭：370.5元。");
}

// Read again after another copy's commit: the period asked for and the person whose history
// is shown stay, and both show the new gift.
TEST_F(GiftBalanceTest, ReadingAgainKeepsThePeriodAndTheHistoryShown) {
    put({{"收礼", "张三", "2024-02-03 09:00:00", 100, 0},
         {"收礼", "李四", "2024-03-01 09:00:00", 5, 0}});
    ASSERT_TRUE(load_gift_balance(form, QDate(2024, 6, 1)));
    form.all_time = false;
    form.from = QDate(2024, 2, 1);
    form.to = QDate(2024, 2, 29);
    ASSERT_TRUE(query_gift_balance(form));
    // Asked for with a blank in the name, so the later reading has to find the person under the
    // other spelling too.
    ASSERT_TRUE(load_gift_history(form, QStringLiteral("张 三")));
    // Written past the form, as another running copy would do it; the form learns of it only by
    // reading again. The day lies inside the period queried above.
    ASSERT_TRUE(store.execute(
        "insert into lp_quorvindel (lb, xm, name, lc, gj, ttime, qqqq, lp, lpqq, bs) values "
        "('送礼','张三','家','结婚','朋友','2024-02-10 09:00:00',30,'',0,'')"));

    ASSERT_TRUE(reread_gift_balance(form));
    // 李四 has his gift in March, so his name here would mean that the reading fell back to all
    // time.
    EXPECT_EQ(names(), QStringList{"张三"});  // still February
    EXPECT_EQ(form.from, QDate(2024, 2, 1));
    // The gift that was there and the one just inserted.
    EXPECT_EQ(form.history.size(), 2u);
    EXPECT_TRUE(form.history_line.startsWith("张三往来明细"));
}

}  // namespace

/*
 * Checks the gift register: adding, changing, deleting, querying and sorting gifts, the ledger
 * entry kept for each gift added, and the file with the list of gift types. A gift is a row in
 * lp_quorvindel, and its entry is the row in aa_quorvindel whose lpid holds the gift's id; the
 * tests look at both tables, since the two rows must be written, changed and deleted together.
 * Input goes through the form as typed text, and message boxes are caught in messages, where a
 * test can count them and choose the answer to a question. Gifts of a viewed book may be listed
 * and summed but not changed.
 */
#include "gifts/gifts.h"

#include <QDir>
#include <QFile>

#include "book_fixture.h"
#include "gift_fixture.h"
#include "gifts/gift_types.h"
#include "store/settings.h"
#include "store/text.h"

using namespace tw;

namespace {

// The form stands in for the window: tests set its fields and call the same functions a button
// would.
class GiftsTest : public test::SocialFixture {
  protected:
    GiftListForm form;
    int ledger_refreshes = 0;

    // Loads the list with a fixed day as today, then forgets the boxes shown so far, so that a
    // test counts only its own.
    void SetUp() override {
        SocialFixture::SetUp();
        EXPECT_TRUE(load_gift_list(form, QDate(2024, 3, 15)));
        messages.shown.clear();
    }

    // Goes the way of the window's add group, with amounts as text so that wrong input can be
    // passed in as well. A successful add also fills the list and the totals line again, which
    // several tests use without refreshing.
    bool add(const QString& direction, const QString& person, const QString& cash,
             const QString& value, const QString& type = QStringLiteral("结婚"),
             QDateTime date = QDateTime(QDate(2024, 3, 5), QTime(10, 0))) {
        // Starts from empty fields, so nothing typed for an earlier gift, such as a relationship,
        // slips into this one.
        form.add = GiftFields{};
        form.add.direction = direction;
        form.add.person = person;
        form.add.type = type;
        form.add.cash_text = cash;
        form.add.value_text = value;
        form.add.date = date;
        return add_gift(form).ok();
    }
    // A gift of another book, written directly.
    qint64 add_foreign_gift(double cash) {
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // The row gets no ledger entry, and its book 邻 is one that 家 views.
        EXPECT_TRUE(
            store.execute("insert into lp_quorvindel (lb, xm, name, lc, ttime, qqqq, lpqq) values "
                          "('收礼', '王五', '邻', '生日', '2024-03-02 00:00:00', ?, 0)",
                          {to_currency(cash)}));
        return store.last_insert_id();
    }
    // Turns an id into the row number that modify_gift and delete_gifts take. The result is -1
    // when the gift is not listed, and it holds only until the list is filled again.
    int row_of(qint64 id) {
        for (size_t i = 0; i < form.rows.size(); ++i)
            if (form.rows[i].id == id) return int(i);
        return -1;
    }
    QStringList types_in_file() {
        QStringList types;
        EXPECT_TRUE(read_gift_types(types));
        return types;
    }

    // Relies on new gifts getting the highest id, so call it straight after the add it is meant
    // for.
    qint64 last_gift() { return text("select max(id) from lp_quorvindel").toLongLong(); }
};

TEST_F(GiftsTest, TotalsLineOfOneReceivedAndOneGivenGift) {
    ASSERT_TRUE(add("收礼", "表哥", "200", "300"));
    ASSERT_TRUE(add("送礼", "表姐", "100", ""));
    // The balance is 200 - 100 + 300 - 0 = 400: cash and presents both count, received minus
    // given.
    EXPECT_EQ(form.totals_line,
              "所有-总收礼：200元，总送礼：100元。总收礼品价值：300元，总送礼品价值：0元。"
              "品迭：400元。");
    EXPECT_EQ(messages.last(), "添加成功!");
    EXPECT_EQ(messages.shown.back().title, "恭喜：");

    // With given gifts alone the received sums are zero, and the balance turns negative: 0 - 100.
    form.query = GiftQuery::Given;
    ASSERT_TRUE(refresh_gift_list(form));
    EXPECT_EQ(form.totals_line,
              "送礼-总收礼：0元，总送礼：100元。总收礼品价值：0元，总送礼品价值：0元。"
              "品迭：-100元。");
}

TEST_F(GiftsTest, EachGiftBooksItsLedgerEntry) {
    struct Case {
        const char* direction;
        const char* cash;
        const char* value;
        const char* side;
        double amount;
        // A received gift books its cash alone, 200, and leaves out the present worth 300. A given
        // gift books both, 200 + 300 = 500, because both were paid for. The note repeats the text
        // as typed, while the amount is the number read from it: "50.5元" gives 50.5 but 元元 in the
        // note, and an empty value leaves 礼品元.
        const char* note;
    } cases[] = {
        {"收礼", "200", "300", "收入", 200, "收到表哥送的结婚礼金。"},
        {"送礼", "200", "300", "支出", 500, "送给表哥的结婚礼金200元及礼品300元。"},
        {"送礼", "50.5元", "", "支出", 50.5, "送给表哥的结婚礼金50.5元元及礼品元。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        ASSERT_TRUE(add(c.direction, "表哥", c.cash, c.value));
        const qint64 gift = last_gift();
        // lpid is compared as text, hence the id passed as a string. The gifts of earlier cases
        // are still in the table, so the entry is looked up by gift.
        Query q(store, "select fl, lc, qqqq, bs, name, ttime from aa_quorvindel where lpid=?",
                {QString::number(gift)});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text(0), c.side);
        EXPECT_EQ(q.text(1), c.direction);
        EXPECT_DOUBLE_EQ(q.real(2), c.amount);
        EXPECT_EQ(q.text(3), c.note);
        EXPECT_EQ(q.text(4), "家");
        EXPECT_EQ(q.text(5), "2024-03-05 10:00:00");
        // There must be exactly one entry per gift.
        EXPECT_FALSE(q.next());
    }
}

// Two copies have the same gift open; the other copy writes or deletes it before this one
// saves. The save is refused, says what the gift holds now, and neither the gift nor its entry
// is written; saving again goes on top.
TEST_F(GiftsTest, ASaveOverAGiftWrittenSinceItWasLoadedIsRefusedUntilConfirmedAgain) {
    // A second connection plays the other copy, so its writes reach the table without this form
    // knowing.
    RecordStore other;
    test::connect_other_copy(other);
    // The gift's person and cash, and its entry's amount.
    auto stored = [&](qint64 gift) {
        Query g(store, "select xm, qqqq from lp_quorvindel where id=?", {gift});
        Query e(store, "select qqqq from aa_quorvindel where lpid=?", {QString::number(gift)});
        QString out = g.next() ? g.text(0) + ' ' + number_text(g.real(1)) : QString("<none>");
        return out + " / " + (e.next() ? number_text(e.real(0)) : QString("<none>"));
    };
    const struct {
        const char* what;
        const char* between;  // the other copy's write; empty: none
        QString told;         // in the refusal; empty: saved at once
    } cases[] = {
        {"nobody in between", "", {}},
        {"the other copy saved it", "update lp_quorvindel set xm='表姐', qqqq=5000000 where id=?",
         "收礼 表姐 结婚"},
        {"the other copy deleted it", "delete from lp_quorvindel where id=?", "该记录已经不存在！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(add("收礼", "表哥", "200", "0"));
        const qint64 gift = last_gift();
        GiftEditForm edit;
        edit.id = gift;
        ASSERT_TRUE(load_gift_for_edit(edit));
        if (*c.between) {
            ASSERT_TRUE(other.execute(QString::fromUtf8(c.between), {gift}));
        }
        // Taken after the other copy's write, as this is the state a refused save must leave.
        const QString between = stored(gift);
        messages.shown.clear();
        edit.fields.cash_text = "250";
        const Result saved = save_gift_changes(edit);
        // One box in each case, be it the success or the refusal.
        ASSERT_EQ(messages.shown.size(), 1u) << messages.texts().join('|').toStdString();
        if (c.told.isEmpty()) {
            ASSERT_TRUE(saved);
            EXPECT_EQ(stored(gift), "表哥 250 / 250");
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(messages.shown[0].title, "错误");
        EXPECT_TRUE(messages.last().contains(c.told)) << messages.last().toStdString();
        EXPECT_EQ(stored(gift), between) << "the refused save wrote the gift or its entry";
        // A deleted gift has nothing left to save over, so the second attempt is made only for a
        // changed one.
        if (c.told.startsWith("该记录")) continue;

        messages.shown.clear();
        // After the refusal the form knows the newer state, so the same save goes through. Its
        // person field still holds 表哥 from loading, and that replaces the other copy's 表姐 together
        // with the cash.
        ASSERT_TRUE(save_gift_changes(edit)) << messages.last().toStdString();
        EXPECT_EQ(messages.texts(), QStringList{"修改成功!"});
        EXPECT_EQ(stored(gift), "表哥 250 / 250") << "the typed values go on top";
    }
}

TEST_F(GiftsTest, ModifyingAGiftMovesItsEntryToTheOtherSide) {
    ASSERT_TRUE(add("收礼", "表哥", "200", "300"));
    const qint64 gift = last_gift();
    GiftEditForm edit;
    // Returns the id to open in the edit window, or 0 when the gift may not be changed.
    edit.id = modify_gift(form, row_of(gift));
    ASSERT_EQ(edit.id, gift);
    ASSERT_TRUE(load_gift_for_edit(edit));
    EXPECT_EQ(edit.fields.direction, "收礼");
    EXPECT_EQ(edit.fields.type, "结婚");
    EXPECT_EQ(edit.fields.cash_text, "200");
    edit.fields.direction = "送礼";
    edit.fields.cash_text = "150";
    edit.fields.value_text = "50";
    edit.fields.person = "表哥";
    edit.fields.date = QDateTime(QDate(2024, 4, 1), QTime(9, 0));
    ASSERT_TRUE(save_gift_changes(edit));
    EXPECT_EQ(messages.last(), "修改成功!");

    EXPECT_EQ(text("select lb from lp_quorvindel where id=?", {gift}), "送礼");
    Query q(store, "select fl, lc, qqqq, bs, ttime from aa_quorvindel where lpid=?",
            {QString::number(gift)});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), "支出");
    EXPECT_EQ(q.text(1), "送礼");
    // 150 + 50, since the gift is now a given one and its present counts. The entry held 200
    // before as well, so it is the side, the note and the date that show it was rewritten.
    EXPECT_DOUBLE_EQ(q.real(2), 200);
    EXPECT_EQ(q.text(3), "送给表哥的结婚礼金150元及礼品50元。");
    EXPECT_EQ(q.text(4), "2024-04-01 09:00:00");
    EXPECT_FALSE(q.next());
    // The entry was changed or replaced, not joined by a second one.
    EXPECT_EQ(count("select count(*) from aa_quorvindel"), 1);
}

TEST_F(GiftsTest, DeletingGiftsDeletesExactlyTheirEntries) {
    for (const char* name : {"甲", "乙", "丙", "丁"}) ASSERT_TRUE(add("收礼", name, "10", ""));
    // An ordinary expense with no gift behind it, which deleting gifts must leave alone.
    ASSERT_TRUE(
        store.execute("insert into aa_quorvindel (fl, qqqq, lc, name, ttime) values "
                      "('支出', 30000, '餐饮', '家', '2024-03-05 00:00:00')"));
    ASSERT_TRUE(refresh_gift_list(form));
    ASSERT_EQ(form.rows.size(), 4u);
    // Read from the list and not assumed, because the four gifts have the same date and the test
    // does not depend on which one stands in row 1.
    const qint64 kept = form.rows[1].id;
    messages.shown.clear();
    ASSERT_TRUE(delete_gifts(form, {0, 2, 3}));
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].text,
              "确定要删除选中的 3 条礼金记录吗？删除的内容会放入回收站，可以还原。");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(count("select count(*) from lp_quorvindel"), 1);
    EXPECT_EQ(count("select count(*) from lp_quorvindel where id=?", {kept}), 1);
    EXPECT_EQ(count("select count(*) from aa_quorvindel where lpid=?", {QString::number(kept)}), 1);
    EXPECT_EQ(count("select count(*) from aa_quorvindel where lc='餐饮'"), 1);
    // The entry of the gift that was kept, and the meal.
    EXPECT_EQ(count("select count(*) from aa_quorvindel"), 2);
    ASSERT_EQ(form.rows.size(), 1u);

    // Answers the question with no, so the one gift left must survive.
    messages.answer = false;
    EXPECT_FALSE(delete_gifts(form, {0}));
    EXPECT_EQ(count("select count(*) from lp_quorvindel"), 1);
    // An empty selection gets a message of its own instead of a question.
    EXPECT_FALSE(delete_gifts(form, {}));
    EXPECT_EQ(messages.last(), "最少要选择1个记录才能删除！");
}

// The list was refilled after the rows were selected: indexes past it are left out.
TEST_F(GiftsTest, ASelectionThatOutlivedTheListDeletesOnlyRowsStillListed) {
    for (const char* name : {"甲", "乙"}) ASSERT_TRUE(add("收礼", name, "10", ""));
    ASSERT_TRUE(refresh_gift_list(form));
    const qint64 kept = form.rows[1].id;
    // Row 0 is still in the list, while the other two lie past its end and before its start. They
    // are skipped without spoiling the deletion of the valid one.
    ASSERT_TRUE(delete_gifts(form, {0, 5000000, -1}));
    EXPECT_EQ(count("select count(*) from lp_quorvindel"), 1);
    EXPECT_EQ(count("select count(*) from lp_quorvindel where id=?", {kept}), 1);
    EXPECT_EQ(count("select count(*) from aa_quorvindel"), 1);
}

TEST_F(GiftsTest, GiftsOfAViewedBookAreListedAndSummedButNeverChanged) {
    ASSERT_TRUE(add("收礼", "表哥", "200", ""));
    const qint64 foreign = add_foreign_gift(80);
    ASSERT_TRUE(refresh_gift_list(form));
    ASSERT_EQ(form.rows.size(), 2u);
    // 200 of the own book and 80 of the viewed one.
    EXPECT_TRUE(form.totals_line.startsWith("所有-总收礼：280元"));

    messages.shown.clear();
    // Refused with a message; 0 tells the window not to open the editor.
    EXPECT_EQ(modify_gift(form, row_of(foreign)), 0);
    EXPECT_EQ(messages.shown.back().title, "错误");
    // One gift of another book in the selection refuses the whole deletion, the own gift included,
    // and before the question is asked.
    EXPECT_FALSE(delete_gifts(form, {0, 1}));
    EXPECT_TRUE(messages.asked.empty());
    // The edit window reached with the id anyway refuses too.
    GiftEditForm edit;
    edit.id = foreign;
    ASSERT_TRUE(load_gift_for_edit(edit));
    // Type and person are filled in, so an empty field is not what stops the save.
    edit.fields.type = "生日";
    edit.fields.person = "王五";
    EXPECT_FALSE(save_gift_changes(edit));
    EXPECT_EQ(count("select count(*) from lp_quorvindel"), 2);
    EXPECT_EQ(text("select name from lp_quorvindel where id=?", {foreign}), "邻");
    // 80 yuan in the stored unit, which is what add_foreign_gift wrote.
    EXPECT_EQ(text("select qqqq from lp_quorvindel where id=?", {foreign}), "800000");
    for (const auto& m : messages.shown) EXPECT_NE(m.text, "修改成功!");
}

TEST_F(GiftsTest, BadInputIsRefusedAndNothingStored) {
    struct Case {
        const char* type;
        QString person;
        const char* cash;
        const char* value;
        // Each case has one thing wrong with it and expects one message about just that. The last
        // name has 300 characters against the limit of 255 and is turned down when it is to be
        // stored, hence the different wording.
        const char* message;
    } cases[] = {
        {"", "表哥", "1", "", "类型不能为空"},
        {"结婚", "", "1", "", "姓名还未输入呢!"},
        {"结婚", "表哥", "abc", "", "“礼金”里的“abc”不是数字或算式！"},
        {"结婚", "表哥", "1", "一百", "“礼品价值”里的“一百”不是数字或算式！"},
        {"结婚", QString(300, u'名'), "1", "", "添加失败！\n原因：内容太长：最多255个字符。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        messages.shown.clear();
        EXPECT_FALSE(add("收礼", c.person, c.cash, c.value, c.type));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].title, "错误");
    }
    // Neither the gift nor an entry may be left behind by a refused add.
    EXPECT_EQ(count("select count(*) from lp_quorvindel"), 0);
    EXPECT_EQ(count("select count(*) from aa_quorvindel"), 0);
}

TEST_F(GiftsTest, AGiftWhoseEntryCannotBeStoredIsNotStoredEither) {
    // Each amount fits a money column; their sum, the entry of a given gift, does not.
    EXPECT_FALSE(add("送礼", "表哥", "800000000000000", "800000000000000"));
    // 800000000000000 is below the maximum of 900000000000000, but the entry would need twice
    // that, 1600000000000000. The gift alone could be stored, so this shows that the two rows
    // stand or fall together.
    EXPECT_EQ(messages.last(), "金额超出范围（最大900000000000000）。");
    EXPECT_EQ(messages.shown.back().title, "错误");
    EXPECT_EQ(count("select count(*) from lp_quorvindel"), 0);
    EXPECT_EQ(count("select count(*) from aa_quorvindel"), 0);
}

TEST_F(GiftsTest, AddingWhenTheDataFileCannotBeOpenedSaysSo) {
    if (test::on_server()) GTEST_SKIP() << "a data file that cannot be opened";
    // Lets go of the open connections, so that the add has to open the data file anew and meets
    // the wrong password.
    RecordStore::release_all();
    qputenv("TALLOWICK_DB_PASSWORD", "wrong");
    const bool added = add("收礼", "表哥", "200", "");
    // Put back before any check, so that a failing one can't leave the wrong password to the tests
    // that follow.
    qunsetenv("TALLOWICK_DB_PASSWORD");
    EXPECT_FALSE(added);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].text.startsWith("打开数据库出错！请联系管理员：Orvel。"));
    // Starts over with the usual password in order to look into the table.
    RecordStore::release_all();
    ASSERT_TRUE(store.connect());
    EXPECT_EQ(count("select count(*) from lp_quorvindel"), 0);
}

TEST_F(GiftsTest, QueriesByDirectionDateRangeAndName) {
    // The dates sit around the ends of March. 表姐 at midnight on the 1st is in; O"Neil at midnight
    // on 1 April still counts, and 100%满意 one minute later does not. The names carry quotes, a
    // percent sign and an underscore, which mean something in SQL or in a LIKE pattern.
    ASSERT_TRUE(add("收礼", "表哥", "1", "", "结婚", QDateTime(QDate(2024, 2, 29), QTime(23, 0))));
    ASSERT_TRUE(add("送礼", "表姐", "2", "", "结婚", QDateTime(QDate(2024, 3, 1), QTime(0, 0))));
    ASSERT_TRUE(add("收礼", "O\"Neil", "3", "", "结婚", QDateTime(QDate(2024, 4, 1), QTime(0, 0))));
    ASSERT_TRUE(
        add("收礼", "100%满意", "4", "", "结婚", QDateTime(QDate(2024, 4, 1), QTime(0, 1))));
    ASSERT_TRUE(
        add("收礼", "O'Hara_1", "5", "", "结婚", QDateTime(QDate(2024, 4, 2), QTime(8, 0))));
    // Sorted here, so the cases check which gifts are listed and not their order.
    auto names = [&] {
        QStringList out;
        for (const GiftRow& r : form.rows) out << r.person;
        out.sort();
        return out.join(',');
    };
    struct Case {
        GiftQuery query;
        const char* search;
        const char* names;
        const char* description;
    } cases[] = {
        {GiftQuery::Received, "", "100%满意,O\"Neil,O'Hara_1,表哥", "收礼"},
        {GiftQuery::Given, "", "表姐", "送礼"},
        {GiftQuery::DateRange, "", "O\"Neil,表姐", "2024年3月1日到2024年3月31日"},
        {GiftQuery::NameSearch, "表", "表哥,表姐", "查询姓名或姓名关键字为：表"},
        {GiftQuery::NameSearch, "%", "100%满意", "查询姓名或姓名关键字为：%"},
        {GiftQuery::NameSearch, "\"", "O\"Neil", "查询姓名或姓名关键字为：\""},
        {GiftQuery::NameSearch, "'H", "O'Hara_1", "查询姓名或姓名关键字为：'H"},
        {GiftQuery::NameSearch, "_", "O'Hara_1", "查询姓名或姓名关键字为：_"},
        {GiftQuery::NameSearch, "o", "O\"Neil,O'Hara_1", "查询姓名或姓名关键字为：o"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        // Set again for each case, because a refresh outside the date query overwrites both boxes
        // with the span of the gifts.
        form.from = QDate(2024, 3, 1);  // the boxes, as the window copies them out
        form.to = QDate(2024, 3, 31);
        form.query = c.query;
        form.search_text = c.search;
        ASSERT_TRUE(refresh_gift_list(form));
        EXPECT_EQ(names(), c.names);
        EXPECT_TRUE(form.totals_line.startsWith(QString(c.description) + "-总收礼："));
    }
}

// Outside the date query the date boxes show the days of every gift of the visible books, so
// the date query on unchanged boxes and a header click list the same gifts with the same sums.
TEST_F(GiftsTest, TheDateBoxesShowTheListedDays) {
    ASSERT_TRUE(add("收礼", "表哥", "1", "", "结婚", QDateTime(QDate(2024, 2, 29), QTime(23, 0))));
    ASSERT_TRUE(add("送礼", "表姐", "2", "", "结婚", QDateTime(QDate(2024, 4, 2), QTime(8, 0))));
    add_foreign_gift(7);  // 邻, viewed: 2024-03-02
    // Leaves out the text before the hyphen, which names the query and differs between all gifts
    // and a date range even if the gifts are the same.
    auto seen = [&] {
        QStringList out;
        for (const GiftRow& r : form.rows) out << r.person;
        out.sort();
        const QString totals = form.totals_line.mid(form.totals_line.indexOf('-'));
        return out.join(',') + ' ' + totals;
    };
    EXPECT_TRUE(load_gift_list(form, QDate(2024, 3, 15)));
    // From the earliest gift to the latest one, which lies after the given today of 15 March.
    EXPECT_EQ(form.from, QDate(2024, 2, 29));
    EXPECT_EQ(form.to, QDate(2024, 4, 2));
    EXPECT_TRUE(form.totals_line.startsWith("所有-"));
    const QString all = seen();
    EXPECT_TRUE(sort_gifts_by(form, 6));
    EXPECT_EQ(seen(), all);
    EXPECT_EQ(form.from, QDate(2024, 2, 29));
    form.query = GiftQuery::DateRange;
    ASSERT_TRUE(refresh_gift_list(form));
    EXPECT_EQ(seen(), all);
    EXPECT_TRUE(form.totals_line.startsWith("2024年2月29日到2024年4月2日-"));
    // The boxes still start on 29 February, although that gift was received and is not in this
    // list: they span the visible gifts, not the rows shown.
    form.query = GiftQuery::Given;
    ASSERT_TRUE(refresh_gift_list(form));
    EXPECT_EQ(form.from, QDate(2024, 2, 29));
    EXPECT_EQ(form.to, QDate(2024, 4, 2));
    // No gift: today.
    ASSERT_TRUE(store.execute("delete from lp_quorvindel"));
    // With the table empty there is no span to show, so both boxes fall back to the day passed in.
    EXPECT_TRUE(load_gift_list(form, QDate(2024, 3, 15)));
    EXPECT_EQ(form.from, QDate(2024, 3, 15));
    EXPECT_EQ(form.to, QDate(2024, 3, 15));
}

TEST_F(GiftsTest, HeaderClicksFlipTheDirectionAndMarkTheTitle) {
    ASSERT_TRUE(add("收礼", "甲", "30", ""));
    ASSERT_TRUE(add("收礼", "乙", "10", ""));
    ASSERT_TRUE(add("收礼", "丙", "20", ""));
    EXPECT_EQ(form.headers, kGiftColumnTitles);
    // The cash column in list order, to follow what each click did.
    auto cash = [&] {
        QStringList out;
        for (const GiftRow& r : form.rows) out << number_text(r.cash);
        return out.join(',');
    };
    EXPECT_TRUE(sort_gifts_by(form, 6));
    EXPECT_EQ(form.headers[6], "礼金 ↓");
    EXPECT_EQ(cash(), "30,20,10");
    EXPECT_TRUE(sort_gifts_by(form, 6));
    EXPECT_EQ(form.headers[6], "礼金 ↑");
    EXPECT_EQ(cash(), "10,20,30");
    EXPECT_TRUE(sort_gifts_by(form, 6));
    EXPECT_EQ(form.headers[6], "礼金 ↓");
    // Another column starts descending again and takes the arrow away from the one before.
    EXPECT_TRUE(sort_gifts_by(form, 2));
    EXPECT_EQ(form.headers[2], "姓名 ↓");
    EXPECT_EQ(form.headers[6], "礼金");
    // Opening the window again starts from column 0, descending.
    EXPECT_TRUE(load_gift_list(form, QDate(2024, 3, 15)));
    // The sort is kept in the application's state and not in the form, so without this reset a
    // reopened window would take over the last click.
    EXPECT_EQ(app_state().gift_sort.column, 0);
    EXPECT_FALSE(app_state().gift_sort.ascending);
}

TEST_F(GiftsTest, EditWindowOffersItsSixTypesAndOwnContactsOnly) {
    add_contact("表哥", "男", "亲戚");
    add_contact("王五", "男", "邻居", "邻");
    ASSERT_TRUE(refresh_gift_list(form));
    // The add group offers contacts of both visible books, while the edit window below offers
    // those of the own book.
    EXPECT_EQ(form.names, QStringList({"表哥", "王五"}));
    ASSERT_TRUE(add("收礼", "表哥", "10", "", "满月"));
    GiftEditForm edit;
    edit.id = modify_gift(form, 0);
    ASSERT_NE(edit.id, 0);
    ASSERT_TRUE(load_gift_for_edit(edit));
    // The edit window has a fixed choice of types. The stored 满月 is not among them, so the field
    // comes up empty, and saving is refused until a type is chosen.
    EXPECT_EQ(edit.types, kGiftEditTypes);
    EXPECT_EQ(edit.names, QStringList({"表哥"}));
    EXPECT_EQ(edit.fields.type, "");
    EXPECT_EQ(edit.fields.person, "表哥");
    EXPECT_FALSE(save_gift_changes(edit));
    EXPECT_EQ(messages.last(), "类型不能为空");
}

TEST_F(GiftsTest, EditingKeepsTheStoredNameWhenItIsNoLongerAContact) {
    const qint64 cousin = add_contact("表哥", "男", "亲戚");
    add_contact("王五", "男", "邻居");
    // Typed in the add group; a contact deleted since; a name that begins another contact's.
    for (const char* name : {"路人甲", "表哥", "王"}) {
        ASSERT_TRUE(add("收礼", name, "10", ""));
        const qint64 gift = last_gift();
        // Made a QString because comparing two char pointers would compare addresses, not text.
        if (QString(name) == "表哥") {
            ASSERT_TRUE(store.execute("delete from txl_quorvindel where id=?", {cousin}));
        }
        GiftEditForm edit;
        edit.id = gift;
        ASSERT_TRUE(load_gift_for_edit(edit));
        EXPECT_EQ(edit.fields.person, name);
        // Chosen again so that the save depends on the name alone.
        edit.fields.type = "结婚";
        edit.fields.cash_text = "20";
        ASSERT_TRUE(save_gift_changes(edit)) << messages.last().toStdString();
        EXPECT_EQ(text("select xm from lp_quorvindel where id=?", {gift}), name);
        EXPECT_EQ(count("select count(*) from lp_quorvindel where id=? and qqqq=?",
                        {gift, to_currency(20)}),
                  1);
    }
}

TEST_F(GiftsTest, ChoosingANameLooksUpItsRelationshipInTheVisibleBooks) {
    add_contact("王五", "男", "邻居", "邻");
    add_contact("O\"Neil", "男", "同事");
    GiftFields f;
    // The same fields are used for all three names, so 无名, who is no contact, also shows that the
    // relationship of the name before is cleared. The choice then holds a single empty item.
    for (auto [name, relationship] :
         {std::pair{"王五", "邻居"}, std::pair{"O\"Neil", "同事"}, std::pair{"无名", ""}}) {
        f.person = name;
        ASSERT_TRUE(choose_gift_person(f));
        EXPECT_EQ(f.relationship, relationship);
        EXPECT_EQ(f.relationship_items, QStringList{relationship});
    }
}

TEST_F(GiftsTest, TypeListFileIsReadForgivingly) {
    const QString path = run_path("lb.txt");
    EXPECT_EQ(types_in_file(), QStringList({"结婚", "生日", "升职"}));  // made by the window
    // The file that was made is GBK with CR LF between the types and none after the last.
    EXPECT_EQ(to_gbk("结婚\r\n生日\r\n升职"), [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    struct Case {
        QByteArray bytes;
        // Blanks inside and around a type are dropped, the full-width one too, and a bare LF ends
        // a line like CR LF. An empty line in the middle stays as an empty type, while the end of
        // the last line adds none. The byte FF comes to nothing: alone on the first line it leaves
        // an empty type, alone on the last it leaves no line. Text in UTF-8 is recognised and read
        // as well.
        QStringList types;
    } cases[] = {
        {to_gbk("结 婚\r\n 生日 \r\n"), {"结婚", "生日"}},
        {to_gbk("结婚\r\n\r\n生日"), {"结婚", "", "生日"}},
        {to_gbk("结婚\n生日\n"), {"结婚", "生日"}},
        {to_gbk("结婚　满月"), {"结婚满月"}},
        {QByteArray(""), {}},
        {to_gbk("生日\r\n") + QByteArray("\xff"), {"生日"}},
        {QByteArray("\xff\r\n") + to_gbk("生日"), {"", "生日"}},
        {QString("乔迁\r\n生日").toUtf8(), {"乔迁", "生日"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types.join('|').toStdString());
        QFile f(path);
        // Opening for writing alone empties the file, so nothing of a longer earlier case remains
        // behind a shorter one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closed before reading, so that the bytes have left the buffer.
        f.close();
        EXPECT_EQ(types_in_file(), c.types);
    }
    // Given plain line feeds, the file gets CR LF.
    ASSERT_TRUE(write_gift_types("满月\n乔迁\n"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), to_gbk("满月\r\n乔迁\r\n"));
    // GBK has no code for this character, so the text is refused rather than written with a
    // substitute.
    EXPECT_FALSE(write_gift_types("🎂"));
}

TEST_F(GiftsTest, TheTypeWindowShowsPlainLinesAndSaysBesideTheBoxWhyAChangeWasNotSaved) {
    ASSERT_TRUE(write_gift_types("结婚\n生日\n"));
    GiftTypeForm types;
    ASSERT_TRUE(load_gift_types(types));
    EXPECT_EQ(types.text, "结婚\n生日\n");  // CR LF as plain lines

    types.text = "结婚\n🎂";
    // Kept as a value, because its error text has to turn up again in the form's problem line.
    const Result refused = save_gift_types(types);
    EXPECT_FALSE(refused);
    EXPECT_EQ(types.problem, "未能保存：" + refused.error());
    EXPECT_EQ(types_in_file(), QStringList({"结婚", "生日"}));  // the file as it was

    types.text = "结婚\n满月";
    EXPECT_TRUE(save_gift_types(types));
    // A successful save clears the problem left by the refused one.
    EXPECT_TRUE(types.problem.isEmpty());
    EXPECT_EQ(types_in_file(), QStringList({"结婚", "满月"}));
    EXPECT_TRUE(messages.shown.empty());  // no box on a keystroke
}

TEST_F(GiftsTest, ATypeFileThatCannotBeReadIsShownAndTheListStillFills) {
    ASSERT_TRUE(add("收礼", "张三", "200", ""));
    ASSERT_TRUE(QFile::remove(run_path("lb.txt")));
    // A folder of the same name can't be opened as a file, whatever rights the test runs with, and
    // it also keeps the list from being made anew.
    ASSERT_TRUE(QDir().mkdir(run_path("lb.txt")));  // a folder reads as no file
    messages.shown.clear();
    // The types are only an aid for typing: without them the offer is empty and one box says why,
    // but the gifts are listed and the refresh counts as successful.
    EXPECT_TRUE(refresh_gift_list(form));
    EXPECT_TRUE(form.types.isEmpty());
    EXPECT_EQ(form.rows.size(), 1u);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "错误");
    EXPECT_TRUE(messages.shown[0].text.startsWith("礼尚往来类型没有读到。"));
}

}  // namespace

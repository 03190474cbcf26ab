/*
 * Checks settling, cancelling, deleting and splitting pending items by their effect on two tables:
 * dd_quorvindel with the items and aa_quorvindel with the ledger entries. Settling writes an entry
 * whose ddid is the item's id, and cancelling or deleting finds the entry by that link, not by its
 * values. Splitting stores the part as a settled item of its own with its own entry and lowers the
 * original, until a part that leaves nothing settles the original itself. Refused or failed
 * actions are checked by comparing whole-table dumps taken before and after.
 */
#include "pending/settlement.h"

#include <QDateTime>

#include "book_fixture.h"
#include "pending/pending_register.h"
#include "pending/split_settlement.h"
#include "pending_fixture.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/text.h"

using namespace tw;

namespace {

const QDate kToday(2024, 4, 5);
// A fixed time rather than the clock, so stored date texts can be compared exactly. The time of
// day matters: settling stores it, while a split stores midnight of its chosen date.
const QDateTime kNow(kToday, QTime(14, 30, 0));

class SettlementTest : public test::PendingFixture {
  protected:
    PendingRegister form;

    void SetUp() override {
        PendingFixture::SetUp();
        // Settled items must stay listed, or row_of would give -1 for them and cancelling could
        // not be pointed at a row.
        form.query.show_settled = true;
    }
    // The list row of item `id` after a refresh.
    int row_of(qint64 id) {
        for (int r = 0; r < form.list.row_count(); ++r)
            if (form.list.id(r) == id) return r;
        return -1;
    }
    // Refreshes before looking up rows, because an earlier action may have moved or removed them.
    // Tests can therefore name items by id throughout. The order of the ids is kept, which some
    // cases below use.
    std::vector<int> rows_of(std::initializer_list<qint64> ids) {
        EXPECT_TRUE(refresh_pending_list(form, kToday));
        std::vector<int> rows;
        for (qint64 id : ids) rows.push_back(row_of(id));
        return rows;
    }
    // `now` can be set apart from the default so that items can be settled on different days; the
    // list is still drawn as of kToday.
    Result settle(std::initializer_list<qint64> ids, const QDateTime& now = kNow) {
        return settle_items(form, rows_of(ids), now, kToday);
    }
    Result cancel(std::initializer_list<qint64> ids) {
        return cancel_settlement(form, rows_of(ids), kToday);
    }
    Result remove(std::initializer_list<qint64> ids) {
        return delete_pending_items(form, rows_of(ids), kToday);
    }
};

// One selected item is open and one already settled. Only the open one may gain an entry, and the
// settled one keeps its old date.
TEST_F(SettlementTest, SettlingWritesOneLinkedEntryPerUnsettledItem) {
    const qint64 item = add_item(
        {.amount = 50, .category = "工资", .note = "ABC", .reminder = "2024-04-05 00:00:00"});
    const qint64 done = add_item(
        {.kind = "应付", .amount = 8, .settled = "yes", .settled_on = "2024-01-02 09:00:00"});
    ASSERT_TRUE(settle({item, done}));
    EXPECT_EQ(messages.shown.back().text, "结算成功！");
    EXPECT_EQ(messages.shown.back().title, "恭喜");

    ASSERT_EQ(count("aa_quorvindel"), 1);
    Query q(store, "select fl,qqqq,lc,bs,name,ttime,ddid,lpid from aa_quorvindel");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), "收入");
    EXPECT_EQ(q.real(1), 50);
    EXPECT_EQ(q.text(2), "工资");
    EXPECT_EQ(q.text(3), "ABC");  // no payment marker: cash, no account moves
    EXPECT_EQ(q.text(4), "家");
    EXPECT_EQ(q.text(5), "2024-04-05 14:30:00");
    EXPECT_EQ(q.integer(6), item);
    // The link to the item is set, while lpid stays null on an entry that comes from a settlement.
    EXPECT_TRUE(q.is_null(7));

    EXPECT_EQ(field("dd_quorvindel", item, "yn"), "yes");
    EXPECT_EQ(field("dd_quorvindel", item, "ttime2"), "2024-04-05 14:30:00");
    EXPECT_EQ(field("dd_quorvindel", item, "ynbx"), "no");  // no longer reminds
    EXPECT_EQ(field("dd_quorvindel", done, "ttime2"), "2024-01-02 09:00:00");
    // There is no refresh before this lookup, so the new status and date also prove that settling
    // redrew the list itself.
    const int row = row_of(item);
    EXPECT_EQ(form.list.cell_text(row, kPendingStatus), "√已结算");
    EXPECT_EQ(form.list.cell_text(row, kPendingSettled), "2024年4月5日");
    EXPECT_GT(ledger_refreshes, 0);
}

TEST_F(SettlementTest, CancellingRemovesExactlyTheLinkedEntry) {
    // Two payables of 1000 in one category, settled a month apart; a hand-made entry with
    // the same side, amount, category and day as the April one, made before it.
    const qint64 march = add_item({.kind = "应付", .amount = 1000, .category = "房租"});
    const qint64 april = add_item({.kind = "应付", .amount = 1000, .category = "房租"});
    ASSERT_TRUE(settle({march}, QDateTime(QDate(2024, 3, 5), QTime(9, 0))));
    // Made between the two settlements, so it has a lower id than April's entry. A search by
    // values that took the first hit would delete this one instead.
    const qint64 by_hand = add_entry("支出", 1000, "房租", "2024-04-05 08:00:00");
    ASSERT_TRUE(settle({april}, QDateTime(QDate(2024, 4, 5), QTime(9, 0))));
    ASSERT_EQ(count("aa_quorvindel"), 3);

    ASSERT_TRUE(cancel({april}));
    EXPECT_EQ(messages.last(), "取消成功！");
    EXPECT_EQ(count("aa_quorvindel"), 2);
    // The hand-made entry and March's entry are checked one by one, since a count of 2 alone would
    // also fit the wrong entry being removed.
    EXPECT_EQ(count("aa_quorvindel", QString("id=%1").arg(by_hand)), 1);
    EXPECT_EQ(count("aa_quorvindel", QString("ddid=%1").arg(march)), 1);
    EXPECT_EQ(field("dd_quorvindel", april, "yn"), "no");
    EXPECT_EQ(field("dd_quorvindel", april, "ttime2"), "2024-04-05 09:00:00");  // kept
    EXPECT_EQ(field("dd_quorvindel", april, "ynbx"), "no");

    // Cancelling again (unsettled now) and cancelling with a lost entry change no entry.
    ASSERT_TRUE(store.execute("delete from aa_quorvindel where ddid=?", {march}));
    ASSERT_TRUE(cancel({april, march}));
    // April was unsettled already and March had no entry left, so the hand-made entry remains.
    // March is still set back to unsettled, as a lost entry does not block cancelling.
    EXPECT_EQ(count("aa_quorvindel"), 1);
    EXPECT_EQ(field("dd_quorvindel", march, "yn"), "no");
}

TEST_F(SettlementTest, DeletingASettledItemDeletesItsEntryOnly) {
    const qint64 open = add_item({.amount = 5, .category = "工资"});
    const qint64 settled = add_item({.amount = 5, .category = "工资"});
    ASSERT_TRUE(settle({settled}));
    const qint64 by_hand = add_entry("收入", 5, "工资", "2024-04-05 10:00:00");
    ASSERT_TRUE(remove({open}));
    // The open item had no entry, so both entries survive: the settled item's and the hand-made
    // one with the same values.
    EXPECT_EQ(count("aa_quorvindel"), 2);
    ASSERT_TRUE(remove({settled}));
    EXPECT_EQ(count("dd_quorvindel"), 0);
    EXPECT_EQ(count("aa_quorvindel"), 1);
    EXPECT_EQ(count("aa_quorvindel", QString("id=%1").arg(by_hand)), 1);
    // One question for each delete, whether or not the item was settled.
    EXPECT_EQ(messages.asked.size(), 2u);
    EXPECT_EQ(messages.asked[0].text,
              "确定要删除选中的 1 条预结算帐目吗？删除的内容会放入回收站，可以还原。");
    EXPECT_EQ(messages.asked[0].title, "提示");

    // "取消" on the question deletes nothing.
    const qint64 kept = add_item({.amount = 1});
    messages.answer = false;
    // Declining gives a false result just as a failure does, so a caller cannot read false as an
    // error that was reported.
    EXPECT_FALSE(remove({kept}));
    EXPECT_EQ(count("dd_quorvindel"), 1);
}

TEST_F(SettlementTest, NothingSelectedIsToldAndChangesNothing) {
    add_item({.amount = 5});
    const QStringList before = dump("dd_quorvindel");
    struct Case {
        // The empty selection is passed directly, as the helpers above would refresh the list and
        // look up rows first.
        std::function<Result()> action;
        QString text;
    } cases[] = {
        {[&] { return settle_items(form, {}, kNow, kToday); }, "最少要选择1个记录才能结算！"},
        {[&] { return cancel_settlement(form, {}, kToday); }, "最少要选择1个记录才能取消结算！"},
        {[&] { return delete_pending_items(form, {}, kToday); }, "最少要选择1个记录才能删除！"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.action());
        EXPECT_EQ(messages.last(), c.text);
    }
    EXPECT_EQ(dump("dd_quorvindel"), before);
    EXPECT_EQ(count("aa_quorvindel"), 0);
}

// Items of a book this book only views are listed, never changed from here.
TEST_F(SettlementTest, ItemsOfAViewedBookCannotBeChanged) {
    // Selected together with the other book's item in two cases, to show that one foreign item
    // refuses the whole selection and the own item is not changed either.
    const qint64 own = add_item({.amount = 5});
    const qint64 theirs = add_item({.amount = 7, .book = "朋友"});
    const qint64 theirs_settled = add_item(
        {.amount = 9, .settled = "yes", .settled_on = "2024-04-01 00:00:00", .book = "朋友"});
    ASSERT_TRUE(refresh_pending_list(form, kToday));
    ASSERT_EQ(form.list.row_count(), 3);
    EXPECT_FALSE(form.list.own(row_of(theirs)));
    const QStringList items = dump("dd_quorvindel");

    struct Case {
        const char* what;
        std::function<bool()> action;
    } cases[] = {
        {"settle",
         [&] {
             // The own item comes first here and last in the delete case, so the refusal cannot
             // depend on which row is looked at first.
             return settle({own, theirs}).ok();
         }},
        {"cancel", [&] { return cancel({theirs_settled}).ok(); }},
        {"delete",
         [&] {
             return remove({theirs, own}).ok();
         }},
        {"modify", [&] { return modify_pending(form, row_of(theirs)).has_value(); }},
        {"split", [&] { return open_split_window(form, row_of(theirs)).has_value(); }},
        {"split confirmed",
         [&] {
             // Goes round open_split_window and fills the form directly, to show that confirming
             // checks the book again. The part of 1 out of 7 is valid, so the book is the only
             // ground for refusing.
             SplitForm split;
             (void)load_split_window(split, theirs);  // refused below
             split.part_text = "1";
             update_remainder(split);
             return confirm_split(split, kNow) != SplitOutcome::Stay;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that a message left by the previous one cannot satisfy the
        // checks. The emptiness check then has to stop the test before back() is used.
        messages.shown.clear();
        EXPECT_FALSE(c.action());
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_TRUE(messages.shown.back().text.contains("其他帐本共享"))
            << messages.last().toStdString();
        EXPECT_EQ(messages.shown.back().title, "错误");
        EXPECT_EQ(dump("dd_quorvindel"), items);
        EXPECT_EQ(count("aa_quorvindel"), 0);
    }
}

// A failure in the middle of an action undoes all of it and is never followed by success.
TEST_F(SettlementTest, AFailingWriteUndoesTheWholeAction) {
    const qint64 first = add_item({.amount = 5, .category = "工资", .note = "好"});
    const qint64 second = add_item({.amount = 6, .category = "工资", .note = "坏"});
    // Settled before the failures are set up, so the delete case has an item with a real entry to
    // lose.
    ASSERT_TRUE(settle({first}));
    // The conditions match only notes of "坏", the second item. The first one can be written
    // normally, which is what leaves half-done work to undo.
    test::fail_writes_when(store, "aa_quorvindel", "insert", "new.bs='坏'", "磁盘已满");
    test::fail_writes_when(store, "dd_quorvindel", "delete", "old.bs='坏'", "磁盘已满");
    const QStringList items = dump("dd_quorvindel");
    const QStringList entries = dump("aa_quorvindel");
    struct Case {
        const char* what;
        std::function<Result()> action;
        QString text;
    } cases[] = {
        {"settle", [&] { return settle({second}); }, "结算失败！"},
        {"cancel and delete",
         [&] {
             // Deleting the first item and its entry would succeed alone; the failure on the
             // second must bring both back.
             return remove({first, second});
         },
         "删除失败！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        EXPECT_FALSE(c.action());
        // Exactly one message: the error, with no success message before or after it.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.startsWith(c.text));
        EXPECT_TRUE(messages.shown[0].text.contains("磁盘已满"));
        EXPECT_EQ(messages.shown[0].title, "错误");
        EXPECT_EQ(dump("dd_quorvindel"), items);
        EXPECT_EQ(dump("aa_quorvindel"), entries);
    }
}

// A settlement entry that cannot be read is never taken for "no entry": the item stays settled
// and keeps its entry.
TEST_F(SettlementTest, AFailedReadOfTheLedgerUndoesCancelAndDelete) {
    const qint64 item = add_item({.amount = 5, .category = "工资"});
    ASSERT_TRUE(settle({item}));
    const QStringList items = dump("dd_quorvindel");
    const QStringList entries = dump("aa_quorvindel");
    struct Case {
        const char* what;
        std::function<Result()> action;
        QString text;
    } cases[] = {
        {"cancel", [&] { return cancel({item}); }, "取消结算失败！"},
        {"delete", [&] { return remove({item}); }, "删除失败！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set up anew for each case and lifted right after the action, because the dump below
        // reads the same table.
        test::fail_reads(store, "aa_quorvindel");
        messages.shown.clear();
        EXPECT_FALSE(c.action());
        test::restore_reads(store, "aa_quorvindel");
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.startsWith(c.text)) << messages.last().toStdString();
        EXPECT_EQ(messages.shown[0].title, "错误");
        EXPECT_EQ(dump("dd_quorvindel"), items);
        EXPECT_EQ(dump("aa_quorvindel"), entries);
    }
}

// A file from before the link: its settlement entries are linked by the old value match when
// the column is added, and later hand-made entries are never taken for them.
TEST(SettlementLinkStep, OldSettlementsAreFoundByTheirValues) {
    test::TempHome home;
    test::RecordingMessenger messages;
    RecordStore store;
    ASSERT_TRUE(run_startup(store).store_open);
    ASSERT_TRUE(store.connect());
    // The ledger table as it was before the link column (start-up has added it by now).
    ASSERT_TRUE(store.execute("drop table aa_quorvindel"));
    ASSERT_TRUE(ensure_store_table("aa_quorvindel"));
    app_state().book_name = "家";
    // Runs one statement and returns the new row's id. EXPECT is used because ASSERT cannot leave
    // a function that returns a value.
    auto exec = [&](const QString& sql, const QVariantList& params = {}) {
        EXPECT_TRUE(store.execute(sql, params)) << store.last_error().toStdString();
        return store.last_insert_id();
    };
    const QString item_sql =
        "insert into dd_quorvindel (name,lb,qqqq,lc,yn,ttime1,ttime2) values "
        "('家',?,?,?,'yes','2024-01-01 00:00:00',?)";
    const QString entry_sql =
        "insert into aa_quorvindel (name,fl,qqqq,lc,ttime,bs) values ('家',?,?,?,?,'')";
    // Two identical settlements of one day: each item takes its own entry.
    const qint64 twin1 = exec(item_sql, {"应付", to_currency(20), "房租", "2024-03-05 09:00:00"});
    const qint64 twin2 = exec(item_sql, {"应付", to_currency(20), "房租", "2024-03-05 10:00:00"});
    // A decoy that differs only by day. The `income` entry below is another, with the opposite
    // side: a payable is matched to "支出".
    const qint64 other_day =
        exec(entry_sql, {"支出", to_currency(20), "房租", "2024-03-04 09:00:00"});
    const qint64 e1 = exec(entry_sql, {"支出", to_currency(20), "房租", "2024-03-05 09:00:00"});
    // Its time is far from the second twin's 10:00, yet it is expected to match, so the day counts
    // and the hour does not.
    const qint64 e2 = exec(entry_sql, {"支出", to_currency(20), "房租", "2024-03-05 23:59:00"});
    const qint64 income = exec(entry_sql, {"收入", to_currency(20), "房租", "2024-03-05 09:00:00"});

    ASSERT_TRUE(step_settlement_link());
    ASSERT_TRUE(step_settlement_link());  // again: harmless
    QStringList columns;
    ASSERT_TRUE(table_columns(store, "aa_quorvindel", columns));
    // The second run must not add the column twice.
    EXPECT_EQ(columns.count("ddid"), 1);

    // Whether the read worked and whether an entry exists are reported separately, so a failed
    // read cannot pass for "none".
    std::optional<qint64> entry;
    ASSERT_TRUE(find_settlement_entry(store, twin1, entry));
    EXPECT_EQ(entry, e1);
    ASSERT_TRUE(find_settlement_entry(store, twin2, entry));
    EXPECT_EQ(entry, e2);
    // Same values and day as the twins but made after linking, so it has no link and must survive
    // the cancelling below.
    const qint64 by_hand =
        exec(entry_sql, {"支出", to_currency(20), "房租", "2024-03-05 12:00:00"});
    ASSERT_TRUE(cancel_pending(store, {twin1, twin2}).result);
    Query left(store, "select id from aa_quorvindel order by id");
    std::vector<qint64> ids;
    while (left.next()) ids.push_back(left.integer(0));
    // The entries of both twins are gone. What stays is the wrong day, the wrong side and the
    // later hand-made one.
    EXPECT_EQ(ids, (std::vector<qint64>{other_day, income, by_hand}));
}

// ---------------------------------------------------------------- split

class SplitTest : public SettlementTest {
  protected:
    // The date is set before loading. A failed load is reported, but the form is returned all the
    // same.
    SplitForm open_split(qint64 id) {
        SplitForm split;
        split.date = kToday;
        EXPECT_TRUE(load_split_window(split, id));
        return split;
    }
    SplitOutcome split_with(qint64 id, const QString& part, QDate date = kToday) {
        SplitForm split = open_split(id);
        split.date = date;
        split.part_text = part;
        // The remainder is worked out after the part is set and before confirming, the same order
        // as when a user types into the window.
        update_remainder(split);
        return confirm_split(split, kNow);
    }
};

TEST_F(SplitTest, TwoPartsSettleTheItemAndShareTheirCode) {
    const qint64 item = add_item({.kind = "应付",
                                  .amount = 100,
                                  .category = "借款",
                                  .note = "还朋友",
                                  .reminder = "2024-04-09 00:00:00",
                                  .invoice = "F-1"});
    SplitForm split = open_split(item);
    // The code in the marker is the id of the original item, which is how its parts are found
    // again later.
    const QString marker = QString("（分摊结算代号：%1）").arg(item);
    EXPECT_EQ(split.kind, "应付");
    EXPECT_EQ(split.total_text, "100");
    EXPECT_EQ(split.remainder_text, "100");
    EXPECT_EQ(split.note, "还朋友" + marker);
    EXPECT_EQ(split.invoice, "F-1");
    EXPECT_EQ(split.category, "借款");
    split.part_text = "30.5";
    update_remainder(split);
    EXPECT_EQ(split.remainder_text, "69.5");
    ASSERT_EQ(confirm_split(split, kNow), SplitOutcome::Split);
    EXPECT_EQ(messages.shown.back().text, "分摊成功！");
    EXPECT_EQ(messages.shown.back().title, QString("恭喜%1").arg(item));

    // The original is the only other row, so leaving out its id finds the new part.
    Query part(store,
               "select id,qqqq,yn,bs,ttime1,ttime2,lb,fp,lc,ynbx from dd_quorvindel where id<>?",
               {item});
    ASSERT_TRUE(part.next());
    const qint64 part_id = part.integer(0);
    EXPECT_EQ(part.real(1), 30.5);
    EXPECT_EQ(part.text(2), "yes");
    EXPECT_EQ(part.text(3), "还朋友" + marker);
    // Both dates of the part come from the chosen split date at midnight, not from the time of
    // confirming.
    EXPECT_EQ(part.text(4), "2024-04-05 00:00:00");
    EXPECT_EQ(part.text(5), "2024-04-05 00:00:00");
    EXPECT_EQ(part.text(6), "应付");
    EXPECT_EQ(part.text(7), "F-1");
    EXPECT_EQ(part.text(8), "借款");
    EXPECT_TRUE(part.is_null(9));
    // The original keeps what is left, 100 - 30.5 = 69.5, and stays open, but its reminder is
    // switched off by the first split.
    EXPECT_EQ(amount_of("dd_quorvindel", item), 69.5);
    EXPECT_EQ(field("dd_quorvindel", item, "bs"), "还朋友" + marker);
    EXPECT_EQ(field("dd_quorvindel", item, "ynbx"), "no");
    EXPECT_EQ(field("dd_quorvindel", item, "yn"), "no");
    // The entry hangs on the part's id, not on the original's, so cancelling the part can undo
    // exactly this payment.
    EXPECT_EQ(
        count("aa_quorvindel",
              QString("ddid=%1 and qqqq=%2 and fl='支出'").arg(part_id).arg(to_currency(30.5))),
        1);

    // The second part carries the marker already and settles the rest.
    split = open_split(item);
    EXPECT_EQ(split.note, "还朋友" + marker);
    split.part_text = "69.5";
    update_remainder(split);
    // 69.5 - 69.5 leaves nothing, so no further part is made: the original itself is settled,
    // keeps its 69.5 and gets its own entry.
    ASSERT_EQ(confirm_split(split, kNow), SplitOutcome::Settled);
    EXPECT_EQ(messages.last(), "结算成功！");
    EXPECT_EQ(field("dd_quorvindel", item, "yn"), "yes");
    EXPECT_EQ(amount_of("dd_quorvindel", item), 69.5);
    EXPECT_EQ(count("aa_quorvindel", QString("ddid=%1").arg(item)), 1);

    // "查看相关分摊" on either row lists both.
    ASSERT_TRUE(refresh_pending_list(form, kToday));
    // Started from the part, yet the heading names the original's id and the total adds up both
    // rows: 30.5 + 69.5 = 100.
    ASSERT_TRUE(show_related_splits(form, row_of(part_id), kToday));
    EXPECT_EQ(form.list.row_count(), 2);
    EXPECT_EQ(form.totals_text, QString("分摊结算代号为：%1-总应收：0元，总应付：100元").arg(item));
    EXPECT_FALSE(open_split_window(form, row_of(item)).has_value());
    EXPECT_EQ(messages.last(), "该记录已结算过，不能再分摊结算");
}

// A part of 120 would leave -20 and is refused, as are an empty text and one that is neither
// number nor formula. The form stays open and both tables stay untouched.
TEST_F(SplitTest, PartsThatAreNotAcceptedStoreNothing) {
    const qint64 item = add_item({.amount = 100, .category = "借款"});
    const QStringList items = dump("dd_quorvindel");
    struct Case {
        QString part;
        QString text;
    } cases[] = {
        {"120", "余额不足"},
        {"", "金额不能为空！"},
        {"三十", "“本次结算金额”里的“三十”不是数字或算式！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part.toStdString());
        EXPECT_EQ(split_with(item, c.part), SplitOutcome::Stay);
        EXPECT_EQ(messages.last(), c.text);
        EXPECT_EQ(dump("dd_quorvindel"), items);
        EXPECT_EQ(count("aa_quorvindel"), 0);
    }
    EXPECT_EQ(messages.shown.front().title, "错误");
}

// A remainder within a hair of zero on either side settles the item at its full amount, so the
// entry is 100 and not the part typed. A part of -10 gives 100 + 10 = 110, and a part of 0 still
// writes an entry.
TEST_F(SplitTest, RemaindersNearZeroAndNegativeParts) {
    struct Case {
        QString part;
        SplitOutcome outcome;
        double item_after;  // the item's amount after the split
        QString yn;
        double entry;  // the ledger entry
    } cases[] = {
        {"99.99999995", SplitOutcome::Settled, 100, "yes", 100},  // remainder 5e-8 is none
        {"100.00000005", SplitOutcome::Settled, 100, "yes", 100},
        {"-10", SplitOutcome::Split, 110, "no", -10},  // accepted: the rest grows
        {"0", SplitOutcome::Split, 100, "no", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part.toStdString());
        // The cases share one store, so old entries are removed to let the query below expect a
        // single row.
        ASSERT_TRUE(store.execute("delete from aa_quorvindel"));
        const qint64 item = add_item({.amount = 100});
        EXPECT_EQ(split_with(item, c.part), c.outcome);
        EXPECT_EQ(amount_of("dd_quorvindel", item), c.item_after);
        EXPECT_EQ(field("dd_quorvindel", item, "yn"), c.yn);
        Query q(store, "select qqqq from aa_quorvindel");
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.real(0), c.entry);
        EXPECT_FALSE(q.next());
    }
}

// A part dated before the day of the split: its entry is dated on the split's day, and
// cancelling the part still removes exactly that entry.
TEST_F(SplitTest, CancellingAnEarlierDatedPartFindsItsEntry) {
    const qint64 item = add_item({.amount = 100, .category = "借款"});
    add_entry("收入", 30, "借款", "2024-04-05 08:00:00");  // by hand, same day and values
    // Dated 1 March but confirmed on 5 April, so the part's settlement date and its entry's date
    // differ. The hand-made entry fits the values and the entry's day, leaving the link as the
    // only sure way to tell them apart.
    ASSERT_EQ(split_with(item, "30", QDate(2024, 3, 1)), SplitOutcome::Split);
    Query q(store, "select id from dd_quorvindel where id<>?", {item});
    ASSERT_TRUE(q.next());
    const qint64 part = q.integer(0);
    EXPECT_EQ(field("dd_quorvindel", part, "ttime2"), "2024-03-01 00:00:00");
    ASSERT_EQ(count("aa_quorvindel"), 2);
    ASSERT_TRUE(cancel({part}));
    EXPECT_EQ(count("aa_quorvindel"), 1);
    // The entry left has no link, so it is the hand-made one.
    EXPECT_EQ(count("aa_quorvindel", "ddid is null"), 1);
    EXPECT_EQ(field("dd_quorvindel", part, "yn"), "no");
    // The cancelled part keeps the chain's marker and splits under it again.
    SplitForm again = open_split(part);
    // The marker still names the original item, not the part being split, and is not added a
    // second time.
    EXPECT_EQ(again.note, QString("（分摊结算代号：%1）").arg(item));
}

}  // namespace

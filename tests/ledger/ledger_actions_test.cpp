/*
 * Runs the ledger's row actions (delete, copy to today, modify), the selection totals, the
 * reminder for pending items, the skin step and the placing of the window. Results are judged by
 * stored rows, account balances, written files and the messages the fixture records, where
 * messages.answer decides how a question is answered. Entries are inserted directly, without
 * moving a balance, so a balance changes only through the action under test. Where a write or read
 * is made to fail, the rows it needs are inserted first.
 */
#include "ledger/ledger_actions.h"

#include <gtest/gtest.h>

#include "app/window_place.h"
#include "book_fixture.h"
#include "books/app_state.h"
#include "books/entry_history.h"
#include "ledger/ledger_list.h"
#include "store/clock.h"
#include "store/messenger.h"
#include "store/settings.h"

using namespace tw;

namespace {

// Inherits the book fixture instead of holding it, so the tests use store, messages and the row
// helpers directly. The open book is 小明; rows meant for another book name their owner.
class LedgerActionsTest : public ::testing::Test, protected test::BookFixture {
  protected:
    LedgerActionsTest() : BookFixture("小明") {}
};

// The account is found through the 收支方式 mark in an entry's note. Deleting a, an expense, returns
// 30 to the card, deleting b, an income, takes 100 away, and c carries no mark and moves nothing.
TEST_F(LedgerActionsTest, DeleteGivesEachAccountItsAmountBackInOneTransaction) {
    add_account("工资卡", 870);
    add_account("工资卡", 50, "小红");  // another book's card of the same name stays
    qint64 a = add_entry_at("支出", 30, "2008-05-01 00:00:00", "餐饮", "午饭  收支方式：工资卡");
    qint64 b = add_entry_at("收入", 100, "2008-05-02 00:00:00", "工资", "  收支方式：工资卡");
    qint64 c = add_entry_at("支出", 5, "2008-05-03 00:00:00", "餐饮", "无标记");
    qint64 keep = add_entry_at("支出", 7, "2008-05-04 00:00:00", "餐饮", "  收支方式：工资卡");

    // A failing delete statement takes the balance changes back with it.
    test::fail_writes_when(store, "aa_quorvindel", "delete", {}, "locked");
    // The balance still being 870 afterwards shows that the account updates and the delete share
    // one transaction.
    EXPECT_EQ(delete_entries(store, {a, b, c}), DeleteOutcome::NotDeleted);
    EXPECT_EQ(messages.last(), "删除失败！\n原因：locked");
    EXPECT_EQ(messages.shown.back().title, "错误");
    EXPECT_EQ(balance("工资卡"), 870);
    EXPECT_EQ(count("aa_quorvindel"), 4);
    test::stop_failing_writes(store, "aa_quorvindel");

    messages.shown.clear();
    ASSERT_EQ(delete_entries(store, {a, b, c}), DeleteOutcome::Deleted);
    // Two questions, since the failed attempt asked as well and only shown was cleared, not asked.
    ASSERT_EQ(messages.asked.size(), 2u);
    EXPECT_EQ(messages.asked.back().text,
              "确定要删除选中的 3 条帐目吗？删除的内容会放入回收站，可以还原。");
    EXPECT_EQ(messages.asked.back().title, "提示");
    EXPECT_TRUE(messages.shown.empty());
    // Comes to 800. The 7 of the entry that stays is not returned.
    EXPECT_EQ(balance("工资卡"), 870 + 30 - 100);
    Query q(store, "select qqqq from xyk_quorvindel where name='小红'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.real(0), 50);
    Query left(store, "select id from aa_quorvindel");
    ASSERT_TRUE(left.next());
    EXPECT_EQ(left.integer(0), keep);
    EXPECT_FALSE(left.next());
}

// The question comes before the check of the selection, so an empty selection is asked about too
// and the count of questions reaches 2. A declined question is Cancelled and shows nothing; an
// empty selection is NotDeleted and says why.
TEST_F(LedgerActionsTest, DeleteAsksFirstThenNeedsASelection) {
    qint64 a = add_entry_at("支出", 1, "2008-05-01 00:00:00");
    messages.answer = false;
    EXPECT_EQ(delete_entries(store, {a}), DeleteOutcome::Cancelled);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(count("aa_quorvindel"), 1);

    messages.answer = true;
    EXPECT_EQ(delete_entries(store, {}), DeleteOutcome::NotDeleted);
    EXPECT_EQ(messages.last(), "最少要选择1个记录才能删除！");
    EXPECT_EQ(messages.asked.size(), 2u);
}

TEST_F(LedgerActionsTest, DeleteOfManyRowsTakesThemAll) {
    std::vector<qint64> ids;
    // One transaction holds the 1200 inserts and is committed before delete_entries begins its own
    // work.
    Transaction tx(store);
    ASSERT_TRUE(tx.ok());
    for (int i = 0; i < 1200; ++i) ids.push_back(add_entry_at("支出", i, "2008-05-01 00:00:00"));
    ASSERT_TRUE(tx.commit());
    // Has the same side, amount and date as the entry made with i = 1, so only a delete that goes
    // by id leaves it in place.
    add_entry_at("支出", 1, "2008-05-01 00:00:00");
    ASSERT_EQ(count("aa_quorvindel"), 1201);
    ASSERT_EQ(delete_entries(store, ids), DeleteOutcome::Deleted);
    EXPECT_EQ(count("aa_quorvindel"), 1);
}

// Both books have a card of the same name with 100 on it, so a balance moved on the wrong one
// would show.
TEST_F(LedgerActionsTest, RowsOfViewedBooksCannotBeModifiedOrDeleted) {
    app_state().visible_books = {"小红"};
    add_account("工资卡", 100, "小红");
    add_account("工资卡", 100);
    qint64 own = add_entry_at("支出", 10, "2008-05-01 00:00:00", "餐饮", "  收支方式：工资卡");
    qint64 shared =
        add_entry_at("支出", 20, "2008-05-02 00:00:00", "餐饮", "  收支方式：工资卡", "小红");

    // One shared entry in the selection refuses the whole deletion; the book's own entry is not
    // deleted on its own.
    EXPECT_EQ(delete_entries(store, {own, shared}), DeleteOutcome::NotDeleted);
    EXPECT_EQ(messages.shown.back().title, "错误");
    EXPECT_TRUE(messages.last().contains("不能删除"));
    EXPECT_EQ(count("aa_quorvindel"), 2);
    EXPECT_EQ(balance("工资卡"), 100);  // the own card was not touched either
    Query q(store, "select sum(qqqq) from xyk_quorvindel");
    ASSERT_TRUE(q.next());
    // Still 100 + 100 over both books, so the other book's card was not touched either.
    EXPECT_EQ(q.real(0), 200);

    EXPECT_FALSE(modify_entry(store, shared));
    EXPECT_TRUE(messages.last().contains("不能修改"));

    messages.shown.clear();
    EXPECT_TRUE(modify_entry(store, own));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LedgerActionsTest, DuplicateCopiesTheEntryToTodayMovesItsAccountAndUndoes) {
    // Fixes the current time, so the copy's ttime can be compared to the second. The copy takes
    // the time of day from here too, not from the original's 12:00:00.
    ClockOverride clock([] { return QDateTime(QDate(2024, 3, 9), QTime(18, 5, 7)); });
    add_account("工资卡", 1000);
    const qint64 card =
        add_entry_at("支出", 30, "2024-03-01 12:00:00", "餐饮", "午饭  收支方式：工资卡");
    const qint64 plain = add_entry_at("收入", 50, "2024-02-01 09:00:00", "工资", "无标记");
    // Gives the original values in lpid and zqid, so finding them empty in the copy means they
    // were left out.
    ASSERT_TRUE(store.execute("update aa_quorvindel set lpid='7', zqid=3 where id=?", {card}));
    struct Case {
        qint64 id;
        // The cases build on each other: copying the card entry takes 1000 to 970, and the second
        // entry has no account mark, so the balance stays at 970. Swapping them would break these
        // numbers.
        double balance_after;
        const char* side;
        const char* category;
        const char* note;
        // The status joins date, side, category, amount and note. The two spaces before 收支方式
        // become one here, while the stored note keeps both.
        const char* status;
    } cases[] = {
        {card, 970, "支出", "餐饮", "午饭  收支方式：工资卡",
         "已复制到今天：2024-03-09 支出 餐饮 30 午饭 收支方式：工资卡"},
        {plain, 970, "收入", "工资", "无标记", "已复制到今天：2024-03-09 收入 工资 50 无标记"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        messages.shown.clear();
        const int before = count("aa_quorvindel");
        const DuplicateOutcome done = duplicate_entry(store, c.id);
        ASSERT_TRUE(done.result) << done.result.error().toStdString();
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_EQ(done.status, c.status);
        EXPECT_EQ(count("aa_quorvindel"), before + 1);
        EXPECT_EQ(balance("工资卡"), c.balance_after);
        EXPECT_EQ(field("aa_quorvindel", done.id, "ttime"), "2024-03-09 18:05:07");
        EXPECT_EQ(field("aa_quorvindel", done.id, "fl"), c.side);
        EXPECT_EQ(field("aa_quorvindel", done.id, "lc"), c.category);
        EXPECT_EQ(field("aa_quorvindel", done.id, "bs"), c.note);
        EXPECT_EQ(field("aa_quorvindel", done.id, "name"), "小明");
        // A plain entry: what booked the original (a gift, a recurring entry) booked only it.
        EXPECT_EQ(field("aa_quorvindel", done.id, "lpid"), "");
        EXPECT_EQ(field("aa_quorvindel", done.id, "zqid"), "");
        // An ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(entry_history().next_undo(), nullptr);
        EXPECT_EQ(entry_history().next_undo()->what, "复制帐目");
    }
    EXPECT_EQ(field("aa_quorvindel", card, "ttime"), "2024-03-01 12:00:00");

    // Ctrl+Z takes the copies back, the card's 30 with the first.
    ASSERT_TRUE(undo_entry_change().ok());
    // Steps go back newest first, so the copy without an account went with the first undo and this
    // one returns the card's 30. The redo below then brings back the card's copy, the last one
    // undone.
    ASSERT_TRUE(undo_entry_change().ok());
    EXPECT_EQ(count("aa_quorvindel"), 2);
    EXPECT_EQ(balance("工资卡"), 1000);
    ASSERT_TRUE(redo_entry_change().ok());
    EXPECT_EQ(balance("工资卡"), 970);
}

TEST_F(LedgerActionsTest, DuplicateRefusesWhatItCannotCopy) {
    app_state().visible_books = {"小红"};
    const qint64 shared = add_entry_at("支出", 20, "2008-05-02 00:00:00", "餐饮", "", "小红");
    // Id 0 means no row is selected, and 999 belongs to no entry. The shared entry does exist and
    // is refused for its owner, with the error title the other two lack.
    struct Case {
        qint64 id;
        const char* message;
        const char* title;
    } cases[] = {
        {0, "未选择记录！", ""},
        {shared, "这是其他帐本共享给本帐本查看的帐目，不能复制！", "错误"},
        {999, "该帐目已经不存在！", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        messages.shown.clear();
        EXPECT_FALSE(duplicate_entry(store, c.id).result);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.last(), c.message);
        EXPECT_EQ(messages.shown[0].title, c.title);
    }
    EXPECT_EQ(count("aa_quorvindel"), 1);
    // A refused copy must leave no step behind, or Ctrl+Z would try to take back an entry that was
    // never made.
    EXPECT_FALSE(entry_history().can_undo());

    // A failing write is told as one and takes nothing with it.
    const qint64 own = add_entry_at("支出", 5, "2008-05-04 00:00:00");
    // Set after the insert above, which would otherwise fail itself. The 2 rows counted below are
    // the shared entry and this one.
    test::fail_writes(store, "aa_quorvindel", "locked");
    messages.shown.clear();
    EXPECT_FALSE(duplicate_entry(store, own).result);
    EXPECT_EQ(messages.last(), "复制失败！\n原因：locked");
    EXPECT_EQ(count("aa_quorvindel"), 2);
    EXPECT_FALSE(entry_history().can_undo());
}

TEST_F(LedgerActionsTest, ModifyWithoutARowSaysSo) {
    EXPECT_FALSE(modify_entry(store, 0));
    EXPECT_EQ(messages.last(), "未选择记录！");
}

// The check that the entry is the book's own fails when the entry cannot be read.
TEST_F(LedgerActionsTest, ModifyOfAnEntryThatCannotBeReadIsShownAndRefused) {
    // The entry belongs to the open book, so the refusal can only come from the failed read and
    // not from its owner.
    const qint64 own = add_entry_at("支出", 10, "2008-05-01 00:00:00");
    test::fail_reads(store, "aa_quorvindel");
    EXPECT_FALSE(modify_entry(store, own));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "错误");
    EXPECT_TRUE(messages.shown[0].text.contains(test::read_failure_words(store)));
    test::restore_reads(store, "aa_quorvindel");
}

// Totals go by row positions in the refreshed list, not by entry ids. The 其他 entry counts as an
// expense: 30.5 + 4 = 34.5, and 100 - 34.5 = 65.5.
TEST_F(LedgerActionsTest, SelectionTotalsNeedTwoRows) {
    add_entry_at("收入", 100, "2008-05-01 00:00:00");
    add_entry_at("支出", 30.5, "2008-05-02 00:00:00");
    add_entry_at("其他", 4, "2008-05-03 00:00:00");
    LedgerList list;
    app_state().list_mode = kModeAll;
    ASSERT_TRUE(list.refresh(store, QDate(2008, 5, 10)));

    // A single row gives no value at all instead of a total over one entry, and the message names
    // the minimum of 2.
    EXPECT_EQ(selection_totals(list, {0}), std::nullopt);
    EXPECT_EQ(messages.last(), "最少要选择2个款项才可以统计！");
    EXPECT_EQ(selection_totals(list, {0, 1, 2}),
              "所选择的款项统计结果-总收入：100元 总支出：34.5元，余额：65.5元");
}

TEST_F(LedgerActionsTest, ReminderCountsTodaysPendingItemsWithAReminder) {
    app_state().visible_books = {"小红"};
    auto pending = [&](const QString& owner, const QString& due, const QString& remind) {
        ASSERT_TRUE(store.execute("insert into dd_quorvindel(name,ttime3,ynbx) values(?,?,?)",
                                  {owner, due, remind}));
    };
    const QDate today(2008, 5, 3);
    // Checks the result as well as the count, so a failed read cannot pass for a count of 0.
    auto due = [&] {
        const DuePending d = due_pending_count(store, today);
        EXPECT_TRUE(d.result) << d.result.error().toStdString();
        return d.count;
    };
    EXPECT_EQ(due(), 0);
    pending("小明", "2008-05-03 00:00:00", "yes");
    pending("小明", "2008-05-03 23:59:59", "yes");
    pending("小红", "2008-05-03 12:00:00", "yes");
    pending("外人", "2008-05-03 12:00:00", "yes");
    pending("小明", "2008-05-03 12:00:00", "no");
    pending("小明", "2008-05-04 00:00:00", "yes");
    // The three are both ends of the day for 小明, 00:00:00 and 23:59:59, and the one of the viewed
    // book 小红. Left out are the owner who is not viewed, the item without a reminder and midnight
    // of the next day.
    EXPECT_EQ(due(), 3);
    EXPECT_EQ(pending_reminder_text(3), "您今天有 3 条预结算帐目!");

    // A failed read is a failure, not "nothing due"; the reminder shows it.
    test::fail_reads(store, "dd_quorvindel");
    // Called directly and not through due(), which expects the read to succeed.
    const DuePending failed = due_pending_count(store, today);
    EXPECT_FALSE(failed.result);
    EXPECT_TRUE(failed.result.error().contains(test::read_failure_words(store)));
    test::restore_reads(store, "dd_quorvindel");

    // A table that does not exist counts as nothing due, with no error and no message, unlike the
    // failed read above. Reads are restored first so that the two causes stay apart.
    ASSERT_TRUE(store.execute("drop table dd_quorvindel"));
    EXPECT_EQ(due(), 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LedgerActionsTest, SkinStepWrapsAfter33AndIsStored) {
    int applied = 0;
    set_skin_hook([&](int n) { applied = n; });
    // Starts from the default settings, so the file text compared at the end differs from them
    // only by what the skin steps store.
    set_settings_text(kDefaultSettingsText);
    set_skin_number(33);
    EXPECT_TRUE(next_skin());
    // 33 is the last number and the next step goes to 1, not to 34 or 0. The same number reaches
    // the hook and the stored setting p.
    EXPECT_EQ(skin_number(), 1);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(get_setting(u'p'), 1);
    EXPECT_TRUE(next_skin());
    EXPECT_EQ(skin_number(), 2);
    EXPECT_EQ(get_setting(u'p'), 2);
    // Each value stands between two copies of its key letter, so skin 2 is written as p2p.
    EXPECT_EQ(read_text_file(run_path("quorvindel.ini")), "p2ps10000sy10000yx10000xn10000n");
}

TEST_F(LedgerActionsTest, WindowSizeAndPlaceFallBackOnGarbageAndOffScreen) {
    const QRect screen(0, 0, 1920, 1080);
    const QList<QRect> screens = {screen};
    EXPECT_EQ(initial_window_size(screen), QSize(760, 1020));
    // Without a stored place the window is centred across the screen: (1920 - 760) / 2 = 580.
    EXPECT_EQ(initial_window_position(QSize(760, 1020), screen, screens), QPoint(580, 10));

    write_window_size(QSize(800, 600));
    write_window_position(QPoint(30, 40));
    EXPECT_EQ(read_text_file(run_path("size.ini")), "800|||600");
    // The place is stored top first, y before x, while the size is stored width first. Reading has
    // to keep the same order, or a window at 30, 40 would come back at 40, 30.
    EXPECT_EQ(read_text_file(run_path("position.ini")), "40|||30");
    EXPECT_EQ(initial_window_size(screen), QSize(800, 600));
    EXPECT_EQ(initial_window_position(QSize(800, 600), screen, screens), QPoint(30, 40));

    // One bad half discards the whole size. Zero and negative numbers parse but are refused as
    // well, as are a number too large for a 32-bit int and a third part after a valid pair.
    for (const char* garbage : {"abc", "800|||", "|||600", "8x0|||600", "0|||0", "-5|||600",
                                "99999999999|||600", "800|||600|||1"}) {
        ASSERT_TRUE(write_text_file(run_path("size.ini"), garbage));
        EXPECT_EQ(initial_window_size(screen), QSize(760, 1020)) << garbage;
    }
    // Read as y, then x. With -500|||100 the window would start at y = -500 and still reach down
    // to 520 on the screen, so overlapping the screen is not enough to keep a place.
    for (const char* off : {"5000|||5000", "-500|||100", "100|||-900", "oops"}) {
        ASSERT_TRUE(write_text_file(run_path("position.ini"), off));
        EXPECT_EQ(initial_window_position(QSize(760, 1020), screen, screens), QPoint(580, 10))
            << off;
    }
    // On a second screen to the right the place is kept.
    ASSERT_TRUE(write_text_file(run_path("position.ini"), "100|||2000"));
    // Here x is 2000 and y is 100. The window ends at y = 1120, below the second screen's 1024,
    // and is kept all the same, so it need not fit on the screen entirely.
    EXPECT_EQ(
        initial_window_position(QSize(760, 1020), screen, {screen, QRect(1920, 0, 1280, 1024)}),
        QPoint(2000, 100));
}

}  // namespace

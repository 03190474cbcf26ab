/*
 * Checks the entry form's logic without a window, against a real store. A test loads an EntryForm,
 * changes its fields as the boxes would, and hands it to confirm_entry; the outcome, the messages,
 * the stored row and the account balances are then compared. Loading has to come before
 * confirming, because a modify is checked against the entry as it was loaded. The store, the
 * recorded messages and the refresh count come from the fixture and are shared within a test, so
 * case tables reset them wherever a case's numbers depend on them.
 */
#include "ledger/entry_form.h"

#include <gtest/gtest.h>

#include "book_fixture.h"
#include "books/app_state.h"
#include "entries/entry_writer.h"
#include "payment/payment_marker.h"
#include "store/text.h"

using namespace tw;

namespace {

// The expected notes below spell these names out inside the marker text, so renaming an account
// here means changing those literals too.
const QString kCard = QStringLiteral("工资卡");
const QString kCredit = QStringLiteral("信用卡");

// GoogleTest builds a new fixture object and runs SetUp for each test, so rows and balances do not
// carry over between tests. Within one test they do, including across the cases of a table.
class EntryFormTest : public ::testing::Test, protected test::BookFixture {
  protected:
    // Row ids rather than names, because one test gives another book an account with the same name
    // and the balances must still be told apart.
    qint64 card = 0;
    qint64 credit = 0;

    void SetUp() override {
        // Created before the credit card on purpose: the payment box lists accounts newest first,
        // so the order of these two calls shows up in the expected lists.
        card = add_account(kCard, 1000);
        credit = add_account(kCredit, 500);
        // The last argument is the sort order. 交通 with 1 comes before 餐饮 with 2, so a fresh
        // expense form starts on 交通 although 餐饮 is added first.
        add_category("餐饮", "支出", 2);
        add_category("交通", "支出", 1);
        add_category("工资", "收入", 1);
    }

    // Uses EXPECT, not ASSERT, since a fatal assertion can only stand in a function returning
    // void. After a failed load the test goes on with whatever the form holds.
    EntryForm open_add() {
        EntryForm form;
        EXPECT_TRUE(load_entry_form(form, EntryRequest::add()));
        return form;
    }
    // The form remembers the entry as it is at this moment. Anything that writes the row between
    // this call and confirm_entry counts as a change made by somebody else.
    EntryForm open_modify(qint64 id) {
        EntryForm form;
        EXPECT_TRUE(load_entry_form(form, EntryRequest::modify(id)));
        return form;
    }
    // Adds an expense through the form and returns its id.
    qint64 add_through_form(const QString& amount, const QString& method, const QString& note) {
        // The category is left as preselected: 交通 on a fresh book, otherwise the one remembered
        // from the last add. Tests that check category order depend on this.
        EntryForm form = open_add();
        form.amount_text = amount;
        form.payment_method = method;
        form.note = note;
        // Expects exactly Added, so this helper does not fit an expense that goes over a budget,
        // which ends as AddedStayOpen.
        EXPECT_EQ(confirm_entry(form), ConfirmOutcome::Added) << messages.last().toStdString();
        // Holds as long as the entry is the last row confirm_entry inserts; the account's balance
        // is changed by an update and does not disturb the id.
        return store.last_insert_id();
    }
    qint64 last_entry() {
        // Takes the highest id as the newest entry. An aggregate over an empty table still returns
        // one row, so the 0 is only reached when the query itself yields nothing.
        Query q(store, "select max(id) from aa_quorvindel");
        return q.next() ? q.integer(0) : 0;
    }
};

TEST_F(EntryFormTest, AddMovesTheAccountAndMarksTheNote) {
    struct Case {
        QString method;
        QString amount;
        double card_after;
        QString note;
    } cases[] = {
        {kCard, "30", 970, "午饭  收支方式：工资卡"},
        {kCash, "30", 1000, "午饭  收支方式：现金"},
        {kCard, "30元", 970, "午饭  收支方式：工资卡"},  // the leading number counts
        {kCard, "-30", 1030, "午饭  收支方式：工资卡"},  // stored as typed, reverses the effect
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount.toStdString() + " " + c.method.toStdString());
        // Back to 1000 so that card_after can be read on its own: 1000 - 30 = 970, and for a typed
        // -30, 1000 - (-30) = 1030. The account column takes the plain number, whereas entry
        // amounts are stored times 10,000.
        ASSERT_TRUE(store.execute("update xyk_quorvindel set qqqq=1000 where id=?", {card}));
        refreshes = 0;
        messages.shown.clear();
        EntryForm form = open_add();
        EXPECT_EQ(form.title, "添加收支");
        EXPECT_EQ(form.side, EntrySide::Expense);
        form.amount_text = c.amount;
        form.payment_method = c.method;
        form.category = "餐饮";
        // The surrounding spaces are dropped before the marker is appended, which is why the
        // expected notes start directly with 午饭.
        form.note = "  午饭 ";
        ASSERT_EQ(confirm_entry(form), ConfirmOutcome::Added);
        qint64 id = last_entry();
        EXPECT_EQ(balance(card), c.card_after);
        EXPECT_EQ(field("aa_quorvindel", id, "bs"), c.note);
        EXPECT_EQ(field("aa_quorvindel", id, "fl"), "支出");
        EXPECT_EQ(field("aa_quorvindel", id, "lc"), "餐饮");
        EXPECT_EQ(field("aa_quorvindel", id, "name"), "家");
        // Compares with the parser's own reading of the typed text: "30元" reads as 30 and is
        // stored as 300000, which divided by 1e4 is 30 again.
        EXPECT_EQ(read_number_text(c.amount), field("aa_quorvindel", id, "qqqq").toDouble() / 1e4);
        EXPECT_EQ(balance(credit), 500);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "记帐成功！");
        EXPECT_EQ(messages.shown[0].title, "恭喜");
        EXPECT_EQ(refreshes, 1);
        // The category is remembered only by a successful add; the refusal and failure tests check
        // that it stays empty there.
        EXPECT_EQ(app_state().remembered_category, "餐饮");
        // Amount and note are emptied after a plain add as well, not only in continuous mode.
        EXPECT_TRUE(form.amount_text.isEmpty());
        EXPECT_TRUE(form.note.isEmpty());
    }
}

TEST_F(EntryFormTest, BadAmountIsRefusedAndNothingIsStored) {
    struct Case {
        QString amount;
        QString message;
    } cases[] = {
        {"", "金额不能为空！"},
        {"   ", "金额不能为空！"},
        {"abc", "“金额”里的“abc”不是数字或算式！"},
        {"元30", "“金额”里的“元30”不是数字或算式！"},
        {"-", "“金额”里的“-”算式不完整！"},
        {"30abc", "“金额”里的“30abc”不是数字或算式！"},
        {"1,28", "“金额”里的“1,28”千位分隔符的位置不对！"},
    };
    // Rows and balances are not reset between the cases, because a refused entry leaves none
    // behind. The checks after the loop therefore speak for the whole table at once.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount.toStdString());
        messages.shown.clear();
        EntryForm form = open_add();
        form.amount_text = c.amount;
        form.payment_method = kCard;
        EXPECT_EQ(confirm_entry(form), ConfirmOutcome::Refused);
        // Comparing the whole list also proves that a bad amount is reported once and that no
        // success message follows.
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        // The text stays exactly as typed, even the three blanks, so the user can correct it in
        // place.
        EXPECT_EQ(form.amount_text, c.amount);
    }
    EXPECT_EQ(count("aa_quorvindel"), 0);
    EXPECT_EQ(balance(card), 1000);
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(app_state().remembered_category.isEmpty());
}

TEST_F(EntryFormTest, ModifyRevertsTheOldEffectAndWritesTheNote) {
    // The stored entry is an expense of 30; before the modify the card holds 970 when the entry
    // was added from it (through the form) and 1000 for an old entry without marker.
    struct Case {
        const char* name;
        bool through_form;  // else an old entry without marker, stored directly
        QString stored_note;
        // What the note box holds when the form is confirmed. The box shows the marker along with
        // the note, so the user may leave the marker, edit around it or delete it; the chosen
        // method decides what is stored.
        QString note_box;
        QString method;
        QString amount;
        // A marker left in the box is replaced, not doubled. Switching to cash drops it and writes
        // no cash marker, unlike a new cash entry, which gets one.
        QString note_after;
        // The old effect is taken back before the new one is applied. For the same account with 40
        // that is 970 + 30 - 40 = 960; for a move to the credit card it is 970 + 30 = 1000 on the
        // card and 500 - 30 = 470 on the credit card.
        double card_after;
        double credit_after;
    } cases[] = {
        {"same account, new amount", true, "午饭", "午饭  收支方式：工资卡", kCard, "40",
         "午饭  收支方式：工资卡", 960, 500},
        {"marker box text trimmed", true, "午饭", " 晚饭  收支方式：工资卡 ", kCard, "30",
         "晚饭  收支方式：工资卡", 1000 - 30, 500},
        {"to cash, marker still in box", true, "午饭", "午饭  收支方式：工资卡", kCash, "30",
         "午饭", 1000, 500},
        {"to cash, marker removed from box", true, "午饭", " 午饭 ", kCash, "30", "午饭", 1000,
         500},
        {"to another account", true, "午饭", "晚饭", kCredit, "30", "晚饭  收支方式：信用卡", 1000,
         470},
        {"old entry without marker keeps untrimmed text", false, " 旧帐 ", " 旧帐 ", kCard, "30",
         " 旧帐   收支方式：工资卡", 970, 500},
        {"old entry without marker stays cash", false, " 旧帐 ", " 旧帐 ", kCash, "30", "旧帐",
         1000, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store.execute("delete from aa_quorvindel"));
        // One statement resets both accounts: the id bound to the placeholder gets 1000 and the
        // remaining account 500.
        ASSERT_TRUE(store.execute(
            "update xyk_quorvindel set qqqq=case id when ? then 1000 else 500 end", {card}));
        // add_entry writes the row without touching a balance. An old entry without marker thus
        // has no effect to take back, and putting it on the card gives 1000 - 30 = 970.
        qint64 id = c.through_form ? add_through_form("30", kCard, c.stored_note)
                                   : add_entry("支出", 30, "餐饮", c.stored_note);
        refreshes = 0;
        messages.shown.clear();

        EntryForm form = open_modify(id);
        EXPECT_EQ(form.title, "修改收支");
        EXPECT_FALSE(form.continuous_enabled);
        EXPECT_EQ(form.amount_text, "30");
        // The method is read from the marker in the stored note, and a note without one loads as
        // cash.
        EXPECT_EQ(form.payment_method, c.through_form ? kCard : kCash);
        form.note = c.note_box;
        form.payment_method = c.method;
        form.amount_text = c.amount;
        ASSERT_EQ(confirm_entry(form), ConfirmOutcome::Modified) << messages.last().toStdString();
        // An old note put on an account keeps its own trailing blank in front of the marker's two,
        // hence three blanks in the expected text; the same note left on cash is trimmed.
        EXPECT_EQ(field("aa_quorvindel", id, "bs"), c.note_after);
        EXPECT_EQ(balance(card), c.card_after);
        EXPECT_EQ(balance(credit), c.credit_after);
        // Still a single row: the modify rewrites the entry in place and does not add a second
        // one.
        EXPECT_EQ(count("aa_quorvindel"), 1);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "修改成功！");
        EXPECT_EQ(messages.shown[0].title, "恭喜");
        EXPECT_EQ(refreshes, 0) << "the main window refreshes when the form closes";
    }
}

TEST_F(EntryFormTest, ModifyingTheSideTurnsTheEffectAround) {
    qint64 id = add_through_form("30", kCard, "");
    ASSERT_EQ(balance(card), 970);
    EntryForm form = open_modify(id);
    // Switching the side reloads the categories for that side and selects one, so the category
    // saved below is 工资 without being set here.
    ASSERT_TRUE(choose_side(form, EntrySide::Income));
    // Once this flag is off, the entry's stored category is no longer preselected; it belongs to
    // the old side and would not be in the new list.
    EXPECT_FALSE(form.preselect_entry_category);
    EXPECT_EQ(form.categories, QStringList{"工资"});
    form.amount_text = "50";
    ASSERT_EQ(confirm_entry(form), ConfirmOutcome::Modified);
    EXPECT_EQ(balance(card), 1050);  // 970 + 30 back + 50 income
    EXPECT_EQ(field("aa_quorvindel", id, "fl"), "收入");
    EXPECT_EQ(field("aa_quorvindel", id, "lc"), "工资");
}

TEST_F(EntryFormTest, AFailingEntryWriteLeavesTheBalancesAlone) {
    // A category longer than its column makes the entry's write fail after the balance moved.
    EntryForm form = open_add();
    form.amount_text = "30";
    form.payment_method = kCard;
    form.category = QString(256, u'餐');
    form.categories << form.category;  // as if the box listed it
    // Failed stands for a store that could not carry out the entry, Refused for one turned down
    // before any write. Both leave the data alone, but the messages differ.
    EXPECT_EQ(confirm_entry(form), ConfirmOutcome::Failed);
    // The balance move and the entry's row stand or fall together, so the move from 1000 to 970 is
    // undone with the failed insert.
    EXPECT_EQ(balance(card), 1000);
    EXPECT_EQ(count("aa_quorvindel"), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "错误");
    // Only the start is compared, because the store's own reason follows it.
    EXPECT_TRUE(messages.shown[0].text.startsWith("记帐失败！"));
    EXPECT_EQ(form.amount_text, "30") << "the form keeps what was typed";
    EXPECT_TRUE(app_state().remembered_category.isEmpty());
    EXPECT_EQ(refreshes, 0);

    qint64 id = add_through_form("30", kCard, "午饭");
    ASSERT_EQ(balance(card), 970);
    messages.shown.clear();
    form = open_modify(id);
    form.amount_text = "40";
    // Changing the account makes the modify touch two balances: 30 back on the card and 40 off the
    // credit card. Both have to be undone when the row cannot be written.
    form.payment_method = kCredit;
    form.category = QString(256, u'餐');
    form.categories << form.category;
    EXPECT_EQ(confirm_entry(form), ConfirmOutcome::Failed);
    EXPECT_EQ(balance(card), 970);
    EXPECT_EQ(balance(credit), 500);
    EXPECT_EQ(field("aa_quorvindel", id, "qqqq").toDouble(), 300000);
    EXPECT_EQ(field("aa_quorvindel", id, "bs"), "午饭  收支方式：工资卡");
    // filter keeps the messages containing 成功, so a size of 0 means that no success was announced
    // next to the failure.
    EXPECT_EQ(messages.texts().filter("成功").size(), 0);

    // An amount beyond what a money column holds is refused before anything is written.
    messages.shown.clear();
    form = open_add();
    // This is 10^15, above the limit of 9 * 10^14. Times 10,000 the limit becomes 9 * 10^18, which
    // still fits a signed 64-bit integer (about 9.22 * 10^18), while this amount would become
    // 10^19.
    form.amount_text = "1000000000000000";
    form.payment_method = kCard;
    EXPECT_EQ(confirm_entry(form), ConfirmOutcome::Refused);
    EXPECT_EQ(balance(card), 970);
    EXPECT_EQ(messages.texts(),
              QStringList{"“金额”里的“1000000000000000”超出范围（最大900000000000000）！"});
}

TEST_F(EntryFormTest, EntriesOfViewedOrVanishedBooksAreNotModified) {
    app_state().visible_books = {"邻居"};
    // Same account name as in the own book, so a lookup that ignored the book could move the wrong
    // balance. Both balances are checked at the end.
    qint64 their_card = add_account(kCard, 2000, "邻居");
    qint64 theirs = add_entry("支出", 30, "餐饮", "饭  收支方式：工资卡", "邻居");
    EntryForm form = open_modify(theirs);
    EXPECT_EQ(form.amount_text, "30");  // viewing is allowed
    form.amount_text = "99";
    EXPECT_EQ(confirm_entry(form), ConfirmOutcome::Refused);
    EXPECT_EQ(messages.shown.at(0).title, "错误");
    EXPECT_TRUE(messages.shown.at(0).text.contains("其他帐本"));
    EXPECT_EQ(field("aa_quorvindel", theirs, "qqqq").toDouble(), 300000);
    EXPECT_EQ(balance(card), 1000);
    EXPECT_EQ(balance(their_card), 2000);

    qint64 id = add_through_form("30", kCard, "");
    form = open_modify(id);
    // Deleted by plain SQL, which does not give the 30 back to the card. The balance must then
    // stay at 970; a refused modify that still took back the old effect would leave 1000.
    ASSERT_TRUE(store.execute("delete from aa_quorvindel where id=?", {id}));
    messages.shown.clear();
    form.amount_text = "40";
    EXPECT_EQ(confirm_entry(form), ConfirmOutcome::Refused);
    EXPECT_EQ(messages.shown.at(0).title, "错误");
    EXPECT_EQ(balance(card), 970);
    EXPECT_EQ(messages.texts().filter("成功").size(), 0);
}

// Two copies have the same entry open (an expense of 30 from the card); the other copy writes
// it in between, through the ways the program writes entries. The save over what was loaded
// is refused, shows the entry as it is now and writes nothing; saving again goes on top.
TEST_F(EntryFormTest, ASaveOverAnEntryChangedSinceItWasLoadedIsRefusedUntilConfirmedAgain) {
    RecordStore other;
    // A second connection to the same data, which makes the writes below come from outside the
    // form's own store.
    test::connect_other_copy(other);
    // Runs one write of the other copy in its own transaction, with an EntryWriter for the same
    // book, so balances move with the row as they do in a normal save.
    auto other_writes = [&](const std::function<Result(EntryWriter&)>& write) {
        EntryWriter writer(other, book);
        test::must(in_transaction(other, [&] { return write(writer); }), "the other copy");
    };
    struct Case {
        // The balances follow from the 970 left after the first add: a change to 50 gives 970 + 30
        // - 50 = 950, a deletion 970 + 30 = 1000, and a rename moves nothing.
        const char* name;
        std::function<void(qint64 id)> between;
        bool kept;            // the entry is still there after the other copy's write
        QString now_says;     // in the refusal: the entry as it is now; empty: saved at once
        double card_between;  // the card after the other copy's write
    } cases[] = {
        {"nobody in between", [](qint64) {}, true, {}, 970},
        {"the other copy modified it",
         [&](qint64 id) {
             other_writes([&](EntryWriter& w) {
                 NewEntry e;
                 e.date = QDateTime(QDate(2024, 3, 6), QTime(9, 0));
                 e.side = "支出";
                 e.amount = 50;
                 e.category = "交通";
                 e.note = marked_note("打车", kCard);
                 e.method = kCard;
                 return w.modify(id, e);
             });
         },
         true, "2024-03-06 支出 交通 50 打车 收支方式：工资卡", 950},
        {"a category rename rewrote it",
         [&](qint64 id) {
             // Changes the category alone, by plain SQL. The check for a changed entry therefore
             // has to compare more than amount and balance.
             test::must(other.execute("update aa_quorvindel set lc='吃饭' where id=?", {id}));
         },
         true, "吃饭", 970},
        {"the other copy deleted it",
         [&](qint64 id) { other_writes([&](EntryWriter& w) { return w.remove_to_bin({id}); }); },
         false,
         {},
         1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(store.execute("delete from aa_quorvindel"));
        ASSERT_TRUE(store.execute("update xyk_quorvindel set qqqq=1000 where id=?", {card}));
        const qint64 id = add_through_form("30", kCard, "午饭");
        EntryForm form = open_modify(id);
        c.between(id);
        // Makes sure that the other copy's write is visible through this connection before the
        // save is tried; otherwise a refusal would prove little.
        ASSERT_EQ(balance(card), c.card_between);
        // Category, amount and note joined into one string serve as a before and after picture of
        // the row.
        const QString row_between = field("aa_quorvindel", id, "lc") +
                                    field("aa_quorvindel", id, "qqqq") +
                                    field("aa_quorvindel", id, "bs");
        messages.shown.clear();
        form.amount_text = "40";
        form.note = "晚饭";
        // An empty now_says occurs both for "nobody in between" and for the deleted entry; kept
        // tells the two apart.
        const bool refused = !c.kept || !c.now_says.isEmpty();
        ASSERT_EQ(confirm_entry(form),
                  refused ? ConfirmOutcome::Refused : ConfirmOutcome::Modified);
        ASSERT_EQ(messages.shown.size(), 1u) << messages.texts().join('|').toStdString();
        if (!refused) {
            EXPECT_EQ(messages.last(), "修改成功！");
            EXPECT_EQ(field("aa_quorvindel", id, "bs"), "晚饭  收支方式：工资卡");
            EXPECT_EQ(balance(card), 960);
            continue;
        }
        EXPECT_EQ(messages.shown[0].title, "错误");
        EXPECT_EQ(balance(card), c.card_between) << "the refused save moved the balance";
        EXPECT_EQ(field("aa_quorvindel", id, "lc") + field("aa_quorvindel", id, "qqqq") +
                      field("aa_quorvindel", id, "bs"),
                  row_between)
            << "the refused save wrote the entry";
        if (!c.kept) {
            EXPECT_EQ(messages.last(), "该帐目已经不存在，无法修改！");
            // There is no second confirm for a deleted entry, as no row is left to write over.
            continue;
        }
        EXPECT_TRUE(messages.last().contains("已被别人修改")) << messages.last().toStdString();
        EXPECT_TRUE(messages.last().contains(c.now_says)) << messages.last().toStdString();
        EXPECT_EQ(form.amount_text, "40") << "the form keeps what was typed";
        EXPECT_EQ(form.note, "晚饭");

        // Confirmed again: written over the entry as it is now, its effect taken back.
        messages.shown.clear();
        // The refusal also made the entry's current state the new basis of the form, so the same
        // form now passes without being loaded again.
        ASSERT_EQ(confirm_entry(form), ConfirmOutcome::Modified) << messages.last().toStdString();
        EXPECT_EQ(messages.texts(), QStringList{"修改成功！"});
        EXPECT_EQ(field("aa_quorvindel", id, "qqqq").toDouble(), 400000);
        EXPECT_EQ(field("aa_quorvindel", id, "bs"), "晚饭  收支方式：工资卡");
        // The effect taken back is that of the entry as it is now, not as first loaded: 950 + 50 -
        // 40 = 960 after the other copy's change, and 970 + 30 - 40 = 960 after the rename.
        EXPECT_EQ(balance(card), 960);
    }
}

TEST_F(EntryFormTest, PaymentBoxListsCashThenTheBooksAccountsNewestFirst) {
    add_account("邻居的卡", 1, "邻居");
    add_account("新卡", 1);
    // Making the neighbour's book visible does not bring its accounts into the box: one can pay
    // only from accounts of the own book. Categories behave differently, as the next test shows.
    app_state().visible_books = {"邻居"};
    EntryForm form = open_add();
    EXPECT_EQ(form.payment_methods, (QStringList{kCash, "新卡", kCredit, kCard}));
    EXPECT_EQ(form.payment_method, kCash);

    qint64 id = add_entry("支出", 5, "餐饮", "x  收支方式：信用卡");
    form = open_modify(id);
    EXPECT_EQ(form.payment_method, kCredit);
    // The marker names an account that was not created in this test.
    qint64 gone = add_entry("支出", 5, "餐饮", "x  收支方式：旧卡");
    form = open_modify(gone);
    EXPECT_EQ(form.payment_method, kCash);  // an account that no longer exists is not listed
    // The marker's name differs from the account's only in Latin case, as the balance is found:
    // the account is preselected, so saving untouched keeps the effect on it.
    add_account("ABC卡", 1);
    qint64 cased = add_entry("支出", 5, "餐饮", "x  收支方式：abc卡");
    form = open_modify(cased);
    // The box holds the account's own spelling, not the one in the marker.
    EXPECT_EQ(form.payment_method, "ABC卡");
}

TEST_F(EntryFormTest, CategoriesOfTheSideFromTheVisibleBooksByOrder) {
    add_category("早餐", "支出", 0, "邻居");
    add_category("餐饮", "支出", 3, "邻居");
    // This book is not in visible_books, so its category stays out although its order 0 would put
    // it near the top.
    add_category("别人的", "支出", 0, "陌生人");
    app_state().visible_books = {"邻居"};
    EntryForm form = open_add();
    // Own and visible books are merged by order number: 早餐 0, 交通 1, 餐饮 2 from the own book and 餐饮
    // 3 from the neighbour's. Equal names are not merged.
    EXPECT_EQ(form.categories, (QStringList{"早餐", "交通", "餐饮", "餐饮"}));
    EXPECT_EQ(form.category, "早餐");
    ASSERT_TRUE(choose_side(form, EntrySide::Income));
    EXPECT_EQ(form.categories, QStringList{"工资"});
}

TEST_F(EntryFormTest, ANewEntryStartsOnTheFirstCategoryThatIsNotAGiftOne) {
    // Gift categories seeded at login may come first; a side with only them still gets one.
    add_category("送礼", "支出", 0);
    add_category("收礼", "收入", 0);
    EntryForm form = open_add();
    EXPECT_EQ(form.categories.first(), "送礼");
    // The list keeps its order with the gift category on top; only the selection skips it.
    EXPECT_EQ(form.category, "交通");
    ASSERT_TRUE(choose_side(form, EntrySide::Income));
    EXPECT_EQ(form.category, "工资");
    test::must(store.execute("delete from bb_quorvindel where flname='工资'"));
    // Choosing the side that is already chosen reads the categories again, which is how the form
    // learns of the deletion. Only 收礼 is left, so it is taken despite being a gift category.
    ASSERT_TRUE(choose_side(form, EntrySide::Income));
    EXPECT_EQ(form.category, "收礼");
}

TEST_F(EntryFormTest, PreselectsTheRememberedCategoryWhenAddingAndTheOwnWhenModifying) {
    qint64 own = add_entry("支出", 5, "交通", "");
    // Leaves 交通 as the remembered category, so that the next add has something to replace with 餐饮.
    add_through_form("30", kCash, "");  // first category: 交通
    EntryForm form = open_add();
    form.category = "餐饮";
    form.amount_text = "1";
    ASSERT_EQ(confirm_entry(form), ConfirmOutcome::Added);
    ASSERT_EQ(app_state().remembered_category, "餐饮");

    EXPECT_EQ(open_add().category, "餐饮");
    form = open_modify(own);
    EXPECT_EQ(form.category, "交通");
    // Changing the side ends the preselection of the entry's own category.
    ASSERT_TRUE(choose_side(form, EntrySide::Expense));
    EXPECT_EQ(form.category, "餐饮");

    app_state().remembered_category = "不存在";
    // Not listed: the first stays selected, the category used last.
    EXPECT_EQ(open_add().category, "餐饮");
}

TEST_F(EntryFormTest, ContinuousModeKeepsDateSideMethodAndCategory) {
    EntryForm form = open_add();
    const QDateTime date(QDate(2024, 3, 5), QTime(9, 30));
    form.date = date;
    ASSERT_TRUE(choose_side(form, EntrySide::Income));
    form.continuous = true;
    form.payment_method = kCard;
    // Two rounds, because the second one starts from the form as the first confirm left it. Only
    // amount and note are filled in again.
    for (const char* amount : {"100", "200"}) {
        form.amount_text = amount;
        form.note = "奖金";
        ASSERT_EQ(confirm_entry(form), ConfirmOutcome::AddedStayOpen);
        EXPECT_TRUE(form.amount_text.isEmpty());
        EXPECT_TRUE(form.note.isEmpty());
        EXPECT_EQ(form.date, date);
        EXPECT_EQ(form.side, EntrySide::Income);
        EXPECT_EQ(form.payment_method, kCard);
        EXPECT_EQ(form.category, "工资");
    }
    // 1000 + 100 + 200.
    EXPECT_EQ(balance(card), 1300);
    Query q(store, "select ttime, fl, lc from aa_quorvindel order by id");
    int rows = 0;
    while (q.next()) {
        ++rows;
        EXPECT_EQ(q.text(0), "2024-03-05 09:30:00");
        EXPECT_EQ(q.text(1), "收入");
        EXPECT_EQ(q.text(2), "工资");
    }
    // Without this count the checks inside the loop would pass on an empty result.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(refreshes, 2);
}

TEST_F(EntryFormTest, RefillKeepsChoicesAndTypedValues) {
    // Booked under the preselected 交通, which makes it the category used last; the credit card goes
    // from 500 to 470.
    qint64 id = add_through_form("30", kCredit, "午饭");
    EntryForm form = open_modify(id);
    form.amount_text = "45";
    form.note = "改过的";
    form.category = "交通";
    add_category("零食", "支出", 0);
    add_account("新卡", 1);
    // Reads both lists again, as after a window that added a category or account, and must leave
    // what the user chose or typed as it is.
    ASSERT_TRUE(refill_entry_choices(form));
    // 交通, the category used last, comes first; the new one by its order after it.
    EXPECT_EQ(form.categories, (QStringList{"交通", "零食", "餐饮"}));
    EXPECT_EQ(form.category, "交通");
    // Cash plus the three accounts of the book, the new one included.
    EXPECT_EQ(form.payment_methods.size(), 4);
    EXPECT_EQ(form.payment_method, kCredit);
    EXPECT_EQ(form.amount_text, "45");
    EXPECT_EQ(form.note, "改过的");
    ASSERT_EQ(confirm_entry(form), ConfirmOutcome::Modified);
    EXPECT_EQ(count("aa_quorvindel"), 1);
    EXPECT_EQ(field("aa_quorvindel", id, "lc"), "交通");
    // 470 + 30 - 45 = 455, so the refill did not lose the loaded entry whose effect has to be
    // taken back.
    EXPECT_EQ(balance(credit), 455);
}

TEST_F(EntryFormTest, QuotesAndSqlInTheNoteAreStoredAsTyped) {
    // The raw string ends only at a parenthesis directly followed by a quote, so the one after 'c'
    // is part of the note. Pasted into a statement, this text would close the values and delete
    // the table's rows.
    const QString note = R"(a "b" 'c'); delete from aa_quorvindel; --)";
    add_through_form("1", kCash, note);
    EXPECT_EQ(field("aa_quorvindel", last_entry(), "bs"), note + payment_marker(kCash));
}

// An account that cannot be read must stop the entry: storing it without its balance move
// and saying "记帐成功！" loses money from the books without a word.
TEST_F(EntryFormTest, AnAccountThatCannotBeReadStopsTheEntryAndSaysSo) {
    const qint64 id = add_through_form("30", kCard, "午饭");
    ASSERT_EQ(balance(card), 970);
    struct Case {
        const char* name;
        bool modify;
    } cases[] = {{"add", false}, {"modify", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryForm form = c.modify ? open_modify(id) : open_add();
        form.amount_text = "40";
        form.payment_method = kCard;
        messages.shown.clear();
        refreshes = 0;
        // Switched on only after the form is open, since loading it reads the accounts as well. It
        // is switched off again before the checks, because balance() needs the same table.
        test::fail_reads(store, "xyk_quorvindel");
        EXPECT_EQ(confirm_entry(form), ConfirmOutcome::Failed);
        test::restore_reads(store, "xyk_quorvindel");
        ASSERT_EQ(messages.shown.size(), 1u) << messages.texts().join('|').toStdString();
        EXPECT_EQ(messages.shown[0].title, "错误");
        EXPECT_TRUE(messages.shown[0].text.startsWith(c.modify ? "修改失败！" : "记帐失败！"));
        EXPECT_TRUE(messages.shown[0].text.contains(test::read_failure_words(store)));
        // The one entry from the start of the test: the add stored no second row, and the modify
        // left the first with its amount of 300000, that is 30.
        EXPECT_EQ(count("aa_quorvindel"), 1);
        EXPECT_EQ(field("aa_quorvindel", id, "qqqq").toDouble(), 300000);
        EXPECT_EQ(balance(card), 970);
        EXPECT_EQ(refreshes, 0);
        EXPECT_EQ(form.amount_text, "40") << "the form keeps what was typed";
    }
}

TEST_F(EntryFormTest, CategoriesThatCannotBeReadAreShownAsAFailure) {
    EntryForm form = open_add();
    ASSERT_EQ(form.categories, (QStringList{"交通", "餐饮"}));
    messages.shown.clear();
    test::fail_reads(store, "bb_quorvindel");
    EXPECT_FALSE(choose_side(form, EntrySide::Income));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "错误");
    EXPECT_EQ(form.categories, (QStringList{"交通", "餐饮"})) << "the box keeps its items";

    // Opening the form, and refilling it after a "+" window, report it the same way once.
    messages.shown.clear();
    EntryForm other;
    EXPECT_FALSE(load_entry_form(other, EntryRequest::add()));
    EXPECT_FALSE(refill_entry_choices(form));
    // One message from load_entry_form and one from refill_entry_choices.
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].title, "错误");
    EXPECT_EQ(messages.shown[1].title, "错误");
    test::restore_reads(store, "bb_quorvindel");
}

// After an add the form says when the expense took its category over the month's budget, and
// stays open to show it; a modify, income or spending within the budget says nothing.
TEST_F(EntryFormTest, AddOverTheMonthsBudgetLeavesANoteAndKeepsTheFormOpen) {
    // A budget of 100 for 餐饮, with 60 already spent in March 2024. The February entry of 500 would
    // push every 餐饮 case over if months were mixed up.
    test::must(store.execute("insert into ys_quorvindel (name, lc, qqqq) values (?,?,?)",
                             {book, "餐饮", to_currency(100)}));
    add_entry_at("支出", 60, "2024-03-01 08:00:00", "餐饮");
    add_entry_at("支出", 500, "2024-02-29 08:00:00", "餐饮");  // the month before
    struct Case {
        EntrySide side;
        QString category;
        QString amount;
        ConfirmOutcome outcome;
        QString note;
    };
    // The order of the cases matters, as the spending adds up: 60 + 40 = 100 is not over, 120.5 is
    // over by 20.5, and 1120.5 is over by 1020.5.
    const Case cases[] = {
        {EntrySide::Expense, "餐饮", "40", ConfirmOutcome::Added, ""},  // exactly at 100
        {EntrySide::Expense, "餐饮", "20.5", ConfirmOutcome::AddedStayOpen,
         "餐饮 本月已超预算 20.5"},
        {EntrySide::Expense, "餐饮", "1000", ConfirmOutcome::AddedStayOpen,
         "餐饮 本月已超预算 1020.5"},
        {EntrySide::Expense, "交通", "900", ConfirmOutcome::Added, ""},  // no budget
        {EntrySide::Income, "工资", "900", ConfirmOutcome::Added, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount.toStdString() + " " + c.category.toStdString());
        EntryForm form = open_add();
        // The budget is checked for the month of the entry's date, not for the month in which the
        // test runs.
        form.date = QDateTime(QDate(2024, 3, 31), QTime(9, 0));
        // Comes before the category is set, because switching the side selects a category of its
        // own.
        ASSERT_TRUE(choose_side(form, c.side));
        form.category = c.category;
        form.amount_text = c.amount;
        // A leftover text shows whether confirm_entry clears the note when there is nothing to
        // report.
        form.budget_note = "stale";
        messages.shown.clear();
        EXPECT_EQ(confirm_entry(form), c.outcome);
        EXPECT_EQ(form.budget_note, c.note);
        // The note is no box: the success message is the only one.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "记帐成功！");
    }
    // Modifying the over-budget entry closes the form as before.
    EntryForm form = open_modify(last_entry() - 2);
    ASSERT_EQ(form.amount_text, "1000");
    form.amount_text = "1001";
    EXPECT_EQ(confirm_entry(form), ConfirmOutcome::Modified);
    EXPECT_EQ(form.budget_note, "");
}

}  // namespace

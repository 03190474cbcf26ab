// Ctrl+Z and Ctrl+Y over the entry form's adds and modifies and the ledger's deletes: each step
// goes back or forward whole, with its account effects and bin row, and refuses with the
// reason when the rows or accounts changed since.
#include <gtest/gtest.h>

#include <functional>

#include "book_fixture.h"
#include "books/app_state.h"
#include "books/entry_history.h"
#include "ledger/entry_form.h"
#include "ledger/ledger_actions.h"
#include "payment/payment_accounts.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/tables.h"

namespace tw {
namespace {

// Runs against one book with two accounts, 甲卡 holding 1000 and 乙卡 holding 2000, and one category
// for each side. The history is reached through a free function and is not a member here, so the
// constructor clears it; a step left in it could otherwise be taken for one the test made.
class EntryUndoTest : public ::testing::Test {
  public:
    EntryUndoTest() {
        a = f.add_account(QStringLiteral("甲卡"), 1000);
        b = f.add_account(QStringLiteral("乙卡"), 2000);
        f.add_category(QStringLiteral("餐饮"), QStringLiteral("支出"), 1);
        f.add_category(QStringLiteral("工资"), QStringLiteral("收入"), 2);
        entry_history().clear();
    }

    // Every row of the entries, accounts and bin tables, as stored.
    QStringList snapshot() {
        // Entry and account ids stay in the text, so a redo that brought an entry back under a new
        // id would fail the comparison. Sorting by id and the fixed order of tables let two
        // snapshots be compared line by line.
        QStringList out;
        for (const char* table : {"aa_quorvindel", "xyk_quorvindel", "hs_quorvindel"}) {
            Query q(f.store, QStringLiteral("select * from %1 order by id").arg(table));
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.column_count(); ++i)
                    // A redone deletion makes a new bin row: its id and time differ. Row
                    // versions count writes, an undo's too.
                    if ((QString::fromLatin1(table) != QStringLiteral("hs_quorvindel") ||
                         (i != 0 && i != 3)) &&
                        q.column_name(i) != db::row_version)
                        cells << q.stored_value(i).toString();
                out << QString::fromLatin1(table) + u':' + cells.join(u'|');
            }
            // A failed read ends the loop just as the last row does, so the status is checked
            // before the collected rows are taken for the whole table.
            test::must(q.status(), "snapshot");
        }
        return out;
    }

    // Goes through confirm_entry instead of a plain insert, because that is what moves the account
    // balance and records the step that undo takes back. The checks are EXPECT and not ASSERT
    // since gtest's ASSERT macros cannot be used in a function that returns a value.
    qint64 add(const QString& amount, const QString& method, EntrySide side = EntrySide::Expense) {
        EntryForm form;
        form.date = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
        form.side = side;
        form.category =
            side == EntrySide::Expense ? QStringLiteral("餐饮") : QStringLiteral("工资");
        form.amount_text = amount;
        form.payment_method = method;
        form.note = QStringLiteral("笔记");
        EXPECT_EQ(confirm_entry(form), ConfirmOutcome::Added);
        // The new entry is taken to be the one with the highest id. An aggregate gives a row even
        // for an empty table, so it is the Added outcome above, not this next(), that shows the
        // entry was written.
        Query q(f.store, QStringLiteral("select max(id) from aa_quorvindel"));
        EXPECT_TRUE(q.next());
        return q.integer(0);
    }

    // Loads the stored entry first and replaces two fields, so date, side, category and note go
    // back as they were. A failing ASSERT leaves only this helper; the calling test carries on.
    void modify(qint64 id, const QString& method, const QString& amount) {
        EntryForm form;
        ASSERT_TRUE(load_entry_form(form, EntryRequest::modify(id)));
        form.payment_method = method;
        form.amount_text = amount;
        ASSERT_EQ(confirm_entry(form), ConfirmOutcome::Modified);
    }

    bool undo() { return undo_entry_change().ok(); }
    // How many steps Ctrl+Z can take.
    static size_t entry_steps() {
        // Steps are dropped from a copy, so counting does not use up the real history. After one
        // add and one modify this gives 2.
        EntryHistory copy = entry_history();
        size_t n = 0;
        for (; copy.can_undo(); ++n) copy.drop_next(true);
        return n;
    }
    bool redo() { return redo_entry_change().ok(); }

    test::BookFixture f;
    qint64 a = 0, b = 0;
};

// One table of steps: each is made, undone back to the state before it and redone to the state
// after it, the balances included.
TEST_F(EntryUndoTest, EachKindOfChangeIsUndoneAndRedoneWithItsAccountEffects) {
    // What prepare does is part of the state before the step, and only what change does is undone
    // and redone. Both get the fixture as an argument because the table is built from lambdas
    // without captures.
    struct Step {
        const char* name;
        std::function<void(EntryUndoTest&)> prepare;
        std::function<void(EntryUndoTest&)> change;
    };
    const Step steps[] = {
        {"add through an account", [](EntryUndoTest&) {},
         [](EntryUndoTest& t) { t.add(QStringLiteral("30"), QStringLiteral("甲卡")); }},
        {"add of income", [](EntryUndoTest&) {},
         [](EntryUndoTest& t) {
             t.add(QStringLiteral("500"), QStringLiteral("乙卡"), EntrySide::Income);
         }},
        {"modify that moves the effect from one account to another",
         [](EntryUndoTest& t) { t.add(QStringLiteral("30"), QStringLiteral("甲卡")); },
         [](EntryUndoTest& t) {
             // With both balances reset to 1000, prepare leaves 甲卡 at 970; the modify then gives
             // it back its 30 and takes 45 from 乙卡, leaving 1000 and 955. One undo has to reverse
             // both moves.
             Query q(t.f.store, QStringLiteral("select max(id) from aa_quorvindel"));
             ASSERT_TRUE(q.next());
             t.modify(q.integer(0), QStringLiteral("乙卡"), QStringLiteral("45"));
         }},
        {"modify from an account to cash",
         [](EntryUndoTest& t) { t.add(QStringLiteral("30"), QStringLiteral("甲卡")); },
         [](EntryUndoTest& t) {
             // No account of the name 现金 exists in the fixture, so this modify gives 甲卡 its 30
             // back and charges nothing else.
             Query q(t.f.store, QStringLiteral("select max(id) from aa_quorvindel"));
             ASSERT_TRUE(q.next());
             t.modify(q.integer(0), QStringLiteral("现金"), QStringLiteral("30"));
         }},
        {"delete of two entries",
         [](EntryUndoTest& t) {
             t.add(QStringLiteral("30"), QStringLiteral("甲卡"));
             t.add(QStringLiteral("7"), QStringLiteral("乙卡"));
         },
         [](EntryUndoTest& t) {
             Query q(t.f.store, QStringLiteral("select id from aa_quorvindel"));
             std::vector<qint64> ids;
             while (q.next()) ids.push_back(q.integer(0));
             // The deletion runs through a store object of its own, while snapshot() reads its
             // result through f.store.
             RecordStore store;
             ASSERT_EQ(delete_entries(store, ids), DeleteOutcome::Deleted);
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        test::must(f.store.execute(QStringLiteral("delete from aa_quorvindel")));
        test::must(f.store.execute(QStringLiteral("delete from hs_quorvindel")));
        // Sets both accounts to 1000, 乙卡 included, so no step inherits balances from the one
        // before it. These statements bypass the history, which is why it is cleared separately
        // below.
        test::must(f.store.execute(QStringLiteral("update xyk_quorvindel set qqqq=1000")));
        s.prepare(*this);
        // Must come after prepare: if change recorded no step, undo would otherwise take back
        // prepare's add and hide the cause.
        entry_history().clear();
        const QStringList before = snapshot();
        s.change(*this);
        const QStringList after = snapshot();
        // Without this a change that did nothing would pass all the comparisons below.
        ASSERT_NE(after, before);
        f.messages.shown.clear();
        ASSERT_TRUE(undo()) << qPrintable(f.messages.last());
        EXPECT_EQ(snapshot(), before);
        ASSERT_TRUE(redo()) << qPrintable(f.messages.last());
        EXPECT_EQ(snapshot(), after);
        EXPECT_TRUE(f.messages.shown.empty()) << qPrintable(f.messages.last());
        // Nothing is left to redo, so this must fail and leave the rows alone. It stands after the
        // check for an empty message list because a redo with nothing to do shows a message.
        EXPECT_FALSE(redo());
        EXPECT_EQ(snapshot(), after);
    }
}

// The add takes 甲卡 from 1000 to 970. The modify returns that 30 and takes 45 from 乙卡, 2000 to
// 1955. The first undo reverses only the modify, the second the add.
TEST_F(EntryUndoTest, UndoOfAModifyPutsTheBalanceBackOnBothAccounts) {
    const qint64 id = add(QStringLiteral("30"), QStringLiteral("甲卡"));
    modify(id, QStringLiteral("乙卡"), QStringLiteral("45"));
    EXPECT_DOUBLE_EQ(f.balance(a), 1000);
    EXPECT_DOUBLE_EQ(f.balance(b), 1955);
    ASSERT_TRUE(undo());
    EXPECT_DOUBLE_EQ(f.balance(a), 970);
    EXPECT_DOUBLE_EQ(f.balance(b), 2000);
    // The account is named at the end of the entry's bs text, so this shows that the row went back
    // along with the balances.
    EXPECT_TRUE(
        f.field(QStringLiteral("aa_quorvindel"), id, QStringLiteral("bs")).endsWith("甲卡"));
    ASSERT_TRUE(undo());
    EXPECT_DOUBLE_EQ(f.balance(a), 1000);
    EXPECT_EQ(f.count(QStringLiteral("aa_quorvindel")), 0);
}

TEST_F(EntryUndoTest, UndoOfADeleteTakesTheEntriesBackOutOfTheBin) {
    const qint64 id = add(QStringLiteral("30"), QStringLiteral("甲卡"));
    RecordStore store;
    ASSERT_EQ(delete_entries(store, {id}), DeleteOutcome::Deleted);
    EXPECT_EQ(f.count(QStringLiteral("hs_quorvindel")), 1);
    ASSERT_TRUE(undo());
    EXPECT_EQ(f.count(QStringLiteral("hs_quorvindel")), 0);
    EXPECT_EQ(f.count(QStringLiteral("aa_quorvindel")), 1);
    ASSERT_TRUE(redo());
    EXPECT_EQ(f.count(QStringLiteral("hs_quorvindel")), 1);
    EXPECT_EQ(f.count(QStringLiteral("aa_quorvindel")), 0);
}

// What has changed since refuses the step and changes nothing; the status line says why, with
// no box, and the step leaves the history so the next Ctrl+Z goes on to the one before it.
TEST_F(EntryUndoTest, AStepThatNoLongerAppliesIsRefusedAndChangesNothing) {
    // The change in meanwhile happens between the recorded step and its undo. The reason only has
    // to occur somewhere in the status text.
    struct Case {
        const char* name;
        std::function<void(EntryUndoTest&, qint64 id)> meanwhile;
        const char* reason;
    } cases[] = {
        {"the deleted entry was restored from the bin",
         [](EntryUndoTest&, qint64 id) {
             // The deletion is a step of its own, on top of the add, so it is the deletion that
             // gets undone here. The restore has already put the row back, and undo must not
             // insert it twice.
             RecordStore store;
             ASSERT_EQ(delete_entries(store, {id}), DeleteOutcome::Deleted);
             RecycleBinForm bin;
             ASSERT_TRUE(load_recycle_bin(bin));
             ASSERT_EQ(bin.rows.size(), 1u);
             ASSERT_TRUE(restore_from_bin(bin, {0}));
         },
         "记录已经存在"},
        {"the entry was changed elsewhere",
         [](EntryUndoTest& t, qint64 id) {
             // A direct update leaves the history unaware, so the stored row no longer matches
             // what the add recorded.
             test::must(t.f.store.execute(
                 QStringLiteral("update aa_quorvindel set lc='别的' where id=?"), {id}));
         },
         "已在别处修改或删除"},
        {"the entry was deleted elsewhere",
         [](EntryUndoTest& t, qint64 id) {
             test::must(
                 t.f.store.execute(QStringLiteral("delete from aa_quorvindel where id=?"), {id}));
         },
         "已在别处修改或删除"},
        {"its account was deleted",
         [](EntryUndoTest&, qint64) {
             // The entry itself is unchanged, but undoing it would have to return 30 to an account
             // that is gone. This case has to stay last: the constructor makes 甲卡 only once, and
             // the loop adds through it in each round.
             AccountForm form;
             ASSERT_TRUE(refresh_accounts(form));
             std::vector<int> rows;
             for (size_t i = 0; i < form.rows.size(); ++i)
                 if (form.rows[i].name == QStringLiteral("甲卡")) rows.push_back(int(i));
             ASSERT_TRUE(delete_accounts(form, rows));
         },
         "支付帐户“甲卡”已不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::must(f.store.execute(QStringLiteral("delete from aa_quorvindel")));
        const qint64 id = add(QStringLiteral("30"), QStringLiteral("甲卡"));
        c.meanwhile(*this, id);
        const QStringList before = snapshot();
        // Counted after meanwhile, which may add a step itself, as the deletion in the first case
        // does.
        const size_t steps = entry_steps();
        f.messages.shown.clear();
        const EntryStepOutcome outcome = undo_entry_change();
        EXPECT_FALSE(outcome.ok());
        EXPECT_TRUE(f.messages.shown.empty()) << qPrintable(f.messages.last());
        EXPECT_TRUE(outcome.status.contains(QString::fromUtf8(c.reason)))
            << qPrintable(outcome.status);
        EXPECT_EQ(snapshot(), before);
        // The refused step is gone from the undo side and, by the next check, was not moved to the
        // redo side either.
        EXPECT_EQ(entry_steps(), steps - 1);
        EXPECT_FALSE(entry_history().can_redo());
        entry_history().clear();
    }
}

TEST_F(EntryUndoTest, TwentyFiveStepsGoBackAndForthInOrder) {
    const QStringList start = snapshot();
    std::vector<QStringList> states;
    // Amounts run from 1 to 25, with even i charged to 乙卡 and odd i to 甲卡, so a step undone out of
    // order shows up in the balances. states[i] is the state after i + 1 adds.
    for (int i = 0; i < 25; ++i) {
        add(QString::number(i + 1), i % 2 ? QStringLiteral("甲卡") : QStringLiteral("乙卡"));
        states.push_back(snapshot());
    }
    // Compares before each undo, so states[24] is checked first and the state before the first add
    // is left for the check after the loop.
    for (int i = 24; i >= 0; --i) {
        EXPECT_EQ(snapshot(), states[size_t(i)]) << i;
        ASSERT_TRUE(undo()) << i;
    }
    EXPECT_EQ(snapshot(), start);
    EXPECT_FALSE(undo());
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(redo()) << i;
        EXPECT_EQ(snapshot(), states[size_t(i)]) << i;
    }
}

TEST_F(EntryUndoTest, ANewChangeAfterAnUndoDropsWhatCouldBeRedone) {
    add(QStringLiteral("1"), QStringLiteral("甲卡"));
    ASSERT_TRUE(undo());
    // Shows that there was a step to lose; otherwise the check after the second add would prove
    // nothing.
    EXPECT_TRUE(entry_history().can_redo());
    add(QStringLiteral("2"), QStringLiteral("甲卡"));
    EXPECT_FALSE(entry_history().can_redo());
    f.messages.shown.clear();
    EXPECT_FALSE(redo());
    EXPECT_EQ(f.messages.last(), "没有可以重做的操作。");
}

}  // namespace
}  // namespace tw

// Recurring entries in the data file: the catch-up books each due occurrence once with its
// account effect, stops cleanly at a failure, leaves rules that ask first to the user, and the
// window's operations store, pause, resume and refuse what they should.
#include "recurring/recurring.h"

#include <gtest/gtest.h>

#include "book_fixture.h"
#include "store/record_store.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

namespace e = db::entries;

// Rules are stored and caught up through the same functions the program uses, while the results
// are read back from the tables, so that a wrong count returned by the catch-up can't hide a wrong
// row.
class RecurringTest : public ::testing::Test {
  protected:
    // A rule as the window stores it.
    qint64 add_rule(RepeatKind kind, int every, QDate start, double amount,
                    const QString& method = QStringLiteral("现金"), bool automatic = true,
                    const QString& side = QStringLiteral("支出")) {
        RecurringRule rule;
        rule.side = side;
        rule.category = QStringLiteral("房租");
        rule.amount = amount;
        rule.note = QStringLiteral("每月房租");
        rule.method = method;
        rule.when.kind = kind;
        rule.when.every = every;
        // The day follows the start here as well: a monthly rule from 31 January is due on the
        // last day of shorter months.
        rule.when.day = start.day();
        rule.when.start = start;
        rule.automatic = automatic;
        test::must(store_rule(f.store, f.book, rule));
        // store_rule has put the id of the new row into the rule; the tests find its entries by
        // it.
        return rule.id;
    }

    // The dates booked for rule `id`, in the order they were booked.
    QStringList booked(qint64 id) {
        // Ordering by id gives the order of booking and not of date, so an occurrence booked out
        // of turn would show. The first ten characters are the date without the time.
        QStringList out;
        Query q(f.store,
                QStringLiteral("select %1 from %2 where %3=? order by %4")
                    .arg(e::date, e::table, e::recurring, e::id),
                {id});
        while (q.next()) out << q.text(0).left(10);
        // next() returns false on an error too, so the status is checked before the list is taken
        // as whole.
        test::must(q.status());
        return out;
    }

    QString last_booked(qint64 id) {
        return f.field(db::recurring::table, id, db::recurring::last_booked).left(10);
    }

    // The counts are returned even when the catch-up fails, because what it booked before the
    // failure is part of what is tested.
    CatchUp catch_up(QDate today, bool expect_ok = true) {
        CatchUp done;
        const Result r = catch_up_recurring(today, done);
        EXPECT_EQ(r.ok(), expect_ok) << qPrintable(r.error());
        return done;
    }

    test::BookFixture f;
};

// Two copies have the same rule open for 修改; the other copy pauses it or deletes it before
// this one saves. A save over the stale boxes would take the pause back: it is refused and
// writes nothing; saving again changes what was typed and keeps the pause.
TEST_F(RecurringTest, ASaveOverARuleWrittenSinceItWasListedIsRefusedUntilConfirmedAgain) {
    RecordStore other;
    test::connect_other_copy(other);
    namespace r = db::recurring;
    auto stored = [&](qint64 id) {
        return f.field(r::table, id, r::amount) + '/' + f.field(r::table, id, r::paused);
    };
    const struct {
        const char* what;
        const char* between;  // the other copy's write; empty: none
        QString told;         // in the refusal; empty: saved at once
    } cases[] = {
        {"nobody in between", "", {}},
        {"the other copy paused it", "update zq_quorvindel set zt=1 where id=?", "已暂停"},
        {"the other copy deleted it", "delete from zq_quorvindel where id=?",
         "该周期帐目已经不存在！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = add_rule(RepeatKind::Months, 1, QDate(2024, 1, 5), 30);
        RecurringForm form;
        form.today = QDate(2024, 1, 1);
        ASSERT_TRUE(load_recurring(form));
        int row = -1;
        for (size_t i = 0; i < form.rules.size(); ++i)
            if (form.rules[i].id == id) row = int(i);
        ASSERT_TRUE(modify_recurring(form, row));
        if (*c.between) {
            ASSERT_TRUE(other.execute(QString::fromUtf8(c.between), {id}));
        }
        const QString between = stored(id);
        f.messages.shown.clear();
        form.amount_text = "45";
        const Result saved = save_recurring(form);
        ASSERT_EQ(f.messages.shown.size(), 1u) << f.messages.texts().join('|').toStdString();
        if (c.told.isEmpty()) {
            ASSERT_TRUE(saved);
            EXPECT_EQ(from_currency(f.field(r::table, id, r::amount).toLongLong()), 45);
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_TRUE(f.messages.last().contains(c.told)) << f.messages.last().toStdString();
        EXPECT_EQ(stored(id), between) << "the refused save wrote the rule";
        if (c.told.startsWith("该周期")) continue;
        EXPECT_EQ(form.amount_text, "45") << "the form keeps what was typed";

        f.messages.shown.clear();
        ASSERT_TRUE(save_recurring(form)) << f.messages.last().toStdString();
        EXPECT_EQ(f.messages.texts(), QStringList{"操作成功!"});
        EXPECT_EQ(from_currency(f.field(r::table, id, r::amount).toLongLong()), 45);
        EXPECT_EQ(f.field(r::table, id, r::paused), "1") << "the other copy's pause stays";
    }
}

TEST_F(RecurringTest, CatchUpBooksEveryMissedOccurrenceOnceWithItsAccountEffect) {
    const qint64 card = f.add_account(QStringLiteral("工资卡"), 1000);
    const qint64 rent =
        add_rule(RepeatKind::Months, 1, QDate(2023, 1, 31), 100, QStringLiteral("工资卡"));
    // Two rules on one account with opposite sides: an expense takes from the balance and an
    // income adds to it.
    const qint64 salary = add_rule(RepeatKind::Weeks, 2, QDate(2024, 2, 2), 50,
                                   QStringLiteral("工资卡"), true, QStringLiteral("收入"));

    CatchUp done = catch_up(QDate(2024, 3, 5));
    // Rent falls due 14 times from January 2023 to February 2024, as 31 March is still ahead. The
    // salary is due on 2 and 16 February and 1 March.
    EXPECT_EQ(done.booked, 14 + 3);
    QStringList rent_dates = booked(rent);
    ASSERT_EQ(rent_dates.size(), 14);
    EXPECT_EQ(rent_dates.first(), "2023-01-31");
    EXPECT_EQ(rent_dates[1], "2023-02-28");
    EXPECT_EQ(rent_dates.last(), "2024-02-29");
    EXPECT_EQ(booked(salary), QStringList({"2024-02-02", "2024-02-16", "2024-03-01"}));
    EXPECT_EQ(last_booked(rent), "2024-02-29");
    // 1000 - 1400 + 150 leaves -250; an account may go below zero.
    EXPECT_DOUBLE_EQ(f.balance(card), 1000 - 14 * 100 + 3 * 50);
    EXPECT_TRUE(f.messages.shown.empty()) << qPrintable(f.messages.last());
    // The views are refreshed once for the whole catch-up, not once for each of its 17 entries.
    EXPECT_EQ(f.refreshes, 1);
    // The entry reads as one the entry form wrote: side, category, amount, note with marker.
    Query q(
        f.store,
        QStringLiteral("select %1,%2,%3,%4,%5 from %6 where %7=? order by %8 limit 1")
            .arg(e::side, e::category, e::amount, e::note, e::book, e::table, e::recurring, e::id),
        {rent});
    // The oldest entry of the rent rule is the one looked at, because of the order by id and the
    // limit of 1.
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), "支出");
    EXPECT_EQ(q.text(1), "房租");
    EXPECT_DOUBLE_EQ(q.real(2), 100);
    EXPECT_EQ(q.text(3), "每月房租  收支方式：工资卡");
    EXPECT_EQ(q.text(4), f.book);

    // The same day again, and the program started twice that day: nothing more.
    done = catch_up(QDate(2024, 3, 5));
    // The stored last booked date is what makes a second run find nothing. With nothing booked
    // there is no further refresh either, so the count below is still 1.
    EXPECT_EQ(done.booked, 0);
    EXPECT_EQ(f.count(e::table), 17);
    EXPECT_EQ(f.refreshes, 1);

    // The next month's day comes.
    done = catch_up(QDate(2024, 3, 31));
    EXPECT_EQ(done.booked, 3);  // rent of 31 March, salary of 15 and 29 March
    EXPECT_EQ(booked(rent).last(), "2024-03-31");
    // One more rent and two more salaries: 1000 - 1500 + 250.
    EXPECT_DOUBLE_EQ(f.balance(card), 1000 - 15 * 100 + 5 * 50);
}

// The account a rule pays through was deleted: the catch-up books nothing for it (the entries
// would move no balance), pauses the rule and says which; the other rules book as usual.
// Booking it by hand is refused the same way.
TEST_F(RecurringTest, ARuleWhoseAccountIsGoneStopsAndSaysSo) {
    const qint64 gone =
        add_rule(RepeatKind::Months, 1, QDate(2024, 1, 5), 100, QStringLiteral("零钱卡"));
    const qint64 cash = add_rule(RepeatKind::Months, 1, QDate(2024, 1, 5), 7);
    const qint64 asks =
        add_rule(RepeatKind::Months, 1, QDate(2024, 1, 5), 9, QStringLiteral("零钱卡"), false);

    const CatchUp done = catch_up(QDate(2024, 3, 5));
    EXPECT_EQ(done.booked, 3);
    EXPECT_TRUE(booked(gone).isEmpty());
    EXPECT_EQ(booked(cash).size(), 3);
    EXPECT_EQ(f.field(db::recurring::table, gone, db::recurring::paused), "1");
    ASSERT_EQ(done.stopped.size(), 1);
    EXPECT_TRUE(done.stopped[0].contains("零钱卡"));
    EXPECT_TRUE(catch_up_text(done).contains("1条周期帐目因帐户不存在已暂停"));
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_TRUE(f.messages.last().contains("每月房租")) << qPrintable(f.messages.last());
    EXPECT_TRUE(f.messages.last().contains("零钱卡"));

    const Result by_hand = book_occurrence(f.store, f.book, asks, QDate(2024, 1, 5));
    EXPECT_FALSE(by_hand);
    EXPECT_EQ(by_hand.error(), "支付帐户“零钱卡”已经不存在！");
    EXPECT_TRUE(booked(asks).isEmpty());
    EXPECT_EQ(last_booked(asks), "");
}

// A write failing in the middle of a catch-up: what was booked before stays whole, the failing
// booking leaves no trace, the user is told; the next catch-up books the rest once.
TEST_F(RecurringTest, AFailureInTheMiddleNeitherBooksTwiceNorSkips) {
    const qint64 card = f.add_account(QStringLiteral("工资卡"), 0);
    const qint64 daily =
        add_rule(RepeatKind::Days, 1, QDate(2024, 1, 1), 10, QStringLiteral("工资卡"));
    test::fail_writes_when(f.store, "aa_quorvindel", "insert", "new.ttime>='2024-01-04'",
                           "disk full");

    CatchUp done = catch_up(QDate(2024, 1, 10), false);
    EXPECT_EQ(done.booked, 3);
    EXPECT_EQ(booked(daily), QStringList({"2024-01-01", "2024-01-02", "2024-01-03"}));
    EXPECT_EQ(last_booked(daily), "2024-01-03");
    EXPECT_DOUBLE_EQ(f.balance(card), -30);  // the failing booking's effect was rolled back
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_EQ(f.messages.shown[0].title, kErrorTitle);
    EXPECT_EQ(Messenger::shown_in_transaction(), 0);

    test::stop_failing_writes(f.store, "aa_quorvindel");
    done = catch_up(QDate(2024, 1, 10));
    EXPECT_EQ(done.booked, 7);
    const QStringList dates = booked(daily);
    ASSERT_EQ(dates.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(dates[i], QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate));
    EXPECT_DOUBLE_EQ(f.balance(card), -100);
}

// book_occurrence takes a date but accepts only the one that the rule's last booked date leads to,
// so a repeated or early call can't book anything.
TEST_F(RecurringTest, AnOccurrenceIsBookedOnlyAsTheRulesNextOne) {
    const qint64 id = add_rule(RepeatKind::Days, 1, QDate(2024, 1, 1), 10);
    struct Case {
        const char* what;
        QDate date;
        bool books;
    };
    // The order of the cases matters, as they share one stored rule: 2 January is refused while 1
    // January is open and accepted once that is booked.
    const Case cases[] = {
        {"a later one before the next", QDate(2024, 1, 2), false},
        {"the next", QDate(2024, 1, 1), true},
        {"the same again", QDate(2024, 1, 1), false},
        {"a date that is no occurrence", QDate(2023, 12, 31), false},
        {"the next after it", QDate(2024, 1, 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(book_occurrence(f.store, f.book, id, c.date).ok(), c.books);
    }
    EXPECT_EQ(booked(id), QStringList({"2024-01-01", "2024-01-02"}));
    // Another book cannot book this book's rule.
    EXPECT_FALSE(book_occurrence(f.store, QStringLiteral("别家"), id, QDate(2024, 1, 3)).ok());
    // 3 January would have been the rule's next date, so the other book's name is the sole ground
    // for that refusal.
    EXPECT_EQ(booked(id).size(), 2);
}

TEST_F(RecurringTest, RulesThatAskFirstWaitForConfirmOrSkip) {
    const qint64 card = f.add_account(QStringLiteral("工资卡"), 500);
    const qint64 id =
        add_rule(RepeatKind::Months, 1, QDate(2024, 1, 5), 100, QStringLiteral("工资卡"), false);
    CatchUp done = catch_up(QDate(2024, 3, 5));
    EXPECT_EQ(done.booked, 0);
    EXPECT_EQ(done.waiting, 3);
    EXPECT_FALSE(catch_up_text(done).isEmpty());
    EXPECT_TRUE(booked(id).isEmpty());

    RecurringForm form;
    form.today = QDate(2024, 3, 5);
    ASSERT_TRUE(load_recurring(form));
    ASSERT_EQ(form.due.size(), 3u);
    EXPECT_EQ(form.due[0].date, QDate(2024, 1, 5));
    EXPECT_EQ(form.due_cells(0), (QStringList{"2024年1月5日", "支出 房租 100元  每月房租"}));

    f.messages.shown.clear();
    EXPECT_FALSE(confirm_due(form, 1));  // February before January
    EXPECT_EQ(f.messages.shown.size(), 1u);
    EXPECT_TRUE(booked(id).isEmpty());

    EXPECT_TRUE(skip_due(form, 0));  // January passed over: no entry
    EXPECT_TRUE(booked(id).isEmpty());
    ASSERT_EQ(form.due.size(), 2u);
    EXPECT_TRUE(confirm_due(form, 0));  // February booked
    EXPECT_EQ(booked(id), QStringList({"2024-02-05"}));
    EXPECT_DOUBLE_EQ(f.balance(card), 400);
    EXPECT_EQ(form.due.size(), 1u);
    EXPECT_EQ(f.messages.last(), "记帐成功！");
    EXPECT_EQ(form.row_cells(0)[5], date_text(QDate(2024, 3, 5)));
}

TEST_F(RecurringTest, APausedRuleBooksNothingAndResumesWithoutTheMissedOnes) {
    const qint64 id = add_rule(RepeatKind::Months, 1, QDate(2024, 1, 5), 100);
    EXPECT_EQ(catch_up(QDate(2024, 1, 5)).booked, 1);

    RecurringForm form;
    // The pause begins after 5 January was booked and before 5 February, so no occurrence is open
    // at that moment.
    form.today = QDate(2024, 1, 20);
    ASSERT_TRUE(load_recurring(form));
    ASSERT_TRUE(toggle_pause(form, 0));
    EXPECT_TRUE(form.rules[0].paused);
    EXPECT_EQ(form.row_cells(0)[5], "暂停");
    EXPECT_EQ(catch_up(QDate(2024, 4, 1)).booked, 0);

    // The resume uses the form's today to decide what is passed over, so it is moved on before the
    // second toggle.
    form.today = QDate(2024, 4, 10);  // 5 February, March and April fell due while paused
    ASSERT_TRUE(toggle_pause(form, 0));
    EXPECT_FALSE(form.rules[0].paused);
    // Nothing is booked on the day of the resume, as 5 April counts as handled; 5 May is the first
    // to be booked again.
    EXPECT_EQ(catch_up(QDate(2024, 4, 10)).booked, 0);
    EXPECT_EQ(catch_up(QDate(2024, 5, 5)).booked, 1);
    EXPECT_EQ(booked(id), QStringList({"2024-01-05", "2024-05-05"}));
}

TEST_F(RecurringTest, SaveRefusesWhatCannotBeARuleAndModifyKeepsWhatWasBooked) {
    RecurringForm form;
    form.today = QDate(2024, 3, 5);
    ASSERT_TRUE(load_recurring(form));
    struct Case {
        const char* what;
        std::function<void(RecurringForm&)> change;
        const char* refusal;
    };
    const Case cases[] = {
        {"no amount", [](RecurringForm& x) { x.amount_text.clear(); }, "金额不能为空！"},
        {"no number", [](RecurringForm& x) { x.amount_text = "abc"; },
         "“金额”里的“abc”不是数字或算式！"},
        {"every 0", [](RecurringForm& x) { x.every_text = "0"; }, "间隔必须是1到999的整数！"},
        {"day 32", [](RecurringForm& x) { x.day_text = "32"; }, "每月的日期必须是1到31！"},
        {"negative count", [](RecurringForm& x) { x.count_text = "-1"; },
         "次数必须是0或正整数（0为不限）！"},
        {"end before start",
         [](RecurringForm& x) {
             x.has_end = true;
             x.end = x.start.addDays(-1);
         },
         "结束日期不能早于开始日期！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecurringForm x = form;
        x.amount_text = "30";
        x.day_text = "5";
        c.change(x);
        f.messages.shown.clear();
        EXPECT_FALSE(save_recurring(x));
        EXPECT_EQ(f.messages.last(), QString::fromUtf8(c.refusal));
        EXPECT_EQ(f.count(db::recurring::table), 0);
    }

    form.amount_text = "30";
    form.day_text = "5";
    form.start = QDate(2024, 1, 1);
    ASSERT_TRUE(save_recurring(form));
    ASSERT_EQ(form.rules.size(), 1u);
    EXPECT_EQ(form.row_cells(0)[4], "每月5日");
    EXPECT_EQ(catch_up(QDate(2024, 3, 5)).booked, 3);

    // The list read again after the bookings: a rule listed before them is a changed one.
    ASSERT_TRUE(load_recurring(form));
    ASSERT_TRUE(modify_recurring(form, 0));
    EXPECT_EQ(form.button_caption(), "修  改");
    form.amount_text = "45";
    ASSERT_TRUE(save_recurring(form));
    ASSERT_EQ(form.rules.size(), 1u);
    EXPECT_EQ(form.rules[0].last_booked, QDate(2024, 3, 5));
    EXPECT_EQ(catch_up(QDate(2024, 3, 5)).booked, 0);
    EXPECT_EQ(catch_up(QDate(2024, 4, 5)).booked, 1);
    Query q(f.store, QStringLiteral("select %1 from %2 order by %3 desc limit 1")
                         .arg(e::amount, e::table, e::id));
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.real(0), 45);

    f.messages.answer = true;
    ASSERT_TRUE(delete_recurring(form, {0}));
    EXPECT_TRUE(form.rules.empty());
    EXPECT_EQ(f.count(e::table), 4);  // booked entries stay
}

}  // namespace
}  // namespace tw

// Two copies of the program on one server: this test program runs again as the second copy
// (--gtest_filter=TwoCopiesTest.SecondCopy with TALLOWICK_SECOND_COPY set), and both book
// entries into one account of one book at the same time. No row and no balance change may be
// lost, and a list refreshed on one copy shows what the other committed.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include "book_fixture.h"
#include "books/app_state.h"
#include "entries/entry_writer.h"
#include "ledger/ledger_list.h"
#include "store/record_store.h"
#include "store/row_version.h"
#include "store/store_choice.h"
#include "store/tables.h"

namespace tw {
namespace {

const QString kCard = QStringLiteral("工资卡");
const QString kSecondCopyVariable = QStringLiteral("TALLOWICK_SECOND_COPY");
constexpr int kRounds = 1000;
constexpr double kStart = 1000;

// The entry of round `round` of copy `copy`: sides and amounts vary, so a lost change shows
// in the balance whichever it was.
NewEntry entry_of(const QString& copy, int round) {
    NewEntry e;
    e.date = QDateTime(QDate(2024, 3, 1 + round % 28), QTime(8, 0));
    e.side = round % 3 == 0 ? db::entries::income : db::entries::expense;
    e.amount = 1 + (round * 7 % 97) + (copy == u"B" ? 0.25 : 0.5);
    e.category = QStringLiteral("餐饮");
    e.method = kCard;
    e.note = marked_note(QStringLiteral("%1 #%2").arg(copy).arg(round), e.method);
    return e;
}

// Each round is one entry in its own transaction, as the entry form saves one; every fifth
// round also modifies the entry booked just before, which moves the balance twice.
Result book_rounds(RecordStore& store, const QString& book, const QString& copy, int rounds) {
    qint64 last = 0;
    for (int round = 0; round < rounds; ++round) {
        Result r = in_transaction(store, [&]() -> Result {
            EntryWriter writer(store, book);
            if (round % 5 == 4 && last != 0) {
                NewEntry changed = entry_of(copy, round - 1);
                changed.amount += 10;
                if (Result m = writer.modify(last, changed); !m) return m;
            }
            return writer.add(entry_of(copy, round), &last);
        });
        if (!r) return r;
    }
    return {};
}

// Each round saves entry `id` over the version read just before, as a form opened and confirmed
// at once: a save the other copy got in before is refused and counted, never written over.
Result modify_rounds(RecordStore& store, const QString& book, const QString& copy, int rounds,
                     qint64 id, int* refused = nullptr) {
    for (int round = 0; round < rounds; ++round) {
        qint64 version = 0;
        bool found = false;
        if (Result r = read_row_version(store, db::entries::table, id, version, found); !r)
            return r;
        EntryWriter writer(store, book);
        const Result r = in_transaction(
            store, [&] { return writer.modify(id, entry_of(copy, round), version); });
        if (!r && writer.changed_since_loaded()) {
            if (refused) ++*refused;
            continue;
        }
        if (!r) return r;
    }
    return {};
}

// What the rounds leave on the account.
double effect_of(const QString& copy, int rounds) {
    double sum = 0;
    for (int round = 0; round < rounds; ++round) {
        NewEntry e = entry_of(copy, round);
        if (round % 5 == 3 && round + 1 < rounds) e.amount += 10;  // modified in the next round
        sum += e.side == db::entries::income ? e.amount : -e.amount;
    }
    return sum;
}

// The second copy: a program of its own with a connection of its own.
// `entry`: the entry both copies save over, round after round; 0: each books entries of its own.
QProcess* start_second_copy(const QString& url, const QString& book, const QString& copy,
                            int rounds, qint64 entry = 0) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(
        kSecondCopyVariable,
        QStringList{url, book, copy, QString::number(rounds), QString::number(entry)}.join(u'\n'));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
             {QStringLiteral("--gtest_filter=TwoCopiesTest.SecondCopy")});
    return p;
}

void must_finish(QProcess* p) {
    ASSERT_TRUE(p->waitForFinished(120000)) << "the second copy did not end";
    EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p->exitCode(), 0) << "the second copy failed (its words are above)";
    delete p;
}

TEST(TwoCopiesTest, SecondCopy) {
    const QStringList args = qEnvironmentVariable(qPrintable(kSecondCopyVariable)).split(u'\n');
    if (args.size() != 5) GTEST_SKIP() << "the second copy of the tests below, started by them";
    choose_server(args[0]);
    RecordStore store;
    ASSERT_TRUE(store.connect_server(args[0]));
    const qint64 entry = args[4].toLongLong();
    const Result booked = entry ? modify_rounds(store, args[1], args[2], args[3].toInt(), entry)
                                : book_rounds(store, args[1], args[2], args[3].toInt());
    ASSERT_TRUE(booked) << booked.error().toStdString();
}

class TwoCopies : public ::testing::Test, protected test::BookFixture {
  protected:
    void SetUp() override {
        if (!test::on_server()) GTEST_SKIP() << "two copies share a server; a data file has one";
        account = add_account(kCard, kStart);
    }

    qint64 count_of(const QString& copy) {
        Query q(store, "select count(*) from aa_quorvindel where name=? and bs like ?",
                {book, copy + " #%"});
        EXPECT_TRUE(q.next()) << q.status().error().toStdString();
        return q.integer(0);
    }

    qint64 account = 0;
};

TEST_F(TwoCopies, BookingIntoOneAccountAtOnceLosesNoRowAndNoBalanceChange) {
    QElapsedTimer timer;
    timer.start();
    QProcess* second = start_second_copy(test::test_server_url(), book, "B", kRounds);
    ASSERT_TRUE(second->waitForStarted());
    const Result booked = book_rounds(store, book, "A", kRounds);
    must_finish(second);
    ASSERT_TRUE(booked) << booked.error().toStdString();
    const qint64 ms = timer.elapsed();

    EXPECT_EQ(count_of("A"), kRounds);
    EXPECT_EQ(count_of("B"), kRounds);
    EXPECT_DOUBLE_EQ(balance(account), kStart + effect_of("A", kRounds) + effect_of("B", kRounds));
    // The stored entries agree: the balance is the start plus the sum of what is listed.
    Query sum(store,
              "select total(case when fl='收入' then qqqq else -qqqq end) from aa_quorvindel "
              "where name=?",
              {book});
    ASSERT_TRUE(sum.next());
    EXPECT_DOUBLE_EQ(balance(account), kStart + from_currency(sum.integer(0)));

    // The copies wrote at the same time: their entries' numbers interleave.
    Query order(store, "select bs from aa_quorvindel where name=? order by id", {book});
    int switches = 0;
    QChar previous;
    while (order.next()) {
        const QChar copy = order.text(0).at(0);
        if (!previous.isNull() && copy != previous) ++switches;
        previous = copy;
    }
    EXPECT_GT(switches, 20) << "the copies did not write at the same time: the test proves nothing";
    std::printf("two copies: %d rounds each, %lld rows, %d switches between the copies, %lld ms\n",
                kRounds, count_of("A") + count_of("B"), switches, ms);
}

// Both copies save over one entry paid from the account at once, each over the version it read.
// A save over a version the other copy moved is refused whole; every save that went through
// took back exactly the effect it replaced, so the balance is the start plus the entry as it
// stands, and the entry's version counts the saves.
TEST_F(TwoCopies, SavingOneEntryAtOnceNeverWritesOverTheOthersSave) {
    NewEntry first = entry_of("A", 0);
    qint64 id = 0;
    ASSERT_TRUE(in_transaction(store, [&] { return EntryWriter(store, book).add(first, &id); }));
    QElapsedTimer timer;
    timer.start();
    QProcess* second = start_second_copy(test::test_server_url(), book, "B", kRounds, id);
    ASSERT_TRUE(second->waitForStarted());
    // This copy starts once the other has saved: their rounds overlap from the first.
    for (qint64 version = 0; version == 0;) {
        bool found = false;
        ASSERT_TRUE(read_row_version(store, db::entries::table, id, version, found));
        ASSERT_TRUE(found);
        ASSERT_LT(timer.elapsed(), 60000) << "the other copy never saved";
    }
    int refused = 0;
    const Result saved = modify_rounds(store, book, "A", kRounds, id, &refused);
    must_finish(second);
    ASSERT_TRUE(saved) << saved.error().toStdString();
    const qint64 ms = timer.elapsed();

    Query q(store, "select fl, qqqq, row_version from aa_quorvindel where id=?", {id});
    ASSERT_TRUE(q.next());
    const double effect = (q.text(0) == db::entries::income ? 1 : -1) * q.real(1);
    EXPECT_DOUBLE_EQ(balance(account), kStart + effect) << "a save wrote over the other's";
    const qint64 saves = q.integer(2);
    EXPECT_GT(refused, 0) << "the copies never saved at the same time: the test proves nothing";
    EXPECT_LT(kRounds - refused, saves) << "the other copy saved nothing";
    std::printf(
        "two copies saving one entry: %d rounds each, %lld saves went through, %d of this "
        "copy's refused, %lld ms\n",
        kRounds, saves, refused, ms);
}

TEST_F(TwoCopies, AnEntryOfTheOtherCopyIsListedAfterARefresh) {
    add_entry("支出", 12.5, "餐饮");
    // A header click's order: the totals come again only when the store moved.
    app_state().ledger_sort.column = kColumnCategory;
    const QDate today(2024, 3, 31);
    LedgerList list;
    ASSERT_TRUE(list.refresh(store, today));
    ASSERT_EQ(list.row_count(), 1);
    ASSERT_TRUE(list.refresh(store, today));  // nothing written in between

    must_finish(start_second_copy(test::test_server_url(), book, "B", 1));
    ASSERT_TRUE(list.refresh(store, today));
    EXPECT_EQ(list.row_count(), 2);
    const NewEntry other = entry_of("B", 0);
    EXPECT_DOUBLE_EQ(list.income_sum(), other.amount) << "the totals missed the other's commit";
    EXPECT_DOUBLE_EQ(list.expense_sum(), 12.5);
}

}  // namespace
}  // namespace tw

// The start of a session: the list opens on this month, the recurring entries due by today are
// booked once, and the bin's rows older than its days go.
#include "app/session.h"

#include <gtest/gtest.h>

#include "book_fixture.h"
#include "books/app_state.h"
#include "books/recycle_bin.h"
#include "store/record_store.h"

namespace tw {
namespace {

TEST(SessionTest, AStartBooksWhatIsDueListsThisMonthAndPurgesTheOldBin) {
    test::BookFixture f;
    const QDate today(2024, 3, 31);
    RecurringRule rule;
    rule.side = QStringLiteral("支出");
    rule.category = QStringLiteral("房租");
    rule.amount = 100;
    rule.method = QStringLiteral("现金");
    rule.when.kind = RepeatKind::Months;
    rule.when.every = 1;
    rule.when.day = 1;
    rule.when.start = QDate(2024, 1, 1);
    rule.automatic = true;
    test::must(store_rule(f.store, f.book, rule));
    for (int days : {3, 31})
        test::must(move_to_bin(f.store, f.book, kBinDiary, QString::number(days), {}, nullptr,
                               QDateTime(today.addDays(-days), QTime(8, 0))));
    app_state().list_mode = kModeAll;

    CatchUp caught_up;
    ASSERT_TRUE(start_session(today, caught_up));
    EXPECT_EQ(caught_up.booked, 3);  // 1 January, 1 February, 1 March
    EXPECT_EQ(app_state().list_mode, kModeThisMonth);
    Query bin(f.store, QStringLiteral("select bs from hs_quorvindel"));
    QStringList summaries;
    while (bin.next()) summaries << bin.text(0);
    EXPECT_EQ(summaries, QStringList{QStringLiteral("3")});

    // A second start the same day books nothing more.
    ASSERT_TRUE(start_session(today, caught_up));
    EXPECT_EQ(caught_up.booked, 0);
    EXPECT_EQ(f.count(QStringLiteral("aa_quorvindel")), 3);
}

}  // namespace
}  // namespace tw

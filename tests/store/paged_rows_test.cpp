#include "store/paged_rows.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "book_fixture.h"
#include "store/startup.h"
#include "temp_home.h"

using namespace tw;

namespace {

struct Person {
    qint64 id = 0;
    QString name;
};

Person read_person(const RecordSet& rs) {
    return {rs.integer(db::contacts::id), rs.text(db::contacts::person)};
}

class PagedRowsTest : public ::testing::Test {
  protected:
    test::TempHome home;
    RecordStore store;
    void SetUp() override {
        ASSERT_TRUE(run_startup(store).store_open);
        // Names that sort the other way round from their ids, over more pages than are kept.
        ASSERT_TRUE(store.execute(QStringLiteral("begin")));
        for (int i = 0; i < kRows; ++i)
            ASSERT_TRUE(
                store.execute(QStringLiteral("insert into txl_quorvindel(name,xm) values('家',?)"),
                              {QStringLiteral("p%1").arg(kRows - i, 5, 10, QLatin1Char('0'))}));
        ASSERT_TRUE(store.execute(QStringLiteral("commit")));
    }
    static constexpr int kRows = 3000;  // 12 pages of 256
    static QString source() { return QStringLiteral("txl_quorvindel where name=? order by xm"); }
};

// Rows read in any order, pages evicted and read again, are the rows of the list order.
TEST_F(PagedRowsTest, RowsInAnyOrderAreThoseOfTheListOrder) {
    PagedRows<Person> rows;
    ASSERT_TRUE(rows.fill(db::contacts::table, source(), {QStringLiteral("家")}, read_person));
    ASSERT_EQ(rows.size(), size_t(kRows));
    auto expect_row = [&](size_t i) {
        const QString want = QStringLiteral("p%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        EXPECT_EQ(rows[i].name, want) << i;
        EXPECT_EQ(rows[i].id, rows.id(i)) << i;
    };
    for (size_t i = 0; i < size_t(kRows); i += 7) expect_row(i);               // forward, all pages
    for (size_t i = size_t(kRows); i-- > 0;) expect_row(i);                    // backward
    for (size_t i : {2999u, 0u, 1500u, 255u, 256u, 2048u, 1u}) expect_row(i);  // jumps
    size_t seen = 0;
    for (const Person& p : rows) seen += p.name.isEmpty() ? 0 : 1;
    EXPECT_EQ(seen, size_t(kRows));
}

// A row deleted after the fill reads as an empty row with its id; its neighbours stay.
TEST_F(PagedRowsTest, ARowGoneAfterTheFillIsEmpty) {
    PagedRows<Person> rows;
    ASSERT_TRUE(rows.fill(db::contacts::table, source(), {QStringLiteral("家")}, read_person));
    const qint64 gone = rows.id(300);
    ASSERT_TRUE(store.execute(QStringLiteral("delete from txl_quorvindel where id=?"), {gone}));
    EXPECT_EQ(rows[300].id, gone);
    EXPECT_TRUE(rows[300].name.isEmpty());
    EXPECT_EQ(rows[299].name, QStringLiteral("p00300"));
    EXPECT_EQ(rows[301].name, QStringLiteral("p00302"));
}

// A page that cannot be read while the list is drawn: its rows read empty with their ids, and
// the failure reaches the user once, after the paint (the event loop), not silently never.
TEST_F(PagedRowsTest, APageThatCannotBeReadIsShownOnceTheEventLoopRuns) {
    int argc = 1;
    char name[] = "paged_rows_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    test::RecordingMessenger messages;
    PagedRows<Person> rows;
    ASSERT_TRUE(rows.fill(db::contacts::table, source(), {QStringLiteral("家")}, read_person));
    EXPECT_EQ(rows[0].name, QStringLiteral("p00001"));
    test::fail_reads(store, QStringLiteral("txl_quorvindel"));
    for (size_t i : {600u, 900u, 1200u}) {
        EXPECT_EQ(rows[i].id, rows.id(i));
        EXPECT_TRUE(rows[i].name.isEmpty());
    }
    EXPECT_TRUE(messages.shown.empty());  // not inside the paint
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("错误"));
    EXPECT_TRUE(messages.shown[0].text.startsWith(kDbErrorText)) << qPrintable(messages.last());
    EXPECT_EQ(rows[0].name, QStringLiteral("p00001"));  // a page read before stays

    test::restore_reads(store, QStringLiteral("txl_quorvindel"));
    ASSERT_TRUE(rows.fill(db::contacts::table, source(), {QStringLiteral("家")}, read_person));
    EXPECT_EQ(rows[600].name, QStringLiteral("p00601"));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(PagedRowsTest, AFailedFillLeavesAnEmptyListAndTheCause) {
    PagedRows<Person> rows({Person{7, QStringLiteral("held")}});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.at(0).name, QStringLiteral("held"));
    const Result r = rows.fill(db::contacts::table, QStringLiteral("txl_quorvindel where nosuch=1"),
                               {}, read_person);
    EXPECT_FALSE(r);
    EXPECT_FALSE(r.error().isEmpty());
    EXPECT_TRUE(rows.empty());
}

}  // namespace

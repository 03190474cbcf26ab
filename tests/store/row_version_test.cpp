#include "store/row_version.h"

#include <gtest/gtest.h>

#include "book_fixture.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/startup.h"
#include "store/tables.h"

using namespace tw;

namespace {

// The tables a window edits, with a row of them made as the program makes one (no version
// given).
struct EditedTable {
    QString table;
    QString insert;
};
const EditedTable kEdited[] = {
    {db::entries::table, "insert into aa_quorvindel (fl, qqqq, name) values ('支出', 10, ?)"},
    {db::pending::table,
     "insert into dd_quorvindel (lb, qqqq, name, yn) values ('应收', 10, ?, 'no')"},
    {db::gifts::table, "insert into lp_quorvindel (lb, xm, name) values ('收礼', '张三', ?)"},
    {db::accounts::table, "insert into xyk_quorvindel (kname, qqqq, name) values ('卡', 10, ?)"},
    {db::categories::table,
     "insert into bb_quorvindel (flname, fllc, name) values ('餐饮', '支出', ?)"},
    {db::recurring::table,
     "insert into zq_quorvindel (fl, lc, qqqq, name) values ('支出', '房租', 10, ?)"},
    {db::contacts::table, "insert into txl_quorvindel (xm, xb, name) values ('张三', '男', ?)"},
    {db::diary::table, "insert into ee_quorvindel (title, content, name) values ('一', '二', ?)"},
};

class RowVersionTest : public ::testing::Test, protected test::BookFixture {
  protected:
    qint64 add_row(const EditedTable& t) {
        test::must(store.execute(t.insert, {book}));
        return store.last_insert_id();
    }
    qint64 version(const QString& table, qint64 id) {
        qint64 v = -1;
        bool found = false;
        test::must(read_row_version(store, table, id, v, found), "reading a version");
        return found ? v : -1;
    }
};

// The statements the program writes rows with, none of which names the version, and those
// that put a row back as it was stored (an undo, a bin restore), which name an old one.
TEST_F(RowVersionTest, EveryUpdateOfARowMovesItsVersionOnWhateverTheStatementSays) {
    for (const EditedTable& t : kEdited) {
        SCOPED_TRACE(t.table.toStdString());
        const qint64 id = add_row(t);
        const qint64 neighbour = add_row(t);
        EXPECT_EQ(version(t.table, id), 0);
        const struct {
            const char* what;
            QString sql;
            qint64 after;
        } steps[] = {
            {"a column written", QStringLiteral("update %1 set name=name where id=?"), 1},
            {"an old version written back",
             QStringLiteral("update %1 set row_version=0 where id=?"), 2},
            {"the version moved by the statement itself",
             QStringLiteral("update %1 set row_version=row_version+1 where id=?"), 3},
            {"a version from elsewhere", QStringLiteral("update %1 set row_version=99 where id=?"),
             4},
        };
        for (const auto& s : steps) {
            SCOPED_TRACE(s.what);
            ASSERT_TRUE(store.execute(s.sql.arg(t.table), {id}));
            EXPECT_EQ(store.changes(), 1) << "the trigger's own write is not counted";
            EXPECT_EQ(version(t.table, id), s.after);
        }
        // Two writes in one transaction count twice; other rows are left alone.
        ASSERT_TRUE(in_transaction(store, [&]() -> Result {
            for (int i = 0; i < 2; ++i)
                if (Result r = store.execute(
                        QStringLiteral("update %1 set name=name where id=?").arg(t.table), {id});
                    !r)
                    return r;
            return {};
        }));
        EXPECT_EQ(version(t.table, id), 6);
        EXPECT_EQ(version(t.table, neighbour), 0);
    }
}

// A window loaded the row at version `loaded`; another copy (a connection of its own on a
// server) may write it before the window's save, which updates it and then asks.
TEST_F(RowVersionTest, ASaveTellsWhetherItsRowWasWrittenOrDeletedSinceItWasLoaded) {
    RecordStore other;
    test::connect_other_copy(other);
    const struct {
        const char* what;
        const char* between;  // run by the other copy; empty: nothing
        LoadedRow found;
    } cases[] = {
        {"nobody in between", "", LoadedRow::Unchanged},
        {"written in between", "update %1 set name=name where id=?", LoadedRow::Changed},
        {"written back as it was loaded", "update %1 set row_version=0 where id=?",
         LoadedRow::Changed},
        {"deleted in between", "delete from %1 where id=?", LoadedRow::Deleted},
    };
    for (const EditedTable& t : kEdited)
        for (const auto& c : cases) {
            SCOPED_TRACE(t.table.toStdString() + ": " + c.what);
            const qint64 id = add_row(t);
            const qint64 loaded = version(t.table, id);
            if (*c.between) {
                ASSERT_TRUE(other.execute(QString::fromUtf8(c.between).arg(t.table), {id}));
            }
            LoadedRow found = LoadedRow::Unchanged;
            const Result saved = in_transaction(store, [&]() -> Result {
                if (Result r = store.execute(
                        QStringLiteral("update %1 set name=name where id=?").arg(t.table), {id});
                    !r)
                    return r;
                return check_saved_over(store, t.table, id, loaded, found);
            });
            ASSERT_TRUE(saved) << saved.error().toStdString();
            EXPECT_EQ(found, c.found);
        }
}

// A store made before the versions: its rows start at 0 and are counted from the next start.
TEST_F(RowVersionTest, RowsOfAnOlderStoreStartAtZeroAndCountFromTheNextStart) {
    for (const EditedTable& t : kEdited) {
        SCOPED_TRACE(t.table.toStdString());
        ASSERT_TRUE(store.execute("drop table " + t.table));
        // As the last release left it: every column but the version.
        ASSERT_TRUE(ensure_table(store, t.table));
        for (const db::Column& c : db::all_columns())
            if (c.table == t.table && !c.created && c.name != db::row_version) {
                ASSERT_TRUE(ensure_column(store, c.table, c.name, c.type));
            }
        add_row(t);
    }
    RecordStore::release_all();
    messages.shown.clear();
    RecordStore restarted;
    ASSERT_TRUE(run_startup(restarted).store_open);
    EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
    ASSERT_TRUE(store.connect());
    for (const EditedTable& t : kEdited) {
        SCOPED_TRACE(t.table.toStdString());
        Query q(store, QStringLiteral("select id, row_version from %1").arg(t.table));
        ASSERT_TRUE(q.next()) << q.status().error().toStdString();
        const qint64 id = q.integer(0);
        EXPECT_EQ(q.integer(1), 0);
        ASSERT_TRUE(
            store.execute(QStringLiteral("update %1 set name=name where id=?").arg(t.table), {id}));
        EXPECT_EQ(version(t.table, id), 1);
    }
}

}  // namespace

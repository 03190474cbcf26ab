/*
 * Exercises the record store on an encrypted SQLite file in a temporary home: field writes, raw
 * statements, row reading, transactions, schema steps and change stamps. The fixture creates two
 * tables, connects one store and binds one record set to it, so both routes work on the same data.
 * Record set writes are gathered after open or add_new and reach the table, or are refused, at
 * update. Results carry the cause of a failure, and the tests check that it survives rollback and
 * does not leak into later work. The count of unknown fields is shared by all record sets, so the
 * test that raises it also resets it.
 */
#include "store/record_store.h"

#include <gtest/gtest.h>

#include <QFile>

#include "store/schema.h"
#include "store/settings.h"
#include "temp_home.h"

using namespace tw;

namespace {

// Gives each test a fresh file with empty tables. Members are built in the order declared: home
// must come before file, which takes its path from it, and store before rs, so that rs is
// destroyed while the store it is bound to still exists.
class RecordStoreTest : public ::testing::Test {
  protected:
    test::TempHome home;
    QString file = home.file("db.mdb");
    // The tables are made by path and password before the store connects, whereas px is added
    // through the open connection, so connect has to come between them.
    void SetUp() override {
        ASSERT_TRUE(create_table(file, "pw", "aa_quorvindel", field_list("aa_quorvindel")));
        ASSERT_TRUE(create_table(file, "pw", "bb_quorvindel", field_list("bb_quorvindel")));
        ASSERT_TRUE(store.connect(file, "pw"));
        ASSERT_TRUE(ensure_column(store, "bb_quorvindel", "px", "Short"));
        rs.bind(store);
    }
    RecordStore store;
    RecordSet rs;
};

TEST_F(RecordStoreTest, WrongPasswordFailsAndLeavesTheFileAlone) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray before = f.readAll();
    f.close();
    RecordStore other;
    // Both ways into the file, connecting and creating a table, must refuse the wrong password
    // without changing a byte, hence the copy taken beforehand.
    EXPECT_FALSE(other.connect(file, "wrong"));
    EXPECT_FALSE(create_table(file, "wrong", "cc_quorvindel", field_list("cc_quorvindel")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(before.contains("SQLite format 3")) << "the file must be encrypted";
}

TEST_F(RecordStoreTest, InsertReadAndUpdateKeepValuesExact) {
    ASSERT_TRUE(rs.open("aa_quorvindel"));
    rs.add_new();
    rs.write_text("fl", "支出");
    // As a double this sum is 0.30000000000000004, so the exact comparison with 0.3 further down
    // holds only because the stored value keeps four decimals.
    rs.write_number("qqqq", 0.1 + 0.2);
    rs.write_text("bs", "a \"quote\" ' and --; drop table aa_quorvindel");
    rs.write_text("name", "Bob");
    rs.write_time("ttime", QDateTime(QDate(2024, 3, 5), QTime(14, 0)));
    ASSERT_TRUE(rs.update()) << rs.last_error().toStdString();

    ASSERT_TRUE(rs.open("aa_quorvindel where name=?", {"BOB"}));  // Latin case ignored
    ASSERT_EQ(rs.record_count(), 1);
    EXPECT_EQ(rs.number("qqqq"), 0.3);  // four exact decimals
    EXPECT_EQ(rs.text("bs"), "a \"quote\" ' and --; drop table aa_quorvindel");
    QDateTime t;
    ASSERT_TRUE(rs.read_time("ttime", t));
    EXPECT_EQ(t, QDateTime(QDate(2024, 3, 5), QTime(14, 0)));

    // Without add_new the write goes to the current row, the one the query for BOB found.
    rs.write_number("qqqq", 12.5);
    ASSERT_TRUE(rs.update());
    ASSERT_TRUE(rs.open("aa_quorvindel"));
    EXPECT_EQ(rs.number("qqqq"), 12.5);
}

TEST_F(RecordStoreTest, UnknownFieldIsAnErrorNotAnEmptyText) {
    ASSERT_TRUE(rs.open("aa_quorvindel"));
    rs.add_new();
    rs.write_text("nosuch", "x");
    rs.write_text("name", "Bob");
    // The bad field name is remembered until update, and the good write to name after it does not
    // clear it.
    EXPECT_FALSE(rs.update()) << "a misspelt field must not store a half row";
    EXPECT_EQ(RecordSet::unknown_field_count(), 1);

    ASSERT_TRUE(rs.open("aa_quorvindel"));
    EXPECT_EQ(rs.record_count(), 0);
    QString out;
    EXPECT_FALSE(rs.read_text("nosuch", out));
    // A failed read also marks the record set's status, so a caller who ignores the returned false
    // can still find out.
    EXPECT_FALSE(rs.status());
    EXPECT_EQ(RecordSet::unknown_field_count(), 2);
    // The count outlives this record set, and the next test expects it to be 0.
    RecordSet::reset_unknown_field_count();
}

TEST_F(RecordStoreTest, AWriteThatCannotBeStoredFailsTheUpdateWithItsCause) {
    ASSERT_TRUE(store.execute("insert into aa_quorvindel (name, bs) values ('Bob', 'a')"));
    ASSERT_TRUE(rs.open("aa_quorvindel"));
    rs.move_next();  // past the only row
    rs.write_text("bs", "b");
    Result r = rs.update();
    ASSERT_FALSE(r) << "a write with no row to go to must not pass as stored";
    EXPECT_TRUE(r.error().contains("bs")) << r.error().toStdString();
    QString out;
    EXPECT_FALSE(rs.read_text("bs", out));

    ASSERT_TRUE(rs.open("select name from aa_quorvindel", {}, SourceKind::Select));
    rs.write_text("name", "x");
    EXPECT_FALSE(rs.update()) << "a select is read only";

    // The refusal belongs to that update only.
    ASSERT_TRUE(rs.open("aa_quorvindel"));
    rs.write_text("bs", "c");
    ASSERT_TRUE(rs.update()) << rs.last_error().toStdString();
    ASSERT_TRUE(rs.open("aa_quorvindel"));
    EXPECT_EQ(rs.text("bs"), "c");
    // Writing with no current row or to a select is refused without counting as an unknown field.
    EXPECT_EQ(RecordSet::unknown_field_count(), 0);
}

TEST_F(RecordStoreTest, FailedWriteKeepsItsCauseThroughTheRollback) {
    // The trigger makes any insert fail with a fixed text, so the cause can be compared word for
    // word.
    ASSERT_TRUE(
        store.execute("create trigger full before insert on aa_quorvindel "
                      "begin select raise(abort, 'database or disk is full'); end"));
    // The update succeeds, though the table is empty, so the transaction has already run a
    // statement when the insert fails and its result is handed back.
    Result r = in_transaction(store, [&]() -> Result {
        if (Result w = store.execute("update aa_quorvindel set bs='x'"); !w) return w;
        return store.execute("insert into aa_quorvindel (name) values ('Bob')");
    });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "database or disk is full");
    // Undoing the transaction must not replace the store's last error with its own outcome.
    EXPECT_EQ(store.last_error(), "database or disk is full");
    EXPECT_EQ(open_transaction_count(), 0);
}

TEST_F(RecordStoreTest, QueryTellsAnErrorFromTheEndOfTheRows) {
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(store.execute("insert into aa_quorvindel (name, bs) values ('Bob', ?)",
                                  {QString::number(i)}));
    {
        Query q(store, "select bs from aa_quorvindel");
        int rows = 0;
        while (q.next()) ++rows;
        EXPECT_EQ(rows, 3);
        EXPECT_TRUE(q.status());
    }
    {
        // A row that fails while being read: the read stops and says why.
        Query q(store,
                "select case when bs='1' then abs(-9223372036854775807-1) else bs end "
                "from aa_quorvindel order by id");
        int rows = 0;
        while (q.next()) ++rows;
        // Only the row with bs 0 is read. For bs 1, abs of the smallest 64-bit integer has no
        // positive counterpart, so SQLite reports integer overflow and the row with bs 2 is never
        // reached.
        EXPECT_EQ(rows, 1);
        ASSERT_FALSE(q.status());
        EXPECT_TRUE(q.status().error().contains("overflow")) << q.status().error().toStdString();
    }
    Query bad(store, "select nosuch from aa_quorvindel");
    // A statement that cannot be prepared gives false from next just as an empty result would;
    // only status tells them apart.
    EXPECT_FALSE(bad.next());
    EXPECT_FALSE(bad.status());
}

TEST_F(RecordStoreTest, RefusesOverlongTextAndOutOfRangeShort) {
    ASSERT_TRUE(rs.open("bb_quorvindel"));
    rs.add_new();
    // One character over the limit of 255. The limit counts characters, not bytes: 255 of these
    // take 765 bytes in UTF-8 and are accepted below.
    rs.write_text("flname", QString(256, u'餐'));
    EXPECT_FALSE(rs.update());
    EXPECT_FALSE(rs.last_error().isEmpty());
    rs.add_new();
    rs.write_text("flname", "x");
    // A Short ends at 32767, so 40000 must be refused rather than wrapped to a negative number.
    // The lowest value, -32768, is accepted below.
    rs.write_int("px", 40000);
    EXPECT_FALSE(rs.update());
    rs.add_new();
    rs.write_text("flname", QString(255, u'餐'));
    rs.write_int("px", -32768);
    EXPECT_TRUE(rs.update());
    ASSERT_TRUE(rs.open("bb_quorvindel"));
    EXPECT_EQ(rs.record_count(), 1);
}

TEST_F(RecordStoreTest, TransactionRollsBackUnlessCommitted) {
    {
        Transaction tx(store);
        ASSERT_TRUE(tx.ok());
        ASSERT_TRUE(store.execute("insert into bb_quorvindel (flname) values (?)", {"a"}));
        {
            // Committing the inner transaction does not make its row permanent. The outer one ends
            // without a commit, so both a and b are gone afterwards.
            Transaction inner(store);
            ASSERT_TRUE(store.execute("insert into bb_quorvindel (flname) values (?)", {"b"}));
            ASSERT_TRUE(inner.commit());
        }
    }
    ASSERT_TRUE(rs.open("bb_quorvindel"));
    EXPECT_EQ(rs.record_count(), 0);
    {
        Transaction tx(store);
        ASSERT_TRUE(store.execute("insert into bb_quorvindel (flname) values (?)", {"a"}));
        EXPECT_TRUE(tx.commit());
    }
    ASSERT_TRUE(rs.open("bb_quorvindel"));
    EXPECT_EQ(rs.record_count(), 1);
}

TEST_F(RecordStoreTest, RepeatedSchemaStepsAreHarmless) {
    EXPECT_TRUE(create_table(file, "pw", "aa_quorvindel", field_list("aa_quorvindel")));
    EXPECT_TRUE(ensure_column(store, "bb_quorvindel", "px", "Short"));
    // Repeating a finished step succeeds, but a missing table is still an error and is not passed
    // over as nothing to do.
    EXPECT_FALSE(ensure_column(store, "no_such_table", "px", "Short"));
    ASSERT_TRUE(rs.open("bb_quorvindel"));
    EXPECT_EQ(rs.record_count(), 0);
}

TEST_F(RecordStoreTest, ARepeatedStatementTakesOnlyItsOwnValues) {
    // Statements are kept and run again: nothing of an earlier run may leak into the next.
    const QString insert = "insert into aa_quorvindel (name, bs) values (?, ?)";
    ASSERT_TRUE(store.execute(insert, {"Ann", "first"}));
    ASSERT_TRUE(store.execute(insert, {"Bob"}));  // bs left unbound: null, not "first"
    // A failed run leaves the statement usable, and the cause is its own.
    ASSERT_TRUE(store.execute("create unique index one_note on aa_quorvindel(bs)"));
    // Ann already holds the note first, so the unique index refuses it. Bob's null did not hinder
    // creating the index, as SQLite lets nulls repeat in one.
    const Result twice = store.execute(insert, {"Cid", "first"});
    ASSERT_FALSE(twice);
    EXPECT_TRUE(twice.error().contains("UNIQUE")) << twice.error().toStdString();
    ASSERT_TRUE(store.execute(insert, {"Cid", "third"}));
    // More statements than are kept, then the first again, across a change of the table.
    ASSERT_TRUE(store.execute("alter table aa_quorvindel add column extra text"));
    // The number is put into the SQL text itself, which makes twelve different statements, and
    // where 0 keeps them from touching any row.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(store.execute(QString("update aa_quorvindel set extra='%1' where 0").arg(i)));
    ASSERT_TRUE(store.execute(insert, {"Dan", "fourth"}));
    // A kept statement does not hold the table: it can be dropped and made anew.
    ASSERT_TRUE(store.execute("select count(*) from aa_quorvindel"));
    // SQLite refuses to drop an index while a select on its table is still unfinished, so this
    // fails if the count above was left open.
    ASSERT_TRUE(store.execute("drop index one_note"));

    Query q(store, "select name, bs from aa_quorvindel order by id");
    QStringList rows;
    while (q.next()) rows << q.text(0) + "=" + (q.is_null(1) ? "null" : q.text(1));
    ASSERT_TRUE(q.status());
    // Cid appears once, with third, so the refused run left no row behind.
    EXPECT_EQ(rows, QStringList({"Ann=first", "Bob=null", "Cid=third", "Dan=fourth"}));
}

}  // namespace

// A list keeps what it read while the stamp stays equal, so a new handle (a restore swaps the
// file under it) must never hand out the stamp an old one had.
TEST_F(RecordStoreTest, ANewHandleNeverRepeatsAnOldHandlesStamp) {
    // The fixture's store has already opened this same file. Releasing here, and again after first
    // is closed, makes each connect below start from a new handle.
    RecordStore::release_all();
    RecordStore first;
    ASSERT_TRUE(first.connect(file, "pw"));
    ChangeStamp before;
    ASSERT_TRUE(read_change_stamp(first, before));
    ChangeStamp again;
    ASSERT_TRUE(read_change_stamp(first, again));
    EXPECT_EQ(before, again) << "nothing was written";

    first.close();
    RecordStore::release_all();
    RecordStore second;
    ASSERT_TRUE(second.connect(file, "pw"));
    ChangeStamp after;
    ASSERT_TRUE(read_change_stamp(second, after));
    // Nothing was written between the two readings, so a stamp drawn from the file's contents
    // alone would come out equal here.
    EXPECT_NE(before, after);
}

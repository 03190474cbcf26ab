#include "store/record_store.h"

#include <gtest/gtest.h>

#include <QFile>

#include "store/schema.h"
#include "store/settings.h"
#include "temp_home.h"

using namespace tw;

namespace {

class RecordStoreTest : public ::testing::Test {
  protected:
    test::TempHome home;
    QString file = home.file("db.mdb");
    void SetUp() override {
        ASSERT_TRUE(create_table(file, "pw", "aa_quorvindel", field_list("aa_quorvindel")));
        ASSERT_TRUE(create_table(file, "pw", "bb_quorvindel", field_list("bb_quorvindel")));
        add_column(file, "pw", "bb_quorvindel", "px", "Short");
        ASSERT_TRUE(store.connect(file, "pw"));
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
    EXPECT_FALSE(other.connect(file, "wrong"));
    EXPECT_TRUE(create_table(file, "wrong", "cc_quorvindel", field_list("cc_quorvindel")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(before.contains("SQLite format 3")) << "the file must be encrypted";
}

TEST_F(RecordStoreTest, InsertReadAndUpdateKeepValuesExact) {
    rs.open("aa_quorvindel");
    rs.add_new();
    rs.write_text("fl", "支出");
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
    EXPECT_FALSE(rs.read_text("nosuch", *new QString));

    rs.write_number("qqqq", 12.5);
    ASSERT_TRUE(rs.update());
    rs.open("aa_quorvindel");
    EXPECT_EQ(rs.number("qqqq"), 12.5);
}

TEST_F(RecordStoreTest, RefusesOverlongTextAndOutOfRangeShort) {
    rs.open("bb_quorvindel");
    rs.add_new();
    rs.write_text("flname", QString(256, u'餐'));
    EXPECT_FALSE(rs.update());
    EXPECT_FALSE(rs.last_error().isEmpty());
    rs.add_new();
    rs.write_text("flname", "x");
    rs.write_int("px", 40000);
    EXPECT_FALSE(rs.update());
    rs.add_new();
    rs.write_text("flname", QString(255, u'餐'));
    rs.write_int("px", -32768);
    EXPECT_TRUE(rs.update());
    rs.open("bb_quorvindel");
    EXPECT_EQ(rs.record_count(), 1);
}

TEST_F(RecordStoreTest, TransactionRollsBackUnlessCommitted) {
    {
        Transaction tx(store);
        ASSERT_TRUE(tx.ok());
        store.execute("insert into bb_quorvindel (flname) values (?)", {"a"});
        {
            Transaction inner(store);
            store.execute("insert into bb_quorvindel (flname) values (?)", {"b"});
            inner.commit();
        }
    }
    rs.open("bb_quorvindel");
    EXPECT_EQ(rs.record_count(), 0);
    {
        Transaction tx(store);
        store.execute("insert into bb_quorvindel (flname) values (?)", {"a"});
        EXPECT_TRUE(tx.commit());
    }
    rs.open("bb_quorvindel");
    EXPECT_EQ(rs.record_count(), 1);
}

TEST_F(RecordStoreTest, RepeatedSchemaStepsAreHarmless) {
    EXPECT_TRUE(create_table(file, "pw", "aa_quorvindel", field_list("aa_quorvindel")));
    add_column(file, "pw", "bb_quorvindel", "px", "Short");
    ASSERT_TRUE(rs.open("bb_quorvindel"));
    EXPECT_EQ(rs.record_count(), 0);
}

}  // namespace

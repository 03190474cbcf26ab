// The recycle bin: each kind of deletion keeps what it removed, and 还原 puts back exactly
// those rows and balances in one transaction, or nothing with the reason; old bin rows go at
// login; rows of viewed books never enter the bin.
#include "books/recycle_bin.h"

#include <gtest/gtest.h>

#include <functional>

#include "book_fixture.h"
#include "books/app_state.h"
#include "contacts/contacts.h"
#include "diary/diary.h"
#include "gifts/gifts.h"
#include "ledger/categories.h"
#include "ledger/ledger_actions.h"
#include "payment/payment_accounts.h"
#include "pending/settlement.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/tables.h"

namespace tw {
namespace {

// The end of the note names the payment account, which is how an entry is tied to the balance that
// its deletion and its restore must adjust.
const QString kNote = QStringLiteral("午饭  收支方式：甲卡");

// Most tests compare snapshots of the whole store: one taken before an operation has to equal one
// taken after its restore or its refusal. The bin itself is left out of the snapshot and is
// checked through its form and by counting its rows.
class RecycleBinTest : public ::testing::Test {
  protected:
    // Every row of every table but the bin's, each cell with its stored type; not the row
    // versions, which count writes, a restore's too.
    QStringList snapshot() {
        QStringList out;
        // Goes through the program's own table list, so a table added there is compared as well.
        for (const TableInfo& table : tables()) {
            bool exists = false;
            // A listed table may not exist in this data file; it is passed over instead of failing
            // the query.
            test::must(table_exists(f.store, table.name, exists), "snapshot");
            if (!exists || table.name == db::bin::table) continue;
            // Sorted by id, so the order in which rows were deleted and put back does not show. A
            // table name cannot be a bound parameter, so it is inserted into the text.
            Query q(f.store, QStringLiteral("select * from %1 order by id").arg(table.name));
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.column_count(); ++i) {
                    if (q.column_name(i) == db::row_version) continue;
                    const QVariant v = q.stored_value(i);
                    // With the type in front, the number 5 and the text "5" give different cells,
                    // and a restore that changed the type would be noticed.
                    cells << QString::fromLatin1(v.typeName() ? v.typeName() : "null") + u'=' +
                                 v.toString();
                }
                out << table.name + u':' + cells.join(u'|');
            }
            // The loop ends the same way after the last row and after a read error; the status
            // tells them apart.
            test::must(q.status(), "snapshot");
        }
        return out;
    }

    // Loads a new form on each call. The positions given to restore and erase count rows of such a
    // loaded form, not ids.
    RecycleBinForm bin() {
        RecycleBinForm form;
        EXPECT_TRUE(load_recycle_bin(form));
        return form;
    }

    qint64 count(const QString& sql, const QVariantList& params = {}) {
        Query q(f.store, sql, params);
        EXPECT_TRUE(q.next());
        return q.integer(0);
    }

    // Clears the bins of all books directly and without a question, so that the next case starts
    // with no rows there.
    bool empty_bin_now() {
        return f.store.execute(QStringLiteral("delete from hs_quorvindel")).ok();
    }

    test::BookFixture f;
};

// How each kind is made and deleted through its own window's operation.
struct KindCase {
    // Shown in the trace when a case fails, since all cases run inside one test.
    const char* name;
    QString kind;
    int bin_rows;  // rows the deletion puts in the bin
    std::function<void(test::BookFixture&)> make;
    // Gives true when the deletion succeeded, whichever result type the operation itself returns.
    std::function<bool(test::BookFixture&)> remove;
};

// Finds the row a case has just made, on the understanding that the newest row has the highest id;
// it has to be called before anything else is added to that table.
qint64 last_id(test::BookFixture& f, const char* table) {
    Query q(f.store, QStringLiteral("select max(id) from %1").arg(QString::fromLatin1(table)));
    test::must(q.next() ? q.status() : Result::failure(QStringLiteral("no row")));
    return q.integer(0);
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<KindCase>& kind_cases() {
    static const std::vector<KindCase> cases = {
        {"an entry with its account effect", kBinEntry, 1,
         [](test::BookFixture& f) {
             f.add_account(QStringLiteral("甲卡"), 100);
             // Four decimals make the comparison sensitive to rounding when the amount goes back
             // to the account and is taken from it again.
             f.add_entry(QStringLiteral("支出"), 12.3456, QStringLiteral("餐饮"), kNote);
         },
         [](test::BookFixture& f) {
             RecordStore store;
             return delete_entries(store, {last_id(f, "aa_quorvindel")}) == DeleteOutcome::Deleted;
         }},
        {"a settled item with its settlement entry", kBinPending, 1,
         [](test::BookFixture& f) {
             const qint64 item = f.add_pending(QStringLiteral("应收"), QStringLiteral("借款"));
             // The item is marked as settled directly in its row. The amount is held in
             // ten-thousandths, so 500000 goes with the entry of 50 added next.
             test::must(f.store.execute(
                 QStringLiteral("update dd_quorvindel set yn='yes', qqqq=500000 where id=?"),
                 {item}));
             const qint64 entry = f.add_entry(QStringLiteral("收入"), 50, QStringLiteral("借款"));
             // The ddid of the entry points to the item; the link has to be the same again after
             // the restore.
             test::must(f.store.execute(
                 QStringLiteral("update aa_quorvindel set ddid=? where id=?"), {item, entry}));
         },
         [](test::BookFixture& f) {
             RecordStore store;
             test::must(store.connect());
             return delete_pending(store, {last_id(f, "dd_quorvindel")}).result.ok();
         }},
        {"a split: the open rest and a settled part", kBinPending, 2,
         [](test::BookFixture& f) {
             const qint64 rest = f.add_pending(QStringLiteral("应付"), QStringLiteral("房租"));
             const qint64 part = f.add_pending(QStringLiteral("应付"), QStringLiteral("房租"));
             // Both halves carry the id of the open rest in their note: a rest with id 7 gives
             // （分摊结算代号：7） on each.
             const QString marker = QStringLiteral("（分摊结算代号：%1）").arg(rest);
             test::must(f.store.execute(
                 QStringLiteral("update dd_quorvindel set yn='no', bs=?, qqqq=700000 where id=?"),
                 {marker, rest}));
             // Of the whole 100, 700000 stands for the open 70 and 300000 for the settled 30,
             // which the entry below records.
             test::must(f.store.execute(
                 QStringLiteral("update dd_quorvindel set yn='yes', bs=?, qqqq=300000 where id=?"),
                 {marker, part}));
             const qint64 entry = f.add_entry(QStringLiteral("支出"), 30, QStringLiteral("房租"));
             test::must(f.store.execute(
                 QStringLiteral("update aa_quorvindel set ddid=? where id=?"), {part, entry}));
         },
         [](test::BookFixture& f) {
             RecordStore store;
             test::must(store.connect());
             const qint64 part = last_id(f, "dd_quorvindel");
             // The two items were added one right after the other, so the rest has the id just
             // below the part. Both go in one deletion and take a bin row each.
             return delete_pending(store, {part - 1, part}).result.ok();
         }},
        {"a gift with its ledger entry", kBinGift, 1,
         [](test::BookFixture& f) {
             test::must(f.store.execute(
                 QStringLiteral("insert into lp_quorvindel (lb, xm, lc, ttime, qqqq, lp, lpqq, "
                                "name) values ('送礼','王五','婚礼','2024-03-05 00:00:00',"
                                "2000000,'花',150000,?)"),
                 {f.book}));
             // Read before the entry is added, as the next insert would replace the last id.
             const qint64 gift = f.store.last_insert_id();
             // 2000000 and 150000 are 200 and 15 in ten-thousandths, together the 215 of the
             // entry.
             const qint64 entry = f.add_entry(QStringLiteral("支出"), 215, QStringLiteral("礼金"));
             // The gift's id is bound as text here, while ddid above is bound as a number; the
             // typed snapshot shows whether a restore keeps that.
             test::must(
                 f.store.execute(QStringLiteral("update aa_quorvindel set lpid=? where id=?"),
                                 {QString::number(gift), entry}));
         },
         [](test::BookFixture&) {
             GiftListForm form;
             form.query = GiftQuery::All;
             // The list is loaded first because delete_gifts() takes positions in it; this gift is
             // the only one, so it stands at 0.
             return load_gift_list(form, QDate(2024, 3, 15)) && refresh_gift_list(form) &&
                    delete_gifts(form, {0});
         }},
        {"a contact", kBinContact, 1,
         [](test::BookFixture& f) {
             // All the listed columns are filled, so a restore that lost one would show up in the
             // snapshot.
             test::must(f.store.execute(
                 QStringLiteral("insert into txl_quorvindel (xm, xb, gj, dz, tel, qq, bs, name) "
                                "values ('张三','男','同学','北京','1380000','12345','老同学',?)"),
                 {f.book}));
         },
         [](test::BookFixture&) {
             ContactForm form;
             return refresh_contact_list(form) && delete_contacts(form, {0});
         }},
        {"a diary page", kBinDiary, 1,
         [](test::BookFixture& f) {
             test::must(f.store.execute(
                 QStringLiteral("insert into ee_quorvindel (title, content, ttime, name) values "
                                "('春游','去了西湖','2024-03-05 09:00:00',?)"),
                 {f.book}));
         },
         [](test::BookFixture&) {
             DiaryListForm form;
             return refresh_diary(form) && delete_diary_pages(form, {0});
         }},
        {"a payment account", kBinAccount, 1,
         [](test::BookFixture& f) { f.add_account(QStringLiteral("乙卡"), 1234.5678); },
         [](test::BookFixture&) {
             AccountForm form;
             // 甲卡 from the first case is still in the book after its restore, so position 0 is
             // whichever of the two accounts the list puts first. The test holds for either.
             return refresh_accounts(form) && delete_accounts(form, {0});
         }},
    };
    return cases;
}

// The cases run one after another in the same book, so the restored rows of earlier ones stay and
// must not be disturbed by later ones.
TEST_F(RecycleBinTest, RestoringEachKindPutsBackExactlyWhatItsDeletionRemoved) {
    for (const KindCase& c : kind_cases()) {
        SCOPED_TRACE(c.name);
        // With an empty bin the number of rows and their positions belong to this case alone.
        test::must(f.store.execute(QStringLiteral("delete from hs_quorvindel")));
        c.make(f);
        const QStringList before = snapshot();
        ASSERT_TRUE(c.remove(f));
        const QStringList deleted = snapshot();
        // The deletion must really have removed rows, otherwise the equality after the restore
        // would prove nothing.
        EXPECT_LT(deleted.size(), before.size());
        RecycleBinForm form = bin();
        ASSERT_EQ(form.rows.size(), size_t(c.bin_rows));
        for (const BinRow& row : form.rows) {
            EXPECT_EQ(row.kind, c.kind);
            EXPECT_FALSE(row.summary.isEmpty());
        }
        // All bin rows of the deletion go back in one call, as the two halves of a split belong
        // together.
        std::vector<int> all;
        for (int i = 0; i < c.bin_rows; ++i) all.push_back(i);
        f.messages.shown.clear();
        ASSERT_TRUE(restore_from_bin(form, all)) << qPrintable(f.messages.last());
        EXPECT_EQ(f.messages.last(), "还原成功！");
        EXPECT_EQ(snapshot(), before);
        // The restore refreshes the form it was given; the count below confirms that the rows are
        // gone from the table too.
        EXPECT_TRUE(form.rows.empty());
        EXPECT_EQ(count(QStringLiteral("select count(*) from hs_quorvindel")), 0);
    }
}

// The entry paid through an account that was deleted later: nothing is restored, the user is
// told which account is missing, and both items stay in the bin. Once the account is back,
// the entry comes back with its effect.
TEST_F(RecycleBinTest, ARestoreWhoseAccountIsGoneChangesNothingAndSaysWhy) {
    f.add_account(QStringLiteral("甲卡"), 100);
    const qint64 entry = f.add_entry(QStringLiteral("支出"), 40, QStringLiteral("餐饮"), kNote);
    // The test itself sets the balance to what paying leaves, 100 - 40 = 60. No condition is
    // needed with a single account.
    test::must(f.store.execute(QStringLiteral("update xyk_quorvindel set qqqq=60")));
    const QStringList before = snapshot();
    RecordStore store;
    ASSERT_EQ(delete_entries(store, {entry}), DeleteOutcome::Deleted);
    // Deleting the entry gave its 40 back: 60 + 40 = 100. The account then goes into the bin with
    // that balance.
    EXPECT_DOUBLE_EQ(f.balance(QStringLiteral("甲卡")), 100);
    AccountForm accounts;
    ASSERT_TRUE(refresh_accounts(accounts));
    ASSERT_TRUE(delete_accounts(accounts, {0}));

    RecycleBinForm form = bin();
    ASSERT_EQ(form.rows.size(), 2u);
    // Finds the entry by its kind, so the test does not depend on the order of the two deletions
    // in the list.
    const int entry_row = form.rows[0].kind == kBinEntry ? 0 : 1;
    const QStringList emptied = snapshot();
    f.messages.shown.clear();
    EXPECT_FALSE(restore_from_bin(form, {entry_row}));
    ASSERT_EQ(f.messages.shown.size(), 1u);
    EXPECT_TRUE(f.messages.last().contains("支付帐户“甲卡”已不存在"))
        << qPrintable(f.messages.last());
    EXPECT_EQ(f.messages.shown.back().title, "错误");
    // Compared with the state after both deletions, which shows that no part of the entry was put
    // back before the refusal.
    EXPECT_EQ(snapshot(), emptied);
    EXPECT_EQ(form.rows.size(), 2u);

    // The account first, then the entry: the book is as it was.
    ASSERT_TRUE(restore_from_bin(form, {1 - entry_row}));
    // The form was refreshed by the restore, so the remaining entry has moved to position 0.
    ASSERT_EQ(form.rows.size(), 1u);
    ASSERT_TRUE(restore_from_bin(form, {0}));
    // The account came back with 100 and the entry took its 40 again, which gives the 60 of the
    // first snapshot.
    EXPECT_EQ(snapshot(), before);
}

// A row whose id was taken meanwhile is refused the same way; items of one 还原 go together.
TEST_F(RecycleBinTest, OneRefusedItemKeepsEveryItemOfTheSameRestoreInTheBin) {
    const qint64 a = f.add_entry(QStringLiteral("支出"), 1, QStringLiteral("餐饮"));
    const qint64 b = f.add_entry(QStringLiteral("支出"), 2, QStringLiteral("餐饮"));
    RecordStore store;
    ASSERT_EQ(delete_entries(store, {a, b}), DeleteOutcome::Deleted);
    // A new row with the id of the second deleted entry, so putting that one back would give two
    // rows one id.
    test::must(f.store.execute(
        QStringLiteral("insert into aa_quorvindel (id, fl, qqqq, name) values (?, '收入', 1, ?)"),
        {b, f.book}));
    const QStringList taken = snapshot();
    RecycleBinForm form = bin();
    ASSERT_EQ(form.rows.size(), 2u);
    f.messages.shown.clear();
    // The first entry could return by itself, but both are asked for together and share one
    // outcome.
    EXPECT_FALSE(restore_from_bin(form, {0, 1}));
    EXPECT_TRUE(f.messages.last().contains("已经存在")) << qPrintable(f.messages.last());
    EXPECT_EQ(snapshot(), taken);
    EXPECT_EQ(form.rows.size(), 2u);
}

// A contact or an account deleted, a new one of the same name made by hand, then the old one
// restored: the book would hold the name twice (balances are found by name). The restore is
// refused naming it, and the bin keeps the item; blanks around a name do not make it another.
TEST_F(RecycleBinTest, ARestoreThatWouldRepeatANameIsRefusedNamingIt) {
    struct Case {
        const char* what;
        // Adds the item through its own form and deletes it, which leaves exactly one row in the
        // bin.
        std::function<bool()> make_and_delete;
        // Adds a second item of that name, which the save allows because the first is in the bin
        // and no longer in the list.
        std::function<bool()> make_again;
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"contact",
         [] {
             ContactForm form;
             form.name = QStringLiteral("李四");
             form.sex = QStringLiteral("男");
             form.relationship = QStringLiteral("朋友");
             return save_contact(form) && refresh_contact_list(form) && delete_contacts(form, {0});
         },
         [] {
             ContactForm form;
             form.name = QStringLiteral("李四");
             // Sex and relationship differ from the deleted contact, so the name alone must be
             // what causes the refusal.
             form.sex = QStringLiteral("女");
             form.relationship = QStringLiteral("同事");
             return save_contact(form).ok();
         },
         QStringLiteral("通讯录中已经有“李四”")},
        {"account",
         [] {
             AccountForm form;
             form.name_text = QStringLiteral("信用卡");
             form.amount_text = QStringLiteral("10");
             return save_account(form) && refresh_accounts(form) && delete_accounts(form, {0});
         },
         [] {
             AccountForm form;
             // The blanks around the name test that names are compared without them; the refusal
             // quotes it as “信用卡”.
             form.name_text = QStringLiteral(" 信用卡 ");
             form.amount_text = QStringLiteral("20");
             return save_account(form).ok();
         },
         QStringLiteral("已经有名为“信用卡”的支付帐户")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make_and_delete());
        ASSERT_TRUE(c.make_again());
        // Taken with the new item in place, since that is the state a refused restore has to
        // leave.
        const QStringList before = snapshot();
        RecycleBinForm form = bin();
        ASSERT_EQ(form.rows.size(), 1u);
        f.messages.shown.clear();
        EXPECT_FALSE(restore_from_bin(form, {0}));
        ASSERT_EQ(f.messages.shown.size(), 1u);
        EXPECT_TRUE(f.messages.last().contains(c.refusal)) << qPrintable(f.messages.last());
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(form.rows.size(), 1u);
        // The refused item is still in the bin and would otherwise be counted with the next case.
        ASSERT_TRUE(empty_bin_now());
    }
}

// A category renamed while its entry and item wait in the bin: they come back under the new
// name, as the rows that stayed were renamed; the other side's category of the same name and
// other books' bins keep theirs.
TEST_F(RecycleBinTest, RowsInTheBinFollowACategoryRename) {
    // The category exists on the expense side only, while an income entry below uses the same
    // name.
    f.add_category(QStringLiteral("餐饮"), QStringLiteral("支出"), 1);
    const qint64 expense = f.add_entry(QStringLiteral("支出"), 5, QStringLiteral("餐饮"));
    const qint64 income = f.add_entry(QStringLiteral("收入"), 6, QStringLiteral("餐饮"));
    const qint64 item = f.add_pending(QStringLiteral("应付"), QStringLiteral("餐饮"));
    RecordStore store;
    ASSERT_EQ(delete_entries(store, {expense, income}), DeleteOutcome::Deleted);
    // delete_pending() is given a store that is already connected.
    test::must(store.connect());
    ASSERT_TRUE(delete_pending(store, {item}).result);
    // A row in another book's bin, lying in the same table during the rename. It must not appear
    // among the three rows loaded below.
    test::must(move_to_bin(f.store, QStringLiteral("邻"), kBinEntry, QStringLiteral("邻"), {}));

    CategoryForm categories;
    ASSERT_TRUE(refresh_category_list(categories));
    ASSERT_EQ(categories.rows.size(), 1u);
    // Picks the stored category for editing, so the save that follows renames it and does not add
    // a second one.
    modify_category(categories, 0);
    categories.name_text = QStringLiteral("伙食");
    ASSERT_TRUE(save_category(categories));

    RecycleBinForm form = bin();
    ASSERT_EQ(form.rows.size(), 3u);
    ASSERT_TRUE(restore_from_bin(form, {0, 1, 2}));
    // The expense entry and the payable item take the new name, the payable belonging to the
    // expense side; the income entry keeps 餐饮.
    EXPECT_EQ(f.field(QStringLiteral("aa_quorvindel"), expense, QStringLiteral("lc")), "伙食");
    EXPECT_EQ(f.field(QStringLiteral("aa_quorvindel"), income, QStringLiteral("lc")), "餐饮");
    EXPECT_EQ(f.field(QStringLiteral("dd_quorvindel"), item, QStringLiteral("lc")), "伙食");
}

TEST_F(RecycleBinTest, PurgeAtLoginErasesTheBookBinRowsOlderThanThirtyDays) {
    // Counted from 31 March 2024, 30 days back is 1 March, which stays, and 31 days back is 29
    // February, which goes.
    const QDate today(2024, 3, 31);
    struct Age {
        int days;
        const char* book;
        bool stays;
    } ages[] = {{0, "家", true},   {29, "家", true},   {30, "家", true},
                {31, "家", false}, {400, "家", false}, {31, "邻", true}};
    // The age in days is stored as the summary, so each surviving row can be recognised by book
    // and age, such as "家30".
    for (const Age& age : ages)
        test::must(move_to_bin(f.store, QString::fromUtf8(age.book), kBinDiary,
                               QString::number(age.days), {}, nullptr,
                               QDateTime(today.addDays(-age.days), QTime(8, 0))));
    ASSERT_TRUE(purge_recycle_bin(f.store, today));
    QStringList left, expected;
    Query q(f.store, QStringLiteral("select name || bs from hs_quorvindel order by id"));
    while (q.next()) left << q.text(0);
    for (const Age& age : ages)
        if (age.stays) expected << QString::fromUtf8(age.book) + QString::number(age.days);
    // Ages 0, 29 and 30 of the own book stay, and so does the 31 of 邻, because a login clears the
    // bin of its own book only. Both lists follow the order of insertion.
    EXPECT_EQ(left, expected);
}

// A selection holding a viewed book's row is refused by every kind's delete: nothing is
// deleted and nothing enters either book's bin; the bin lists only the book's own rows.
TEST_F(RecycleBinTest, RowsOfViewedBooksNeverEnterTheBin) {
    const QString other = QStringLiteral("邻");
    f.add_book(other);
    // Makes the lists show the other book's rows beside the own ones, which is what lets a
    // selection mix them.
    app_state().visible_books = {f.book, other};
    const qint64 own = f.add_entry(QStringLiteral("支出"), 1, QStringLiteral("餐饮"));
    const qint64 theirs = f.add_entry(QStringLiteral("支出"), 2, QStringLiteral("餐饮"), {}, other);
    test::must(f.store.execute(
        QStringLiteral("insert into txl_quorvindel (xm, name) values ('甲', ?), ('乙', ?)"),
        {f.book, other}));
    test::must(f.store.execute(
        QStringLiteral("insert into ee_quorvindel (title, ttime, name) values "
                       "('一','2024-03-01 00:00:00',?), ('二','2024-03-02 00:00:00',?)"),
        {f.book, other}));
    // The other book's bin starts with one row, so the count at the end would reveal an added row
    // as well as a lost one.
    test::must(move_to_bin(f.store, other, kBinDiary, QStringLiteral("邻家的"), {}));
    const QStringList before = snapshot();

    RecordStore store;
    // The own entry could be deleted by itself; it stays because the selection is refused as a
    // whole.
    EXPECT_EQ(delete_entries(store, {own, theirs}), DeleteOutcome::NotDeleted);
    ContactForm contacts;
    ASSERT_TRUE(refresh_contact_list(contacts));
    // Both rows must be listed, or the selection of 0 and 1 below would not contain a row of the
    // other book.
    ASSERT_EQ(contacts.rows.size(), 2u);
    EXPECT_FALSE(delete_contacts(contacts, {0, 1}));
    DiaryListForm diary;
    ASSERT_TRUE(refresh_diary(diary));
    ASSERT_EQ(diary.rows.size(), 2u);
    EXPECT_FALSE(delete_diary_pages(diary, {0, 1}));

    EXPECT_EQ(snapshot(), before);
    // One row in the table and none in the own list: the remaining one is the row put into the
    // other book's bin above.
    EXPECT_EQ(count(QStringLiteral("select count(*) from hs_quorvindel")), 1);
    EXPECT_TRUE(bin().rows.empty());
}

TEST_F(RecycleBinTest, EraseAndEmptyAskFirstAndTouchOnlyTheBookBin) {
    for (const char* s : {"一", "二", "三"})
        test::must(move_to_bin(f.store, f.book, kBinContact, QString::fromUtf8(s), {}));
    // A row of another book, which neither erasing nor emptying may touch.
    test::must(move_to_bin(f.store, QStringLiteral("邻"), kBinContact, QStringLiteral("邻"), {}));
    RecycleBinForm form = bin();
    ASSERT_EQ(form.rows.size(), 3u);

    // The messenger now answers no to each question, so both calls must stop without changing the
    // list.
    f.messages.answer = false;
    EXPECT_FALSE(erase_from_bin(form, {0}));
    EXPECT_FALSE(empty_recycle_bin(form));
    EXPECT_EQ(form.rows.size(), 3u);

    f.messages.answer = true;
    ASSERT_TRUE(erase_from_bin(form, {1}));  // newest first: 三, 二, 一
    ASSERT_EQ(form.rows.size(), 2u);
    EXPECT_EQ(form.rows[0].summary, "三");
    EXPECT_EQ(form.rows[1].summary, "一");
    ASSERT_TRUE(empty_recycle_bin(form));
    EXPECT_TRUE(form.rows.empty());
    // What is left in the table is the row of the other book.
    EXPECT_EQ(count(QStringLiteral("select count(*) from hs_quorvindel")), 1);
    // Two questions answered with no and two with yes: each of the four calls asked once.
    EXPECT_EQ(f.messages.asked.size(), 4u);
}

}  // namespace
}  // namespace tw

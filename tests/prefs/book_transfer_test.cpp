#include "prefs/book_transfer.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <atomic>
#include <future>
#include <map>
#include <thread>

#include "book_fixture.h"
#include "books/recycle_bin.h"
#include "prefs/data_file_password.h"
#include "store/data_file_copy.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/startup.h"
#include "store/store_choice.h"
#include "store/tables.h"

using namespace tw;

namespace {

void must(const Result& r) { ASSERT_TRUE(r) << r.error().toStdString(); }

namespace e = db::entries;
namespace g = db::gifts;
namespace p = db::pending;
namespace r = db::recurring;
namespace a = db::accounts;

QString cell_text(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("∅");
    return QString::fromLatin1(v.typeName()) + u':' + v.toString();
}

// What each table's rows of `books` hold, ids left out and every link between rows replaced
// by the content of the row it names, so two stores that number their rows differently
// compare equal exactly when they hold the same rows linked the same way.
class Snapshot {
  public:
    Snapshot(RecordStore& store, const QStringList& books) {
        QStringList marks;
        for (int i = 0; i < books.size(); ++i) marks << QStringLiteral("?");
        const QString of_books = QStringLiteral("name in (%1)").arg(marks.join(u','));
        QVariantList values;
        for (const QString& b : books) values << b;
        std::map<QString, std::vector<std::pair<QStringList, QVariantList>>> read;
        for (const TableInfo& t : tables()) {
            Query q(store, QStringLiteral("select * from %1 where %2").arg(t.name, of_books),
                    values);
            while (q.next()) {
                QStringList columns;
                QVariantList row;
                for (int i = 0; i < q.column_count(); ++i) {
                    // Versions count each store's own writes; a copy's rows start anew.
                    if (q.column_name(i) == db::row_version) continue;
                    columns << q.column_name(i);
                    row << q.stored_value(i);
                }
                describe_target(t.name, columns, row);
                read[t.name].push_back({columns, row});
            }
            EXPECT_TRUE(q.status()) << q.status().error().toStdString();
        }
        // Rows the bin holds can be named too (a kept entry's gift may be in the bin).
        for (const auto& [columns, row] : read[db::bin::table]) {
            RemovedRows removed;
            EXPECT_TRUE(
                decode_bin_rows(row[columns.indexOf(QString(db::bin::rows))].toString(), removed));
            for (const StoredRows& t : removed.tables)
                for (const QVariantList& held : t.rows) describe_target(t.table, t.columns, held);
        }
        for (const auto& [table, rows] : read)
            for (const auto& [columns, row] : rows)
                by_table[table] << resolved(table, columns, row);
        for (auto& [table, rows] : by_table) rows.sort();
    }

    std::map<QString, QStringList> by_table;

  private:
    // A row as another row's link shows it: its plain columns.
    void describe_target(const QString& table, const QStringList& columns,
                         const QVariantList& row) {
        QStringList parts;
        qint64 id = 0;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i] == db::id)
                id = row[i].toLongLong();
            else if (is_note(table, columns[i]))
                parts << without_codes(row[i].toString());
            else if (!is_link(table, columns[i]))
                parts << cell_text(row[i]);
        }
        targets_[table][id] = parts.join(u'|');
    }

    static bool is_link(const QString& table, const QString& column) {
        return table == e::table &&
               (column == e::gift || column == e::pending_item || column == e::recurring);
    }
    static bool is_note(const QString& table, const QString& column) {
        return (table == e::table && column == e::note) || (table == p::table && column == p::note);
    }
    static QString without_codes(QString note) {
        static const QRegularExpression code(QStringLiteral("(分摊结算代号：)\\d+"));
        return note.replace(code, QStringLiteral("\\1#"));
    }

    QString target(const QString& table, const QVariant& id) const {
        if (id.isNull() || id.toString().isEmpty() || id.toLongLong() == 0) return "none";
        const auto t = targets_.find(table);
        if (t == targets_.end() || !t->second.count(id.toLongLong())) return "gone";
        return u'{' + t->second.at(id.toLongLong()) + u'}';
    }

    QString resolved_note(const QString& note) const {
        static const QRegularExpression marker(QStringLiteral("分摊结算代号：(\\d+)"));
        QString out = note;
        QRegularExpressionMatch m;
        while ((m = marker.match(out)).hasMatch())
            out.replace(m.capturedStart(1), m.capturedLength(1),
                        u'<' + target(p::table, m.captured(1)) + u'>');
        return out;
    }

    QString resolved(const QString& table, const QStringList& columns,
                     const QVariantList& row) const {
        QStringList parts;
        for (int i = 0; i < columns.size(); ++i) {
            const QString& c = columns[i];
            if (c == db::id) continue;
            if (table == e::table && c == e::gift)
                parts << target(g::table, row[i]);
            else if (table == e::table && c == e::pending_item)
                parts << target(p::table, row[i]);
            else if (table == e::table && c == e::recurring)
                parts << target(r::table, row[i]);
            else if (is_note(table, c))
                parts << resolved_note(row[i].toString());
            else if (table == db::bin::table && c == db::bin::rows)
                parts << resolved_bin(row[i].toString());
            else
                parts << cell_text(row[i]);
        }
        return c_join(parts);
    }

    static QString c_join(const QStringList& parts) { return parts.join(u'|'); }

    QString resolved_bin(const QString& json) const {
        RemovedRows removed;
        EXPECT_TRUE(decode_bin_rows(json, removed));
        QStringList parts;
        for (const StoredRows& t : removed.tables)
            for (const QVariantList& row : t.rows)
                parts << t.table + u':' + resolved(t.table, t.columns, row);
        for (const BalanceChange& c : removed.balances)
            parts << QStringLiteral("balance %1 %2 %3")
                         .arg(target(a::table, c.account), c.name)
                         .arg(c.delta);
        return u'[' + parts.join(u';') + u']';
    }

    std::map<QString, std::map<qint64, QString>> targets_;
};

// Every row of every table as stored, ids included: for "the target is as it was".
QString dump(RecordStore& store) {
    QString out;
    for (const TableInfo& t : tables()) {
        Query q(store, QStringLiteral("select * from %1 order by id").arg(t.name));
        while (q.next()) {
            out += t.name + u':';
            for (int i = 0; i < q.column_count(); ++i) out += cell_text(q.stored_value(i)) + u'|';
            out += u'\n';
        }
        EXPECT_TRUE(q.status()) << q.status().error().toStdString();
    }
    return out;
}

qint64 insert(RecordStore& store, const QString& table, const QStringList& columns,
              const QVariantList& values) {
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
    test::must(store.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                                 .arg(table, columns.join(u','), marks.join(u',')),
                             values));
    return store.last_insert_id();
}

QString split_note(qint64 code) {
    return "借给老王" + p::split_marker_start + QString::number(code) + p::split_marker_end;
}

// Rows of everything a book keeps, each link set the way the program sets it.
struct SeededBook {
    qint64 account = 0, gift = 0, origin = 0, part = 0, plan = 0, bin = 0;
};

SeededBook seed_book(RecordStore& s, const QString& book) {
    SeededBook b;
    insert(s, db::categories::table, {"flname", "fllc", "name", "px"}, {"餐饮", "支出", book, 1});
    insert(s, db::categories::table, {"flname", "fllc", "name", "px"}, {"工资", "收入", book, 2});
    b.account =
        insert(s, a::table, {"kname", "qqqq", "name", "bs"}, {"工资卡", 0.1 + 0.2, book, "卡"});
    insert(s, a::table, {"kname", "qqqq", "name"}, {"信用卡", -2310.25, book});
    for (int i = 0; i < 30; ++i)
        insert(s, e::table, {"fl", "qqqq", "ttime", "bs", "name", "lc"},
               {i % 3 ? "支出" : "收入", to_currency(10.25 + i),
                "2026-11-0" + QString::number(1 + i % 9) + " 08:00:00",
                QStringLiteral("第%1笔  收支方式：工资卡").arg(i), book, i % 3 ? "餐饮" : "工资"});
    b.gift = insert(s, g::table, {"lb", "xm", "name", "lc", "ttime", "qqqq", "lp", "lpqq"},
                    {"送礼", "王小明", book, "婚礼", "2026-10-01 00:00:00", to_currency(600),
                     "红包", to_currency(0)});
    insert(s, e::table, {"fl", "qqqq", "ttime", "bs", "name", "lc", "lpid"},
           {"支出", to_currency(600), "2026-10-01 00:00:00", "王小明婚礼", book, "送礼",
            QString::number(b.gift)});
    // A split settlement: the first item's number is the group's code in both notes.
    b.origin =
        insert(s, p::table, {"name", "lb", "qqqq", "bs", "ttime1", "yn", "lc"},
               {book, "应收", to_currency(700), "借给老王", "2026-09-01 00:00:00", "no", "借款"});
    test::must(
        s.execute("update dd_quorvindel set bs=? where id=?", {split_note(b.origin), b.origin}));
    b.part = insert(s, p::table, {"name", "lb", "qqqq", "bs", "ttime1", "ttime2", "yn", "lc"},
                    {book, "应收", to_currency(300), split_note(b.origin), "2026-09-01 00:00:00",
                     "2026-09-20 00:00:00", "yes", "借款"});
    insert(s, e::table, {"fl", "qqqq", "ttime", "bs", "name", "lc", "ddid"},
           {"收入", to_currency(300), "2026-09-20 00:00:00", split_note(b.origin), book, "借款",
            b.part});
    b.plan =
        insert(s, r::table,
               {"name", "fl", "lc", "qqqq", "bs", "fs", "gz", "jg", "rq", "ks", "cs", "zd", "zt"},
               {book, "支出", "住房", to_currency(2500), "房租", "工资卡", "月", 1, 5,
                "2026-01-05 00:00:00", 0, 1, 0});
    insert(s, e::table, {"fl", "qqqq", "ttime", "bs", "name", "lc", "zqid"},
           {"支出", to_currency(2500), "2026-11-05 00:00:00", "房租", book, "住房", b.plan});
    insert(s, db::diary::table, {"name", "title", "content", "ttime"},
           {book, "周末", "去公园", "2026-11-07 00:00:00"});
    insert(s, db::contacts::table, {"xm", "name", "xb", "tel"},
           {"王小明", book, "男", "13800000000"});
    insert(s, db::security::table, {"name", "wt1", "da1", "wt2", "da2"},
           {book, "小学", "h1", "宠物", "h2"});
    insert(s, db::budgets::table, {"name", "lc", "qqqq"}, {book, "餐饮", to_currency(1500)});
    insert(s, db::bills::table, {"name", "lb", "fl", "gjz", "nr"},
           {book, "规则", "支出", "美团", "餐饮"});

    // A deleted gift with its entry in the bin, and the balance the deletion moved.
    const qint64 gone =
        insert(s, g::table, {"lb", "xm", "name", "lc", "ttime", "qqqq"},
               {"收礼", "李娜", book, "满月", "2026-08-01 00:00:00", to_currency(200)});
    const qint64 gone_entry =
        insert(s, e::table, {"fl", "qqqq", "ttime", "bs", "name", "lc", "lpid"},
               {"收入", to_currency(200), "2026-08-01 00:00:00", "李娜满月  收支方式：工资卡", book,
                "收礼", QString::number(gone)});
    RemovedRows removed;
    test::must(capture_rows_by_id(s, g::table, {gone}, removed));
    test::must(capture_rows_by_id(s, e::table, {gone_entry}, removed));
    removed.balances.push_back({b.account, "工资卡", -200});
    test::must(s.execute("delete from lp_quorvindel where id=?", {gone}));
    test::must(s.execute("delete from aa_quorvindel where id=?", {gone_entry}));
    test::must(s.execute("update xyk_quorvindel set qqqq=qqqq-200 where id=?", {b.account}));
    test::must(move_to_bin(s, book, kBinGift, "李娜 满月", removed, &b.bin,
                           QDateTime(QDate(2026, 8, 2), QTime(9, 0))));
    return b;
}

// Another household's rows, so the copied rows' numbers are taken on the target.
void fill_other_book(RecordStore& s, const QString& book, int rows) {
    insert(s, db::books::table, {"name", "pass", "gx", "wk"}, {book, "x", "", ""});
    for (int i = 0; i < rows; ++i) {
        insert(s, a::table, {"kname", "qqqq", "name"}, {"工资卡", 1000.0 + i, book});
        insert(s, g::table, {"lb", "xm", "name", "qqqq"}, {"收礼", "外人", book, to_currency(1)});
        insert(s, p::table, {"name", "lb", "qqqq", "yn"}, {book, "应付", to_currency(5), "no"});
        insert(s, r::table, {"name", "fl", "qqqq", "gz", "jg"},
               {book, "支出", to_currency(9), "天", 1});
        insert(s, e::table, {"fl", "qqqq", "name", "lc"}, {"支出", to_currency(3), book, "杂项"});
        insert(s, g::table, {"lb", "xm", "name"}, {"送礼", "外人", book});  // ids run ahead
    }
}

class BookTransferTest : public ::testing::Test, protected test::BookFixture {
  protected:
    BookTransferTest() : BookFixture("家") {
        // The data file as later starts leave it: every table the steps add.
        for (const TableInfo& t : tables()) test::must(ensure_table(store, t.name));
        for (const db::Column& c : db::all_columns())
            if (!c.created) test::must(ensure_column(store, c.table, c.name, c.type));
        add_book("Tom");
        // Tom views 家's rows; 家 granted it.
        test::must(store.execute("update cc_quorvindel set gx=?, wk=? where name=?",
                                 {"家|||", "家|||", "Tom"}));
        test::must(
            store.execute("update cc_quorvindel set gx=?, wk=? where name=?", {"", "", "家"}));
        home_book = seed_book(store, "家");
        seed_book(store, "Tom");
    }

    // A target data file that already holds `other`'s rows.
    void open_target(RecordStore& target, const QString& name, const QString& other, int rows) {
        const QString file = home.file(name);
        test::must(create_data_file(file, "服务器"));
        test::must(target.connect(file, "服务器"));
        if (!other.isEmpty()) fill_other_book(target, other, rows);
    }

    // The books of the test's store in the run directory's data file, which upload_books
    // reads: on a server the fixture's rows are there, not in a file.
    void fill_data_file_of_run() {
        if (!test::on_server()) return;
        QDir().mkpath(QFileInfo(data_file_path()).path());
        test::must(write_data_file(data_file_path(), database_password(),
                                   [&](RecordStore& local) { return copy_books(store, local); }));
    }

    qint64 one(RecordStore& s, const QString& sql, const QVariantList& params = {}) {
        Query q(s, sql, params);
        EXPECT_TRUE(q.next()) << sql.toStdString();
        return q.integer(0);
    }

    const QStringList books{"家", "Tom"};
    SeededBook home_book;
};

TEST_F(BookTransferTest, UpDownAndUpAgainKeepEveryRowAndLink) {
    const Snapshot seeded(store, books);
    ASSERT_EQ(seeded.by_table.size(), tables().size()) << "every table has rows of the books";

    RecordStore server;
    open_target(server, "server.mdb", "邻居", 7);
    BookCopyReport up;
    must(copy_books(store, server, &up));
    EXPECT_EQ(up.books, books);
    EXPECT_EQ(Snapshot(server, books).by_table, seeded.by_table);

    const QString local = home.file("downloaded.mdb");
    must(download_books(server, local, "新密码"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.last().contains("成功")) << messages.last().toStdString();
    EXPECT_TRUE(check_data_file(local, "新密码", data_tables()));
    RecordStore downloaded;
    must(downloaded.connect(local, "新密码"));
    EXPECT_EQ(Snapshot(downloaded, books).by_table, seeded.by_table);
    EXPECT_EQ(one(downloaded, "select count(*) from cc_quorvindel where name='邻居'"), 1);

    RecordStore again;
    open_target(again, "again.mdb", "远亲", 13);
    must(copy_books(downloaded, again));
    EXPECT_EQ(Snapshot(again, books).by_table, seeded.by_table);
}

TEST_F(BookTransferTest, LinksFollowRowsThatTakeNewNumbers) {
    // A stale name in a list, naming a book the target has: it must not grant that book a view.
    must(store.execute("update cc_quorvindel set gx=? where name=?", {"家|||邻居|||", "Tom"}));
    RecordStore server;
    open_target(server, "server.mdb", "邻居", 7);
    // 邻居 keeps a grant from a book called 家 that is long gone.
    must(server.execute("update cc_quorvindel set gx=?, wk=? where name=?",
                        {"家|||Bob|||", "家|||", "邻居"}));
    // A settlement entry whose item is gone: its number is one of 邻居's items on the target.
    const qint64 stray = one(server, "select max(id) from dd_quorvindel");
    ASSERT_EQ(one(store, "select count(*) from dd_quorvindel where id=?", {stray}), 0);
    add_entry("收入", 55, "借款", "孤儿");
    must(store.execute("update aa_quorvindel set ddid=? where bs='孤儿'", {stray}));
    // A bin row that no longer reads goes as it is, and does not stop the copy.
    must(store.execute(
        "insert into hs_quorvindel (name, lb, bs, nr) values ('家', '条目', '坏', '{broken')"));
    must(copy_books(store, server));
    EXPECT_EQ(one(server, "select count(*) from aa_quorvindel where bs='孤儿' and ddid is null"),
              1);
    EXPECT_EQ(one(server, "select count(*) from hs_quorvindel where nr='{broken'"), 1);

    const qint64 gift = one(server, "select id from lp_quorvindel where name='家' and xm='王小明'");
    ASSERT_NE(gift, home_book.gift) << "the target's numbers were free: the test proves nothing";
    EXPECT_EQ(one(server, "select count(*) from aa_quorvindel where name='家' and lpid=?",
                  {QString::number(gift)}),
              1);

    const qint64 origin =
        one(server, "select id from dd_quorvindel where name='家' and qqqq=?", {to_currency(700)});
    const qint64 part =
        one(server, "select id from dd_quorvindel where name='家' and qqqq=?", {to_currency(300)});
    ASSERT_NE(origin, home_book.origin);
    EXPECT_EQ(one(server, "select count(*) from aa_quorvindel where name='家' and ddid=? and bs=?",
                  {part, split_note(origin)}),
              1);
    EXPECT_EQ(one(server, "select count(*) from dd_quorvindel where name='家' and bs=?",
                  {split_note(origin)}),
              2);

    const qint64 plan = one(server, "select id from zq_quorvindel where name='家'");
    EXPECT_EQ(one(server, "select count(*) from aa_quorvindel where name='家' and zqid=?", {plan}),
              1);

    // The bin's rows come back on the target, linked, and the balance moves on 家's own card.
    const qint64 bin = one(server, "select id from hs_quorvindel where name='家' and bs<>'坏'");
    const qint64 card =
        one(server, "select id from xyk_quorvindel where name='家' and kname='工资卡'");
    ASSERT_EQ(one(server, "select count(*) from xyk_quorvindel where id=? and name='邻居'",
                  {home_book.account}),
              1)
        << "the source's account number is the neighbour's on the target";
    RestoreRefusal refusal;
    must(restore_bin_item(server, "家", bin, refusal));
    const qint64 back = one(server, "select id from lp_quorvindel where name='家' and xm='李娜'");
    EXPECT_EQ(one(server, "select count(*) from aa_quorvindel where name='家' and lpid=?",
                  {QString::number(back)}),
              1);
    Query card_balance(server, "select qqqq from xyk_quorvindel where id=?", {card});
    ASSERT_TRUE(card_balance.next());
    double expected = 0.1 + 0.2 - 200;  // as the seed and the restore compute it
    expected += 200;
    EXPECT_EQ(card_balance.real(0), expected);
    Query other(server, "select qqqq from xyk_quorvindel where id=?", {home_book.account});
    ASSERT_TRUE(other.next());
    EXPECT_EQ(other.real(0), 1000.0 + double(home_book.account - 1));

    // Sharing stays among the copied books, and the old grant to a 家 no longer shows this one.
    Query lists(server, "select name, gx, wk from cc_quorvindel order by id");
    std::map<QString, QString> got;
    while (lists.next()) got[lists.text(0)] = lists.text(1) + u'/' + lists.text(2);
    EXPECT_EQ(got["Tom"], "家|||/家|||");
    EXPECT_EQ(got["邻居"], "Bob|||/");
}

TEST_F(BookTransferTest, BookNameTheTargetHasIsRefusedAndNothingIsCopied) {
    struct Case {
        const char* what;
        QString sql;
    };
    const Case cases[] = {
        {"a book of that name in another case", "insert into cc_quorvindel (name) values ('tom')"},
        {"rows left by such a book",
         "insert into ee_quorvindel (name, title) values ('家', '旧日记')"},
    };
    fill_data_file_of_run();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordStore server;
        open_target(server, QStringLiteral("server%1.mdb").arg(n++), "邻居", 3);
        must(server.execute(c.sql));
        const QString before = dump(server);
        messages.shown.clear();
        EXPECT_FALSE(upload_books(server));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, kErrorTitle);
        EXPECT_TRUE(messages.last().contains(kUploadFailedText));
        const QString name = QString(c.what).startsWith("a book") ? "Tom" : "家";
        EXPECT_TRUE(messages.last().contains(kBookTakenText.arg(name)))
            << messages.last().toStdString();
        EXPECT_EQ(dump(server), before);
    }
}

TEST_F(BookTransferTest, FailureMidwayLeavesTheTargetAsItWas) {
    // The first table written, each kind of table, and the last.
    for (const QString table : {db::books::table, db::gifts::table, db::pending::table,
                                db::entries::table, db::diary::table, db::bin::table}) {
        SCOPED_TRACE(table.toStdString());
        RecordStore server;
        open_target(server, "server-" + table + ".mdb", "邻居", 3);
        const QString before = dump(server);
        test::fail_writes(server, table, "磁盘已满");
        const Result copied = copy_books(store, server);
        ASSERT_FALSE(copied);
        EXPECT_TRUE(copied.error().contains("磁盘已满")) << copied.error().toStdString();
        EXPECT_EQ(dump(server), before);
    }
}

TEST_F(BookTransferTest, CheckRefusesATargetThatStoredSomethingElse) {
    struct Case {
        const char* what;
        QString trigger;
        QString said;
    };
    const Case cases[] = {
        {"an amount changed",
         "create trigger bad after insert on aa_quorvindel begin update aa_quorvindel set "
         "qqqq=qqqq+1 where id=new.id; end",
         "的收支帐目金额合计"},
        {"a balance changed",
         "create trigger bad after insert on xyk_quorvindel begin update xyk_quorvindel set "
         "qqqq=qqqq+0.5 where id=new.id; end",
         "支付帐户金额合计"},
        {"a row lost",
         "create trigger bad after insert on ee_quorvindel begin delete from ee_quorvindel where "
         "id=new.id; end",
         "的日记原有 1 条，复制后是 0 条"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordStore server;
        open_target(server, QStringLiteral("server%1.mdb").arg(n++), "邻居", 3);
        must(server.execute(c.trigger));
        const QString before = dump(server);
        const Result copied = copy_books(store, server);
        ASSERT_FALSE(copied);
        EXPECT_TRUE(copied.error().contains("复制后核对不一致")) << copied.error().toStdString();
        EXPECT_TRUE(copied.error().contains(c.said)) << copied.error().toStdString();
        EXPECT_EQ(dump(server), before);
    }
}

TEST_F(BookTransferTest, FailedDownloadWritesNoFileAndKeepsTheOneThere) {
    RecordStore server;
    open_target(server, "server.mdb", "邻居", 3);
    const QString local = home.file("downloaded.mdb");
    {
        RecordStore old;
        must(old.create(local, "旧密码"));
    }
    RecordStore::release_all();
    const QByteArray kept = [&] {
        QFile f(local);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }();
    struct Case {
        const char* what;
        QString password;
        bool damaged;
        QString said;
    };
    const Case cases[] = {
        {"no password", "", false, "密码不能为空"},
        {"a table that cannot be read", "新密码", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.damaged) test::fail_reads(server, db::gifts::table);
        messages.shown.clear();
        EXPECT_FALSE(download_books(server, local, c.password));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.last().startsWith(kDownloadFailedText));
        EXPECT_TRUE(messages.last().contains(c.said)) << messages.last().toStdString();
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), kept);
        EXPECT_EQ(QDir(home.path()).entryList({"downloaded.mdb.part*"}, QDir::Files),
                  QStringList{});
    }
}

// A database of its own on the test server, with the program's tables: a copy's target.
QString server_database(const QString& suffix) {
    const QString base = qEnvironmentVariable("TALLOWICK_TEST_SERVER");
    const QString name =
        QStringLiteral("tw_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(suffix);
    {
        RecordStore admin;
        test::must(admin.connect_server(base + QStringLiteral(" dbname=postgres")));
        test::must(admin.execute(QStringLiteral("drop database if exists ") + name));
        test::must(admin.execute(QStringLiteral("create database ") + name));
    }
    const QString url = base + QStringLiteral(" dbname=") + name;
    const QString run_store = server_url();
    QString done;
    test::must(init_server(url, done));
    choose_server(run_store);  // init_server made it the run's store
    return url;
}

TEST(ServerAddressTest, PasswordLeavesTheAddressAndComesBackForTheConnection) {
    struct Case {
        const char* url;
        const char* without;
        const char* password;
    };
    const Case cases[] = {
        {"postgresql://family:s3cr%40t@books.home.lan/family",
         "postgresql://family@books.home.lan/family", "s3cr@t"},
        {"postgresql://family@books.home.lan:5433/family?password=abc&sslmode=require",
         "postgresql://family@books.home.lan:5433/family?sslmode=require", "abc"},
        {"host=/tmp/pg user=family password='it\\'s a \\\\ secret' dbname=family",
         "host=/tmp/pg user=family dbname=family", "it's a \\ secret"},
        {"host=books user=family password=plain", "host=books user=family", "plain"},
        {"postgresql://family@books.home.lan/family", "postgresql://family@books.home.lan/family",
         ""},
        {"host=/tmp/pg dbname=family", "host=/tmp/pg dbname=family", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        QString password;
        const QString without = url_without_password(c.url, password);
        EXPECT_EQ(without, QString(c.without));
        EXPECT_EQ(password, QString(c.password));
        // Given back for the connection, it is the same password, and it is never shown.
        const QString with = url_with_password(without, password);
        QString again;
        EXPECT_EQ(url_without_password(with, again), without);
        EXPECT_EQ(again, password);
        if (!password.isEmpty()) {
            EXPECT_FALSE(masked_server_url(with).contains(password));
        }
    }
}

TEST_F(BookTransferTest, TransferFormRefusesWhatIsMissingBeforeConnecting) {
    choose_server({});  // a run on the data file types the server in
    struct Case {
        bool upload;
        QString url, file, password, confirmation;
        QString said;
    };
    const Case cases[] = {
        {true, "  ", {}, {}, {}, kNoServerText},
        {false, "postgresql:///family", " ", "pw", "pw", kNoFileText},
        {false, "postgresql:///family", home.file("x.mdb"), "pw", "pW", kFilePasswordMismatchText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        BookTransferForm form;
        load_book_transfer(form, c.upload);
        ASSERT_TRUE(form.asks_server);
        form.url = c.url;
        form.file = c.file;
        form.password = c.password;
        form.confirmation = c.confirmation;
        messages.shown.clear();
        EXPECT_FALSE(transfer_books(form));
        EXPECT_EQ(messages.texts(), QStringList{c.said});
        EXPECT_FALSE(form.done);
    }
    EXPECT_FALSE(QFile::exists(home.file("x.mdb")));
}

TEST_F(BookTransferTest, UnreachableServerIsToldWithItsNameAndNeverItsPassword) {
    choose_server({});
    BookTransferForm form;
    load_book_transfer(form, true);
    form.url = "host=" + home.file("no-server") + " user=family password=topsecret dbname=family";
    messages.shown.clear();
    EXPECT_FALSE(transfer_books(form));
    EXPECT_EQ(form.server_password, "topsecret");
    EXPECT_FALSE(form.url.contains("topsecret"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, kErrorTitle);
    EXPECT_TRUE(messages.last().startsWith(kUploadFailedText)) << messages.last().toStdString();
    EXPECT_TRUE(messages.last().contains(home.file("no-server"))) << messages.last().toStdString();
    EXPECT_FALSE(messages.last().contains("topsecret"));
}

TEST_F(BookTransferTest, ServerRunDownloadsFromItsOwnServerAndHasNothingToUpload) {
    if (!test::on_server()) GTEST_SKIP() << "a run on a server";
    BookTransferForm up;
    load_book_transfer(up, true);
    EXPECT_FALSE(up.asks_server);
    EXPECT_FALSE(transfer_books(up));
    EXPECT_EQ(messages.texts(), QStringList{kNothingToUploadText});

    const Snapshot seeded(store, books);
    BookTransferForm down;
    load_book_transfer(down, false);
    EXPECT_EQ(down.source, kDownloadSourceText.arg(server_name(test::test_server_url())));
    down.file = home.file("family.mdb");
    down.password = down.confirmation = "新密码";
    messages.shown.clear();
    must(transfer_books(down));
    EXPECT_TRUE(down.done);
    EXPECT_EQ(messages.texts(), QStringList{kDownloadDoneText.arg(2).arg(down.file)});
    RecordStore file;
    must(file.connect(down.file, "新密码"));
    EXPECT_EQ(Snapshot(file, books).by_table, seeded.by_table);
}

TEST_F(BookTransferTest, UpToAServerDownAndUpAgainOnRealServers) {
    if (!test::on_server()) GTEST_SKIP() << "needs the test server";
    const Snapshot seeded(store, books);
    fill_data_file_of_run();
    choose_server({});  // from here on, a run on that data file
    const QString first = server_database("up");

    BookTransferForm up;
    load_book_transfer(up, true);
    up.url = first + " password=secret";  // the test server trusts its socket: not checked
    messages.shown.clear();
    must(transfer_books(up));
    EXPECT_EQ(messages.texts(),
              QStringList{kUploadDoneText.arg(2).arg(books.join(QStringLiteral("、")))});
    RecordStore server;
    must(server.connect_server(first));
    EXPECT_EQ(Snapshot(server, books).by_table, seeded.by_table);

    // The same books again: refused by name, the server as it was.
    const QString before = dump(server);
    messages.shown.clear();
    EXPECT_FALSE(transfer_books(up));
    EXPECT_TRUE(messages.last().contains(kBookTakenText.arg("家")))
        << messages.last().toStdString();
    EXPECT_EQ(dump(server), before);

    BookTransferForm down;
    load_book_transfer(down, false);
    down.url = first;
    down.file = home.file("down.mdb");
    down.password = down.confirmation = "下载";
    must(transfer_books(down));
    RecordStore file;
    must(file.connect(down.file, "下载"));
    EXPECT_EQ(Snapshot(file, books).by_table, seeded.by_table);

    const QString second = server_database("again");
    RecordStore again;
    must(again.connect_server(second));
    must(copy_books(file, again));
    EXPECT_EQ(Snapshot(again, books).by_table, seeded.by_table);
    for (const auto& m : messages.shown) EXPECT_FALSE(m.text.contains("secret"));
}

// Two copies upload the same book at one instant: each checks the server before the other has
// committed, so the check alone lets both through; the server's unique book name lets only the
// first commit, and the second is told.
TEST_F(BookTransferTest, TwoUploadsOfOneNameAtOnceCommitOnlyOne) {
    if (!test::on_server()) GTEST_SKIP() << "needs the test server";
    fill_data_file_of_run();
    choose_server({});
    const QString url = server_database("race");

    // The other copy's upload, on a connection of its own: it has written the book and has not
    // committed yet. It commits once our upload waits for it, or once ours has ended anyway.
    const QByteArray address = url.toUtf8();
    const char* const keys[] = {"dbname", nullptr};
    const char* const values[] = {address.constData(), nullptr};
    PGconn* other = PQconnectdbParams(keys, values, 1);
    ASSERT_EQ(PQstatus(other), CONNECTION_OK) << PQerrorMessage(other);
    // The first column of the first row as a number; -1 when the statement failed.
    const auto run = [&](const char* sql) {
        PGresult* r = PQexec(other, sql);
        long long value = -1;
        if (PQresultStatus(r) == PGRES_COMMAND_OK) value = 0;
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
            value = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
        PQclear(r);
        return value;
    };
    ASSERT_EQ(run("begin"), 0);
    ASSERT_EQ(run("insert into cc_quorvindel (name) values ('家')"), 0);
    std::atomic<bool> ours_ended{false};
    std::promise<bool> waited;
    std::thread committer([&] {
        bool saw_wait = false;
        // No clock: the condition is our upload waiting for a lock the other one holds.
        while (!ours_ended &&
               !(saw_wait = run("select count(*) from pg_locks where not granted and "
                                "pg_backend_pid()=any(pg_blocking_pids(pid))") > 0)) {
        }
        waited.set_value(saw_wait);
        run("commit");
    });

    RecordStore server;
    must(server.connect_server(url));
    messages.shown.clear();
    const Result ours = upload_books(server);
    ours_ended = true;
    committer.join();
    PQfinish(other);
    EXPECT_TRUE(waited.get_future().get()) << "our upload never waited for the other one";
    EXPECT_FALSE(ours);
    ASSERT_EQ(messages.shown.size(), 1u) << messages.texts().join(u'/').toStdString();
    EXPECT_TRUE(messages.last().contains(kUploadFailedText));
    EXPECT_TRUE(messages.last().contains(QStringLiteral("已经有这个名字的帐本")))
        << messages.last().toStdString();
    EXPECT_EQ(one(server, "select count(*) from cc_quorvindel where name='家'"), 1);
    EXPECT_EQ(one(server, "select count(*) from cc_quorvindel"), 1);
}

}  // namespace

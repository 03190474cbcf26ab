/*
 * Fills a data file with large, repeatable sets of rows for the benchmarks, straight through
 * SQLite. The values are worked out from the row index and the date passed in, so the same
 * arguments give the same rows. open_raw supplies the keyed connection, and each generator writes
 * through a RowInserter, which begins a transaction when built and commits it when destroyed.
 * Values are chained in the order of the column list and closed with insert(). Transactions do not
 * nest in SQLite, so one inserter must be gone before the next is built on the same connection.
 * Failed steps end the process through stop().
 */
#include "generated_rows.h"

#include <QDateTime>
#include <QStringList>

#include "ledger/ledger_actions.h"
#include "pending/settlement.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw::bench {
namespace {

// Accepts a null handle, which SQLite can leave behind when an open fails for want of memory.
// qFatal does not unwind the stack, so a RowInserter alive at that point never reaches its commit.
[[noreturn]] void stop(sqlite3* db, const char* what, const QString& sql = {}) {
    qFatal("benchmark data: %s failed: %s%s%s", what, db ? sqlite3_errmsg(db) : "no handle",
           sql.isEmpty() ? "" : "\n  in: ", qPrintable(sql));
}

QDateTime ten_years_end(QDate last) {
    return QDateTime(last, QTime(23, 0), Qt::UTC);  // UTC: no time-zone lookups
}
// The LL keeps the arithmetic in 64 bits: this is 315,360,000 seconds, and the generators multiply
// it by the row index before dividing.
constexpr qint64 kTenYears = 3650LL * 24 * 3600;

// The charts and the budget query select on these exact strings, so a change here would leave them
// without rows.
const char* side_of(bool income) { return income ? "收入" : "支出"; }

}  // namespace

// The order matters: generate_book takes its income categories from indexes 12 to 15.
const char* const kCategories[20] = {"餐饮", "交通", "房租", "水电", "通讯", "衣服", "医疗",
                                     "娱乐", "教育", "日用", "礼金", "旅游", "工资", "奖金",
                                     "理财", "兼职", "早餐", "午餐", "晚餐", "零食"};

// The file must already exist, since the open flags do not include creation. The caller owns the
// handle and closes it with sqlite3_close.
sqlite3* open_raw() {
    sqlite3* db = nullptr;
    const QByteArray path = data_file_path().toUtf8();
    // Without a mutex per call, as the program's own connection runs: the bare queries are
    // measured on the same footing as the program's.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        stop(db, "opening the data file", data_file_path());
    // The key has to be set before the first statement that reads the file, because the pages
    // cannot be decoded without it.
    if (!apply_key(db, database_password().toUtf8())) stop(db, "keying the data file");
    // The same page cache as the program's own connection (prepare_ledger_store).
    const QByteArray cache = "PRAGMA cache_size=-" + QByteArray::number(kLedgerCacheKiB);
    // A negative cache_size is a size in KiB, while a positive one would be a number of pages.
    exec_checked(db, cache.constData());
    return db;
}

void exec_checked(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        stop(db, "a statement", QString::fromUtf8(sql));
}

// Builds one insert with a marker per column, so columns a and b of table t give "insert into
// t(a,b) values(?,?)". The connection is borrowed and must outlive the inserter.
RowInserter::RowInserter(sqlite3* db, QLatin1StringView table,
                         std::initializer_list<QLatin1StringView> columns)
    : db_(db) {
    QStringList names, marks;
    for (QLatin1StringView c : columns) {
        names << c;
        marks << QStringLiteral("?");
    }
    sql_ = QStringLiteral("insert into %1(%2) values(%3)")
               .arg(table, names.join(u','), marks.join(u','));
    // One transaction around all the rows spares a commit, with its write to disk, for each of
    // them.
    exec_checked(db_, "begin");
    const QByteArray sql = sql_.toUtf8();
    check(sqlite3_prepare_v2(db_, sql.constData(), int(sql.size()), &statement_, nullptr),
          "preparing an insert");
    if (sqlite3_bind_parameter_count(statement_) != int(columns.size()))
        stop(db_, "counting the columns", sql_);
}

// The statement is finalized first, so nothing is pending on it when the commit runs. Rows become
// visible to other connections only from here on.
RowInserter::~RowInserter() {
    sqlite3_finalize(statement_);
    exec_checked(db_, "commit");
}

// Takes SQLITE_OK as the only success, so it does not fit sqlite3_step, which reports a finished
// insert as SQLITE_DONE.
void RowInserter::check(int rc, const char* what) {
    if (rc != SQLITE_OK) stop(db_, what, sql_);
}

// Binds the next column and moves on. SQLITE_TRANSIENT makes SQLite copy the bytes, because
// callers pass temporaries that are gone before insert() runs. Empty text is stored as an empty
// string; a missing value needs null().
RowInserter& RowInserter::text(const QByteArray& value) {
    check(sqlite3_bind_text(statement_, next_++, value.constData(), int(value.size()),
                            SQLITE_TRANSIENT),
          "binding a text");
    return *this;
}

RowInserter& RowInserter::number(qint64 value) {
    check(sqlite3_bind_int64(statement_, next_++, value), "binding a number");
    return *this;
}

RowInserter& RowInserter::real(double value) {
    check(sqlite3_bind_double(statement_, next_++, value), "binding a number");
    return *this;
}

RowInserter& RowInserter::null() {
    check(sqlite3_bind_null(statement_, next_++), "binding a null");
    return *this;
}

// With six columns next_ must stand at 7 here. A reset keeps the old bindings, so without this
// check a row that is one value short would silently repeat the previous row's last column.
void RowInserter::insert() {
    if (next_ != sqlite3_bind_parameter_count(statement_) + 1)
        stop(db_, "a row with a value for each column", sql_);
    if (sqlite3_step(statement_) != SQLITE_DONE) stop(db_, "inserting a row", sql_);
    check(sqlite3_reset(statement_), "resetting an insert");
    next_ = 1;
}

// The size is part of the name, so books of several sizes can share one data file and a benchmark
// can find its own by the count.
QString book_of(int entries) { return QStringLiteral("帐本%1").arg(entries); }

void generate_book(sqlite3* db, int entries, QDate last) {
    namespace e = db::entries;
    // The chain in the loop below must follow this column order, because values are bound by
    // position alone.
    RowInserter rows(db, e::table, {e::side, e::amount, e::date, e::note, e::book, e::category});
    const QByteArray book = book_of(entries).toUtf8();
    const QDateTime end = ten_years_end(last);
    for (int i = 0; i < entries; ++i) {
        const bool income = i % 7 == 0;
        // Rows run from oldest to newest, with the last one exactly at the end time. With
        // 1,000,000 entries they lie about 315 seconds apart. Multiplying before dividing keeps
        // that spacing from being rounded to whole seconds and adding up.
        const QDateTime when = end.addSecs(-kTenYears * (entries - 1 - i) / entries);
        // The index makes each note different, so a history of notes cannot shrink by merging
        // equal ones.
        const QString note = QStringLiteral("第%1笔  收支方式：%2")
                                 .arg(i)
                                 .arg(i % 3 ? QStringLiteral("现金") : QStringLiteral("工资卡"));
        // Every seventh row is income, from 50,000,000 to 59,990,000 in stored units. Expenses run
        // from 15 to 4,986,015; row 8, for example, gets 8 * 500 + 15 = 4,015.
        rows.text(side_of(income))
            .number(income ? 50000000 + i % 1000 * 10000 : (i % 9973) * 500 + 15)
            .text(when.toString("yyyy-MM-dd HH:mm:ss"))
            .text(note)
            .text(book)
            .text(kCategories[income ? 12 + i % 4 : (i * 7919) % 12])
            .insert();
    }
}

// The numbering runs on across both sides: with 40 income categories the first expense name ends
// in 40. Categories and entries both take their names from here, which keeps them matching.
QByteArray chart_category_name(bool income, int i) {
    return (income ? QStringLiteral("收入项%1") : QStringLiteral("支出项%1")).arg(i).toUtf8();
}

void generate_chart_book(sqlite3* db, const QString& book, int income_count, int expense_count,
                         int entries, QDate last) {
    const QByteArray owner = book.toUtf8();
    {
        namespace c = db::categories;
        // The inner block ends this inserter and commits the categories before the one for the
        // entries begins its own transaction.
        RowInserter rows(db, c::table, {c::category, c::side, c::book, c::position});
        for (int i = 0; i < income_count + expense_count; ++i) {
            const bool income = i < income_count;
            rows.text(chart_category_name(income, i))
                .text(side_of(income))
                .text(owner)
                .number(i)
                .insert();
        }
    }
    namespace e = db::entries;
    RowInserter rows(db, e::table, {e::side, e::amount, e::date, e::note, e::book, e::category});
    const QDateTime end = ten_years_end(last);
    for (int i = 0; i < entries; ++i) {
        const bool income = i % 7 == 0;
        const QDateTime when = end.addSecs(-kTenYears * (entries - 1 - i) / entries);
        // Expenses start below zero: row 1 gets 500 - 3000 = -2,500, and a remainder of 6 gives
        // exactly 0. Income rows are the multiples of 7, so i / 7 numbers them 0, 1, 2 and walks
        // through the income categories in turn; income_count must therefore be above zero.
        rows.text(side_of(income))
            .number(income ? 50000000 + i % 1000 * 10000 : (i % 9973) * 500 - 3000)
            .text(when.toString("yyyy-MM-dd HH:mm:ss"))
            .text("")
            .text(owner)
            .text(income ? chart_category_name(true, (i / 7) % income_count)
                         : chart_category_name(false, income_count + (i * 7919) % expense_count))
            .insert();
    }
}

void generate_gift_balance(sqlite3* db, const char* book, int count, int persons, QDate today) {
    static const char* const occasions[] = {"结婚", "生日", "升学", "乔迁", "满月", "白事"};
    namespace g = db::gifts;
    RowInserter rows(db, g::table,
                     {g::direction, g::person, g::book, g::occasion, g::relationship, g::date,
                      g::cash, g::present, g::present_value, g::note});
    for (int i = 0; i < count; ++i) {
        const int person = (i * 7919) % persons;
        // Every 13th row writes the name with a space before the number, so one person can turn up
        // under two spellings.
        const QString name =
            (i % 13 == 0 ? QStringLiteral("亲友 %1") : QStringLiteral("亲友%1")).arg(person);
        const bool present = i % 3 == 0;
        // Directions come in runs over each 60 rows: 27 received, then 33 given. Dividing by 3
        // first keeps the direction independent of whether a row has a present, which goes by i %
        // 3. Cash runs from 200 to 5,100 before conversion, and rows with a present carry cash
        // too.
        rows.text((i / 3) % 20 < 9 ? "收礼" : "送礼")
            .text(name)
            .text(book)
            .text(occasions[i % 6])
            .text("朋友")
            .text(stored_time_text(QDateTime(today.addDays(-(i % 3650)), QTime(10, i % 60))))
            .number(to_currency(200 + (i % 50) * 100))
            .text(present ? "礼品" : "")
            .number(present ? to_currency(300) : 0)
            .text("")
            .insert();
    }
}

void generate_pending(sqlite3* db, int count, QDate today, const char* book) {
    static const char* const categories[] = {"工资", "借出", "货款", "房租", "借入",
                                             "押金", "报销", "分红", "学费", "装修"};
    namespace p = db::pending;
    RowInserter rows(db, p::table,
                     {p::book, p::kind, p::amount, p::note, p::registered, p::settled_on,
                      p::settled, p::category, p::invoice, p::remind_on, p::reminder_due});
    for (int i = 0; i < count; ++i) {
        const QDate day = today.addDays(-(i % 1095));
        const bool settled = i % 4 == 0;
        // Seven days after registration. Each row uses it as the reminder date, but only settled
        // rows also store it as the settlement date.
        const QString settled_on = stored_date_text(day.addDays(7));
        QString note = QStringLiteral("第%1笔").arg(i);
        // Every 50th row carries a marker numbered i / 500, so rows 0, 50 and so on up to 450
        // share marker 0, ten rows to a marker.
        if (i % 50 == 0) note += split_marker(QString::number(i / 500));
        rows.text(book)
            .text(i % 3 == 0 ? "应付" : "应收")
            .number((i % 9973) * 1000 + 50000)
            .text(note)
            .text(stored_date_text(day));
        // Both branches bind exactly one value. Leaving out the null would shift the later values
        // by one column, and insert() would stop the run.
        if (settled)
            rows.text(settled_on);
        else
            rows.null();
        rows.text(settled ? "yes" : "no")
            .text(categories[i % 10])
            .text(QByteArray("FP-") + QByteArray::number(i))
            .text(settled_on)
            .text(i % 5 == 0 ? "yes" : "no")
            .insert();
    }
}

// Gives each of five tables count rows, all in the same book. The first four inserters sit in
// blocks of their own so that each commits before the next begins.
void generate_list_tables(sqlite3* db, int count, QDate today) {
    const auto day_text = [today](int i) { return stored_date_text(today.addDays(-(i % 3650))); };
    {
        namespace g = db::gifts;
        RowInserter rows(db, g::table,
                         {g::book, g::direction, g::person, g::occasion, g::relationship, g::date,
                          g::cash, g::present, g::present_value, g::note});
        for (int i = 0; i < count; ++i)
            rows.text("家")
                .text(i % 3 ? "收礼" : "送礼")
                .text(QStringLiteral("亲友%1").arg(i % 3000))
                .text(i % 2 ? "结婚" : "满月")
                .text("朋友")
                .text(day_text(i))
                .number((i % 50 + 1) * 1000000LL)
                .text(i % 4 ? "" : "茶叶")
                .number(i % 4 ? 0 : 2000000LL)
                .text(QStringLiteral("第%1份").arg(i))
                .insert();
    }
    {
        namespace c = db::contacts;
        RowInserter rows(
            db, c::table,
            {c::book, c::person, c::sex, c::relationship, c::address, c::tel, c::qq, c::note});
        // The index is padded to four digits, so row 7 ends in 0007. From row 10,000 on the number
        // grows by a digit.
        for (int i = 0; i < count; ++i)
            rows.text("家")
                .text(QStringLiteral("联系人%1").arg(i))
                .text(i % 2 ? "男" : "女")
                .text("同事")
                .text(QStringLiteral("幸福路%1号").arg(i))
                .text(QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')))
                .text(QString::number(10000 + i))
                .text("")
                .insert();
    }
    {
        namespace d = db::diary;
        RowInserter rows(db, d::table, {d::book, d::title, d::content, d::date});
        for (int i = 0; i < count; ++i)
            rows.text("家")
                .text(QStringLiteral("第%1页").arg(i))
                .text(QStringLiteral("今天记了%1笔帐。").arg(i))
                .text(day_text(i))
                .insert();
    }
    {
        namespace p = db::pending;
        // The settlement date is not in this column list, so it keeps the table's default; every
        // row here is unsettled.
        RowInserter rows(db, p::table,
                         {p::book, p::kind, p::amount, p::note, p::registered, p::settled,
                          p::category, p::invoice, p::remind_on, p::reminder_due});
        for (int i = 0; i < count; ++i)
            rows.text("家")
                .text(i % 3 ? "应收" : "应付")
                .number((i % 9973) * 1000LL + 50000)
                .text(QStringLiteral("第%1笔").arg(i))
                .text(day_text(i))
                .text("no")
                .text("借出")
                .text(QStringLiteral("FP-%1").arg(i))
                .text(day_text(i))
                .text("no")
                .insert();
    }
    namespace a = db::accounts;
    RowInserter rows(db, a::table, {a::book, a::account, a::balance, a::note});
    // Balances are bound as floating-point values, unlike the integer amounts above: row 3 gets
    // 4.5.
    for (int i = 0; i < count; ++i)
        rows.text("家").text(QStringLiteral("卡%1").arg(i)).real(i * 1.5).text("").insert();
}

}  // namespace tw::bench

// Fills a fresh run directory with a book of everyday data, for looking at the windows as a
// user with a few years of entries does: seed_home DIR [ENTRIES] (DIR must not exist yet). The
// book is 家 with the password 1. With ENTRIES the everyday entries go back far enough for the
// book to hold that many (a large book, for measuring the program); else two years of them.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <cstdio>

#include "book_fixture.h"
#include "books/book_password.h"
#include "pending/split_settlement.h"
#include "store/tables.h"

using namespace tw;

namespace {

// add_everyday_entries picks from this list with % 10, so that number must follow its length. The
// budgets and pending items in seed repeat some of these names as literals and must be changed
// along with them.
const char* const kExpense[] = {"餐饮", "交通", "购物", "住房", "水电燃气",
                                "通讯", "医疗", "教育", "娱乐", "其他支出"};
const char* const kIncome[] = {"工资", "奖金", "理财收益", "其他收入"};
// Indexed with % 8 for pending items, gifts and contacts, so the length must stay in step with
// those places.
const char* const kPeople[] = {"王小明", "李娜", "张伟", "刘芳", "陈静", "杨洋", "赵磊", "黄敏"};

constexpr int kGifts = 40;  // each with its ledger entry

// Entries back from today, most days one or two expenses and a salary a month: two years of
// them, or as many as it takes for the book to hold `entries` with the gifts'.
void add_everyday_entries(test::BookFixture& f, int entries) {
    const QDate today = QDate::currentDate();
    // The same names as the accounts that seed adds. Here they go into the text of the note.
    const QStringList methods = {QStringLiteral("现金"), QStringLiteral("工资卡"),
                                 QStringLiteral("招商信用卡")};
    // Starts at the gifts' share, since seed books those entries after this function. With ENTRIES
    // 1000, 960 are added here and 40 later; with 40, the loop below adds none.
    int booked = kGifts;
    // Without a count (entries is 0) this stays false, and the date alone ends the loop.
    auto full = [&] { return entries > 0 && booked >= entries; };
    auto add = [&](const QString& side, double amount, const QString& when, const QString& category,
                   const QString& note) {
        // Checked for each entry and not just for each day: a day can bring up to three, so the
        // count may be reached in the middle of one.
        if (full()) return;
        f.add_entry_at(side, amount, when, category, note);
        ++booked;
    };
    // Runs on across days, so amounts, hours and payment methods keep changing instead of starting
    // again every day.
    int n = 0;
    const QDate first = today.addYears(-2);
    for (QDate d = today; entries > 0 ? !full() : d >= first; d = d.addDays(-1)) {
        const QString day = d.toString(QStringLiteral("yyyy-MM-dd"));
        if (d.day() == 10)
            add(QStringLiteral("收入"), 8600, day + QStringLiteral(" 09:00:00"),
                QStringLiteral("工资"), QStringLiteral("月工资  收支方式：工资卡"));
        // month() % 3 == 1 holds in January, April, July and October, which gives one payment a
        // quarter.
        if (d.day() == 1 && d.month() % 3 == 1)
            add(QStringLiteral("收入"), 1250.75, day + QStringLiteral(" 10:00:00"),
                QStringLiteral("理财收益"), QStringLiteral("季度理财"));
        // The comparison adds 0 or 1: day 123 of the year gets two expenses, day 124 one.
        for (int k = 0; k < 1 + (d.dayOfYear() % 3 == 0); ++k, ++n) {
            const char* c = kExpense[(n * 7 + d.day()) % 10];
            // For n = 11: 11 × 37 = 407, % 400 leaves 7, and 11 % 4 = 3 quarters add 0.75, so
            // 12.75. Amounts lie between 5 and 404.75.
            const double amount = 5 + (n * 37 % 400) + (n % 4) * 0.25;
            // Hours run from 08 to 19, padded to two digits to match the fixed times above. The
            // chained arg calls fill the lowest place marker left, so the family prefix must be
            // passed even when it is empty.
            add(QStringLiteral("支出"), amount,
                day + QStringLiteral(" %1:30:00").arg(8 + n % 12, 2, 10, QChar('0')),
                QString::fromUtf8(c),
                QStringLiteral("%1第%2笔  收支方式：%3")
                    .arg(n % 5 == 0 ? QStringLiteral("和家人一起，") : QString())
                    .arg(n)
                    .arg(methods[n % 3]));
        }
    }
}

// The order matters: categories and accounts come before the entries that name them, and pending
// items before the split and the reminders that work on them.
void seed(test::BookFixture& f, int entries) {
    QString hash;
    // The book row gets the hash, not the password text.
    test::must(hash_book_password(QStringLiteral("1"), hash), "password");
    // Table and column names go in through arg, because SQL placeholders can stand for values but
    // not for names. The values themselves are bound. The statements below do the same.
    test::must(f.store.execute(QStringLiteral("update %1 set %2=? where %3=?")
                                   .arg(db::books::table, db::books::password, db::books::book),
                               {hash, f.book}));
    // One counter runs through both lists: income takes 0 to 3, expenses 4 to 13, and the two gift
    // categories 14 and 15.
    int px = 0;
    for (const char* c : kIncome)
        f.add_category(QString::fromUtf8(c), QStringLiteral("收入"), px++);
    for (const char* c : kExpense)
        f.add_category(QString::fromUtf8(c), QStringLiteral("支出"), px++);
    f.add_category(QStringLiteral("收礼"), QStringLiteral("收入"), px++);
    f.add_category(QStringLiteral("送礼"), QStringLiteral("支出"), px++);
    f.add_account(QStringLiteral("工资卡"), 12850.5);
    f.add_account(QStringLiteral("招商信用卡"), -2310.25);
    f.add_account(QStringLiteral("现金"), 860);

    // One transaction: a commit per entry would take minutes for a large book.
    test::must(in_transaction(f.store,
                              [&]() -> Result {
                                  add_everyday_entries(f, entries);
                                  return {};
                              }),
               "entries");
    const QDate today = QDate::currentDate();

    // Pending items, some settled, one split with a long note.
    for (int i = 0; i < 12; ++i) {
        // Even items are 应收 and odd ones 应付, each with the category of its own side.
        const QString kind = i % 2 ? QStringLiteral("应付") : QStringLiteral("应收");
        const qint64 id =
            f.add_pending(kind, kind == QStringLiteral("应收") ? QStringLiteral("其他收入")
                                                               : QStringLiteral("其他支出"));
        // Items lie 40 days apart and are to be reminded 30 days after registration: item 3 was
        // registered 120 days ago with a reminder date 90 days ago.
        const QDate on = today.addDays(-40 * i);
        // add_pending takes just the kind and the category, so the rest is set by id afterwards.
        // Items 9 to 11 are settled, the first nine open, and no reminder is due until the loop
        // further down chooses three.
        test::must(f.store.execute(
            QStringLiteral("update %1 set %2=?, %3=?, %4=?, %5=?, %6=?, %7=?, %8=? where id=?")
                .arg(db::pending::table, db::pending::amount, db::pending::note,
                     db::pending::registered, db::pending::settled, db::pending::remind_on,
                     db::pending::reminder_due, db::pending::invoice),
            {to_currency(500 + 125.5 * i),
             QStringLiteral("借给%1买房首付的一部分，约好年底前分两次还清")
                 .arg(QString::fromUtf8(kPeople[i % 8])),
             on.toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
             i > 8 ? QStringLiteral("yes") : QStringLiteral("no"),
             on.addDays(30).toString(QStringLiteral("yyyy-MM-dd 00:00:00")), QStringLiteral("no"),
             QStringLiteral("FP%1").arg(20260000 + i), id}));
    }
    SplitForm split;
    test::must(load_split_window(split, 1), "split");
    split.part_text = QStringLiteral("200");
    // Has to follow the change of part_text and come before the confirmation, so that the form's
    // two parts belong together.
    update_remainder(split);
    // qFatal ends the program here, before main copies the home, so a refused split leaves no
    // half-filled DIR.
    if (confirm_split(split, QDateTime::currentDateTime()) == SplitOutcome::Stay)
        qFatal("the split was refused");
    // Three open items remind: one overdue, two within the week.
    for (int k = 0; k < 3; ++k)
        test::must(f.store.execute(
            QStringLiteral("update %1 set %2='yes', %3=? where %4=(select %4 from %1 where %5='no' "
                           "order by %4 limit 1 offset ?)")
                .arg(db::pending::table, db::pending::reminder_due, db::pending::remind_on,
                     db::pending::id, db::pending::settled),
            {today.addDays(k == 0 ? -4 : 3 * k - 1).toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
             k}));
    // The month's budgets: overall and a few categories.
    for (auto [category, amount] :
         {std::pair{"", 3000.0}, {"餐饮", 800}, {"交通", 200}, {"购物", 500}, {"娱乐", 300}})
        test::must(f.store.execute(QStringLiteral("insert into %1 (%2,%3,%4) values (?,?,?)")
                                       .arg(db::budgets::table, db::budgets::book,
                                            db::budgets::category, db::budgets::amount),
                                   {f.book, QString::fromUtf8(category), to_currency(amount)}));

    // Gifts both ways, each with its ledger entry; contacts; diary pages.
    const char* const occasions[] = {"结婚", "生日", "满月", "乔迁", "升学", "春节"};
    // Every third gift, from the first on, is given and the others received. Dates go back 17 days
    // at a time, 663 days at the last, which keeps them within the two years of everyday entries.
    for (int i = 0; i < kGifts; ++i) {
        const bool received = i % 3 != 0;
        const QString person = QString::fromUtf8(kPeople[i % 8]);
        const QString when = today.addDays(-17 * i).toString(QStringLiteral("yyyy-MM-dd 12:00:00"));
        const double cash = 200 + (i % 5) * 100;
        // The first arg call fills %1 to %10 and the second the one left, %11. Every fourth gift
        // has a present worth 680 besides the cash; for the others the present is empty and its
        // value 0.
        test::must(f.store.execute(
            QStringLiteral(
                "insert into %1 (%2,%3,%4,%5,%6,%7,%8,%9,%10,%11) values (?,?,?,?,?,?,?,?,?,?)")
                .arg(db::gifts::table, db::gifts::book, db::gifts::direction, db::gifts::person,
                     db::gifts::occasion, db::gifts::relationship, db::gifts::date, db::gifts::cash,
                     db::gifts::present, db::gifts::present_value)
                .arg(db::gifts::note),
            {f.book, received ? QStringLiteral("收礼") : QStringLiteral("送礼"), person,
             QString::fromUtf8(occasions[i % 6]),
             i % 2 ? QStringLiteral("朋友") : QStringLiteral("亲戚"), when, to_currency(cash),
             i % 4 ? QString() : QStringLiteral("红酒一箱"), to_currency(i % 4 ? 0 : 680),
             QStringLiteral("%1的%2").arg(person, QString::fromUtf8(occasions[i % 6]))}));
        // Must be read before add_entry inserts a row of its own, or it would no longer be the
        // gift's id.
        const qint64 gift = f.store.last_insert_id();
        // The ledger entry carries the cash alone, without the present's value, and uses the gift
        // categories added above.
        const qint64 entry = f.add_entry(
            received ? QStringLiteral("收入") : QStringLiteral("支出"), cash,
            received ? QStringLiteral("收礼") : QStringLiteral("送礼"),
            QStringLiteral("%1 %2").arg(person, QString::fromUtf8(occasions[i % 6])), {}, when);
        // Links the entry back to its gift; the gift's id is stored as text.
        test::must(f.store.execute(QStringLiteral("update %1 set %2=? where id=?")
                                       .arg(db::entries::table, db::entries::gift),
                                   {QString::number(gift), entry}));
    }
    // From the ninth contact on the number is appended, so names taken again from the list stay
    // distinct: i = 9 gives 李娜9. Telephone numbers are text with a leading zero, such as
    // 01381015838 for i = 2.
    for (int i = 0; i < 30; ++i)
        test::must(f.store.execute(
            QStringLiteral("insert into %1 (%2,%3,%4,%5,%6,%7,%8,%9) values (?,?,?,?,?,?,?,?)")
                .arg(db::contacts::table, db::contacts::book, db::contacts::person,
                     db::contacts::sex, db::contacts::relationship, db::contacts::address,
                     db::contacts::tel, db::contacts::qq, db::contacts::note),
            {f.book, QString::fromUtf8(kPeople[i % 8]) + (i >= 8 ? QString::number(i) : QString()),
             i % 2 ? QStringLiteral("女") : QStringLiteral("男"),
             i % 3 ? QStringLiteral("朋友") : QStringLiteral("同事"),
             QStringLiteral("北京市海淀区中关村大街%1号院%2单元").arg(i + 1).arg(i % 6 + 1),
             QStringLiteral("0138%1").arg(1000000 + i * 7919),
             QStringLiteral("0%1").arg(10000 + i * 31),
             i % 4 ? QString() : QStringLiteral("孩子同学的家长")}));
    // Titles count up while dates go back nine days at a time, so page 1 is today's.
    for (int i = 0; i < 15; ++i)
        test::must(f.store.execute(
            QStringLiteral("insert into %1 (%2,%3,%4,%5) values (?,?,?,?)")
                .arg(db::diary::table, db::diary::book, db::diary::title, db::diary::content,
                     db::diary::date),
            {f.book, QStringLiteral("第%1篇：周末").arg(i + 1),
             QStringLiteral("今天去了公园，花了一些钱买菜。"),
             today.addDays(-9 * i).toString(QStringLiteral("yyyy-MM-dd 21:00:00"))}));
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // toInt overwrites this flag, so it ends up true just when there are two arguments and the
    // second is a whole number.
    bool counted = argc == 3;
    const int entries = counted ? QString::fromLocal8Bit(argv[2]).toInt(&counted) : 0;
    // With no arguments the left side is already true, so argv[1] is not read. An existing DIR is
    // refused also because cp would then put the home inside it instead of making it DIR.
    if ((argc != 2 && !(counted && entries >= kGifts)) ||
        QDir(QString::fromLocal8Bit(argv[1])).exists()) {
        std::fprintf(stderr,
                     "usage: seed_home DIR [ENTRIES] (a folder that does not exist yet; "
                     "at least %d entries)\n",
                     kGifts);
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    {
        // The book is built in the fixture's own home and copied out at the end. The store is
        // closed before the copy so that cp does not read a database still in use.
        test::BookFixture f(QStringLiteral("家"));
        seed(f, entries);
        f.store.close();
        // execute waits for cp and gives its exit code, or a negative number if it could not start
        // or crashed. cp does not create missing parent folders, so DIR's parent has to exist.
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), f.home.path(), out}) !=
            0)
            return 1;
    }
    std::printf("seeded %s: book 家, password 1\n", qPrintable(out));
    return 0;
}

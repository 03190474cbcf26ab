/*
 * Drives the program's own forms and actions the way a user would, so that the crash worker and
 * the fault test can interrupt them at any write. Each operation pairs a step that brings the rows
 * it needs with a step that does the work and reports success as a bool. They share the data file
 * and app_state: make_data_file fills a new file once, open_book opens it and names the current
 * book, and only then can operations run. Input is chosen from the rows found at that moment, so
 * the same operations can be repeated on a file that earlier, interrupted runs have changed.
 */
#include "operations.h"

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

#include "app/schema_steps.h"
#include "book_fixture.h"
#include "books/app_state.h"
#include "books/login.h"
#include "books/recycle_bin.h"
#include "gifts/gifts.h"
#include "ledger/categories.h"
#include "ledger/entry_form.h"
#include "ledger/ledger_actions.h"
#include "payment/payment_accounts.h"
#include "payment/payment_marker.h"
#include "pending/pending_register.h"
#include "pending/settlement.h"
#include "pending/split_settlement.h"
#include "recurring/recurring.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/startup.h"
#include "store/text.h"
#include "workbook/bill_import.h"
#include "workbook/workbook_exchange.h"

namespace tw::crash {
namespace {

// The forms are given this fixed day and time instead of the clock's, so the dates typed into them
// are the same on every run.
const QDate kToday(2024, 3, 5);
const QDateTime kNow(kToday, QTime(10, 0));

// Collects the first column of the query as integers, over a store connected just for this call. A
// `count(*)` query works too and gives a list of one number.
std::vector<qint64> ids(const QString& sql, const QVariantList& params = {}) {
    RecordStore store;
    test::must(store.connect(), "connect");
    Query q(store, sql, params);
    std::vector<qint64> out;
    while (q.next()) out.push_back(q.integer(0));
    // The loop stops on a failed read as well as after the last row; without this check a list cut
    // short would pass for a complete one.
    test::must(q.status(), "read");
    return out;
}

// The current book's first id of `sql`'s rows, if it has any.
std::vector<qint64> first_id(const QString& sql) {
    const std::vector<qint64> all = ids(sql, {kBook});
    // No row gives an empty list, not an error, so callers can append to it or hand it to rows_of,
    // which then selects nothing.
    return all.empty() ? std::vector<qint64>{} : std::vector<qint64>{all.front()};
}

// Takes the first number of the first row, so it is meant for `select count(*)` queries; a query
// without rows counts as 0.
qint64 count(const QString& sql, const QVariantList& params = {}) {
    const std::vector<qint64> v = ids(sql, params);
    return v.empty() ? 0 : v.front();
}

// Entries the user typed: with a payment account, neither a settlement's nor a gift's.
const QString kPlainEntries = QStringLiteral(
    " from aa_quorvindel where name=? and ddid is null and zqid is null and "
    "(lpid is null or lpid='') and bs like '%收支方式：%'");

// Tells which of the two names the category bears now, since each successful rename swaps them.
// The second name is assumed, not looked up, when the first is absent.
QString expense_category() {
    return count(QStringLiteral("select count(*) from bb_quorvindel where name=? and flname=?"),
                 {kBook, kRenamePair[0]}) > 0
               ? kRenamePair[0]
               : kRenamePair[1];
}

// The number of plain entries already there decides the side, amount and account. With 4 present
// the new one is an expense of 14 through kAccounts[1], noted 第4笔; with 5 it is an income of 15
// through kAccounts[2]. After deletions the numbers, and so the notes, come round again.
bool add_entry() {
    const qint64 n = count(QStringLiteral("select count(*)") + kPlainEntries, {kBook});
    EntryForm form;
    form.date = kNow;
    form.side = n % 2 ? EntrySide::Income : EntrySide::Expense;
    form.category = n % 2 ? kIncomeCategory : expense_category();
    form.amount_text = QString::number(10 + n % 7);
    form.payment_method = kAccounts[size_t(n % 3)].name;
    form.note = QStringLiteral("第%1笔").arg(n);
    return confirm_entry(form) == ConfirmOutcome::Added;
}

// Counts again after each addition, so the loop ends only if what add_entry stores matches
// kPlainEntries. Keep the two in step: an entry without a payment account, for instance, would
// never be counted.
void ensure_entries(size_t wanted) {
    while (ids(QStringLiteral("select id") + kPlainEntries, {kBook}).size() < wanted)
        if (!add_entry()) qFatal("could not add an entry");
}

// Changes the newest plain entry, and always its account, so that the entry and the balances of
// two accounts have to change together.
bool modify_entry() {
    const std::vector<qint64> found = ids(
        QStringLiteral("select id") + kPlainEntries + QStringLiteral(" order by id desc"), {kBook});
    if (found.empty()) return false;
    EntryForm form;
    if (!load_entry_form(form, EntryRequest::modify(found.front()))) return false;
    // The effect moves to the next account.
    size_t at = 0;
    for (size_t i = 0; i < kAccounts.size(); ++i)
        if (kAccounts[i].name == form.payment_method) at = i;
    // The last account wraps round to the first. A method that matches no account leaves `at` at
    // 0, and the entry moves to kAccounts[1].
    form.payment_method = kAccounts[(at + 1) % kAccounts.size()].name;
    return confirm_entry(form) == ConfirmOutcome::Modified;
}

// Deletes up to three of the newest plain entries in one call, so a kill can fall between the
// entries and the balances they affected.
bool delete_some_entries() {
    std::vector<qint64> found = ids(
        QStringLiteral("select id") + kPlainEntries + QStringLiteral(" order by id desc"), {kBook});
    // erase, not resize: GCC 12 at -O3 reports a false array-bounds error for resize here.
    if (found.size() > 3) found.erase(found.begin() + 3, found.end());
    RecordStore store;
    return delete_entries(store, found) == DeleteOutcome::Deleted;
}

// Renames to whichever name of kRenamePair is not in use, so the operation can be repeated without
// end: one run goes from the first name to the second, the next goes back. It fails if the current
// name is not in the list.
bool rename_category() {
    CategoryForm form;
    if (!refresh_category_list(form)) return false;
    const QString from = expense_category();
    for (size_t row = 0; row < form.rows.size(); ++row) {
        if (form.rows[row].name != from) continue;
        modify_category(form, int(row));
        form.name_text = from == kRenamePair[0] ? kRenamePair[1] : kRenamePair[0];
        return save_category(form).ok();
    }
    return false;
}

// Callers that need settled items among the rows, as deleting and cancelling do, pass true; the
// list is then read a second time with the box ticked.
PendingRegister pending_window(bool settled = false) {
    PendingRegister form;
    (void)load_pending_window(form, kToday);  // a failure leaves no rows
    if (settled) {                            // the "已结算" box
        form.query.show_settled = true;
        (void)refresh_pending_list(form, kToday);
    }
    return form;
}

// The pending actions take row positions, not ids, so this looks the ids up in the list as loaded.
// The result follows the order of the list, and an id that is not listed is dropped silently. The
// positions hold only until the form is refreshed.
std::vector<int> rows_of(const PendingRegister& form, const std::vector<qint64>& wanted) {
    std::vector<int> rows;
    for (int row = 0; row < form.list.row_count(); ++row)
        if (std::find(wanted.begin(), wanted.end(), form.list.id(row)) != wanted.end())
            rows.push_back(row);
    return rows;
}

// Unsettled items no split has touched.
const QString kWholeItems = QStringLiteral(
    "select id from dd_quorvindel where name=? and yn='no' and bs not like "
    "'%分摊结算代号%' order by id");

// Settled and unsettled items no split has touched, oldest first.
const QString kWholeSettled = QStringLiteral(
    "select id from dd_quorvindel where name=? and yn='yes' and bs not like "
    "'%分摊结算代号%' order by id");

// Takes the oldest settled and the oldest unsettled item, where there are such, in one call. The
// settled one has a linked entry, and check_settlements finds that entry if it outlives its item.
bool delete_some_items() {
    std::vector<qint64> found = first_id(kWholeSettled);
    const std::vector<qint64> open = ids(kWholeItems, {kBook});
    if (!open.empty()) found.push_back(open.front());
    PendingRegister form = pending_window(true);
    return delete_pending_items(form, rows_of(form, found), kToday).ok();
}

bool add_pending() {
    PendingRegister form = pending_window();
    form.add_date = kToday;
    form.add_remind_date = kToday;
    // Counts settled items too, so the kinds alternate over the whole life of the file: item 4 is
    // a payable in the renamed category, item 5 a receivable.
    const qint64 n =
        count(QStringLiteral("select count(*) from dd_quorvindel where name=?"), {kBook});
    // Payables in the renamed category, so a rename has items to carry along.
    (void)choose_add_kind(form,
                          n % 2 ? kReceivable : kPayable);  // a failure shows in the next step
    if (n % 2 == 0) form.add_category = expense_category();
    // check_splits compares the pieces of every split with kPendingAmount, so each item made here
    // must start with exactly this amount.
    form.add_amount_text = QString::number(kPendingAmount);
    form.add_note = QStringLiteral("待结%1").arg(n);
    return add_pending_item(form, kToday).ok();
}

// As with ensure_entries, a new item must match kWholeItems, that is be unsettled and without a
// split marker, or the loop would not end.
void ensure_whole_items(size_t wanted) {
    while (ids(kWholeItems, {kBook}).size() < wanted)
        if (!add_pending()) qFatal("could not add a pending item");
}

// Settles the two oldest whole items in one call, or the only one if there is just one; each needs
// its own entry, which check_settlements counts.
bool settle() {
    std::vector<qint64> found = ids(kWholeItems, {kBook});
    if (found.size() > 2) found.erase(found.begin() + 2, found.end());
    PendingRegister form = pending_window();
    return settle_items(form, rows_of(form, found), kNow, kToday).ok();
}

// Unlike kWholeItems, this does not rule out the split marker: an item that was split before can
// be split again as long as its amount is at least 400000.
const QString kSplittable = QStringLiteral(
    "select id from dd_quorvindel where name=? and yn='no' and qqqq>=400000 "
    "order by id desc");

// Any outcome but Stay counts as success. update_remainder has to follow the change of part_text,
// so that the form is consistent when confirm_split reads it.
bool split() {
    const std::vector<qint64> found = ids(kSplittable, {kBook});
    if (found.empty()) return false;
    SplitForm form;
    if (!load_split_window(form, found.front())) return false;
    form.date = kToday;
    form.part_text = QStringLiteral("30");
    update_remainder(form);
    return confirm_split(form, kNow) != SplitOutcome::Stay;
}

// Settled parts of a split, not the item that keeps the rest.
const QString kSplitParts = QStringLiteral(
    "select id from dd_quorvindel where name=? and yn='yes' and bs like '%分摊结算代号%' and "
    "bs not like '%分摊结算代号：' || id || '）%' order by id desc");

// Cancels the newest settled part. If item 7 was split and item 8 is the part, both notes carry
// the code 7; kSplitParts drops 7, whose code is its own id, and leaves 8.
bool cancel_split() {
    PendingRegister form = pending_window(true);
    return cancel_settlement(form, rows_of(form, first_id(kSplitParts)), kToday).ok();
}

// Moves 7 from the fuller of the first two accounts to the other, so repeated runs swing back and
// forth instead of draining one. Balances of 100 and 90 become 93 and 97, and the next run
// restores them. The third account stays out: check_balances allows for transfers only between the
// first two.
bool transfer_money() {
    AccountForm form;
    if (!refresh_accounts(form)) return false;
    double a = 0, b = 0;
    for (const AccountRow& row : form.rows) {
        if (row.name == kAccounts[0].name) a = row.balance;
        if (row.name == kAccounts[1].name) b = row.balance;
    }
    const bool forward = a >= b;
    form.from = kAccounts[forward ? 0 : 1].name;
    (void)fill_transfer_targets(form);  // a failure shows in the next step
    form.to = kAccounts[forward ? 1 : 0].name;
    form.transfer_text = QStringLiteral("7");
    return transfer(form).ok();
}

GiftListForm gift_window() {
    GiftListForm form;
    (void)load_gift_list(form, kToday);  // a failure leaves no rows
    form.query = GiftQuery::All;
    (void)refresh_gift_list(form);  // a failure leaves no rows
    return form;
}

// Alternates by the number of gifts listed. With 3 listed the next is given: 50 in cash and a
// present worth 20, so check_gifts expects an entry of 70. A received gift leaves the value blank
// and its entry is 50.
bool add_a_gift() {
    GiftListForm form = gift_window();
    const bool given = form.rows.size() % 2;
    form.add.direction = given ? kGiftGiven : kGiftReceived;
    form.add.type = kGiftEditTypes.first();
    form.add.date = kNow;
    form.add.person = QStringLiteral("王五");
    form.add.cash_text = QStringLiteral("50");
    form.add.present = QStringLiteral("花");
    form.add.value_text = given ? QStringLiteral("20") : QString();
    return add_gift(form).ok();
}

bool delete_a_gift() {
    GiftListForm form = gift_window();
    if (form.rows.empty()) return false;
    return delete_gifts(form, {0}).ok();
}

// Turns the first gift to the other side and raises its cash by 1, so its entry changes every
// time. A given gift of 50 plus 20 becomes a received one of 51, and its entry goes from 70 to 51.
bool modify_a_gift() {
    GiftListForm list = gift_window();
    if (list.rows.empty()) return false;
    GiftEditForm form;
    form.id = modify_gift(list, 0);
    // An id of 0 means the list opened no gift for editing.
    if (form.id == 0 || !load_gift_for_edit(form)) return false;
    // The entry follows the amount and the side.
    form.fields.direction = form.fields.direction == kGiftGiven ? kGiftReceived : kGiftGiven;
    form.fields.cash_text = QString::number(read_number_text(form.fields.cash_text) + 1);
    form.fields.value_text = QStringLiteral("15");
    return save_gift_changes(form).ok();
}

void ensure_gift() {
    if (count(QStringLiteral("select count(*) from lp_quorvindel where name=?"), {kBook}) == 0 &&
        !add_a_gift())
        qFatal("could not add a gift");
}

// The spare book with a row in every table that holds a book's rows.
void ensure_spare_book() {
    // The book and its rows are stored separately. A kill between the two leaves a book without
    // rows; the next call then skips this block and goes on to fill the tables.
    if (count(QStringLiteral("select count(*) from cc_quorvindel where name=?"), {kSpareBook}) ==
        0) {
        Login login;
        login.controls.add_name = kSpareBook;
        login.controls.add_password = login.controls.add_confirmation = kSparePassword;
        if (!login.add_book()) qFatal("could not add the spare book");
    }
    RecordStore store;
    test::must(store.connect(), "connect");
    const auto insert = [&](const QString& table, const QString& columns,
                            const QVariantList& values) {
        // Builds one mark for each value: two values give `?,?,`, and the last comma is cut off.
        const QString marks = QStringLiteral("?,").repeated(int(values.size())).chopped(1);
        return store.execute(
            QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns, marks), values);
    };
    // A gift and its entry must arrive together, because check_gifts reports a gift without an
    // entry. One transaction around all the tables ensures that, wherever a kill falls.
    test::must(in_transaction(store, [&]() -> Result {
        for (const TableInfo& table : tables()) {
            // The table of books itself is left out, and a table that already has a row of the
            // spare book is not given another, so calling this again adds only what is missing.
            if (table.name == QStringLiteral("cc_quorvindel") ||
                count(QStringLiteral("select count(*) from %1 where %2=?")
                          .arg(table.name, table.book_column),
                      {kSpareBook}) > 0)
                continue;
            // A row with nothing but the book's name is enough for check_books to notice a table
            // that the deletion missed. For a gift, its id is read from last_insert_id before the
            // entry's own insert changes that value.
            if (Result r = insert(table.name, table.book_column, {kSpareBook}); !r) return r;
            // A gift always comes with its entry.
            if (table.name == QStringLiteral("lp_quorvindel"))
                if (Result r = insert(QStringLiteral("aa_quorvindel"), QStringLiteral("name,lpid"),
                                      {kSpareBook, QString::number(store.last_insert_id())});
                    !r)
                    return r;
        }
        return {};
    }));
}

bool delete_spare_book() {
    Login login;
    login.controls.delete_book = kSpareBook;
    login.controls.delete_password = kSparePassword;
    // The result is kept first so that the current book is set back to kBook after a failed
    // deletion too; the operations that follow work on that book.
    const bool done = login.delete_book().ok();
    app_state().book_name = kBook;
    return done;
}

// The workbook every import reads: kImportRows rows, each note naming its row, so the
// check can tell a whole import from part of one.
QString import_file() { return run_path(QStringLiteral("import.xlsx")); }

void ensure_import_file() {
    if (QFile::exists(import_file())) return;
    SheetRows rows{ledger_workbook().titles};
    // Row k = 30 gets number 31, date 2024-03-3 and amount 4. The remainder by 28 keeps the day
    // valid in any month, however many rows there are.
    for (int k = 0; k < kImportRows; ++k)
        rows.push_back({QString::number(k + 1), QStringLiteral("2024-03-%1").arg(1 + k % 28),
                        kIncomeCategory, QString::number(1 + k % 9), QString(),
                        kImportNote + QString::number(k)});
    test::must(write_workbook(import_file(), rows), "write the workbook");
}

// Keeps the file small: earlier imports go, all of them in one delete. They are erased, not
// binned: the bin would keep every copy, and each run of the operation would read it all.
void prepare_import() {
    ensure_import_file();
    // Up to three whole imports may pile up: with two present the next run makes a third, and the
    // run after that clears them all and starts again from one.
    if (count(QStringLiteral("select count(*) from aa_quorvindel where name=? and bs like ?"),
              {kBook, kImportNote + u'%'}) < 3 * kImportRows)
        return;
    RecordStore store;
    test::must(store.connect(), "connect");
    test::must(store.execute(QStringLiteral("delete from aa_quorvindel where name=? and bs like ?"),
                             {kBook, kImportNote + u'%'}),
               "forget the imports");
}

bool import_workbook() {
    ImportForm form = ImportForm::for_file(ledger_workbook(), import_file());
    return load_import_preview(form) && import_preview(form);
}

}  // namespace

// Up to three of the newest bin items, in one 还原; imported rows stay out, so every import
// keeps its rows once.
bool restore_bin_items() {
    RecycleBinForm form;
    if (!load_recycle_bin(form)) return false;
    std::vector<int> rows;
    // The limit applies to the rows taken, not to those looked at, so imported items in between do
    // not use up a place.
    for (size_t i = 0; i < form.rows.size() && rows.size() < 3; ++i)
        if (!form.rows[i].summary.contains(kImportNote)) rows.push_back(int(i));
    return restore_from_bin(form, rows).ok();
}

// Entries through accounts and a gift with its entry in the bin.
void ensure_bin_items() {
    // Imported items are not counted because restore_bin_items passes over them; counting them
    // could leave it with nothing to restore.
    if (count(QStringLiteral("select count(*) from hs_quorvindel where name=? and bs not like ?"),
              {kBook, QStringLiteral("%") + kImportNote + u'%'}) >= 3)
        return;
    ensure_entries(3);
    if (!delete_some_entries()) qFatal("could not delete entries");
    ensure_gift();
    if (!delete_a_gift()) qFatal("could not delete a gift");
}

// A daily rule through the third account, in the renamed category: each catch-up books the
// next few days, one transaction each.
void ensure_recurring_rule() {
    if (count(QStringLiteral("select count(*) from zq_quorvindel where name=?"), {kBook}) > 0)
        return;
    RecurringRule rule;
    rule.side = QStringLiteral("支出");
    // The rule keeps the name the category has now, so every later rename must change the rule as
    // well; check_rename looks for rules left with the old name.
    rule.category = expense_category();
    rule.amount = kRecurringAmount;
    // Transfers do not touch this account, so check_balances can compare it exactly with its
    // entries and sees a booking whose balance change is missing.
    rule.method = kAccounts[2].name;
    rule.when.kind = RepeatKind::Days;
    rule.when.start = kRecurringStart;
    RecordStore store;
    test::must(store.connect(), "connect");
    test::must(store_rule(store, kBook, rule), "recurring rule");
}

bool catch_up() {
    // Used when nothing has been booked yet. Starting from the day before the rule's start makes
    // the first run cover the first kCatchUpDays days. If that were 3 and the start 1 March, it
    // would book 1 to 3 March; a run cut off after 2 March would be followed by one up to 5 March.
    QDate last = kRecurringStart.addDays(-1);
    // The last day booked, read as text: both kinds of store keep dates as sortable text.
    RecordStore store;
    test::must(store.connect(), "connect");
    Query q(store, QStringLiteral("select max(zh) from zq_quorvindel where name=?"), {kBook});
    // `max` over no dates still returns one row, holding null, so a row alone does not prove that
    // a date was booked.
    if (q.next() && !q.is_null(0))
        last = QDate::fromString(q.text(0).left(10), QStringLiteral("yyyy-MM-dd"));
    test::must(q.status(), "read");
    CatchUp done;
    return catch_up_recurring(last.addDays(kCatchUpDays), done).ok();
}

// A WeChat bill of kBillRows payments; each import first takes the last one away (its entries
// and ids), so the same rows are new again.
QString bill_file() { return run_path(QStringLiteral("bill.csv")); }

void prepare_bill() {
    if (!QFile::exists(bill_file())) {
        QString text = QStringLiteral(
            "微信支付账单明细\n,,\n交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,"
            "当前状态,交易单号,商户单号,备注\n");
        // Payment k = 30 is dated 2024-04-3, costs 4 and has the id W30; `%3` stands in both the
        // counterparty and the id. The ids must differ, as the import tells by them which payments
        // are new.
        for (int k = 0; k < kBillRows; ++k)
            text += QStringLiteral(
                        "2024-04-%1 12:00:00,商户消费,%2%3,午饭,支出,¥%4,零钱,支付成功,"
                        "W%3\t,/,/\n")
                        .arg(1 + k % 28)
                        .arg(kBillCounterparty)
                        .arg(k)
                        .arg(1 + k % 9);
        QFile file(bill_file());
        if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
            qFatal("could not write the bill");
    }
    // The last import is forgotten whole, its entries erased rather than binned: a restore from
    // the bin must never bring back a bill entry whose id is no longer kept.
    RecordStore store;
    test::must(store.connect(), "connect");
    // Ids and entries are removed in one transaction because check_bill_imports requires equal
    // numbers of both; a kill between the two deletes would otherwise leave them unequal.
    test::must(in_transaction(
                   store,
                   [&]() -> Result {
                       if (Result r = store.execute(
                               QStringLiteral("delete from zd_quorvindel where name=?"), {kBook});
                           !r)
                           return r;
                       return store.execute(
                           QStringLiteral("delete from aa_quorvindel where name=? and bs like ?"),
                           {kBook, kBillCounterparty + u'%'});
                   }),
               "forget the bill");
}

bool import_a_bill() {
    BillImportForm form;
    form.path = bill_file();
    BillOutcome done;
    // Each step works on what the one before put into the form, so the chain stops at the first
    // that fails.
    return load_bill_import(form) && load_bill(form) && import_bill(form, done);
}

// Call this once for each new data file. The inserts do not look for rows already there, and
// check_balances wants each account exactly once.
void make_data_file() {
    register_schema_steps();
    RecordStore store;
    if (!run_startup(store).store_open) qFatal("the start-up sequence did not make a data file");
    test::must(store.connect(), "connect");
    test::must(store.execute(
        QStringLiteral("insert into cc_quorvindel (name, pass) values (?, '')"), {kBook}));
    // The same table of opening balances is what check_balances subtracts later, so both must go
    // on reading kAccounts.
    for (const OpeningAccount& a : kAccounts)
        test::must(store.execute(
            QStringLiteral("insert into xyk_quorvindel (kname, qqqq, name) values (?,?,?)"),
            {a.name, a.balance, kBook}));
    test::must(store.execute(
        QStringLiteral("insert into bb_quorvindel (flname, fllc, name, px) values (?,?,?,1)"),
        {kIncomeCategory, QStringLiteral("收入"), kBook}));
    // Only the first name of the pair is stored: check_rename requires exactly one of the two to
    // exist at any time.
    test::must(store.execute(
        QStringLiteral("insert into bb_quorvindel (flname, fllc, name, px) values (?,?,?,2)"),
        {kRenamePair[0], QStringLiteral("支出"), kBook}));
    // The person of every gift, so the edit window's name box offers him.
    test::must(
        store.execute(QStringLiteral("insert into txl_quorvindel (xm, name, gj) values (?,?,?)"),
                      {QStringLiteral("王五"), kBook, QStringLiteral("朋友")}));
}

// Unlike make_data_file, this reports a failure to the caller instead of ending the process.
// Setting app_state stands in for a login, and it happens only once the store is open.
bool open_book(RecordStore& store) {
    register_schema_steps();
    if (!run_startup(store).store_open) return false;
    app_state().book_name = kBook;
    app_state().store_open = true;
    return true;
}

// IoFaultTest picks an operation by its index here and, after a failed run, calls run again
// without prepare, so a failed run must not use up what prepare supplied. The last field marks an
// operation stored in several transactions: the test then checks the invariants instead of asking
// for an unchanged snapshot.
const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = {
        {QStringLiteral("entry"), [] {}, add_entry},
        {QStringLiteral("modify entry"), [] { ensure_entries(1); }, modify_entry},
        {QStringLiteral("delete entries"), [] { ensure_entries(3); }, delete_some_entries},
        {QStringLiteral("rename category"),
         [] {
             // Two are asked for because new entries and items alternate in kind: of two added in
             // a row, one is an expense or a payable in the category being renamed.
             ensure_entries(2);
             ensure_whole_items(2);
         },
         rename_category},
        {QStringLiteral("settle"), [] { ensure_whole_items(2); }, settle},
        {QStringLiteral("split"), [] { ensure_whole_items(1); }, split},
        {QStringLiteral("delete items"),
         [] {
             if (ids(kWholeSettled, {kBook}).empty()) {
                 ensure_whole_items(1);
                 if (!settle()) qFatal("could not settle an item");
             }
             // This comes after settle(), which takes up to two open items and may have left none
             // for the deletion.
             ensure_whole_items(1);
         },
         delete_some_items},
        {QStringLiteral("cancel split"),
         [] {
             // Only when no settled part is left is a new split made, from a whole item that is
             // added first if need be.
             if (ids(kSplitParts, {kBook}).empty()) {
                 ensure_whole_items(1);
                 if (!split()) qFatal("could not split an item");
             }
         },
         cancel_split},
        {QStringLiteral("transfer"), [] {}, transfer_money},
        {QStringLiteral("gift"), [] {}, add_a_gift},
        {QStringLiteral("modify gift"), ensure_gift, modify_a_gift},
        {QStringLiteral("delete gift"), ensure_gift, delete_a_gift},
        {QStringLiteral("delete book"), ensure_spare_book, delete_spare_book},
        {QStringLiteral("import workbook"), prepare_import, import_workbook},
        {QStringLiteral("recurring catch up"), ensure_recurring_rule, catch_up, true},
        {QStringLiteral("bill import"), prepare_bill, import_a_bill},
        {QStringLiteral("restore from bin"), ensure_bin_items, restore_bin_items},
    };
    return all;
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name, so "modify entry"
// becomes "modify_entry". Names in the list must stay distinct for the same reason.
std::string operation_test_name(size_t index) {
    QString name = operations()[index].name;
    name.replace(u' ', u'_');
    return name.toStdString();
}

// Returns the worker's exit code: 0 when all went well, 4 when an operation failed, 5 when a
// message appeared inside a transaction. It stops at the first failure.
int run_every_operation(std::uint32_t seed, const test::RecordingMessenger& messages) {
    std::vector<const Operation*> order;
    for (const Operation& op : operations()) order.push_back(&op);
    std::mt19937 random(seed);
    // The order depends on the seed alone, which is what lets a run be replayed.
    std::shuffle(order.begin(), order.end(), random);
    for (const Operation* op : order) {
        // Each name is written before its work begins, so the last line on stderr tells where a
        // kill struck, and whether in the preparation or in the operation itself.
        std::fprintf(stderr, "preparing %s\n", qPrintable(op->name));
        op->prepare();
        std::fprintf(stderr, "%s\n", qPrintable(op->name));
        if (!op->run()) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(op->name),
                         qPrintable(messages.texts().join(u'/')));
            return 4;
        }
    }
    // Such a message would hold the transaction open until the user answers it. The count covers
    // the whole run, so one look at the end is enough.
    if (Messenger::shown_in_transaction() > 0) {
        std::fprintf(stderr, "a message was shown while a transaction was open\n");
        return 5;
    }
    return 0;
}

// Writes each row of each listed table as one line, ordered by id so that two snapshots of equal
// data compare equal. Ids are included: a row deleted and added again under a new id counts as a
// change.
QStringList snapshot(RecordStore& store) {
    QStringList out;
    for (const TableInfo& table : tables()) {
        Query q(store, QStringLiteral("select * from %1 order by id").arg(table.name));
        while (q.next()) {
            QStringList cells;
            // A null is written as `<null>` so that a change between null and empty text is not
            // lost: the cells 5, null and empty give `5|<null>|`.
            for (int i = 0; i < q.column_count(); ++i)
                cells << (q.is_null(i) ? QStringLiteral("<null>") : q.text(i));
            out << table.name + u':' + cells.join(u'|');
        }
        test::must(q.status(), "snapshot");
    }
    return out;
}

}  // namespace tw::crash

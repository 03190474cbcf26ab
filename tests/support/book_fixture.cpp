/*
 * Builds a started store with one book logged in, then lets tests add rows and read them back with
 * plain SQL. Set-up writes go through must(), which ends the program on failure, so the returned
 * ids belong to rows that exist. The free functions at the end make a table fail on demand by
 * changing the schema: triggers for writes, a view in place of the table for reads.
 */
#include "book_fixture.h"

#include "books/app_state.h"
#include "books/ledger_refresh.h"
#include "store/schema.h"
#include "store/startup.h"

namespace tw::test {

void must(const Result& r, const char* what) {
    if (!r) qFatal("%s failed: %s", what, qPrintable(r.error()));
}

BookFixture::BookFixture(const QString& book_name) : book(book_name) {
    if (!run_startup(store).store_open) qFatal("the start-up sequence did not open the data file");
    must(store.connect(), "connect");
    add_book(book);
    app_state().book_name = book;
    app_state().store_open = true;
    // The routine holds a pointer to this fixture, so it must not outlive it; the destructor
    // resets the session while the members still exist.
    set_ledger_refresh([this] { ++refreshes; });
    // Drops what start-up showed, so a test sees only its own messages.
    messages.shown.clear();
}

BookFixture::~BookFixture() { reset_session(); }

qint64 BookFixture::add_book(const QString& name, const QString& password_hash) {
    must(store.execute(
        QStringLiteral("insert into cc_quorvindel (name, pass, gx, wk) values (?, ?, '', '')"),
        {name, password_hash}));
    // Read straight after the insert, because the next insert through this store replaces the id.
    return store.last_insert_id();
}

qint64 BookFixture::add_account(const QString& kname, double balance, const QString& owner) {
    must(store.execute(
        QStringLiteral("insert into xyk_quorvindel (kname, qqqq, name) values (?,?,?)"),
        {kname, balance, owner_or_book(owner)}));
    return store.last_insert_id();
}

qint64 BookFixture::add_category(const QString& name, const QString& side, int px,
                                 const QString& owner) {
    must(store.execute(
        QStringLiteral("insert into bb_quorvindel (flname, fllc, name, px) values (?,?,?,?)"),
        {name, side, owner_or_book(owner), px}));
    return store.last_insert_id();
}

qint64 BookFixture::add_entry(const QString& side, double amount, const QString& category,
                              const QString& note, const QString& owner, const QString& when) {
    must(store.execute(QStringLiteral("insert into aa_quorvindel (fl, qqqq, lc, bs, name, ttime) "
                                      "values (?,?,?,?,?,?)"),
                       {side, to_currency(amount), category, note, owner_or_book(owner), when}));
    return store.last_insert_id();
}

qint64 BookFixture::add_pending(const QString& kind, const QString& category,
                                const QString& owner) {
    must(store.execute(
        QStringLiteral("insert into dd_quorvindel (name, lb, lc, qqqq) values (?,?,?,0)"),
        {owner_or_book(owner), kind, category}));
    return store.last_insert_id();
}

double BookFixture::balance(qint64 id) {
    Query q(store, QStringLiteral("select qqqq from xyk_quorvindel where id=?"), {id});
    if (!q.next()) qFatal("no account %lld", id);
    return q.real(0);
}

double BookFixture::balance(const QString& kname) {
    // The owner is not part of the filter: when several books have an account of this name, the
    // lowest id wins.
    Query q(store, QStringLiteral("select qqqq from xyk_quorvindel where kname=? order by id"),
            {kname});
    if (!q.next()) qFatal("no account %s", qPrintable(kname));
    return q.real(0);
}

QString BookFixture::field(const QString& table, qint64 id, const QString& column) {
    // SQL cannot bind table or column names, so these are pasted into the text and only the id is
    // a parameter.
    Query q(store, QStringLiteral("select %1 from %2 where id=?").arg(column, table), {id});
    if (q.next()) return q.text(0);
    // next() is false both for a missing row and for a failed read; the status tells them apart,
    // and only a failure stops the program.
    must(q.status(), "read");
    return QStringLiteral("<none>");
}

int BookFixture::count(const QString& table) {
    Query q(store, QStringLiteral("select count(*) from ") + table);
    // count(*) gives one row even for an empty table, so no row here means an error.
    if (!q.next()) must(q.status(), "count");
    return int(q.integer(0));
}

void fail_writes(RecordStore& store, const QString& table, const QString& cause) {
    // SQLite triggers run per row, so an update or delete that matches no row still succeeds. The
    // cause is pasted between single quotes and must not contain one. A second call for the same
    // table stops in must(), as the trigger names are taken.
    for (const char* op : {"insert", "update", "delete"})
        must(store.execute(QStringLiteral("create trigger fail_%1_%2 before %1 on %2 begin "
                                          "select raise(abort, '%3'); end")
                               .arg(QLatin1String(op), table, cause)));
}

void fail_reads(RecordStore& store, const QString& table, qint64 after_id) {
    // The view takes over the table's name, so existing queries reach it unchanged. With after_id
    // 2, rows 1 and 2 pass the filter and row 3 raises the error. Writes under that name fail too
    // while it is a view.
    must(store.execute(QStringLiteral("alter table %1 rename to %1_kept").arg(table)));
    // abs() of the smallest integer is an integer overflow: an error raised while stepping.
    must(store.execute(QStringLiteral("create view %1 as select * from %1_kept where "
                                      "abs(case when id>%2 then -9223372036854775807-1 else 1 "
                                      "end)>0")
                           .arg(table)
                           .arg(after_id)));
}

void restore_reads(RecordStore& store, const QString& table) {
    // The view goes first, because the rename needs its name free.
    must(store.execute(QStringLiteral("drop view %1").arg(table)));
    must(store.execute(QStringLiteral("alter table %1_kept rename to %1").arg(table)));
}

}  // namespace tw::test

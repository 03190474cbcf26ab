/*
 * Gives tests an opened data file with one book in it, adds rows with plain SQL, and can make
 * chosen reads or writes fail. The failures are produced inside the database, by triggers for
 * writes and by a view put in a table's place for reads, so the program's own error paths run
 * unchanged. Where SQLite and PostgreSQL differ, is_server() picks the statement. The set-up
 * helpers pass their results to must(), which ends the process on an error.
 */
#include "book_fixture.h"

#include "books/app_state.h"
#include "books/ledger_refresh.h"
#include "store/schema.h"
#include "store/startup.h"

namespace tw::test {

// The helpers return ids and values, where gtest's ASSERT macros cannot be used, so a failed
// set-up step stops the whole run. Code after a must() can rely on the step having worked.
void must(const Result& r, const char* what) {
    if (!r) qFatal("%s failed: %s", what, qPrintable(r.error()));
}

// The order matters: start-up makes the tables, only then can the book be added, and the
// application state is pointed at it afterwards. The messages are cleared last, so a test sees
// only those it causes itself.
BookFixture::BookFixture(const QString& book_name) : book(book_name) {
    if (!run_startup(store).store_open) qFatal("the start-up sequence did not open the data file");
    must(store.connect(), "connect");
    add_book(book);
    app_state().book_name = book;
    app_state().store_open = true;
    // The callback holds this fixture's address, so it must not be called once the fixture is
    // gone.
    set_ledger_refresh([this] { ++refreshes; });
    messages.shown.clear();
}

// A destructor's body runs before the members are destroyed, so the session is reset while the
// store still exists.
BookFixture::~BookFixture() { reset_session(); }

// gx and wk are stored as empty strings, not as null.
qint64 BookFixture::add_book(const QString& name, const QString& password_hash) {
    must(store.execute(
        QStringLiteral("insert into cc_quorvindel (name, pass, gx, wk) values (?, ?, '', '')"),
        {name, password_hash}));
    // Has to be read straight after the insert, before another one on this store changes it.
    return store.last_insert_id();
}

// The balance is stored as the plain double, unlike add_entry, which passes its amount through
// to_currency.
qint64 BookFixture::add_account(const QString& kname, double balance, const QString& owner) {
    must(store.execute(
        QStringLiteral("insert into xyk_quorvindel (kname, qqqq, name) values (?,?,?)"),
        {kname, balance, owner_or_book(owner)}));
    return store.last_insert_id();
}

// The name column holds the owning book; the category's own name goes into flname and its side
// into fllc.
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

// The amount is fixed at 0; kind goes into lb and category into lc.
qint64 BookFixture::add_pending(const QString& kind, const QString& category,
                                const QString& owner) {
    must(store.execute(
        QStringLiteral("insert into dd_quorvindel (name, lb, lc, qqqq) values (?,?,?,0)"),
        {owner_or_book(owner), kind, category}));
    return store.last_insert_id();
}

// Stops the run when the row is absent, since returning 0 could pass for a real balance.
double BookFixture::balance(qint64 id) {
    Query q(store, QStringLiteral("select qqqq from xyk_quorvindel where id=?"), {id});
    if (!q.next()) qFatal("no account %lld", id);
    return q.real(0);
}

// If several accounts share the name, the one with the lowest id is read, whichever book owns it.
double BookFixture::balance(const QString& kname) {
    Query q(store, QStringLiteral("select qqqq from xyk_quorvindel where kname=? order by id"),
            {kname});
    if (!q.next()) qFatal("no account %s", qPrintable(kname));
    return q.real(0);
}

QString BookFixture::field(const QString& table, qint64 id, const QString& column) {
    Query q(store, QStringLiteral("select %1 from %2 where id=?").arg(column, table), {id});
    if (q.next()) return q.text(0);
    must(q.status(), "read");
    return QStringLiteral("<none>");
}

// A count always returns a row, so getting none means an error, and must() then stops the run.
int BookFixture::count(const QString& table) {
    Query q(store, QStringLiteral("select count(*) from ") + table);
    if (!q.next()) must(q.status(), "count");
    return int(q.integer(0));
}

void connect_other_copy(RecordStore& other) {
    // Another application name is another URL: the process shares one connection per URL.
    must(on_server() ? other.connect_server(test_server_url() +
                                            QStringLiteral(" application_name=other_copy"))
                     : other.connect(),
         "the other copy's connection");
}

// Makes each row inserted, updated or deleted in the table fail with the given cause. The cause is
// pasted between single quotes, so it must not contain one, nor a percent sign on the server,
// where raise treats it as a placeholder.
void fail_writes(RecordStore& store, const QString& table, const QString& cause) {
    if (store.is_server()) {
        // Row triggers, as the data file's: a statement that touches no row still runs.
        must(store.execute(QStringLiteral("create function fail_%1() returns trigger language "
                                          "plpgsql as $$begin raise exception '%2'; end$$")
                               .arg(table, cause)));
        must(store.execute(QStringLiteral("create trigger fail_%1 before insert or update or "
                                          "delete on %1 for each row execute function fail_%1()")
                               .arg(table)));
        return;
    }
    // A SQLite trigger covers one kind of event, so three are made, named for example
    // fail_insert_aa_quorvindel; PostgreSQL does it with one.
    for (const char* op : {"insert", "update", "delete"})
        must(store.execute(QStringLiteral("create trigger fail_%1_%2 before %1 on %2 begin "
                                          "select raise(abort, '%3'); end")
                               .arg(QLatin1String(op), table, cause)));
}

// Fails only the given event, and only for rows that meet the condition; an empty condition fails
// each row of that event. PostgreSQL requires brackets round it, so "new.id>5" becomes "when
// (new.id>5)" there and stays bare for SQLite.
void fail_writes_when(RecordStore& store, const QString& table, const QString& event,
                      const QString& when, const QString& cause) {
    // The counter lasts for the whole process, so several triggers can sit on one table without a
    // name clash: fail_1_..., then fail_2_... and so on.
    static int made = 0;
    const QString name = QStringLiteral("fail_%1_%2").arg(++made).arg(table);
    if (store.is_server()) {
        must(store.execute(QStringLiteral("create function %1() returns trigger language plpgsql "
                                          "as $$begin raise exception '%2'; end$$")
                               .arg(name, cause)));
        must(store.execute(
            QStringLiteral("create trigger %1 before %2 on %3 for each row %4 "
                           "execute function %1()")
                .arg(name, event, table, when.isEmpty() ? QString() : "when (" + when + ")")));
        return;
    }
    must(store.execute(
        QStringLiteral("create trigger %1 before %2 on %3 %4 begin select "
                       "raise(abort, '%5'); end")
            .arg(name, event, table, when.isEmpty() ? QString() : "when " + when, cause)));
}

// Looks the triggers up by table, not by name, so it removes those of both functions above.
// tgisinternal marks the ones PostgreSQL makes for constraints, which are left in place.
void stop_failing_writes(RecordStore& store, const QString& table) {
    const bool server = store.is_server();
    QStringList names;
    Query q(store,
            server ? QStringLiteral("select tgname from pg_trigger where not tgisinternal and "
                                    "tgrelid=to_regclass(?)")
                   : QStringLiteral("select name from sqlite_master where type='trigger' and "
                                    "tbl_name=?"),
            {table});
    while (q.next()) names << q.text(0);
    // An error ends the loop just as the last row does, and would otherwise leave triggers behind
    // unnoticed.
    must(q.status(), "reading the triggers");
    for (const QString& name : names)
        must(store.execute(server ? QStringLiteral("drop trigger %1 on %2").arg(name, table)
                                  : QStringLiteral("drop trigger ") + name));
}

// Views are listed as well in both branches, since information_schema.tables includes them. While
// fail_reads is in force, both the view and the "_kept" table appear.
QStringList table_names(RecordStore& store) {
    QStringList names;
    Query q(store, store.is_server()
                       ? QStringLiteral("select table_name from information_schema.tables where "
                                        "table_schema=current_schema() order by 1")
                       : QStringLiteral("select name from sqlite_master where type in "
                                        "('table','view') order by name"));
    while (q.next()) names << q.text(0);
    must(q.status(), "reading the tables");
    return names;
}

// The words each database uses for the overflow that fail_reads provokes, for tests that look for
// them in a message.
QString read_failure_words(const RecordStore& store) {
    return store.is_server() ? QStringLiteral("bigint out of range")
                             : QStringLiteral("integer overflow");
}

// Puts a view in the table's place that returns rows up to after_id and fails on a later one. With
// after_id 2, rows 1 and 2 evaluate abs(1)>0 and pass, and row 3 overflows, so a reader gets some
// rows before the error. The smallest integer is written as a subtraction because its digits
// without the sign do not fit in 64 bits. SQLite also refuses writes to the view.
void fail_reads(RecordStore& store, const QString& table, qint64 after_id) {
    must(store.execute(QStringLiteral("alter table %1 rename to %1_kept").arg(table)));
    // abs() of the smallest integer is an integer overflow: an error raised while stepping.
    // The server's barrier keeps its planner from testing a query's own terms first.
    const QString barrier =
        store.is_server() ? QStringLiteral(" with (security_barrier)") : QString();
    must(store.execute(QStringLiteral("create view %1%3 as select * from %1_kept where "
                                      "abs(case when id>%2 then -9223372036854775807-1 else 1 "
                                      "end)>0")
                           .arg(table)
                           .arg(after_id)
                           .arg(barrier)));
}

// The view goes first, because the table needs its name back.
void restore_reads(RecordStore& store, const QString& table) {
    must(store.execute(QStringLiteral("drop view %1").arg(table)));
    must(store.execute(QStringLiteral("alter table %1_kept rename to %1").arg(table)));
}

}  // namespace tw::test

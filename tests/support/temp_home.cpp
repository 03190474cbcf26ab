/*
 * Gives each test a clean store and a scripted user. TempHome's constructor drops shared handles,
 * chooses the data file or the program's own server database, empties the latter and resets the
 * session and two fault counters; its destructor releases the handles and checks those counters.
 * RecordingMessenger stands in for the message windows while it lives, noting each text and
 * replying from values the test sets beforehand.
 */
#include "temp_home.h"

#include <QCoreApplication>
#include <QDir>

#include "app/schema_steps.h"
#include "app/search_sources.h"
#include "books/app_state.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/store_choice.h"

namespace tw::test {

// The messenger registers itself for its whole lifetime, so a test holds one at a time: destroying
// it leaves none set, whatever was set before.
RecordingMessenger::RecordingMessenger() { set_messenger(this); }
RecordingMessenger::~RecordingMessenger() { set_messenger(nullptr); }

void RecordingMessenger::present(const QString& text, const QString& title, MessageIcon) {
    shown.push_back({text, title});
}

bool RecordingMessenger::confirm(const QString& text, const QString& title) {
    asked.push_back({text, title});
    return answer;
}

bool RecordingMessenger::request_password(const QString& text, const QString& title,
                                          QString& password) {
    password_asked.push_back({text, title});
    // An empty list answers as Cancel and leaves `password` untouched; otherwise each box uses up
    // one entry.
    if (passwords.isEmpty()) return false;
    password = passwords.takeFirst();
    return true;
}

QStringList RecordingMessenger::texts() const {
    QStringList out;
    for (const auto& m : shown) out << m.text;
    return out;
}

QString test_server_url() {
    // The static runs the lambda once per process, so later calls return the same address without
    // making the database again.
    static const QString url = []() -> QString {
        const QString base = qEnvironmentVariable("TALLOWICK_TEST_SERVER");
        if (base.isEmpty()) return {};
        // One database per test program: the programs run side by side.
        const QString name = QStringLiteral("tw_test_%1").arg(QCoreApplication::applicationPid());
        // Connects to the postgres database because PostgreSQL cannot drop the database a
        // connection is using. The two statements run one by one, as neither is allowed inside a
        // transaction block.
        RecordStore admin;
        if (Result r = admin.connect_server(base + QStringLiteral(" dbname=postgres")); !r)
            qFatal("the test server: %s", qPrintable(r.error()));
        for (const QString& sql : {QStringLiteral("drop database if exists ") + name,
                                   QStringLiteral("create database ") + name})
            if (Result r = admin.execute(sql); !r)
                qFatal("the test server: %s", qPrintable(r.error()));
        admin.close();
        RecordStore::release_all();
        return base + QStringLiteral(" dbname=") + name;
    }();
    return url;
}

bool on_server() { return !test_server_url().isEmpty(); }

QString other_copy_server_url() { return test_server_url() + QStringLiteral(" connect_timeout=9"); }

namespace {

// Every table of the test before goes; the server's own preparations (citext, the functions)
// stay, as a second start finds them.
void empty_server(const QString& url) {
    RecordStore store;
    if (Result r = store.connect_server(url); !r)
        qFatal("the test server: %s", qPrintable(r.error()));
    // string_agg over no rows still returns one row, holding null, hence the null check. One drop
    // with cascade for the whole list means the order of tables that refer to each other does not
    // matter.
    Query q(store, QStringLiteral("select string_agg(quote_ident(table_name), ',') from "
                                  "information_schema.tables where table_schema=current_schema() "
                                  "and table_type='BASE TABLE'"));
    if (q.next() && !q.is_null(0))
        if (Result r = store.execute(QStringLiteral("drop table ") + q.text(0) + " cascade"); !r)
            qFatal("the test server: %s", qPrintable(r.error()));
    // The failing triggers' functions of tests/support/book_fixture.
    Query f(store, QStringLiteral("select string_agg(quote_ident(proname), ',') from pg_proc "
                                  "where proname like 'fail!_%' escape '!' and "
                                  "pronamespace=to_regnamespace(current_schema())::oid"));
    // Comes after the tables, whose triggers went with them: a function still used by a trigger
    // cannot be dropped without cascade. The escaped underscore is literal, so fail_x matches and
    // failure does not.
    if (f.next() && !f.is_null(0))
        if (Result r = store.execute(QStringLiteral("drop function ") + f.text(0)); !r)
            qFatal("the test server: %s", qPrintable(r.error()));
}

}  // namespace

TempHome::TempHome() {
    register_schema_steps();  // as the program does before its first start-up
    register_search_sources();
    // Old handles go before the store is chosen, so nothing opened for the previous test is used
    // again.
    RecordStore::release_all();
    choose_server(test_server_url());
    if (on_server()) empty_server(test_server_url());
    set_run_dir(dir_.path());
    reset_session();
    // Both counters start at zero, so what the destructor finds belongs to this test.
    Messenger::reset_shown_in_transaction();
    RecordSet::reset_unknown_field_count();
}

// Faults no single assertion sees: both fail the test program loudly.
TempHome::~TempHome() {
    // The body runs before dir_ removes the folder, so the handles are released while their files
    // still exist.
    RecordStore::release_all();
    reset_session();  // nothing of this test (a refresh routine, a book) reaches the next
    if (Messenger::shown_in_transaction() > 0)
        qFatal("a message was shown while a transaction was open");
    if (RecordSet::unknown_field_count() > 0)
        qFatal("a record set named a field its rows do not have");
}

QString TempHome::file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

}  // namespace tw::test

/*
 * Gives a ledger test an open, connected store with one logged-in book, and helpers that write and
 * read rows in plain SQL, so that results can be checked in the data file itself. SetUp runs
 * start-up first, then connects, adds the book and makes it current in the shared app_state(). The
 * inserting helpers return the new row's id, which is the key that balance() and field() look up.
 */
#pragma once
// A data file made by the start-up sequence with one book "家" logged in, and helpers that
// write and read rows directly.
#include <gtest/gtest.h>

#include "books/app_state.h"
#include "ledger/ledger_refresh.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/startup.h"
#include "temp_home.h"

namespace tw::test {

class LedgerFixture : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order, so the store goes away before home does.
    TempHome home;
    RecordingMessenger messages;
    RecordStore store;
    int refreshes = 0;

    void SetUp() override {
        ASSERT_TRUE(run_startup(store).store_open);
        ASSERT_TRUE(store.connect());
        ASSERT_TRUE(store.execute("insert into cc_quorvindel (name, pass) values (?, '')",
                                  {QStringLiteral("家")}));
        app_state().book_name = QStringLiteral("家");
        // The callback captures this, so TearDown must replace it; left in place, a later refresh
        // would call into a destroyed fixture.
        set_ledger_refresh([this] { ++refreshes; });
        // Messages from start-up are dropped, so a test sees just its own.
        messages.shown.clear();
    }
    void TearDown() override { set_ledger_refresh({}); }

    qint64 add_account(const QString& kname, double balance, const QString& book = "家") {
        EXPECT_TRUE(store.execute("insert into xyk_quorvindel (kname, qqqq, name) values (?,?,?)",
                                  {kname, balance, book}));
        return store.last_insert_id();
    }
    double balance(qint64 account_id) {
        Query q(store, "select qqqq from xyk_quorvindel where id=?", {account_id});
        EXPECT_TRUE(q.next());
        return q.real(0);
    }
    qint64 add_category(const QString& name, const QString& side, int px = 0,
                        const QString& book = "家") {
        EXPECT_TRUE(
            store.execute("insert into bb_quorvindel (flname, fllc, name, px) values "
                          "(?,?,?,?)",
                          {name, side, book, px}));
        return store.last_insert_id();
    }
    // Entries share one fixed time, so ordering by ttime cannot tell them apart.
    qint64 add_entry(const QString& side, double amount, const QString& category,
                     const QString& note, const QString& book = "家") {
        EXPECT_TRUE(
            store.execute("insert into aa_quorvindel (fl, qqqq, lc, bs, name, ttime) "
                          "values (?,?,?,?,?,'2024-03-05 10:00:00')",
                          {side, to_currency(amount), category, note, book}));
        return store.last_insert_id();
    }
    qint64 add_pending(const QString& kind, const QString& category, const QString& book = "家") {
        EXPECT_TRUE(store.execute("insert into dd_quorvindel (name, lb, lc, qqqq) values (?,?,?,0)",
                                  {book, kind, category}));
        return store.last_insert_id();
    }
    QString field(const QString& table, qint64 id, const QString& column) {
        Query q(store, "select " + column + " from " + table + " where id=?", {id});
        return q.next() ? q.text(0) : QStringLiteral("<none>");
    }
    int count(const QString& table) {
        Query q(store, "select count(*) from " + table);
        return q.next() ? int(q.integer(0)) : -1;
    }
};

}  // namespace tw::test

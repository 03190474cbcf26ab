/*
 * Prepares a store with one logged-in book for tests of the ledger list, and offers helpers that
 * insert rows and read them back. SetUp makes the directory, runs start-up, prepares the ledger
 * store and connects, in that order, before the book name goes into the shared app_state().
 */
#pragma once
// A run directory with a fresh data file and the book 小明 logged in.
#include <gtest/gtest.h>

#include <QDir>
#include <vector>

#include "books/app_state.h"
#include "ledger/ledger_actions.h"
#include "ledger/ledger_list.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"
#include "temp_home.h"

namespace tw::test {

class LedgerListFixture : public ::testing::Test {
  protected:
    TempHome home;
    RecordingMessenger msg;
    RecordStore store;

    void SetUp() override {
        QDir(home.path()).mkpath("dorvik");
        ASSERT_TRUE(run_startup(store).store_open);
        prepare_ledger_store();
        ASSERT_TRUE(store.connect());
        app_state().book_name = "小明";
    }

    // The amount goes through to_currency(), while add_account() binds its double as given. EXPECT
    // is used because ASSERT returns without a value, which a function returning an id cannot do.
    qint64 add(const QString& fl, double amount, const QString& when, const QString& lc = "餐饮",
               const QString& bs = "", const QString& book = "小明") {
        EXPECT_TRUE(
            store.execute("insert into aa_quorvindel(fl,qqqq,ttime,bs,name,lc) values(?,?,?,?,?,?)",
                          {fl, to_currency(amount), when, bs, book, lc}))
            << store.last_error().toStdString();
        return store.last_insert_id();
    }

    void add_category(const QString& name, const QString& side, int px,
                      const QString& book = "小明") {
        ASSERT_TRUE(store.execute("insert into bb_quorvindel(flname,fllc,name,px) values(?,?,?,?)",
                                  {name, side, book, px}));
    }

    void add_account(const QString& name, double balance, const QString& book = "小明") {
        ASSERT_TRUE(store.execute("insert into xyk_quorvindel(kname,qqqq,name) values(?,?,?)",
                                  {name, balance, book}));
    }

    // Finds the account by name alone, whatever its book, so a test should keep account names
    // distinct. -1 stands for no such account.
    double balance(const QString& name) {
        Query q(store, "select qqqq from xyk_quorvindel where kname=?", {name});
        return q.next() ? q.real(0) : -1;
    }

    int entry_count() {
        Query q(store, "select count(*) from aa_quorvindel");
        return q.next() ? int(q.integer(0)) : -1;
    }

    // Ids in row order, so a comparison also checks the sort.
    static std::vector<qint64> ids(const LedgerList& list) {
        std::vector<qint64> out;
        for (int r = 0; r < list.row_count(); ++r) out.push_back(list.id(r));
        return out;
    }
};

}  // namespace tw::test

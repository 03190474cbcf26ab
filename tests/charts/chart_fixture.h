/*
 * Prepares the stored data and login state that chart tests start from, with helpers to add
 * entries and categories. The constructor runs startup with a store of its own, writes and reloads
 * the default settings, and only then connects the store the tests use. The book and its visible
 * list are set straight in app_state(), without going through stored grants.
 */
#pragma once
// A fresh data file with the book 小明 logged in; it views the book 小红, not the book 外人.
#include <QDate>
#include <QDateTime>
#include <QDir>

#include "book_fixture.h"
#include "books/app_state.h"
#include "ledger/ledger_actions.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/startup.h"
#include "store/store_choice.h"
#include "store/text.h"
#include "temp_home.h"

namespace tw::test {

class ChartBooks {
  public:
    // Declared before the store and so destroyed after it: the folder outlasts the connection.
    TempHome home;
    RecordingMessenger msg;
    RecordStore store;

    ChartBooks() {
        if (RecordStore s; !run_startup(s).store_open) qFatal("no data file");
        prepare_ledger_store();
        test::must(write_text_file(run_path("quorvindel.ini"), kDefaultSettingsText));
        reload_settings();
        must(store.connect());
        app_state().book_name = "小明";
        app_state().visible_books = {"小红"};
    }

    qint64 add(const QString& fl, double amount, const QDateTime& when, const QString& lc = "餐饮",
               const QString& book = "小明") {
        must(
            store.execute("insert into aa_quorvindel(fl,qqqq,ttime,bs,name,lc) values(?,?,?,?,?,?)",
                          {fl, to_currency(amount), stored_time_text(when), "", book, lc}));
        return store.last_insert_id();
    }
    qint64 add(const QString& fl, double amount, QDate day, const QString& lc = "餐饮",
               const QString& book = "小明") {
        // Noon keeps the entry clear of the midnight bounds of a date range.
        return add(fl, amount, QDateTime(day, QTime(12, 0)), lc, book);
    }

    // Charts show the categories of a side by ascending px.
    void add_category(const QString& name, const QString& side, int px,
                      const QString& book = "小明") {
        must(store.execute("insert into bb_quorvindel(flname,fllc,name,px) values(?,?,?,?)",
                           {name, side, book, px}));
    }

    /// The data file disappears (or the server cannot be reached): the next connect fails.
    void lose_data_file() {
        // Connections go first: an open handle can keep a removed file readable on Unix or block
        // its removal on Windows.
        RecordStore::release_all();
        if (on_server()) {
            choose_server(test_server_url() + " host=/nonexistent-socket-folder");
            return;
        }
        if (!QFile::remove(data_file_path())) qFatal("data file not removed");
    }
};

}  // namespace tw::test

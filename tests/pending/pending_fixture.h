#pragma once
// A data file made by the start-up sequence with the settlement link, the book "家" logged in
// and viewing the book "朋友", and helpers that write and read rows directly.
#include <gtest/gtest.h>

#include "books/app_state.h"
#include "books/ledger_refresh.h"
#include "pending/settlement.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/startup.h"
#include "temp_home.h"

// Items are written as designated initializers naming only what a case needs; the other
// fields keep their defaults on purpose.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tw::test {

struct Item {
    QString kind = QStringLiteral("应收");
    double amount = 0;
    QString category;
    QString note;
    QString settled = QStringLiteral("no");  // yn
    QString registered = QStringLiteral("2024-03-01 00:00:00");
    QString settled_on;  // ttime2
    QString reminder;    // ttime3; a reminder is due on it when set
    QString book = QStringLiteral("家");
    QString invoice;
};

class PendingFixture : public ::testing::Test {
  protected:
    TempHome home;
    RecordingMessenger messages;
    RecordStore store;
    int ledger_refreshes = 0;

    void SetUp() override {
        ASSERT_TRUE(run_startup(store).store_open);
        ASSERT_TRUE(step_settlement_link());
        ASSERT_TRUE(store.connect());
        for (const char* book : {"家", "朋友", "外人"})
            ASSERT_TRUE(store.execute("insert into cc_quorvindel (name, pass) values (?, '')",
                                      {QString::fromUtf8(book)}));
        app_state().book_name = QStringLiteral("家");
        app_state().visible_books = {QStringLiteral("朋友")};
        set_ledger_refresh([this] { ++ledger_refreshes; });
        messages.shown.clear();
    }
    void TearDown() override { set_ledger_refresh({}); }

    qint64 add_item(const Item& i) {
        EXPECT_TRUE(store.execute(
            "insert into dd_quorvindel (name,lb,qqqq,bs,ttime1,ttime2,yn,lc,fp,ttime3,ynbx) "
            "values (?,?,?,?,?,?,?,?,?,?,?)",
            {i.book, i.kind, to_currency(i.amount), i.note, i.registered,
             i.settled_on.isEmpty() ? QVariant() : QVariant(i.settled_on), i.settled, i.category,
             i.invoice, i.reminder.isEmpty() ? QVariant() : QVariant(i.reminder),
             i.reminder.isEmpty() ? "no" : "yes"}))
            << store.last_error().toStdString();
        return store.last_insert_id();
    }
    qint64 add_category(const QString& name, const QString& side, int px,
                        const QString& book = QStringLiteral("家")) {
        EXPECT_TRUE(
            store.execute("insert into bb_quorvindel (flname, fllc, name, px) values (?,?,?,?)",
                          {name, side, book, px}));
        return store.last_insert_id();
    }
    qint64 add_entry(const QString& side, double amount, const QString& category,
                     const QString& when, const QString& note = {}) {
        EXPECT_TRUE(store.execute(
            "insert into aa_quorvindel (fl,qqqq,lc,bs,name,ttime) values (?,?,?,?,'家',?)",
            {side, to_currency(amount), category, note, when}));
        return store.last_insert_id();
    }
    QString field(const QString& table, qint64 id, const QString& column) {
        Query q(store, "select " + column + " from " + table + " where id=?", {id});
        return q.next() ? q.text(0) : QStringLiteral("<none>");
    }
    double amount_of(const QString& table, qint64 id) {
        Query q(store, "select qqqq from " + table + " where id=?", {id});
        return q.next() ? q.real(0) : -1;
    }
    int count(const QString& table, const QString& where = QStringLiteral("1=1")) {
        Query q(store, "select count(*) from " + table + " where " + where);
        return q.next() ? int(q.integer(0)) : -1;
    }
    /// Every row of a table as text, to prove an action changed nothing.
    QStringList dump(const QString& table) {
        QStringList rows;
        Query q(store, "select * from " + table + " order by id");
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.column_count(); ++c) cells << q.text(c);
            rows << cells.join(u'|');
        }
        return rows;
    }
};

}  // namespace tw::test

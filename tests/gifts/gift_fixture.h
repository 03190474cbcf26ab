/*
 * Base class for the gift tests that run without a window. SetUp() builds the store and the login
 * state, and the helpers then let a test look at the tables behind the functions it calls, so a
 * result can be checked apart from the form that shows it.
 */
#pragma once
// A data file made by the start-up sequence with the book "家" logged in; "家" also views the
// book "邻". Helpers write and read rows directly.
#include <gtest/gtest.h>

#include "books/app_state.h"
#include "books/ledger_refresh.h"
#include "contacts/contacts.h"
#include "store/record_store.h"
#include "store/startup.h"
#include "temp_home.h"

namespace tw::test {

class SocialFixture : public ::testing::Test {
  protected:
    // Members are destroyed in reverse order, so home outlives the store and the messenger.
    TempHome home;
    RecordingMessenger messages;
    RecordStore store;

    void SetUp() override {
        ASSERT_TRUE(run_startup(store).store_open);
        ASSERT_TRUE(store.connect());
        for (const char* book : {"家", "邻"})
            ASSERT_TRUE(store.execute("insert into cc_quorvindel (name, pass) values (?, '')",
                                      {QString::fromUtf8(book)}));
        // The application state is global, so it is set again for every test. visible_books names
        // the other books, without 家 itself.
        app_state().book_name = QStringLiteral("家");
        app_state().visible_books = {QStringLiteral("邻")};
        messages.shown.clear();
    }

    // Gives -1 when there is no row, which can't be mistaken for a count of 0.
    int count(const QString& sql, const QVariantList& params = {}) {
        Query q(store, sql, params);
        return q.next() ? int(q.integer(0)) : -1;
    }
    // The marker keeps a missing row apart from a stored empty text.
    QString text(const QString& sql, const QVariantList& params = {}) {
        Query q(store, sql, params);
        return q.next() ? q.text(0) : QStringLiteral("<none>");
    }
    qint64 add_contact(const QString& name, const QString& sex, const QString& relationship,
                       const QString& book = QStringLiteral("家")) {
        // EXPECT is used since ASSERT can't stand in a function that returns a value.
        EXPECT_TRUE(
            store.execute("insert into txl_quorvindel (xm, xb, gj, name, dz, tel, qq, bs) "
                          "values (?,?,?,?,' ',' ',' ',' ')",
                          {name, sex, relationship, book}));
        return store.last_insert_id();
    }
};

}  // namespace tw::test

/*
 * Exercises book sharing from both sides: an owner grants its book to others, and a viewer chooses
 * which of the granted books to see. Both lists live in the viewer's row of cc_quorvindel, gx for
 * the owners that granted and wk for the owners chosen, with ||| after each name. The form tests
 * log in as one book, load a SharingForm, tick items and confirm, then check the stored columns or
 * log in as the other side. What a form lists depends on the current login, so the login has to
 * come before the load.
 */
#include "books/sharing.h"

#include <gtest/gtest.h>

#include <QFile>

#include "book_fixture.h"
#include "books/app_state.h"
#include "books/ledger_refresh.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"

using namespace tw;

namespace {

class SharingTest : public ::testing::Test, protected test::BookFixture {
  protected:
    // The order of adding is the table order in which the grants are expected. AX contains both A
    // and X, so a substring search would mix the three names up.
    SharingTest() : BookFixture("A") {
        for (const char* other : {"X", "AX", "Y"}) add_book(QString::fromUtf8(other));
    }

    // Sets the current book directly, then rebuilds the visible list, which would otherwise still
    // belong to the previous login. A failed ASSERT leaves only this helper, not the calling test.
    void log_in_as(const QString& name) {
        app_state().book_name = name;
        ASSERT_TRUE(rebuild_visible_books(store));
    }

    QString column(const QString& owner, const QString& name) {
        Query q(store, "select " + name + " from cc_quorvindel where name=?", {owner});
        return q.next() ? q.text(0) : QStringLiteral("<none>");
    }

    qint64 total_changes() {
        // SQLite counts the rows changed over this connection, so the count also rises when an
        // update writes the value a row already has.
        Query q(store, "select total_changes()");
        return q.next() ? q.integer(0) : -1;
    }

    SharingForm opened() {
        SharingForm form;
        // EXPECT rather than ASSERT, because ASSERT needs a void function and this one returns the
        // form.
        EXPECT_TRUE(load_sharing(form, store));
        return form;
    }

    static void tick(std::vector<SharingItem>& items, const QString& name, bool on) {
        for (SharingItem& item : items)
            if (item.name == name) {
                item.checked = on;
                return;
            }
        // A misspelt or unlisted name fails the test here instead of silently leaving the ticks as
        // they were.
        ADD_FAILURE() << "no item " << name.toStdString();
    }

    static QStringList names(const std::vector<SharingItem>& items, bool ticked_only = false) {
        QStringList out;
        for (const SharingItem& i : items)
            if (!ticked_only || i.checked) out << i.name;
        return out;
    }
};

TEST_F(SharingTest, GrantThenChoiceMakesTheOwnersRowsVisible) {
    log_in_as("A");
    SharingForm a = opened();
    EXPECT_EQ(names(a.grants), QStringList({"X", "AX", "Y"})) << "never itself, table order";
    EXPECT_TRUE(a.views.empty());
    tick(a.grants, "X", true);
    ASSERT_TRUE(confirm_sharing(a, store));
    EXPECT_EQ(messages.shown.back().text, kSharingSavedText);
    EXPECT_EQ(messages.shown.back().title, kSharingSavedTitle);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(column("X", "gx"), "A|||") << "the grant lives in the viewer's row";
    EXPECT_EQ(column("A", "gx"), "");

    log_in_as("X");
    SharingForm x = opened();
    ASSERT_EQ(names(x.views), QStringList({"A"}));
    EXPECT_FALSE(x.views[0].checked);
    EXPECT_TRUE(app_state().visible_books.isEmpty()) << "granted but not chosen";
    tick(x.views, "A", true);
    ASSERT_TRUE(confirm_sharing(x, store));
    EXPECT_EQ(column("X", "wk"), "A|||");
    EXPECT_EQ(app_state().visible_books, QStringList({"A"}));
    EXPECT_EQ(visible_books_condition().params, QVariantList({"X", "A"}));

    // Opened again, both sides show what was stored.
    log_in_as("A");
    EXPECT_EQ(names(opened().grants, true), QStringList({"X"}));
    log_in_as("X");
    EXPECT_EQ(names(opened().views, true), QStringList({"A"}));
}

TEST_F(SharingTest, SavingTheSameTicksAgainChangesNoRow) {
    ASSERT_TRUE(store.execute("update cc_quorvindel set gx='Y|||A|||', wk='A|||' where name='X'"));
    log_in_as("X");
    SharingForm x = opened();
    EXPECT_EQ(names(x.views, true), QStringList({"A"}));
    const qint64 before = total_changes();
    ASSERT_TRUE(confirm_sharing(x, store));
    EXPECT_EQ(column("X", "gx"), "Y|||A|||");
    EXPECT_EQ(column("X", "wk"), "A|||");
    EXPECT_EQ(total_changes(), before) << "no update ran";
}

TEST_F(SharingTest, WithdrawnGrantStopsTheViewAtTheNextSave) {
    ASSERT_TRUE(store.execute("update cc_quorvindel set gx='A|||', wk='A|||' where name='X'"));
    log_in_as("X");
    EXPECT_EQ(app_state().visible_books, QStringList({"A"}));

    log_in_as("A");
    SharingForm a = opened();
    tick(a.grants, "X", false);
    ASSERT_TRUE(confirm_sharing(a, store));
    EXPECT_EQ(column("X", "gx"), "");
    EXPECT_EQ(column("X", "wk"), "A|||") << "the viewer's choice stays";

    log_in_as("X");
    // wk still names A but gx no longer does, and a choice without a grant is not visible.
    EXPECT_TRUE(app_state().visible_books.isEmpty());
    SharingForm x = opened();
    EXPECT_TRUE(x.views.empty());
    ASSERT_TRUE(confirm_sharing(x, store));
    EXPECT_TRUE(app_state().visible_books.isEmpty());
}

TEST_F(SharingTest, NamesContainingEachOtherAreDifferentBooks) {
    // "A" is the start of "AX" and "X" its end: neither stands for the other.
    ASSERT_TRUE(store.execute("update cc_quorvindel set gx='AX|||' where name='Y'"));
    log_in_as("A");
    SharingForm a = opened();
    EXPECT_TRUE(names(a.grants, true).isEmpty());
    tick(a.grants, "Y", true);
    ASSERT_TRUE(confirm_sharing(a, store));
    // The new owner goes in front of the existing entry: AX||| becomes A|||AX|||.
    EXPECT_EQ(column("Y", "gx"), "A|||AX|||");

    log_in_as("X");
    SharingForm x = opened();
    // As plain text X||| occurs inside A|||AX|||, so ticks have to come from comparing whole
    // names.
    EXPECT_TRUE(names(x.grants, true).isEmpty()) << "X is not granted by AX's entry";
    log_in_as("AX");
    SharingForm ax = opened();
    tick(ax.grants, "Y", false);
    ASSERT_TRUE(confirm_sharing(ax, store));
    EXPECT_EQ(column("Y", "gx"), "A|||") << "only the whole name AX goes";
}

// A name is visible when both lists hold it, in the reverse order of wk: with both granted,
// A|||B||| gives B, A. In the last case the result is A, spelt as in wk, although gx holds a.
TEST(VisibleBooks, FollowWkInReverseKeepingOnlyGrantedNames) {
    struct Case {
        QString gx, wk;
        QStringList visible;
    } cases[] = {
        {"A|||B|||", "A|||B|||", {"B", "A"}},
        {"B|||", "A|||B|||", {"B"}},
        {"", "A|||", {}},
        {"AB|||", "A|||B|||", {}},
        {"a|||", "A|||", {"A"}},  // names compare as the data file does
    };
    for (const Case& c : cases)
        EXPECT_EQ(visible_books_from(c.gx, c.wk), c.visible)
            << c.gx.toStdString() << " / " << c.wk.toStdString();
}

TEST_F(SharingTest, FailedConnectionIsReportedNotCalledSuccess) {
    if (test::on_server())
        GTEST_SKIP()
            << "the data file key; a server that cannot be reached is tested in the store tests";
    log_in_as("A");
    RecordStore::release_all();
    store.close();
    set_settings_text(kDefaultSettingsText);
    qputenv("TALLOWICK_DB_PASSWORD", "not the password");
    RecordStore other;
    SharingForm form;
    // EXPECT lets the test go on after a failure, so the variable is still unset below and later
    // tests in the process do not inherit it.
    EXPECT_FALSE(load_sharing(form, other));
    qunsetenv("TALLOWICK_DB_PASSWORD");
    EXPECT_FALSE(app_state().store_open);
    EXPECT_TRUE(form.grants.empty());
    EXPECT_FALSE(confirm_sharing(form, other));
    ASSERT_EQ(messages.shown.size(), 2u) << "opening and saving each tell why";
    for (const test::Message& m : messages.shown) {
        EXPECT_EQ(m.title, kErrorTitle);
        EXPECT_NE(m.text, kSharingSavedText);
    }
    EXPECT_EQ(refreshes, 0);
}

TEST_F(SharingTest, AFailedWriteLeavesEveryRowAsItWas) {
    log_in_as("A");
    SharingForm a = opened();
    tick(a.grants, "X", true);
    tick(a.grants, "Y", true);
    // Y's row cannot take the new list: the grant to X must not stay on its own.
    test::fail_writes_when(store, "cc_quorvindel", "update of gx", "new.name='Y'",
                           "disk I/O error");
    EXPECT_FALSE(confirm_sharing(a, store));
    // X's own row accepts the write, so an empty gx here shows that the save is all or nothing.
    EXPECT_EQ(column("X", "gx"), "");
    EXPECT_EQ(messages.shown.back().title, kErrorTitle);
    EXPECT_TRUE(messages.shown.back().text.contains("disk I/O error"));
}

}  // namespace

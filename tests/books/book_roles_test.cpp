// The login window, the password change and the sharing window on a server whose books are
// roles, reached through the family's door login: what each does to the roles and the rows.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "books/app_state.h"
#include "books/login.h"
#include "books/password_protection.h"
#include "books/sharing.h"
#include "store/record_store.h"
#include "store/server_books.h"
#include "store/store_choice.h"
#include "temp_home.h"

using namespace tw;

namespace {

#define NEEDS_SERVER() \
    if (!test::on_server()) GTEST_SKIP() << "about a server's book roles"

class BookRolesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!test::on_server()) return;
        ASSERT_TRUE(owner.connect());
        // The tables as a start-up makes them, then the owner's --init-server part.
        { Login first; }
        ASSERT_TRUE(secure_server_books(owner));
        const QString door = QStringLiteral("door_%1").arg(QCoreApplication::applicationPid());
        ASSERT_TRUE(owner.execute(
            QStringLiteral("do $d$ begin if not exists (select from pg_roles where rolname = "
                           "'%1') then create role %1 login; end if; end $d$")
                .arg(door)));
        choose_server(server_url() + QStringLiteral(" user=") + door);
        login = std::make_unique<Login>();
        ASSERT_TRUE(app_state().store_open) << messages.last().toStdString();
    }

    void add(const QString& name, const QString& password) {
        login->controls.add_name = name;
        login->controls.add_password = password;
        login->controls.add_confirmation = password;
        ASSERT_TRUE(login->add_book()) << messages.last().toStdString();
    }
    Result log_in(const QString& name, const QString& password) {
        login->choose_book(name);
        login->controls.login_password = password;
        login->password_typed();
        return login->log_in();
    }
    int count(const QString& sql, const QVariantList& params = {}) {
        Query q(owner, sql, params);
        EXPECT_TRUE(q.next()) << q.status().error().toStdString();
        return int(q.integer(0));
    }
    QString current_user() {
        RecordStore store;
        EXPECT_TRUE(store.connect());
        Query q(store, QStringLiteral("select current_user"));
        return q.next() ? q.text(0) : QString();
    }
    QString verifier(const QString& role) {
        Query q(owner, QStringLiteral("select rolpassword from pg_authid where rolname=?"),
                {role});
        return q.next() ? q.text(0) : QString();
    }

    test::TempHome home;
    test::RecordingMessenger messages;
    RecordStore owner;
    std::unique_ptr<Login> login;
};

TEST_F(BookRolesTest, ABookAddedAtTheDoorLogsInAsItsRoleAndTheRememberBoxSaysWhyItIsOff) {
    NEEDS_SERVER();
    EXPECT_FALSE(login->controls.remember_possible);
    EXPECT_FALSE(login->controls.remember_note.isEmpty());
    login->controls.add_common_categories = true;
    add(QStringLiteral("妈妈"), QStringLiteral("mama-1"));
    EXPECT_EQ(login->controls.books, QStringList{QStringLiteral("妈妈")});
    // Its first categories were written as the book itself.
    EXPECT_GT(count(QStringLiteral("select count(*) from bb_quorvindel where name='妈妈'")), 0);

    const QString door_user = current_user();
    // The program's own check stays: a wrong password goes no further than the door.
    EXPECT_FALSE(log_in(QStringLiteral("妈妈"), QStringLiteral("wrong")));
    EXPECT_EQ(messages.last(), QStringLiteral("用户名或密码错误"));
    EXPECT_TRUE(server_login().empty());
    EXPECT_EQ(current_user(), door_user);

    login->controls.remember = true;  // ignored here: nothing is remembered
    ASSERT_TRUE(log_in(QStringLiteral("妈妈"), QStringLiteral("mama-1")))
        << messages.last().toStdString();
    const QString role = server_login().user;
    EXPECT_TRUE(role.startsWith(QStringLiteral("tw_")));
    EXPECT_EQ(current_user(), role) << "every connection of the run logs in as the book";
    EXPECT_EQ(app_state().book_name, QStringLiteral("妈妈"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from cc_quorvindel where name='妈妈' and "
                                   "coalesce(remembered_login,'')=''")),
              1);
}

TEST_F(BookRolesTest, SharingGoesThroughTheServerAndTheViewerSeesTheGrantersRows) {
    NEEDS_SERVER();
    add(QStringLiteral("甲"), QStringLiteral("p1"));
    add(QStringLiteral("乙"), QStringLiteral("p2"));
    ASSERT_TRUE(owner.execute(QStringLiteral("insert into aa_quorvindel (name, qqqq) values "
                                             "('甲', 10000), ('乙', 20000)")));
    ASSERT_TRUE(log_in(QStringLiteral("甲"), QStringLiteral("p1")));
    RecordStore store;
    SharingForm form;
    ASSERT_TRUE(load_sharing(form, store));
    ASSERT_EQ(form.grants.size(), 1u);
    EXPECT_EQ(form.grants[0].name, QStringLiteral("乙"));
    EXPECT_FALSE(form.grants[0].checked);
    form.grants[0].checked = true;
    ASSERT_TRUE(save_sharing(form, store)) << messages.last().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from tw_view_grants where owner='甲' and "
                                   "viewer='乙'")),
              1);
    ASSERT_TRUE(load_sharing(form, store));
    EXPECT_TRUE(form.grants[0].checked) << "read back from the server's grants";

    login = std::make_unique<Login>();
    ASSERT_TRUE(log_in(QStringLiteral("乙"), QStringLiteral("p2")));
    RecordStore yi;
    ASSERT_TRUE(load_sharing(form, yi));
    ASSERT_EQ(form.views.size(), 1u);
    EXPECT_EQ(form.views[0].name, QStringLiteral("甲"));
    form.views[0].checked = true;
    ASSERT_TRUE(save_sharing(form, yi));
    EXPECT_EQ(app_state().visible_books, QStringList{QStringLiteral("甲")});
    Query q(yi, QStringLiteral("select sum(qqqq) from aa_quorvindel"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), 30000);
}

TEST_F(BookRolesTest, APasswordChangeMovesTheRolesPasswordAndDeletingTheBookDropsTheRole) {
    NEEDS_SERVER();
    add(QStringLiteral("爸爸"), QStringLiteral("old-pw"));
    ASSERT_TRUE(log_in(QStringLiteral("爸爸"), QStringLiteral("old-pw")));
    const QString role = server_login().user;
    const QString before = verifier(role);
    ASSERT_TRUE(before.startsWith(QStringLiteral("SCRAM-SHA-256$")));
    ASSERT_TRUE(change_password({QStringLiteral("new-pw"), QStringLiteral("new-pw")}))
        << messages.last().toStdString();
    const QString after = verifier(role);
    EXPECT_TRUE(after.startsWith(QStringLiteral("SCRAM-SHA-256$")));
    EXPECT_NE(after, before);
    EXPECT_EQ(server_login().password, QStringLiteral("new-pw"));

    login = std::make_unique<Login>();
    login->controls.delete_book = QStringLiteral("爸爸");
    login->controls.delete_password = QStringLiteral("old-pw");
    EXPECT_FALSE(login->delete_book());
    EXPECT_EQ(verifier(role), after);
    login->controls.delete_password = QStringLiteral("new-pw");
    ASSERT_TRUE(login->delete_book()) << messages.last().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from pg_roles where rolname=?"), {role}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cc_quorvindel")), 0);
    EXPECT_TRUE(login->controls.books.isEmpty());
}

}  // namespace

// The login window, the password change and the sharing window on a server whose books are
// roles, reached through the family's door login: what each does to the roles and the rows.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "books/app_state.h"
#include "books/login.h"
#include "books/password_protection.h"
#include "books/sharing.h"
#include "store/record_store.h"
#include "store/schema.h"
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
        Query q(owner, QStringLiteral("select rolpassword from pg_authid where rolname=?"), {role});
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
    // The steps windows run as they open change no table here (the role may not): they pass.
    for (SchemaStage stage : {SchemaStage::ExistingFile, SchemaStage::Always}) {
        const Result r = run_registered_schema_steps(stage);
        EXPECT_TRUE(r) << r.error().toStdString();
    }
    RecordStore own;
    ASSERT_TRUE(own.connect());
    EXPECT_TRUE(ensure_index(own, QStringLiteral("aa_quorvindel_name_lc"),
                             QStringLiteral("aa_quorvindel"), QStringLiteral("name,lc")));
}

TEST_F(BookRolesTest, SharingGoesThroughTheServerAndTheViewerSeesTheGrantersRows) {
    NEEDS_SERVER();
    add(QStringLiteral("甲"), QStringLiteral("p1"));
    add(QStringLiteral("乙"), QStringLiteral("p2"));
    ASSERT_TRUE(
        owner.execute(QStringLiteral("insert into aa_quorvindel (name, qqqq) values "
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

TEST_F(BookRolesTest, RecoveryIsCheckedByTheServerWhichKeepsTheWaitAndSetsThePassword) {
    NEEDS_SERVER();
    add(QStringLiteral("妈妈"), QStringLiteral("old-pw"));
    add(QStringLiteral("乙"), QStringLiteral("p2"));
    ASSERT_TRUE(log_in(QStringLiteral("妈妈"), QStringLiteral("old-pw")));
    SecurityQuestionForm form;
    form.question1 = QStringLiteral("我是谁？");
    form.answer1 = QStringLiteral("Lin");
    form.question2 = QStringLiteral("我喜欢吃什么？");
    form.answer2 = QStringLiteral("饺子");
    ASSERT_TRUE(save_security_questions(form)) << messages.last().toStdString();
    {
        Query q(owner, QStringLiteral("select da1, da2 from ff_quorvindel where name='妈妈'"));
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.text(0).startsWith(QStringLiteral("$2a$"))) << q.text(0).toStdString();
        EXPECT_FALSE(q.text(0).contains(QStringLiteral("Lin")));
        EXPECT_NE(q.text(0), q.text(1));
    }
    // Another book's role finds no answer hash of this book, and the door may not read them.
    ASSERT_TRUE(log_in(QStringLiteral("乙"), QStringLiteral("p2")));
    {
        RecordStore yi;
        ASSERT_TRUE(yi.connect());
        Query q(yi, QStringLiteral("select count(*) from ff_quorvindel where name='妈妈'"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.integer(0), 0);
    }
    login = std::make_unique<Login>();  // back at the door
    {
        RecordStore door;
        ASSERT_TRUE(door.connect());
        Query q(door, QStringLiteral("select da1 from ff_quorvindel"));
        EXPECT_FALSE(q.next());
        EXPECT_TRUE(q.status().error().contains(QStringLiteral("permission denied")))
            << q.status().error().toStdString();
    }

    LoginControls& c = login->controls;
    c.recovery_name = QStringLiteral("妈妈");
    login->recovery_name_left();
    EXPECT_EQ(c.recovery_status, QStringLiteral("√"));
    ASSERT_EQ(c.recovery_questions,
              (QStringList{QStringLiteral("我是谁？"), QStringLiteral("我喜欢吃什么？")}));
    const auto answer = [&](const QString& question, const QString& text) {
        c.recovery_question = question;
        c.recovery_answer = text;
        messages.shown.clear();
        return login->check_recovery();
    };
    // Wrong answers, one of them the other question's: five go free.
    for (const QString& wrong : {QStringLiteral("饺子"), QStringLiteral("x"), QStringLiteral("y"),
                                 QStringLiteral("z"), QStringLiteral("w")}) {
        EXPECT_FALSE(answer(QStringLiteral("我是谁？"), wrong));
        EXPECT_EQ(messages.last(), QStringLiteral("验证失败！请输入正确的验证问答！"));
    }
    // Then even the right answer waits, on the server's clock.
    EXPECT_FALSE(answer(QStringLiteral("我是谁？"), QStringLiteral("LIN")));
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("回答错误的次数太多，请 ")))
        << messages.last().toStdString();
    EXPECT_TRUE(app_state().recovery_proof.isEmpty());
    // The wait over (as if its time had passed), the answer is taken, in any Latin case.
    ASSERT_TRUE(
        owner.execute(QStringLiteral("update cc_quorvindel set recovery_wait_until="
                                     "'2000-01-01 00:00:00' where name='妈妈'")));
    ASSERT_TRUE(answer(QStringLiteral("我是谁？"), QStringLiteral("LIN")))
        << messages.last().toStdString();
    EXPECT_EQ(app_state().book_name, QStringLiteral("妈妈"));
    QString role;
    ASSERT_TRUE(book_role(owner, QStringLiteral("妈妈"), role));
    const QString before = verifier(role);
    ASSERT_TRUE(change_password({QStringLiteral("new-pw"), QStringLiteral("new-pw")}))
        << messages.last().toStdString();
    EXPECT_NE(verifier(role), before);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cc_quorvindel where name='妈妈' and "
                                   "recovery_failures=0")),
              1);
    login = std::make_unique<Login>();
    EXPECT_FALSE(log_in(QStringLiteral("妈妈"), QStringLiteral("old-pw")));
    EXPECT_TRUE(log_in(QStringLiteral("妈妈"), QStringLiteral("new-pw")))
        << messages.last().toStdString();
}

}  // namespace

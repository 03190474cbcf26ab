// The login window, the password change and the sharing window on a server whose books are
// roles, reached through the family's door login: what each does to the roles and the rows.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "books/app_state.h"
#include "books/book_password.h"
#include "books/login.h"
#include "books/password_protection.h"
#include "books/sharing.h"
#include "prefs/book_transfer.h"
#include "store/data_file_copy.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/server_books.h"
#include "store/settings.h"
#include "store/store_choice.h"
#include "store/text.h"
#include "temp_home.h"

using namespace tw;

namespace {

// GTEST_SKIP returns from the function it stands in, so this has to be the first statement of each
// test body. Without a server SetUp returns early and login stays null, and a test that went on
// would dereference it.
#define NEEDS_SERVER() \
    if (!test::on_server()) GTEST_SKIP() << "about a server's book roles"

// Two views of the same server run through these tests. The owner store is connected before the
// run is switched to the door login, and it is used to arrange rows and to read catalogs that a
// book may not read. Login and each newly opened RecordStore use the run's current login instead,
// which is the door until a book logs in and that book's role afterwards.
class BookRolesTest : public ::testing::Test {
  protected:
    // The order matters: the owner connects first, the tables are made and secured, and only then
    // does choose_server turn later connections into door connections.
    void SetUp() override {
        if (!test::on_server()) return;
        ASSERT_TRUE(owner.connect());
        // The tables as a start-up makes them, then the owner's --init-server part.
        { Login first; }
        ASSERT_TRUE(secure_server_books(owner));
        // PostgreSQL roles belong to the whole cluster and not to one database, so the process id
        // keeps runs at the same time from sharing a door. Process 4711 would use door_4711.
        const QString door = QStringLiteral("door_%1").arg(QCoreApplication::applicationPid());
        // CREATE ROLE has no IF NOT EXISTS, hence the DO block, which makes the statement harmless
        // when an earlier run with the same process id left its role behind. A DO block takes no
        // parameters, so the name is put into the text.
        ASSERT_TRUE(owner.execute(
            QStringLiteral("do $d$ begin if not exists (select from pg_roles where rolname = "
                           "'%1') then create role %1 login; end if; end $d$")
                .arg(door)));
        choose_server(server_url() + QStringLiteral(" user=") + door);
        // This Login is created after the switch, so it opens the store as the door. The one above
        // ran as the owner.
        login = std::make_unique<Login>();
        ASSERT_TRUE(app_state().store_open) << messages.last().toStdString();
    }

    // Adds a book through the window's own controls, with a matching confirmation. The ASSERT
    // leaves only this helper, so after a failure the calling test still goes on to its next line.
    void add(const QString& name, const QString& password) {
        login->controls.add_name = name;
        login->controls.add_password = password;
        login->controls.add_confirmation = password;
        ASSERT_TRUE(login->add_book()) << messages.last().toStdString();
    }
    // Follows the order of the window: choose the book, type the password, report the typing,
    // press the button. The Result is handed back unasserted because many callers expect a
    // refusal.
    Result log_in(const QString& name, const QString& password) {
        login->choose_book(name);
        login->controls.login_password = password;
        login->password_typed();
        return login->log_in();
    }
    // Reads the first column of the first row as the owner, so it also serves for plain values
    // such as a failures column. A query without a row fails the test, but it doesn't stop it.
    int count(const QString& sql, const QVariantList& params = {}) {
        Query q(owner, sql, params);
        EXPECT_TRUE(q.next()) << q.status().error().toStdString();
        return int(q.integer(0));
    }
    // Opens a new store on purpose: the answer is the role that the program's next connection
    // gets, which shows whether a login really switched the run. The owner store would keep
    // answering with the owner.
    QString current_user() {
        RecordStore store;
        EXPECT_TRUE(store.connect());
        Query q(store, QStringLiteral("select current_user"));
        return q.next() ? q.text(0) : QString();
    }
    // Only a superuser may read pg_authid, so this goes through the owner store. The text is empty
    // when the role doesn't exist.
    QString verifier(const QString& role) {
        Query q(owner, QStringLiteral("select rolpassword from pg_authid where rolname=?"), {role});
        return q.next() ? q.text(0) : QString();
    }

    // The text of the book's row, as opposed to the server role's own verifier above. A login or a
    // password change may have to keep both in step.
    QString stored_password(const QString& book) {
        Query q(owner, QStringLiteral("select pass from cc_quorvindel where name=?"), {book});
        return q.next() ? q.text(0) : QString();
    }
    // As the door: the first-login function's answer (-1 also when it raised an error).
    int first_login_call(const QString& book, const QString& stored, const QVariant& verifier,
                         QString* error = nullptr) {
        // The new store uses the run's current login, so this is a call by the door only while no
        // book is logged in.
        RecordStore door;
        EXPECT_TRUE(door.connect());
        Query q(door, QStringLiteral("select tw_first_login(?,?,?)"), {book, stored, verifier});
        // Since -1 stands both for an answer of the function and for a raised error, a caller that
        // must tell them apart passes error and looks at the server's message.
        if (error) *error = q.status().error();
        return q.next() ? int(q.integer(0)) : -1;
    }

    // role stays empty until a test looks it up after the upload.
    struct FamilyBook {
        QString name;
        QString password;
        QString stored;  // as the data file keeps it
        qint64 amount;   // of the book's one entry
        QString role;
    };
    // The run's data file as a family had it before the server: one book's password stored
    // as this program stores it, one as an older file's unsalted digest.
    std::vector<FamilyBook> write_family_file() {
        // The first book's stored form is left empty here and computed once below. Hashing is
        // salted, so tests must compare with this very text and can't compute it again.
        std::vector<FamilyBook> family{
            {QStringLiteral("妈妈"), QStringLiteral("mama-1"), {}, 10000, {}},
            {QStringLiteral("Tom"),
             QStringLiteral("老密码"),
             password_digest(QStringLiteral("老密码")),
             20000,
             {}},
        };
        EXPECT_TRUE(hash_book_password(family[0].password, family[0].stored));
        QDir().mkpath(QFileInfo(data_file_path()).path());
        // The callback fills the new file and returns the first failed insert as its Result, so
        // one bad row reaches the check below as a failed write.
        const Result written = write_data_file(
            data_file_path(), database_password(), [&](RecordStore& local) -> Result {
                for (const FamilyBook& b : family) {
                    if (Result r = local.execute(
                            QStringLiteral("insert into cc_quorvindel (name, pass, gx, wk) "
                                           "values (?, ?, '', '')"),
                            {b.name, b.stored});
                        !r)
                        return r;
                    if (Result r = local.execute(
                            QStringLiteral("insert into aa_quorvindel (name, qqqq) values (?, ?)"),
                            {b.name, b.amount});
                        !r)
                        return r;
                }
                // An empty Result means success.
                return {};
            });
        EXPECT_TRUE(written) << written.error().toStdString();
        return family;
    }

    // Members are destroyed in reverse order, so login goes first, while the stores, the messenger
    // and the temporary home still exist. Keep login last and home first.
    test::TempHome home;
    test::RecordingMessenger messages;
    RecordStore owner;
    std::unique_ptr<Login> login;
};

// Follows one book from being added, through a wrong password, to a login that turns the run's
// connections into connections of the book's own role.
TEST_F(BookRolesTest, ABookAddedAtTheDoorLogsInAsItsRoleAndTheRememberBoxSaysWhyItIsOff) {
    NEEDS_SERVER();
    EXPECT_FALSE(login->controls.remember_possible);
    EXPECT_FALSE(login->controls.remember_note.isEmpty());
    login->controls.add_common_categories = true;
    add(QStringLiteral("妈妈"), QStringLiteral("mama-1"));
    EXPECT_EQ(login->controls.books, QStringList{QStringLiteral("妈妈")});
    // Its first categories were written as the book itself.
    EXPECT_GT(count(QStringLiteral("select count(*) from bb_quorvindel where name='妈妈'")), 0);

    // Taken before any login, as the value a refused login must leave unchanged.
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
    // coalesce lets a null and an empty remembered_login both count as nothing remembered.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cc_quorvindel where name='妈妈' and "
                                   "coalesce(remembered_login,'')=''")),
              1);
    // The steps windows run as they open change no table here (the role may not): they pass.
    for (SchemaStage stage : {SchemaStage::ExistingFile, SchemaStage::Always}) {
        const Result r = run_registered_schema_steps(stage);
        EXPECT_TRUE(r) << r.error().toStdString();
    }
    // A store opened after the login, so the index call runs with the book role's rights. It has
    // to report success although PostgreSQL reserves creating an index for the table's owner.
    RecordStore own;
    ASSERT_TRUE(own.connect());
    EXPECT_TRUE(ensure_index(own, QStringLiteral("aa_quorvindel_name_lc"),
                             QStringLiteral("aa_quorvindel"), QStringLiteral("name,lc")));
}

// Sharing has two halves, and both are needed here: the granter ticks the viewer under grants,
// then the viewer ticks the granter under views. Only after the second half does the granter
// appear in visible_books.
TEST_F(BookRolesTest, SharingGoesThroughTheServerAndTheViewerSeesTheGrantersRows) {
    NEEDS_SERVER();
    add(QStringLiteral("甲"), QStringLiteral("p1"));
    add(QStringLiteral("乙"), QStringLiteral("p2"));
    // Different amounts make the final sum tell whose rows were read: 10000 is the granter's
    // alone, 20000 the viewer's alone, and 30000 both.
    ASSERT_TRUE(
        owner.execute(QStringLiteral("insert into aa_quorvindel (name, qqqq) values "
                                     "('甲', 10000), ('乙', 20000)")));
    ASSERT_TRUE(log_in(QStringLiteral("甲"), QStringLiteral("p1")));
    RecordStore store;
    SharingForm form;
    ASSERT_TRUE(load_sharing(form, store));
    // Two books exist and one entry is listed, so a book isn't offered itself.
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

    // A new Login puts the run back at the door, so the second book can log in.
    login = std::make_unique<Login>();
    ASSERT_TRUE(log_in(QStringLiteral("乙"), QStringLiteral("p2")));
    // A separate store, because the one above was used as the first book's role. This one connects
    // as the viewer.
    RecordStore yi;
    ASSERT_TRUE(load_sharing(form, yi));
    ASSERT_EQ(form.views.size(), 1u);
    EXPECT_EQ(form.views[0].name, QStringLiteral("甲"));
    form.views[0].checked = true;
    ASSERT_TRUE(save_sharing(form, yi));
    EXPECT_EQ(app_state().visible_books, QStringList{QStringLiteral("甲")});
    // The query names no book. What it adds up is decided by what the server lets this role see:
    // 10000 + 20000 = 30000.
    Query q(yi, QStringLiteral("select sum(qqqq) from aa_quorvindel"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.integer(0), 30000);
}

// Compares the role's verifier before and after the change, then uses the old and the new password
// on the delete form to show which one counts.
TEST_F(BookRolesTest, APasswordChangeMovesTheRolesPasswordAndDeletingTheBookDropsTheRole) {
    NEEDS_SERVER();
    add(QStringLiteral("爸爸"), QStringLiteral("old-pw"));
    ASSERT_TRUE(log_in(QStringLiteral("爸爸"), QStringLiteral("old-pw")));
    const QString role = server_login().user;
    const QString before = verifier(role);
    ASSERT_TRUE(before.startsWith(QStringLiteral("SCRAM-SHA-256$")));
    // The two values are the new password and its repetition.
    ASSERT_TRUE(change_password({QStringLiteral("new-pw"), QStringLiteral("new-pw")}))
        << messages.last().toStdString();
    const QString after = verifier(role);
    EXPECT_TRUE(after.startsWith(QStringLiteral("SCRAM-SHA-256$")));
    EXPECT_NE(after, before);
    // The run's remembered login must change with the role, or its next connection would still
    // offer the old password.
    EXPECT_EQ(server_login().password, QStringLiteral("new-pw"));

    login = std::make_unique<Login>();
    login->controls.delete_book = QStringLiteral("爸爸");
    login->controls.delete_password = QStringLiteral("old-pw");
    EXPECT_FALSE(login->delete_book());
    // A refused deletion must leave the role as it was, so the same verifier is still there.
    EXPECT_EQ(verifier(role), after);
    login->controls.delete_password = QStringLiteral("new-pw");
    ASSERT_TRUE(login->delete_book()) << messages.last().toStdString();
    // Both halves have to go: the server role here and the book's row in the next check.
    EXPECT_EQ(count(QStringLiteral("select count(*) from pg_roles where rolname=?"), {role}), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from cc_quorvindel")), 0);
    EXPECT_TRUE(login->controls.books.isEmpty());
}

// Covers the whole recovery path: saving the questions as the book, checking who can read the
// answers, failing until the server makes the user wait, then answering rightly and setting a new
// password without the old one.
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
        // "$2a$" is the prefix of a bcrypt hash, so the server holds no readable answer.
        EXPECT_TRUE(q.text(0).startsWith(QStringLiteral("$2a$"))) << q.text(0).toStdString();
        EXPECT_FALSE(q.text(0).contains(QStringLiteral("Lin")));
        EXPECT_NE(q.text(0), q.text(1));
    }
    // Another book's role finds no answer hash of this book, and the door may not read them.
    ASSERT_TRUE(log_in(QStringLiteral("乙"), QStringLiteral("p2")));
    {
        RecordStore yi;
        ASSERT_TRUE(yi.connect());
        // For another book the query succeeds and counts 0 rows. The door, further down, is
        // refused the table itself, so there an error is expected and not an empty result.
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

    // A reference into the current Login. It and the answer lambda below are valid only until
    // login is replaced near the end of the test.
    LoginControls& c = login->controls;
    c.recovery_name = QStringLiteral("妈妈");
    // Stands for leaving the name field, which is what looks up the book and fills in its
    // questions.
    login->recovery_name_left();
    EXPECT_EQ(c.recovery_status, QStringLiteral("√"));
    ASSERT_EQ(c.recovery_questions,
              (QStringList{QStringLiteral("我是谁？"), QStringLiteral("我喜欢吃什么？")}));
    const auto answer = [&](const QString& question, const QString& text) {
        c.recovery_question = question;
        c.recovery_answer = text;
        // Cleared before each attempt, so messages.last() can't be left over from the one before.
        messages.shown.clear();
        return login->check_recovery();
    };
    // Wrong answers, one of them the other question's: five go free.
    for (const QString& wrong : {QStringLiteral("饺子"), QStringLiteral("x"), QStringLiteral("y"),
                                 QStringLiteral("z"), QStringLiteral("w")}) {
        // Attempts one to five each get the plain failure message. The first of them, "饺子", is the
        // right answer to the second question and must not count for this one.
        EXPECT_FALSE(answer(QStringLiteral("我是谁？"), wrong));
        EXPECT_EQ(messages.last(), QStringLiteral("验证失败！请输入正确的验证问答！"));
    }
    // Then even the right answer waits, on the server's clock.
    EXPECT_FALSE(answer(QStringLiteral("我是谁？"), QStringLiteral("LIN")));
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("回答错误的次数太多，请 ")))
        << messages.last().toStdString();
    // No proof may be handed out while waiting, or the password could be changed after all.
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
    // Nobody has logged in since the return to the door. The recovery just passed is what allows
    // this change.
    ASSERT_TRUE(change_password({QStringLiteral("new-pw"), QStringLiteral("new-pw")}))
        << messages.last().toStdString();
    EXPECT_NE(verifier(role), before);
    // The five failures counted above are back at 0 after the recovery and password change, so
    // they don't shorten the next series of attempts.
    EXPECT_EQ(count(QStringLiteral("select count(*) from cc_quorvindel where name='妈妈' and "
                                   "recovery_failures=0")),
              1);
    login = std::make_unique<Login>();
    EXPECT_FALSE(log_in(QStringLiteral("妈妈"), QStringLiteral("old-pw")));
    EXPECT_TRUE(log_in(QStringLiteral("妈妈"), QStringLiteral("new-pw")))
        << messages.last().toStdString();
}

// An uploaded book has a role that can't log in yet. Its first login at the door proves the old
// password against the stored form and, in exchange, gives the role its own password. The test
// checks the state before, the wait after wrong passwords, the login itself, and that the exchange
// can't happen twice.
TEST_F(BookRolesTest, UploadedBooksAwaitTheirFirstLoginWhichTheirOwnPasswordGivesThem) {
    NEEDS_SERVER();
    std::vector<FamilyBook> family = write_family_file();
    ASSERT_TRUE(upload_books(owner)) << messages.last().toStdString();
    for (FamilyBook& b : family) {
        ASSERT_TRUE(book_role(owner, b.name, b.role));
        // The role exists but has neither the right to log in nor a password, so until the first
        // login only the door leads to this book.
        EXPECT_EQ(count(QStringLiteral("select count(*) from pg_authid where rolname=? and not "
                                       "rolcanlogin and rolpassword is null"),
                        {b.role}),
                  1)
            << b.name.toStdString();
        EXPECT_EQ(stored_password(b.name), b.stored) << "the row as the data file had it";
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tw_first_logins")), 2);

    // The door learns the parameters and salt of the stored form, never its hash part.
    {
        RecordStore door;
        ASSERT_TRUE(door.connect());
        for (const FamilyBook& b : family) {
            const bool digest = is_old_password_digest(b.stored);
            // For an Argon2 form the parameters end at the last '$' and hash_part is the rest. For
            // a digest the parameters are empty, so hash_part is the whole digest, and the server
            // must answer with length 0 without giving any of it away.
            const QString parameters =
                digest ? QString() : b.stored.left(b.stored.lastIndexOf(u'$') + 1);
            const QString hash_part = b.stored.mid(parameters.size());
            Query q(door,
                    QStringLiteral("select parameters, hash_chars from "
                                   "tw_first_login_parameters(?)"),
                    {b.name});
            ASSERT_TRUE(q.next()) << q.status().error().toStdString();
            EXPECT_EQ(q.text(0), parameters) << b.name.toStdString();
            EXPECT_FALSE(q.text(0).contains(hash_part)) << b.name.toStdString();
            EXPECT_EQ(q.integer(1), digest ? 0 : hash_part.size()) << b.name.toStdString();
            // Exactly one row for each book.
            EXPECT_FALSE(q.next());
        }
    }

    // Wrong passwords are counted by the server: five go free, then even the right one waits.
    login = std::make_unique<Login>();
    const FamilyBook& mama = family[0];
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(log_in(mama.name, QStringLiteral("wrong")));
        EXPECT_EQ(messages.last(), QStringLiteral("用户名或密码错误"));
    }
    // The sixth attempt has the right password and must still wait, and the checks below show that
    // the role wasn't opened by it.
    EXPECT_FALSE(log_in(mama.name, mama.password));
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("密码错误的次数太多，请 ")))
        << messages.last().toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from pg_roles where rolname=? and not "
                                   "rolcanlogin"),
                    {mama.role}),
              1);
    EXPECT_TRUE(server_login().empty());
    // The wait over (as if its time had passed).
    ASSERT_TRUE(
        owner.execute(QStringLiteral("update tw_first_logins set "
                                     "wait_until='2000-01-01 00:00:00'")));

    for (const FamilyBook& b : family) {
        // A new Login for each book, because the loop's previous round left the run logged in as
        // another role.
        login = std::make_unique<Login>();
        ASSERT_TRUE(log_in(b.name, b.password)) << messages.last().toStdString();
        EXPECT_EQ(server_login().user, b.role);
        EXPECT_EQ(current_user(), b.role);
        EXPECT_TRUE(verifier(b.role).startsWith(QStringLiteral("SCRAM-SHA-256$")));
        RecordStore own;
        ASSERT_TRUE(own.connect());
        // Again no book is named in the query, so one row with this book's own amount shows that
        // the role is kept to its own entries.
        Query q(own, QStringLiteral("select count(*), sum(qqqq) from aa_quorvindel"));
        ASSERT_TRUE(q.next()) << q.status().error().toStdString();
        EXPECT_EQ(q.integer(0), 1) << "its own entry only: " << b.name.toStdString();
        EXPECT_EQ(q.integer(1), b.amount);
    }
    // Each first login used up its record, so the two that were there after the upload are gone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tw_first_logins")), 0);
    // The older digest is stored anew at its login, as the data file does.
    EXPECT_TRUE(stored_password(family[1].name).startsWith(QStringLiteral("$argon2id$")));
    // Once the role logs in, the door learns nothing more of its stored password.
    log_out_of_book();
    {
        RecordStore door;
        ASSERT_TRUE(door.connect());
        Query q(door, QStringLiteral("select parameters from tw_first_login_parameters(?)"),
                {mama.name});
        // No row and no error: the door is allowed to ask, but a book that already has its login
        // gives no answer.
        EXPECT_FALSE(q.next());
        EXPECT_TRUE(q.status()) << q.status().error().toStdString();
    }

    // A book with its login is not touched by the first-login function, even with its stored
    // form and a record left saying it awaits one.
    const QString before = verifier(mama.role);
    QString other;
    // Builds a well-formed verifier for a different password, so a refusal below can't be due to
    // its format.
    ASSERT_TRUE(owner.server_password_verifier(QStringLiteral("other"), mama.role, other));
    ASSERT_TRUE(
        owner.execute(QStringLiteral("insert into tw_first_logins(book) values (?)"), {mama.name}));
    // The stored form is right, the verifier is valid and a record is waiting. The one thing left
    // to stop the call is that the role can already log in.
    EXPECT_EQ(first_login_call(mama.name, stored_password(mama.name), other), -1);
    EXPECT_EQ(verifier(mama.role), before);
    login = std::make_unique<Login>();
    EXPECT_FALSE(log_in(mama.name, QStringLiteral("other")));
    EXPECT_TRUE(log_in(mama.name, mama.password)) << messages.last().toStdString();
}

// Runs secure_server_books a second time, after SetUp's first, with one book that already has a
// role and one inserted without. Then it tries values that must not become a role's password
// before logging in properly.
TEST_F(BookRolesTest, AnInitServerRerunGivesOlderBooksTheirRoleAndOnlyAVerifierSetsIt) {
    NEEDS_SERVER();
    add(QStringLiteral("妈妈"), QStringLiteral("mama-1"));
    QString mama_role;
    ASSERT_TRUE(book_role(owner, QStringLiteral("妈妈"), mama_role));
    // Kept so the second run can be shown to leave an existing role's password alone.
    const QString mama_verifier = verifier(mama_role);
    // A book on the server from before it was secured.
    const QString wang = QStringLiteral("老王");
    const QString stored = password_digest(QStringLiteral("wang"));
    // Inserted directly and not through the login window, so no role is made for the book.
    ASSERT_TRUE(owner.execute(QStringLiteral("insert into cc_quorvindel (name, pass, gx, wk) "
                                             "values (?, ?, '', '')"),
                              {wang, stored}));
    ASSERT_TRUE(secure_server_books(owner));
    QString role;
    ASSERT_TRUE(book_role(owner, wang, role));
    EXPECT_EQ(count(QStringLiteral("select count(*) from pg_authid where rolname=? and not "
                                   "rolcanlogin and rolpassword is null"),
                    {role}),
              1);
    EXPECT_EQ(verifier(mama_role), mama_verifier) << "a book with its role is left as it is";

    QString scram;
    // A valid verifier, needed as the start of the row that adds text after it.
    ASSERT_TRUE(owner.server_password_verifier(QStringLiteral("wang"), role, scram));
    const struct {
        const char* what;
        QVariant verifier;
    } refused[] = {
        {"the password itself", QStringLiteral("wang")},
        {"an MD5 verifier", QStringLiteral("md5") + password_digest(QStringLiteral("x"))},
        {"a broken SCRAM verifier", QStringLiteral("SCRAM-SHA-256$4096:x")},
        {"a verifier with more after it", scram + QStringLiteral("' login superuser")},
        {"none", QVariant()},
    };
    for (const auto& c : refused) {
        QString error;
        // The stored form is the right one each time, so the refusal can only come from the
        // verifier. The message is checked too, because -1 alone wouldn't say why.
        EXPECT_EQ(first_login_call(wang, stored, c.verifier, &error), -1) << c.what;
        EXPECT_TRUE(error.contains(QStringLiteral("SCRAM verifier only"))) << c.what;
    }
    // After five refusals the role is still without login and password.
    EXPECT_EQ(count(QStringLiteral("select count(*) from pg_authid where rolname=? and not "
                                   "rolcanlogin and rolpassword is null"),
                    {role}),
              1);
    // This reads the failures value itself, not a number of rows. It needs the record to exist, so
    // the book still awaits its first login, and 0 means that refused verifiers weren't counted as
    // wrong passwords. Otherwise five of them would make the login below wait.
    EXPECT_EQ(count(QStringLiteral("select failures from tw_first_logins where book=?"), {wang}),
              0);
    login = std::make_unique<Login>();
    ASSERT_TRUE(log_in(wang, QStringLiteral("wang"))) << messages.last().toStdString();
    EXPECT_EQ(current_user(), role);
}

}  // namespace

#include "books/login.h"

#include "books/app_state.h"
#include "books/book_categories.h"
#include "books/book_password.h"
#include "books/name_list.h"
#include "books/password_protection.h"
#include "books/remembered_passwords.h"
#include "books/sharing.h"
#include "store/clock.h"
#include "store/messenger.h"
#include "store/schema.h"
#include "store/server_books.h"
#include "store/settings.h"
#include "store/startup.h"
#include "store/store_choice.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

const QString kWrongLoginText = QStringLiteral("用户名或密码错误");
const QString kTooManyWrongPasswordsText = QStringLiteral("密码错误的次数太多，请 %1 秒后再试。");
const QString kWriteFailedText = QStringLiteral("保存失败，数据没有写入！");

// Why a new book's name cannot be kept, or empty when it can.
QString name_problem(const QString& name) {
    // kNameSeparator divides the names in stored lists, so a name containing it could not be told
    // from two names.
    if (name.contains(kNameSeparator) || name.contains(QStringLiteral("；；；")))
        return QStringLiteral("帐本名称不能含有“|||”或“；；；”，请换一个名称！");
    if (!fits_gbk(name)) return QStringLiteral("帐本名称含有本程序无法保存的字符，请换一个名称！");
    return {};
}

}  // namespace

Result step_login_columns() {
    RecordStore store;
    if (Result r = store.connect(); !r) return r;
    namespace b = db::books;
    // No transaction spans the loop: columns added before a failure stay, and the next run goes
    // over the whole list again.
    for (const db::Column& c : db::all_columns())
        if (c.table == b::table && !c.created)
            if (Result r = ensure_column(store, c.table, c.name, c.type); !r) return r;
    return {};
}

Result revoke_remembered_logins(RecordStore& store, const QString& book) {
    // An empty hash ends the book's remembered login, because password_box_opens refuses a token
    // when the row has no hash.
    return store.execute(QStringLiteral("update %1 set %2='' where %3=?")
                             .arg(db::books::table, db::books::remembered_login, db::books::book),
                         {book});
}

Login::Login() {
    controls.recovery_questions = {kChooseQuestionText};
    controls.recovery_question = kChooseQuestionText;
    log_out_of_book();  // the login window works at the door
    start_up();         // tells at once when the data file does not open
}

void Login::start_up() {
    controls.store = store_label();
    const StartupResult r = run_startup(store_);
    app_state().store_open = r.store_open;
    controls.books = r.books;
    // A book that is its own role on a server logs in with its password every time.
    bool possible = true;
    if (r.store_open) (void)remembered_logins_possible(store_, possible);  // read failed: kept
    controls.remember_possible = possible;
    controls.remember_note =
        possible ? QString()
                 : QStringLiteral("服务器上的帐本每次登录都由服务器核对帐本密码，不能记住密码");
    controls.login_book.clear();
    controls.delete_book.clear();
    // The first book is chosen, so a household with one book only types its password.
    if (!controls.books.isEmpty()) choose_book(controls.books.first());
}

// The book's row as the login reads it.
struct Login::BookRow {
    // store_password and remember_login update the row by this id, not by the book's name.
    qint64 id = 0;
    // Either a salted hash or the digest of an older file.
    QString password;
    // The hash of the token, not the token; empty when no login is remembered.
    QString remembered_login;
    QString granted_by;
    QString viewing;
};

// Keeps "no such book" apart from a failed query: the first leaves `row` empty with a good status,
// the second returns the error. Should a name occur twice, the row with the lowest id is read.
Result Login::read_book_row(const QString& book, std::optional<BookRow>& row) {
    namespace b = db::books;
    static const QString sql =
        QStringLiteral("select %1,%2,%3,%4,%5 from %6 where %7=? order by %1")
            .arg(b::id, b::password, b::remembered_login, b::granted_by, b::viewing, b::table,
                 b::book);
    row.reset();
    Query q(store_, sql, {book});
    if (q.next()) row = BookRow{q.integer(0), q.text(1), q.text(2), q.text(3), q.text(4)};
    return q.status();
}

// Lets typed_ choose the comparison. Typed text goes only through the password check, so a token
// or digest entered by hand is not accepted as a remembered login. store_anew can become true only
// for typed text, since only then is the password itself at hand to be hashed again.
bool Login::password_box_opens(const BookRow& row, bool& store_anew) const {
    store_anew = false;
    const QString& box = controls.login_password;
    if (typed_) {
        const PasswordCheck check = check_book_password(box, row.password);
        store_anew = check == PasswordCheck::RightButOld;
        return check != PasswordCheck::Wrong;
    }
    // The box holds what the remembered-password file gave: a token, or an older file's digest
    // of the password, which logs in once more while the book still has that digest.
    if (is_remembered_token(box))
        return !row.remembered_login.isEmpty() &&
               remembered_login_hash(box) == row.remembered_login;
    // A remembered digest stops working once the password is stored as a salted hash, because
    // row.password then no longer has the digest's shape.
    return !box.isEmpty() && is_old_password_digest(row.password) &&
           box.compare(row.password, Qt::CaseInsensitive) == 0;
}

void Login::forget_remembered(const QString& book) {
    // Silent: an entry left behind no longer logs in (it failed, or its hash was revoked).
    (void)write_remembered_file(forget_remembered_book(read_remembered_file(), book));
}

// With an entry in the remembered-password file, the box gets that token or digest and the tick is
// set; without one both are cleared. Either way typed_ becomes false, so log_in treats the box as
// a remembered value until password_typed runs.
void Login::choose_book(const QString& book) {
    controls.login_book = book;
    if (const auto digest = remembered_digest(read_remembered_file(), book)) {
        controls.login_password = *digest;
        controls.remember = true;
    } else {
        controls.login_password.clear();
        controls.remember = false;
    }
    typed_ = false;
}

// One edit makes the whole box count as a password, even if part of a token is still in it. The
// tick goes too, so remembering has to be asked for again.
void Login::password_typed() {
    controls.remember = false;
    typed_ = true;
}

Result Login::remember_clicked() {
    // Ticked, the login that follows remembers the book; cleared, the book's remembered login
    // ends here, in the file and in the data file.
    const QString& book = controls.login_book;
    if (controls.remember || book.isEmpty()) return {};
    forget_remembered(book);
    if (!app_state().store_open) return {};
    // The user asked for it to end: a remembered login that still works must be said.
    return show_if_failed(revoke_remembered_logins(store_, book), kWriteFailedText);
}

Result Login::open_as_book(const QString& book, const QString& password) {
    if (Result r = take_awaited_first_login(book, password); !r) return r;
    bool refused = false;
    if (Result r = log_in_as_book(store_, book, password, refused); !r) {
        if (refused) return refuse(kWrongLoginText);
        show_store_failure(r);
        return r;
    }
    return {};
}

// A book copied to the server without a role: the password typed now gives its role the
// login, once the server found it matches the book's stored password.
Result Login::take_awaited_first_login(const QString& book, const QString& password) {
    if (!uses_server()) return {};
    log_out_of_book();
    FirstLogin first;
    Result r = store_.connect();
    if (r) r = read_first_login(store_, book, first);
    if (r && !first.awaited) return {};
    QString stored;
    if (r) r = stored_password_form(password, first.parameters, first.hash_chars, stored);
    int outcome = -1;
    if (r) r = take_first_login(store_, book, stored, password, outcome);
    if (!r) {
        show_store_failure(r);
        return r;
    }
    if (outcome < 0) return refuse(kWrongLoginText);
    if (outcome > 0) return refuse(kTooManyWrongPasswordsText.arg(outcome));
    return {};
}

void Login::back_at_door() {
    log_out_of_book();
    (void)store_.connect();  // a failure shows at the next step that reads
}

Result Login::log_in() {
    AppState& state = app_state();
    if (!state.store_open) return refuse(kDbOpenFailedText);
    const QString book = controls.login_book;
    if (book.isEmpty()) return refuse(kWrongLoginText);
    // Where books are roles, the server checks the password before any row is read.
    if (Result r = open_as_book(book, controls.login_password); !r) return r;
    std::optional<BookRow> row;
    if (Result r = read_book_row(book, row); !r) {
        back_at_door();
        show_store_failure(r);
        return r;
    }
    bool store_anew = false;
    if (!row || !password_box_opens(*row, store_anew)) {
        back_at_door();
        // What the file remembered for this book no longer logs in: it goes.
        if (!typed_ && !controls.login_password.isEmpty()) forget_remembered(book);
        return refuse(kWrongLoginText);
    }
    state.book_name = book;
    state.visible_books = visible_books_from(row->granted_by, row->viewing);
    // Neither must lock the owner out of the book: a failure is shown and the login goes on.
    const auto tell = [](const Result& r) {
        if (!r) show_failure(kWriteFailedText, r);
    };
    if (store_anew) tell(store_password(*row));
    if (controls.remember && controls.remember_possible) tell(remember_login(*row));
    tell(seed_gift_categories(book));
    return {};
}

// Hashes whatever the box holds, so the caller must first have checked that text as the book's
// password.
Result Login::store_password(const BookRow& row) {
    QString hash;
    if (Result r = hash_book_password(controls.login_password, hash); !r) return r;
    return store_.execute(QStringLiteral("update %1 set %2=? where %3=?")
                              .arg(db::books::table, db::books::password, db::books::id),
                          {hash, row.id});
}

// Makes a new token at each login with the tick set, also when a remembered one was just used. The
// row has room for one hash, so an earlier token kept in another copy of the remembered-password
// file stops working.
Result Login::remember_login(const BookRow& row) {
    const RememberedLogin login = new_remembered_login();
    // The hash is stored before the file is written: if this update fails, the file still holds
    // the old token, which matches the old hash.
    if (Result r =
            store_.execute(QStringLiteral("update %1 set %2=? where %3=?")
                               .arg(db::books::table, db::books::remembered_login, db::books::id),
                           {login.hash, row.id});
        !r)
        return r;
    const QString book = controls.login_book;
    controls.login_password = login.token;
    // The box now holds the token, so a second login from here must compare it as a remembered
    // value and not as a password.
    typed_ = false;
    // Silent: a login that cannot be remembered is typed next time.
    (void)write_remembered_file(remembered_entry(book, login.token) +
                                forget_remembered_book(read_remembered_file(), book));
    return {};
}

// Runs at each login and adds nothing when both categories are there; a book that has lost one
// gets it back.
Result Login::seed_gift_categories(const QString& book) {
    return in_transaction(store_, [&]() -> Result {
        return add_missing_categories(store_, book, gift_categories());
    });
}

Result Login::add_book() {
    const QString name = controls.add_name;
    if (controls.add_confirmation != controls.add_password)
        return refuse(QStringLiteral("确认密码错啦！"), kErrorTitle);
    if (name.isEmpty() || controls.add_confirmation.isEmpty())
        return refuse(QStringLiteral("请输入用户名和密码后再提交！"), kErrorTitle);
    if (const QString problem = name_problem(name); !problem.isEmpty())
        return refuse(problem, kErrorTitle);
    if (!app_state().store_open) return refuse(kDbOpenFailedText);
    QString hash;
    if (Result r = hash_book_password(controls.add_confirmation, hash); !r) {
        show_failure(kWriteFailedText, r);
        return r;
    }
    {
        QStringList names;
        if (Result r = read_book_names(store_, names); !r) {
            show_store_failure(r);
            return r;
        }
        for (const QString& other : names)
            if (same_book_name(other, name))
                return refuse(QStringLiteral("添加会员失败！该会员已存在！"), kErrorTitle);
    }
    // The book and its first categories come together.
    const Result added = add_book_row(
        store_, name, controls.add_confirmation, hash, [&](RecordStore& own) -> Result {
            if (!controls.add_common_categories) return {};
            return add_missing_categories(own, name, common_categories());
        });
    if (Result r = show_if_failed(added, kWriteFailedText); !r) return r;
    messenger().show(QStringLiteral("添加会员成功！"), QStringLiteral("恭喜"));
    start_up();
    return {};
}

Result Login::delete_book() {
    if (!app_state().store_open) return refuse(kDbOpenFailedText);
    const QString book = controls.delete_book;
    if (book.isEmpty()) return refuse(kWrongLoginText);
    if (Result r = open_as_book(book, controls.delete_password); !r) return r;
    std::optional<BookRow> row;
    if (Result r = read_book_row(book, row); !r) {
        back_at_door();
        show_store_failure(r);
        return r;
    }
    if (!row ||
        check_book_password(controls.delete_password, row->password) == PasswordCheck::Wrong) {
        back_at_door();
        return refuse(kWrongLoginText);
    }
    // The book goes whole: a later book of the same name must not inherit any of its rows,
    // nor the grants and views other books held for it.
    const Result done = delete_book_rows(store_, book, [&]() -> Result {
        struct Lists {
            qint64 id;
            QString gx, wk;
        };
        QList<Lists> rows;
        {
            Query q(store_, QStringLiteral("select %1, %2, %3 from %4")
                                .arg(db::books::id, db::books::granted_by, db::books::viewing,
                                     db::books::table));
            while (q.next()) rows.append({q.integer(0), q.text(1), q.text(2)});
            if (Result r = q.status(); !r) return r;
        }
        for (const Lists& other : rows) {
            const QString gx = remove_from_name_list(other.gx, book);
            const QString wk = remove_from_name_list(other.wk, book);
            if (gx == other.gx && wk == other.wk) continue;
            if (Result r = store_.execute(QStringLiteral("update %1 set %2=?, %3=? where %4=?")
                                              .arg(db::books::table, db::books::granted_by,
                                                   db::books::viewing, db::books::id),
                                          {gx, wk, other.id});
                !r)
                return r;
        }
        return {};
    });
    back_at_door();
    if (Result r = show_if_failed(done, kWriteFailedText); !r) return r;
    forget_remembered(book);
    messenger().show(QStringLiteral("删除成功！"));
    controls.delete_password.clear();
    start_up();
    return {};
}

void Login::recovery_name_left() {
    LoginControls& c = controls;
    if (!app_state().store_open || c.recovery_name.isEmpty()) {
        c.recovery_status.clear();
        return;
    }
    // A failed look-up is shown as an error, while an unknown name or a book without questions
    // only changes the text beside the box.
    const RecoveryQuestions q = look_up_recovery(store_, c.recovery_name);
    if (!q.result) {
        c.recovery_status.clear();
        show_store_failure(q.result);
        return;
    }
    if (!q.found) {
        c.recovery_status = QStringLiteral("(用户不存在或未设置密保)");
        return;
    }
    c.recovery_status = QStringLiteral("√");
    // Kept apart from the list shown, because check_recovery passes the first question along with
    // the chosen one.
    kept_question1_ = q.question1;
    c.recovery_questions = {q.question1, q.question2};
    c.recovery_question = q.question1;
}

Result Login::check_recovery() {
    LoginControls& c = controls;
    if (!app_state().store_open || c.recovery_name.isEmpty() || c.recovery_answer.isEmpty() ||
        c.recovery_question.isEmpty() || c.recovery_question == kChooseQuestionText) {
        c.recovery_status.clear();
        return Result::failure(QStringLiteral("用户名、问题和答案还没有填完"));
    }
    RecoveryCheck check;
    if (Result r = check_recovery_answer(store_, c.recovery_name, c.recovery_question,
                                         kept_question1_, c.recovery_answer, clock_now(), check);
        !r) {
        show_store_failure(r);
        return r;
    }
    if (check.wait_seconds > 0)
        return refuse(
            QStringLiteral("回答错误的次数太多，请 %1 秒后再试。").arg(check.wait_seconds),
            kErrorTitle);
    if (!check.right)
        return refuse(QStringLiteral("验证失败！请输入正确的验证问答！"), kErrorTitle);
    messenger().show(QStringLiteral("验证成功！请修改新的密码！"), QStringLiteral("恭喜"));
    app_state().book_name = c.recovery_name;
    return {};
}

}  // namespace tw

#include "books/login.h"

#include "books/app_state.h"
#include "books/name_list.h"
#include "books/password_protection.h"
#include "books/remembered_passwords.h"
#include "books/sharing.h"
#include "store/messenger.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/startup.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

const QString kWrongLoginText = QStringLiteral("用户名或密码错误");
const QString kWriteFailedText = QStringLiteral("保存失败，数据没有写入！");

// Why a new book's name cannot be kept, or empty when it can.
QString name_problem(const QString& name) {
    if (name.contains(kNameSeparator) || name.contains(QStringLiteral("；；；")))
        return QStringLiteral("帐本名称不能含有“|||”或“；；；”，请换一个名称！");
    if (!fits_gbk(name)) return QStringLiteral("帐本名称含有本程序无法保存的字符，请换一个名称！");
    return {};
}

}  // namespace

Login::Login() {
    controls.recovery_questions = {kChooseQuestionText};
    controls.recovery_question = kChooseQuestionText;
    start_up();  // tells at once when the data file does not open
}

void Login::start_up() {
    const StartupResult r = run_startup(store_);
    app_state().store_open = r.store_open;
    controls.books = r.books;
    controls.login_book.clear();
    controls.delete_book.clear();
    // The first book is chosen, so a household with one book only types its password.
    if (!controls.books.isEmpty()) choose_book(controls.books.first());
}

QString Login::login_digest() const {
    return typed_ ? password_digest(controls.login_password) : controls.login_password;
}

void Login::choose_book(const QString& book) {
    controls.login_book = book;
    remembered_ = read_remembered_file();
    if (const auto digest = remembered_digest(*remembered_, book)) {
        controls.login_password = *digest;
        controls.remember = true;
    } else {
        controls.login_password.clear();
        controls.remember = false;
    }
    typed_ = false;
}

void Login::password_typed() {
    controls.remember = false;
    typed_ = true;
}

void Login::remember_clicked() {
    const QString& book = controls.login_book;
    if (controls.remember) {
        remembered_ = read_remembered_file();
        if (book.isEmpty()) return;  // nothing to remember without a book
        const QString digest = login_digest();
        if (holds_remembered_entry(*remembered_, book, digest)) return;
        // Silent: a password that cannot be remembered is typed next time.
        (void)write_remembered_file(remembered_entry(book, digest) + *remembered_);
        return;
    }
    if (!remembered_) remembered_ = read_remembered_file();
    QString text =
        remove_remembered_entry(*remembered_, book, password_digest(controls.login_password));
    text = remove_remembered_entry(text, book, controls.login_password);
    remembered_ = text;
    (void)write_remembered_file(text);
}

Result Login::log_in() {
    AppState& state = app_state();
    if (!state.store_open) return refuse(kDbOpenFailedText);
    const QString book = controls.login_book;
    RecordSet rs;
    rs.bind(store_);
    if (Result r =
            rs.open(QStringLiteral("%1 where %2=? and %3=? order by %4")
                        .arg(db::books::table, db::books::book, db::books::password, db::books::id),
                    {book, login_digest()});
        !r) {
        show_store_failure(r);
        return r;
    }
    if (rs.eof()) {
        // Forget a password remembered for this failed attempt.
        if (remembered_) (void)write_remembered_file(*remembered_);
        return refuse(kWrongLoginText);
    }
    state.book_name = book;
    state.visible_books =
        visible_books_from(rs.text(db::books::granted_by), rs.text(db::books::viewing));
    rs.close();
    // Not being able to write the gift categories must not lock the owner out of the book:
    // the failure is shown and the login goes on.
    (void)show_if_failed(seed_gift_categories(book), kWriteFailedText);
    return {};
}

Result Login::seed_gift_categories(const QString& book) {
    const std::pair<QString, QString> gifts[] = {{QStringLiteral("收入"), QStringLiteral("收礼")},
                                                 {QStringLiteral("支出"), QStringLiteral("送礼")}};
    return in_transaction(store_, [&]() -> Result {
        for (const auto& [side, category] : gifts) {
            Query q(store_,
                    QStringLiteral("select count(*) from %1 where %2=? and %3=? and %4=?")
                        .arg(db::categories::table, db::categories::book, db::categories::side,
                             db::categories::category),
                    {book, side, category});
            if (!q.next()) return q.status();
            if (q.integer(0) > 0) continue;
            if (Result r = store_.execute(QStringLiteral("insert into %1 (%2,%3,%4) values (?,?,?)")
                                              .arg(db::categories::table, db::categories::book,
                                                   db::categories::side, db::categories::category),
                                          {book, side, category});
                !r)
                return r;
        }
        return {};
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
    {
        RecordSet rs;
        rs.bind(store_);
        if (Result r = rs.open(
                QStringLiteral("%1 where %2=?").arg(db::books::table, db::books::book), {name});
            !r) {
            show_store_failure(r);
            return r;
        }
        if (!rs.eof()) return refuse(QStringLiteral("添加会员失败！该会员已存在！"), kErrorTitle);
        rs.add_new();
        rs.write_text(db::books::book, name);
        rs.write_text(db::books::password, password_digest(controls.add_confirmation));
        if (Result r = show_if_failed(rs.update(), kWriteFailedText); !r) return r;
    }
    messenger().show(QStringLiteral("添加会员成功！"), QStringLiteral("恭喜"));
    start_up();
    return {};
}

Result Login::delete_book() {
    if (!app_state().store_open) return refuse(kDbOpenFailedText);
    const QString book = controls.delete_book;
    const QString digest = password_digest(controls.delete_password);
    {
        RecordSet rs;
        rs.bind(store_);
        if (Result r = rs.open(QStringLiteral("%1 where %2=? and %3=?")
                                   .arg(db::books::table, db::books::book, db::books::password),
                               {book, digest});
            !r) {
            show_store_failure(r);
            return r;
        }
        if (rs.eof()) return refuse(kWrongLoginText);
    }
    // The book goes whole: a later book of the same name must not inherit any of its rows,
    // nor the grants and views other books held for it.
    const Result done = in_transaction(store_, [&]() -> Result {
        if (Result r = store_.execute(
                QStringLiteral("delete from %1 where %2=?").arg(db::books::table, db::books::book),
                {book});
            !r)
            return r;
        for (const TableInfo& table : tables()) {
            bool exists = false;
            if (Result r = table_exists(store_, table.name, exists); !r) return r;
            if (!exists) continue;
            if (Result r = store_.execute(
                    QStringLiteral("delete from %1 where %2=?").arg(table.name, table.book_column),
                    {book});
                !r)
                return r;
        }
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
        for (const Lists& row : rows) {
            const QString gx = remove_from_name_list(row.gx, book);
            const QString wk = remove_from_name_list(row.wk, book);
            if (gx == row.gx && wk == row.wk) continue;
            if (Result r = store_.execute(QStringLiteral("update %1 set %2=?, %3=? where %4=?")
                                              .arg(db::books::table, db::books::granted_by,
                                                   db::books::viewing, db::books::id),
                                          {gx, wk, row.id});
                !r)
                return r;
        }
        return {};
    });
    if (Result r = show_if_failed(done, kWriteFailedText); !r) return r;
    remembered_ = remove_remembered_entry(read_remembered_file(), book, digest);
    (void)write_remembered_file(*remembered_);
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
    bool right = false;
    if (Result r = check_recovery_answer(store_, c.recovery_name, c.recovery_question,
                                         kept_question1_, c.recovery_answer, right);
        !r) {
        show_store_failure(r);
        return r;
    }
    if (!right) {
        return refuse(QStringLiteral("验证失败！请输入正确的验证问答！"), kErrorTitle);
    }
    messenger().show(QStringLiteral("验证成功！请修改新的密码！"), QStringLiteral("恭喜"));
    app_state().book_name = c.recovery_name;
    return {};
}

}  // namespace tw

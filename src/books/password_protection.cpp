#include "books/password_protection.h"

#include <algorithm>

#include "books/app_state.h"
#include "books/book_password.h"
#include "books/remembered_passwords.h"
#include "books/secret_answer.h"
#include "store/messenger.h"
#include "store/server_books.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

// Counted in UTF-16 units: 255 pass, 256 are refused.
constexpr int kTextLimit = 255;

namespace questions = db::security;

// The book's rows of the questions, first row first: "<table> where <condition> order by id".
QString questions_of(const QString& condition) {
    // All three values go into one arg call, so a percent sign inside the condition is not taken
    // for another place marker.
    return QStringLiteral("%1 where %2 order by %3")
        .arg(questions::table, condition, questions::id);
}

// The same for the book bound to its one "?".
const QString& questions_of_book() {
    static const QString sql = questions_of(QStringLiteral("%1=?").arg(questions::book));
    return sql;
}

const QString kSavedHint = QStringLiteral("已保存，不显示；修改时请重新输入");

QString too_long_text() { return QStringLiteral("内容太长：最多%1个字符。").arg(kTextLimit); }

// A write that failed: told with its cause.
Result write_failed(const QString& detail) {
    // Without a detail the message shows no cause, but the returned failure still carries a text.
    show_failure(QStringLiteral("保存失败，数据没有写入！"),
                 detail.isEmpty() ? Result() : Result::failure(detail));
    return Result::failure(detail.isEmpty() ? QStringLiteral("保存失败") : detail);
}

}  // namespace

QStringList preset_questions() {
    return {QStringLiteral("我是哪里人？"),         QStringLiteral("我是谁？"),
            QStringLiteral("我最喜欢的人是？"),     QStringLiteral("我最喜欢的文章是？"),
            QStringLiteral("我的爱人是？"),         QStringLiteral("我喜欢吃什么？"),
            QStringLiteral("Tallowick的作者是谁？")};
}

Result load_security_questions(SecurityQuestionForm& form) {
    form.saved = false;
    form.answer_hint.clear();
    RecordStore store;
    if (Result r = store.connect(); !r) {
        show_store_failure(r);
        return r;
    }
    RecordSet rs;
    rs.bind(store);
    const SqlCondition own = own_book_condition();
    if (Result r = rs.open(questions_of(own.sql), own.params); !r) {
        show_failure(QStringLiteral("密码问题读取失败！"), r);
        return r;
    }
    // No row and several rows are treated alike: the result is ok, saved stays false and the
    // question fields keep what they held.
    if (rs.record_count() != 1) return {};
    form.saved = true;
    form.question1 = rs.text(questions::question1);
    form.question2 = rs.text(questions::question2);
    form.answer1.clear();
    form.answer2.clear();
    form.answer_hint = kSavedHint;
    return {};
}

Result save_security_questions(const SecurityQuestionForm& form) {
    if (form.question1.isEmpty() || form.answer1.isEmpty() || form.question2.isEmpty() ||
        form.answer2.isEmpty())
        return refuse(QStringLiteral("问题和答案不能为空！"), QStringLiteral("错误！"));
    // The answers are hashed, so the store cannot see their length: refuse it here.
    if (form.answer1.size() > kTextLimit || form.answer2.size() > kTextLimit)
        return refuse(too_long_text(), kErrorTitle);
    RecordStore store;
    if (Result r = store.connect(); !r) {
        show_store_failure(r);
        return r;
    }
    QString hash1, hash2;
    bool by_server = false;
    if (Result r = books_have_roles(store, by_server); !r) return write_failed(r.error());
    if (by_server) {
        // The server checks the answers: it keeps its own hash of each answer's proof.
        const QString& book = app_state().book_name;
        for (auto [answer, hash] : {std::pair{&form.answer1, &hash1}, {&form.answer2, &hash2}}) {
            QString proof;
            if (Result r = answer_proof(book, *answer, proof); !r) return write_failed(r.error());
            if (Result r = server_answer_hash(store, proof, *hash); !r)
                return write_failed(r.error());
        }
    } else {
        if (Result r = hash_answer(form.answer1, hash1); !r) return write_failed(r.error());
        if (Result r = hash_answer(form.answer2, hash2); !r) return write_failed(r.error());
    }
    RecordSet rs;
    rs.bind(store);
    const SqlCondition own = own_book_condition();
    if (Result r = rs.open(questions_of(own.sql), own.params); !r) return write_failed(r.error());
    if (rs.eof()) rs.add_new();
    rs.write_text(questions::question1, form.question1);
    rs.write_text(questions::answer1, hash1);
    rs.write_text(questions::question2, form.question2);
    rs.write_text(questions::answer2, hash2);
    rs.write_text(questions::book, app_state().book_name);
    if (Result r = rs.update(); !r) return write_failed(r.error());
    rs.close();
    messenger().show(QStringLiteral("密码提示问题设置成功！"), QStringLiteral("恭喜"));
    return {};
}

Result change_password(const ChangePasswordForm& form) {
    if (form.confirmation != form.password) return refuse(QStringLiteral("两次输入的密码不同！"));
    if (form.password.isEmpty()) return refuse(QStringLiteral("请输入新的密码！"));
    RecordStore store;
    if (Result r = store.connect(); !r) {
        show_store_failure(r);
        return r;
    }
    QString hash;
    if (Result r = hash_book_password(form.confirmation, hash); !r) return write_failed(r.error());
    AppState& state = app_state();
    if (!state.recovery_proof.isEmpty()) {
        // After a recovery checked by the server: it sets the password, checking again.
        int outcome = -1;
        const Result r =
            server_recovery_check(store, state.book_name, state.recovery_question,
                                  state.recovery_proof, form.confirmation, hash, outcome);
        if (!r) return write_failed(r.error());
        if (outcome != 0) return write_failed(QStringLiteral("密码问题的验证已失效，请重新验证。"));
        state.recovery_proof.clear();
        state.recovery_question = 0;
        (void)write_remembered_file(  // silent: the entry's hash was cleared by the server
            forget_remembered_book(read_remembered_file(), state.book_name));
        messenger().show(QStringLiteral("密码修改成功！"), QStringLiteral("恭喜"));
        return {};
    }
    // A new password ends every remembered login of the book; where the book is a server's
    // role, the role's password changes with its row or not at all.
    const SqlCondition own = own_book_condition();
    const QString& book = app_state().book_name;
    const Result changed = in_transaction(store, [&]() -> Result {
        if (Result r = store.execute(QStringLiteral("update %1 set %2=?, %3='' where %4")
                                         .arg(db::books::table, db::books::password,
                                              db::books::remembered_login, own.sql),
                                     QVariantList{hash} + own.params);
            !r)
            return r;
        if (store.changes() == 0)
            return Result::failure(QStringLiteral("帐本“%1”不存在。").arg(book));
        return set_book_role_password(store, book, form.confirmation);
    });
    if (!changed) return write_failed(changed.error());
    keep_book_password(form.confirmation);
    // Silent: an entry left behind no longer logs in, its hash was cleared above.
    (void)write_remembered_file(
        forget_remembered_book(read_remembered_file(), app_state().book_name));
    messenger().show(QStringLiteral("密码修改成功！"), QStringLiteral("恭喜"));
    return {};
}

RecoveryQuestions look_up_recovery(RecordStore& store, const QString& book) {
    RecoveryQuestions out;
    bool by_server = false;
    out.result = books_have_roles(store, by_server);
    if (!out.result) return out;
    if (by_server) {
        out.result =
            server_recovery_questions(store, book, out.found, out.question1, out.question2);
        return out;
    }
    RecordSet rs;
    rs.bind(store);
    out.result = rs.open(questions_of_book(), {book});
    if (!out.result || rs.eof()) return out;
    out.found = true;
    out.question1 = rs.text(questions::question1);
    out.question2 = rs.text(questions::question2);
    return out;
}

Result check_recovery_answer(RecordStore& store, const QString& book, const QString& question,
                             const QString& kept_question1, const QString& answer,
                             const QDateTime& now, RecoveryCheck& check) {
    namespace b = db::books;
    static const QString tries_sql =
        QStringLiteral("select %1,%2 from %3 where %4=? order by %5")
            .arg(b::recovery_failures, b::recovery_wait_until, b::table, b::book, b::id);
    static const QString count_sql =
        QStringLiteral("update %1 set %2=?,%3=? where %4=?")
            .arg(b::table, b::recovery_failures, b::recovery_wait_until, b::book);
    check = {};
    bool by_server = false;
    if (Result r = books_have_roles(store, by_server); !r) return r;
    if (by_server) {
        // The server counts the tries and keeps the wait, on its own clock.
        QString proof;
        if (Result r = answer_proof(book, answer, proof); !r) return r;
        const int question_number = question == kept_question1 ? 1 : 2;
        int outcome = -1;
        if (Result r = server_recovery_check(store, book, question_number, proof, {}, {}, outcome);
            !r)
            return r;
        check.right = outcome == 0;
        check.wait_seconds = std::max(0, outcome);
        if (check.right) {
            app_state().recovery_question = question_number;
            app_state().recovery_proof = proof;
        }
        return {};
    }
    int failures = 0;
    {
        Query q(store, tries_sql, {book});
        if (q.next()) {
            failures = int(q.integer(0));
            const QDateTime until = parse_stored_time(q.text(1));
            if (until.isValid() && until > now) {
                check.wait_seconds = int(std::max<qint64>(1, now.secsTo(until)));
                return {};
            }
        }
        if (Result r = q.status(); !r) return r;
    }
    RecordSet rs;
    rs.bind(store);
    if (Result r = rs.open(questions_of_book(), {book}); !r) return r;
    if (!rs.eof())
        check.right = answer_matches(
            answer, rs.text(question == kept_question1 ? questions::answer1 : questions::answer2));
    rs.close();
    failures = check.right ? 0 : failures + 1;
    const QString until = failures >= kFreeRecoveryTries
                              ? stored_time_text(now.addSecs(kRecoveryWaitSeconds))
                              : QString();
    return store.execute(count_sql, {failures, until, book});
}

}  // namespace tw

#include "books/password_protection.h"

#include "books/app_state.h"
#include "books/secret_answer.h"
#include "store/messenger.h"
#include "store/text.h"

namespace tw {
namespace {

constexpr int kTextLimit = 255;

QString too_long_text() { return QStringLiteral("内容太长：最多%1个字符。").arg(kTextLimit); }

}  // namespace

QStringList preset_questions() {
    return {QStringLiteral("我是哪里人？"),         QStringLiteral("我是谁？"),
            QStringLiteral("我最喜欢的人是？"),     QStringLiteral("我最喜欢的文章是？"),
            QStringLiteral("我的爱人是？"),         QStringLiteral("我喜欢吃什么？"),
            QStringLiteral("Tallowick的作者是谁？")};
}

void report_write_failure(const QString& detail) {
    QString text = QStringLiteral("保存失败，数据没有写入！");
    if (!detail.isEmpty()) text += u'\n' + detail;
    messenger().show(text, QStringLiteral("错误"));
}

SavedQuestions load_security_questions() {
    SavedQuestions out;
    RecordStore store;
    if (!store.connect()) return out;
    RecordSet rs;
    rs.bind(store);
    const SqlCondition own = own_book_condition();
    if (!rs.open("ff_quorvindel where " + own.sql + " order by id", own.params) ||
        rs.record_count() != 1)
        return out;
    out.found = true;
    out.question1 = rs.text("wt1");
    out.question2 = rs.text("wt2");
    return out;
}

bool save_security_questions(const QString& question1, const QString& answer1,
                             const QString& question2, const QString& answer2) {
    if (question1.isEmpty() || answer1.isEmpty() || question2.isEmpty() || answer2.isEmpty()) {
        messenger().show(QStringLiteral("问题和答案不能为空！"), QStringLiteral("错误！"));
        return false;
    }
    // The answers are hashed, so the store cannot see their length: refuse it here.
    if (answer1.size() > kTextLimit || answer2.size() > kTextLimit) {
        messenger().show(too_long_text(), QStringLiteral("错误"));
        return false;
    }
    RecordStore store;
    if (!store.connect()) {
        messenger().show(kDbErrorText);
        return false;
    }
    const QString hash1 = hash_answer(answer1);
    const QString hash2 = hash_answer(answer2);
    if (hash1.isEmpty() || hash2.isEmpty()) {
        report_write_failure({});
        return false;
    }
    RecordSet rs;
    rs.bind(store);
    const SqlCondition own = own_book_condition();
    if (!rs.open("ff_quorvindel where " + own.sql + " order by id", own.params)) {
        report_write_failure(rs.last_error());
        return false;
    }
    if (rs.eof()) rs.add_new();
    rs.write_text("wt1", question1);
    rs.write_text("da1", hash1);
    rs.write_text("wt2", question2);
    rs.write_text("da2", hash2);
    rs.write_text("name", app_state().book_name);
    if (!rs.update()) {
        report_write_failure(rs.last_error());
        return false;
    }
    rs.close();
    messenger().show(QStringLiteral("密码提示问题设置成功！"), QStringLiteral("恭喜"));
    return true;
}

bool change_password(const QString& password, const QString& confirmation) {
    if (confirmation != password) {
        messenger().show(QStringLiteral("两次输入的密码不同！"));
        return false;
    }
    if (password.isEmpty()) {
        messenger().show(QStringLiteral("请输入新的密码！"));
        return false;
    }
    RecordStore store;
    if (!store.connect()) {
        messenger().show(kDbErrorText);
        return false;
    }
    const SqlCondition own = own_book_condition();
    if (!store.execute("update cc_quorvindel set pass=? where " + own.sql,
                       QVariantList{password_digest(confirmation)} + own.params)) {
        report_write_failure(store.last_error());
        return false;
    }
    if (store.changes() == 0) {
        report_write_failure(QStringLiteral("帐本“%1”不存在。").arg(app_state().book_name));
        return false;
    }
    messenger().show(QStringLiteral("密码修改成功！"), QStringLiteral("恭喜"));
    return true;
}

RecoveryQuestions look_up_recovery(RecordStore& store, const QString& book) {
    RecoveryQuestions out;
    RecordSet rs;
    rs.bind(store);
    if (!rs.open("ff_quorvindel where name=? order by id", {book}) || rs.eof()) return out;
    out.found = true;
    out.question1 = rs.text("wt1");
    out.question2 = rs.text("wt2");
    return out;
}

bool answer_is_right(RecordStore& store, const QString& book, const QString& question,
                     const QString& kept_question1, const QString& answer) {
    RecordSet rs;
    rs.bind(store);
    if (!rs.open("ff_quorvindel where name=? order by id", {book}) || rs.eof()) return false;
    const QString column =
        question == kept_question1 ? QStringLiteral("da1") : QStringLiteral("da2");
    return answer_matches(answer, rs.text(column));
}

}  // namespace tw

#pragma once
// The login window's behaviour over the values of its controls: choosing a book, the
// remembered password, logging in, adding and deleting books and password recovery.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "store/record_store.h"

namespace tw {

/// The values of the login window's controls; the window copies them in and out.
struct LoginControls {
    /// Which store the books are in: "本机数据文件" or the server's host and database.
    QString store;
    QStringList books;  // both book lists, in table order
    // "登录帐本"
    QString login_book;  // empty: none chosen
    QString login_password;
    bool remember = false;
    /// Whether the remember box can be ticked here, and why not when it cannot.
    bool remember_possible = true;
    QString remember_note;
    // "添加帐本"
    QString add_name;
    QString add_password;
    QString add_confirmation;
    bool add_common_categories = true;  // "添加常用分类"
    // "删除帐本"
    QString delete_book;
    QString delete_password;
    // "取回密码"
    QString recovery_name;
    QStringList recovery_questions;  // the question list's items
    QString recovery_question;       // its current text
    QString recovery_answer;
    QString recovery_status;
};

inline const QString kChooseQuestionText = QStringLiteral("问题选择");

/// Adds the columns the login keeps beside a book's password (the remembered login, the
/// recovery wait). Repeating it is harmless.
Result step_login_columns();
/// Ends every remembered login of the book.
Result revoke_remembered_logins(RecordStore& store, const QString& book);

class Login {
  public:
    /// Runs the start-up sequence and fills both book lists.
    Login();
    Login(const Login&) = delete;
    Login& operator=(const Login&) = delete;

    LoginControls controls;

    /// The start-up sequence again (after adding or deleting a book); refills the lists.
    void start_up();

    /// A book chosen in the login list: fills the password box from the remembered file.
    void choose_book(const QString& book);
    /// The user changed the login password box's text.
    void password_typed();
    /// The remember box was clicked; `controls.remember` holds its new state. Ticked, the next
    /// login remembers the book; cleared, the book's remembered login ends (a failure to end
    /// it in the data file is shown and returned).
    Result remember_clicked();
    /// "登录": ok when logged in (AppState filled, gift categories seeded). Every refusal and
    /// failure is shown; the failure carries what the user was told.
    Result log_in();
    /// "添加": ok when the book was added; otherwise the user was told why.
    Result add_book();
    /// "确定删除": ok when the book was deleted whole; otherwise the user was told why and
    /// nothing changed.
    Result delete_book();
    /// Leaving the recovery tab's user name box.
    void recovery_name_left();
    /// Recovery "确定": true when the answer was right and the password may be changed.
    Result check_recovery();

    bool typed_password() const { return typed_; }

  private:
    struct BookRow;
    /// Logs `store_` in as the book where books are roles (the server checks the password);
    /// a refusal or failure is shown.
    Result open_as_book(const QString& book, const QString& password);
    Result take_awaited_first_login(const QString& book, const QString& password);
    /// The door login again, after a book's login that went no further.
    void back_at_door();
    Result read_book_row(const QString& book, std::optional<BookRow>& row);
    /// Whether the password box logs in to the book; `store_anew` when the book still has an
    /// older file's digest of the typed password.
    bool password_box_opens(const BookRow& row, bool& store_anew) const;
    Result store_password(const BookRow& row);
    /// A new token for the book: its hash in the data file, the token in the remembered file.
    Result remember_login(const BookRow& row);
    void forget_remembered(const QString& book);
    Result seed_gift_categories(const QString& book);

    RecordStore store_;
    bool typed_ = false;
    QString kept_question1_;
};

}  // namespace tw

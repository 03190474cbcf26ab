#include "books/login_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <type_traits>

#include "books/change_password_window.h"

namespace tw {
namespace {

constexpr int kTextLimit = 255;

QLineEdit* line_edit(QWidget* parent, const QString& caption, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(caption);
    edit->setMaxLength(kTextLimit);
    return edit;
}

// mask: the character shown for each typed one ('*' or 'X').
QLineEdit* password_edit(QWidget* parent, const QString& caption, const QString& name, char mask) {
    auto* edit = line_edit(parent, caption, name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: %1").arg(int(mask)));
    return edit;
}

QComboBox* book_list(QWidget* parent, const QString& caption, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setAccessibleName(caption);
    box->setMinimumContentsLength(12);
    return box;
}

QPushButton* button(QWidget* parent, const QString& text, const QString& name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAccessibleName(text);
    b->setAutoDefault(true);
    return b;
}

QWidget* tab_page(QWidget* page, QFormLayout* form, QWidget* action, QWidget* note = nullptr) {
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    if (note) layout->addWidget(note);
    layout->addStretch();
    layout->addWidget(action, 0, Qt::AlignRight);
    return page;
}

// Only real changes, so the cursor stays where the user is typing.
void set_text(QLineEdit* edit, const QString& text) {
    if (edit->text() != text) edit->setText(text);
}

void set_items(QComboBox* box, const QStringList& items, const QString& current) {
    QStringList now;
    for (int i = 0; i < box->count(); ++i) now << box->itemText(i);
    if (now != items) {
        box->clear();
        box->addItems(items);
    }
    box->setCurrentIndex(current.isEmpty() ? -1 : items.indexOf(current));
}

}  // namespace

LoginWindow::LoginWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Tallowick V3.1"));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->addTab(build_login_tab(), QStringLiteral("登录帐本"));
    tabs_->addTab(build_add_tab(), QStringLiteral("添加帐本"));
    tabs_->addTab(build_delete_tab(), QStringLiteral("删除帐本"));
    tabs_->addTab(build_recovery_tab(), QStringLiteral("取回密码"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    push();
    resize(400, 250);
    login_books_->setFocus();
}

template <typename F>
auto LoginWindow::run(F operation) {
    pull();
    if constexpr (std::is_void_v<decltype(operation())>) {
        operation();
        push();
    } else {
        auto result = operation();
        push();
        return result;
    }
}

QWidget* LoginWindow::build_login_tab() {
    auto* page = new QWidget;
    auto* form = new QFormLayout;
    login_books_ = book_list(page, QStringLiteral("用户名："), QStringLiteral("login_books"));
    login_password_ =
        password_edit(page, QStringLiteral("密  码："), QStringLiteral("login_password"), '*');
    remember_ = new QCheckBox(QStringLiteral("记住密码"), page);
    remember_->setObjectName(QStringLiteral("remember"));
    remember_->setAccessibleName(QStringLiteral("记住密码"));
    form->addRow(QStringLiteral("用户名："), login_books_);
    form->addRow(QStringLiteral("密  码："), login_password_);
    form->addRow(QString(), remember_);
    auto* log_in = button(page, QStringLiteral("登录"), QStringLiteral("log_in"));

    connect(login_books_, &QComboBox::activated, this,
            [this] { run([this] { login_.choose_book(login_books_->currentText()); }); });
    connect(login_password_, &QLineEdit::textEdited, this,
            [this] { run([this] { login_.password_typed(); }); });
    connect(remember_, &QCheckBox::clicked, this,
            [this] { run([this] { login_.remember_clicked(); }); });
    auto do_log_in = [this] {
        if (run([this] { return login_.log_in(); })) emit logged_in();
    };
    connect(log_in, &QPushButton::clicked, this, do_log_in);
    connect(login_password_, &QLineEdit::returnPressed, this, do_log_in);
    return tab_page(page, form, log_in);
}

QWidget* LoginWindow::build_add_tab() {
    auto* page = new QWidget;
    auto* form = new QFormLayout;
    add_name_ = line_edit(page, QStringLiteral("用户名："), QStringLiteral("add_name"));
    add_password_ =
        password_edit(page, QStringLiteral("密  码："), QStringLiteral("add_password"), '*');
    add_confirmation_ =
        password_edit(page, QStringLiteral("确认密码："), QStringLiteral("add_confirmation"), '*');
    form->addRow(QStringLiteral("用户名："), add_name_);
    form->addRow(QStringLiteral("密  码："), add_password_);
    form->addRow(QStringLiteral("确认密码："), add_confirmation_);
    auto* add = button(page, QStringLiteral("添加"), QStringLiteral("add"));
    auto do_add = [this] { run([this] { (void)login_.add_book(); }); };
    connect(add, &QPushButton::clicked, this, do_add);
    connect(add_confirmation_, &QLineEdit::returnPressed, this, do_add);
    return tab_page(page, form, add);
}

QWidget* LoginWindow::build_delete_tab() {
    auto* page = new QWidget;
    auto* form = new QFormLayout;
    delete_books_ = book_list(page, QStringLiteral("用户名："), QStringLiteral("delete_books"));
    delete_password_ =
        password_edit(page, QStringLiteral("密码："), QStringLiteral("delete_password"), 'X');
    form->addRow(QStringLiteral("用户名："), delete_books_);
    form->addRow(QStringLiteral("密码："), delete_password_);
    auto* note = new QLabel(
        QStringLiteral("    注意：帐本删除后将不能再恢复，请慎重！删除时需要输入被删除的帐本密码"
                       "才可以。"),
        page);
    note->setObjectName(QStringLiteral("delete_note"));
    note->setWordWrap(true);
    auto* remove = button(page, QStringLiteral("确定删除"), QStringLiteral("delete"));
    auto do_delete = [this] { run([this] { (void)login_.delete_book(); }); };
    connect(remove, &QPushButton::clicked, this, do_delete);
    connect(delete_password_, &QLineEdit::returnPressed, this, do_delete);
    return tab_page(page, form, remove, note);
}

QWidget* LoginWindow::build_recovery_tab() {
    auto* page = new QWidget;
    auto* form = new QFormLayout;
    recovery_name_ = line_edit(page, QStringLiteral("用户名："), QStringLiteral("recovery_name"));
    recovery_status_ = new QLabel(page);
    recovery_status_->setObjectName(QStringLiteral("recovery_status"));
    recovery_status_->setMinimumWidth(150);
    auto* name_row = new QHBoxLayout;
    name_row->addWidget(recovery_name_, 1);
    name_row->addWidget(recovery_status_);
    recovery_questions_ =
        book_list(page, QStringLiteral("密码问题："), QStringLiteral("recovery_questions"));
    recovery_answer_ = line_edit(page, QStringLiteral("答案："), QStringLiteral("recovery_answer"));
    auto* name_label = new QLabel(QStringLiteral("用户名："), page);
    name_label->setBuddy(recovery_name_);
    form->addRow(name_label, name_row);
    form->addRow(QStringLiteral("密码问题："), recovery_questions_);
    form->addRow(QStringLiteral("答案："), recovery_answer_);
    auto* confirm = button(page, QStringLiteral("确定"), QStringLiteral("recovery_confirm"));

    connect(recovery_name_, &QLineEdit::editingFinished, this,
            [this] { run([this] { login_.recovery_name_left(); }); });
    auto do_check = [this] {
        if (!run([this] { return login_.check_recovery(); })) return;
        ChangePasswordWindow change(this);
        change.exec();
    };
    connect(confirm, &QPushButton::clicked, this, do_check);
    connect(recovery_answer_, &QLineEdit::returnPressed, this, do_check);
    return tab_page(page, form, confirm);
}

void LoginWindow::pull() {
    LoginControls& c = login_.controls;
    c.login_book = login_books_->currentText();
    c.login_password = login_password_->text();
    c.remember = remember_->isChecked();
    c.add_name = add_name_->text();
    c.add_password = add_password_->text();
    c.add_confirmation = add_confirmation_->text();
    c.delete_book = delete_books_->currentText();
    c.delete_password = delete_password_->text();
    c.recovery_name = recovery_name_->text();
    c.recovery_question = recovery_questions_->currentText();
    c.recovery_answer = recovery_answer_->text();
}

void LoginWindow::push() {
    const LoginControls& c = login_.controls;
    const QList<QWidget*> all = findChildren<QWidget*>();
    for (QWidget* w : all) w->blockSignals(true);
    set_items(login_books_, c.books, c.login_book);
    set_text(login_password_, c.login_password);
    remember_->setChecked(c.remember);
    set_text(add_name_, c.add_name);
    set_text(add_password_, c.add_password);
    set_text(add_confirmation_, c.add_confirmation);
    set_items(delete_books_, c.books, c.delete_book);
    set_text(delete_password_, c.delete_password);
    set_text(recovery_name_, c.recovery_name);
    recovery_status_->setText(c.recovery_status);
    set_items(recovery_questions_, c.recovery_questions, c.recovery_question);
    set_text(recovery_answer_, c.recovery_answer);
    for (QWidget* w : all) w->blockSignals(false);
}

}  // namespace tw

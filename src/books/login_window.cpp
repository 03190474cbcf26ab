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

#include "books/change_password_window.h"
#include "ui/controls.h"

namespace tw {
namespace {

// These values are both the insertTab positions and the index for setCurrentIndex, so their order
// must stay the order in which the constructor inserts the tabs.
enum Tab { kLoginTab, kAddTab, kDeleteTab, kRecoveryTab };

// Also used for the recovery questions. The minimum of 12 characters keeps a list usable in width
// while it has no items.
QComboBox* book_list(QWidget* parent, const QString& caption, const QString& name) {
    QComboBox* box = ui::combo_box(parent, caption, name);
    box->setMinimumContentsLength(12);
    return box;
}

// The stretch takes the spare height, so the form stays at the top and the button at the lower
// right. The layout is installed on the page, which makes the page the parent of the widgets
// placed in it.
QWidget* tab_page(QWidget* page, QFormLayout* form, QWidget* action, QWidget* note = nullptr) {
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(form);
    if (note) layout->addWidget(note);
    layout->addStretch();
    layout->addWidget(action, 0, Qt::AlignRight);
    return page;
}

}  // namespace

LoginWindow::LoginWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Tallowick V3.1"));
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabs"));
    tabs_->insertTab(kLoginTab, build_login_tab(), QStringLiteral("登录帐本"));
    tabs_->insertTab(kAddTab, build_add_tab(), QStringLiteral("添加帐本"));
    tabs_->insertTab(kDeleteTab, build_delete_tab(), QStringLiteral("删除帐本"));
    tabs_->insertTab(kRecoveryTab, build_recovery_tab(), QStringLiteral("取回密码"));
    // Which store the books are in, read out as the window's first line.
    store_ = ui::live_label(QStringLiteral("store"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(store_);
    layout->addWidget(tabs_);
    copy_in();
    resize(400, 250);
    // On a first start there is no book to log in to: the window opens where one is added.
    if (login_.controls.books.isEmpty()) {
        tabs_->setCurrentIndex(kAddTab);
        add_name_->setFocus();
    } else {
        // A book is already chosen: the password is what comes next, so Enter logs in.
        login_password_->setFocus();
    }
}

QWidget* LoginWindow::build_login_tab() {
    auto* page = new QWidget;
    auto* form = new QFormLayout;
    login_books_ = book_list(page, QStringLiteral("用户名："), QStringLiteral("login_books"));
    login_password_ =
        ui::password_edit(page, QStringLiteral("密码"), QStringLiteral("login_password"), '*');
    remember_ = ui::check_box(page, QStringLiteral("记住密码"), QStringLiteral("remember"));
    ui::add_row(form, QStringLiteral("用户名："), login_books_);
    ui::add_row(form, QStringLiteral("密  码："), login_password_);
    form->addRow(QString(), remember_);
    auto* log_in = ui::push_button(page, QStringLiteral("登录"), QStringLiteral("log_in"));

    // With the book chosen the password comes next, so Enter logs in.
    connect(login_books_, &QComboBox::activated, this, [this] {
        run([this] { login_.choose_book(login_books_->currentText()); });
        login_password_->setFocus();
        login_password_->selectAll();
    });
    connect(login_password_, &QLineEdit::textEdited, this,
            [this] { run([this] { login_.password_typed(); }); });
    connect(remember_, &QCheckBox::clicked, this,
            [this] { run([this] { return login_.remember_clicked(); }); });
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
    add_name_ = ui::line_edit(page, QStringLiteral("用户名"), QStringLiteral("add_name"));
    add_password_ =
        ui::password_edit(page, QStringLiteral("密码"), QStringLiteral("add_password"), '*');
    add_confirmation_ = ui::password_edit(page, QStringLiteral("确认密码"),
                                          QStringLiteral("add_confirmation"), '*');
    ui::add_row(form, QStringLiteral("用户名："), add_name_);
    ui::add_row(form, QStringLiteral("密  码："), add_password_);
    ui::add_row(form, QStringLiteral("确认密码："), add_confirmation_);
    common_categories_ = ui::check_box(page, QStringLiteral("添加常用分类"),
                                       QStringLiteral("add_common_categories"));
    form->addRow(QString(), common_categories_);
    auto* add = ui::push_button(page, QStringLiteral("添加"), QStringLiteral("add"));
    auto do_add = [this] { run([this] { return login_.add_book(); }); };
    connect(add, &QPushButton::clicked, this, do_add);
    connect(add_confirmation_, &QLineEdit::returnPressed, this, do_add);
    return tab_page(page, form, add);
}

QWidget* LoginWindow::build_delete_tab() {
    auto* page = new QWidget;
    auto* form = new QFormLayout;
    delete_books_ = book_list(page, QStringLiteral("用户名："), QStringLiteral("delete_books"));
    delete_password_ =
        ui::password_edit(page, QStringLiteral("密码"), QStringLiteral("delete_password"), 'X');
    ui::add_row(form, QStringLiteral("用户名："), delete_books_);
    ui::add_row(form, QStringLiteral("密码："), delete_password_);
    auto* note = new QLabel(
        QStringLiteral("    注意：帐本删除后将不能再恢复，请慎重！删除时需要输入被删除的帐本密码"
                       "才可以。"),
        page);
    note->setObjectName(QStringLiteral("delete_note"));
    note->setWordWrap(true);
    auto* remove = ui::push_button(page, QStringLiteral("确定删除"), QStringLiteral("delete"));
    auto do_delete = [this] { run([this] { return login_.delete_book(); }); };
    connect(remove, &QPushButton::clicked, this, do_delete);
    connect(delete_password_, &QLineEdit::returnPressed, this, do_delete);
    return tab_page(page, form, remove, note);
}

// The name row holds a layout with two widgets, the box and its status, so its caption is made by
// hand instead of through ui::add_row.
QWidget* LoginWindow::build_recovery_tab() {
    auto* page = new QWidget;
    auto* form = new QFormLayout;
    recovery_name_ = ui::line_edit(page, QStringLiteral("用户名"), QStringLiteral("recovery_name"));
    // Whether the name was found: read out as it changes.
    recovery_status_ = ui::live_label(QStringLiteral("recovery_status"), page);
    recovery_status_->setMinimumWidth(150);
    auto* name_row = new QHBoxLayout;
    name_row->addWidget(recovery_name_, 1);
    name_row->addWidget(recovery_status_);
    recovery_questions_ =
        book_list(page, QStringLiteral("密码问题："), QStringLiteral("recovery_questions"));
    recovery_answer_ =
        ui::line_edit(page, QStringLiteral("答案"), QStringLiteral("recovery_answer"));
    form->addRow(ui::caption(QStringLiteral("用户名："), recovery_name_, page), name_row);
    ui::add_row(form, QStringLiteral("密码问题："), recovery_questions_);
    ui::add_row(form, QStringLiteral("答案："), recovery_answer_);
    auto* confirm =
        ui::push_button(page, QStringLiteral("确定"), QStringLiteral("recovery_confirm"));

    // editingFinished comes when the box loses focus or Return is pressed in it, so the name is
    // looked up once it is entered and not at each letter.
    connect(recovery_name_, &QLineEdit::editingFinished, this,
            [this] { run([this] { login_.recovery_name_left(); }); });
    // A refused check ends here. Otherwise the dialog opens after copy_in is done and blocks until
    // it is closed. It is given no book name, and change_password works on the current book of
    // AppState, not on the name in this tab.
    auto do_check = [this] {
        if (!run([this] { return login_.check_recovery(); })) return;
        ChangePasswordWindow change(this);
        change.exec();
    };
    connect(confirm, &QPushButton::clicked, this, do_check);
    connect(recovery_answer_, &QLineEdit::returnPressed, this, do_check);
    return tab_page(page, form, confirm);
}

// Reads all tabs, not just the visible one, since copy_in later writes all of them back and a
// skipped box would lose what was typed. The book list, the question items and the recovery status
// are left out: they travel only from the core to the window.
void LoginWindow::copy_out() {
    LoginControls& c = login_.controls;
    c.login_book = login_books_->currentText();
    c.login_password = login_password_->text();
    c.remember = remember_->isChecked();
    c.add_name = add_name_->text();
    c.add_password = add_password_->text();
    c.add_confirmation = add_confirmation_->text();
    c.add_common_categories = common_categories_->isChecked();
    c.delete_book = delete_books_->currentText();
    c.delete_password = delete_password_->text();
    c.recovery_name = recovery_name_->text();
    c.recovery_question = recovery_questions_->currentText();
    c.recovery_answer = recovery_answer_->text();
}

void LoginWindow::copy_in() {
    const LoginControls& c = login_.controls;
    const QList<QWidget*> all = findChildren<QWidget*>();
    for (QWidget* w : all) w->blockSignals(true);
    ui::set_live_text(store_, QStringLiteral("数据存放在：") + c.store);
    ui::set_items(login_books_, c.books, c.login_book);
    ui::set_text(login_password_, c.login_password);
    remember_->setChecked(c.remember && c.remember_possible);
    // Disabled, it still tells a screen reader (and the mouse pointer) why.
    remember_->setEnabled(c.remember_possible);
    remember_->setToolTip(c.remember_note);
    remember_->setAccessibleDescription(c.remember_note);
    ui::set_text(add_name_, c.add_name);
    ui::set_text(add_password_, c.add_password);
    ui::set_text(add_confirmation_, c.add_confirmation);
    common_categories_->setChecked(c.add_common_categories);
    ui::set_items(delete_books_, c.books, c.delete_book);
    ui::set_text(delete_password_, c.delete_password);
    ui::set_text(recovery_name_, c.recovery_name);
    ui::set_live_text(recovery_status_, c.recovery_status);
    ui::set_items(recovery_questions_, c.recovery_questions, c.recovery_question);
    ui::set_text(recovery_answer_, c.recovery_answer);
    for (QWidget* w : all) w->blockSignals(false);
}

}  // namespace tw

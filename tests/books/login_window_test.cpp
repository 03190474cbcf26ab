/*
 * Drives the login window through its own widgets, looked up by object name, and reads the outcome
 * from the controls, the recorded messages and the shared app state. A test sets up its temporary
 * home and recording messenger before the window, because constructing the window already reads
 * the books and can report an error. Books that must exist beforehand are added through the Login
 * core, which shares the same store but needs no window. The core also serves to leave a
 * remembered login behind and to prove that a changed password really works.
 */
#include "books/login_window.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include "books/app_state.h"
#include "books/book_categories.h"
#include "books/login.h"
#include "books/password_protection.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/store_choice.h"
#include "store/text.h"
#include "temp_home.h"
#include "ui/controls.h"
#include "window_test_support.h"

using namespace tw;

// Qt Test runs each private slot as a test of its own; add_books() sits outside the slots section
// so that it is not run as one.
class LoginWindowTest : public QObject {
    Q_OBJECT

  private:
    // Adds two books that share the password "pw". A failed QVERIFY in here records the failure
    // and returns from this helper, not from the test that called it.
    static void add_books() {
        Login core;
        for (const char* book : {"家庭", "Bob"}) {
            core.controls.add_name = book;
            // Both boxes are filled again for each book, so the second add does not depend on what
            // add_book() leaves in them.
            core.controls.add_password = core.controls.add_confirmation = "pw";
            QVERIFY(core.add_book());
        }
    }

  private slots:
    void has_the_four_tabs_and_masked_password_boxes() {
        test::TempHome home;
        test::RecordingMessenger messages;
        LoginWindow w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Tallowick V3.1"));
        auto* tabs = test::control<QTabWidget>(w, "tabs");
        QStringList titles;
        for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
        QCOMPARE(titles, QStringList({"登录帐本", "添加帐本", "删除帐本", "取回密码"}));
        for (const char* name :
             {"login_password", "add_password", "add_confirmation", "delete_password"})
            QCOMPARE(test::control<QLineEdit>(w, name)->echoMode(), QLineEdit::Password);
        // findChildren() searches the whole widget tree, so the controls on all four tabs are
        // covered, and one added later is checked without touching this test.
        for (QWidget* control : w.findChildren<QWidget*>()) {
            // QAbstractButton takes in push buttons and check boxes alike; plain containers and
            // labels are passed over.
            if (qobject_cast<QLineEdit*>(control) || qobject_cast<QComboBox*>(control) ||
                qobject_cast<QAbstractButton*>(control)) {
                // The combo box is visited as a control in its own right, so its inner editor
                // needs no separate spoken name.
                if (control->parentWidget() && qobject_cast<QComboBox*>(control->parentWidget()))
                    continue;  // the line edit inside a combo box
                // What a screen reader says for it: its caption or its own text.
                QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(control);
                // The object name goes into the failure text, since the loop alone would not tell
                // which control is silent.
                QVERIFY2(spoken && !spoken->text(QAccessible::Name).isEmpty(),
                         qPrintable(control->objectName()));
            }
        }
        QCOMPARE(test::control<QComboBox>(w, "recovery_questions")->currentText(),
                 QStringLiteral("问题选择"));
        QCOMPARE(test::control<QLabel>(w, "store")->text(),
                 QStringLiteral("数据存放在：本机数据文件"));
        QVERIFY(messages.shown.empty());
    }

    // The store the user chose, or nothing: a server out of reach is named, never replaced.
    void names_the_server_and_never_falls_back_to_a_file() {
        test::TempHome home;
        test::RecordingMessenger messages;
        // The choice has to be made before the window is constructed. A host that begins with a
        // slash is a socket folder to PostgreSQL, so a folder that does not exist fails without
        // needing a network or a server.
        choose_server(QStringLiteral("postgresql:///family?host=/nonexistent-socket-folder"));
        LoginWindow w;
        QCOMPARE(test::control<QLabel>(w, "store")->text(),
                 QStringLiteral(
                     "数据存放在：服务器 本机（/nonexistent-socket-folder） 上的数据库 family"));
        // One failed connection gives one message, although both the login list and the delete
        // list are filled from the store.
        QCOMPARE(int(messages.shown.size()), 1);
        QVERIFY(messages.shown[0].text.startsWith(QStringLiteral("无法连接服务器")));
        QVERIFY(test::control<QComboBox>(w, "login_books")->count() == 0);
        // An empty list would look the same with a fresh local file behind it, so the file itself
        // must be absent.
        QVERIFY(!QFileInfo::exists(data_file_path()));
        choose_server({});
    }

    // A newcomer is not left in front of an empty book list.
    void first_start_opens_on_adding_a_book() {
        test::TempHome home;
        test::RecordingMessenger messages;
        {
            // The inner scope destroys this window before the books are added, so the second
            // window starts from the changed store.
            LoginWindow first;
            auto* tabs = test::control<QTabWidget>(first, "tabs");
            QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("添加帐本"));
            // QWidget::focusWidget() also answers for a window that is not shown yet, which lets
            // the starting focus be checked before show().
            QCOMPARE(first.focusWidget(), test::control<QLineEdit>(first, "add_name"));
            first.show();
            // The application has a focus widget only while one of its windows is active. The keys
            // then go to that widget, not to a box looked up by name, so the text arriving in
            // "add_name" proves where the cursor was.
            QApplication::setActiveWindow(&first);
            QVERIFY(QApplication::focusWidget());
            QTest::keyClicks(QApplication::focusWidget(), "home");
            QCOMPARE(test::control<QLineEdit>(first, "add_name")->text(), QStringLiteral("home"));
        }
        add_books();
        // Adding books reports through the messenger too; clearing the list makes the last check
        // speak for the second window alone.
        messages.shown.clear();
        LoginWindow w;
        auto* tabs = test::control<QTabWidget>(w, "tabs");
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QStringLiteral("登录帐本"));
        QCOMPARE(w.focusWidget(), test::control<QLineEdit>(w, "login_password"));
        QVERIFY(messages.shown.empty());
    }

    void remembered_book_logs_in_with_enter() {
        test::TempHome home;
        test::RecordingMessenger messages;
        add_books();
        QString token;  // what an earlier login with the box ticked left in the file
        {
            Login core;
            core.choose_book("家庭");
            core.controls.login_password = "pw";
            core.password_typed();
            // Ticked after password_typed(), because typing a password clears the box.
            core.controls.remember = true;
            QVERIFY(core.log_in());
            // Read back after log_in() and not assumed to be the typed "pw": what the core leaves
            // in the box is what a new window has to show.
            token = core.controls.login_password;
            // The login above set the shared book name; emptied here, it can be set again only by
            // the window's own login.
            app_state().book_name.clear();
        }
        LoginWindow w;
        QSignalSpy spy(&w, &LoginWindow::logged_in);
        auto* books = test::control<QComboBox>(w, "login_books");
        auto* password = test::control<QLineEdit>(w, "login_password");
        auto* remember = test::control<QCheckBox>(w, "remember");
        QCOMPARE(books->count(), 2);
        // The first book comes chosen, its remembered login filled in.
        QCOMPARE(books->currentIndex(), 0);
        QCOMPARE(password->text(), token);
        QVERIFY(remember->isChecked());

        books->setCurrentIndex(0);
        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice by the user, so
        // the signal is sent by hand. Choosing the same book again must give the same filled
        // boxes.
        emit books->activated(0);
        QCOMPARE(password->text(), token);
        QVERIFY(remember->isChecked());

        // Typing replaces the remembered login and clears the box.
        password->clear();
        // Key events make a line edit emit textEdited, while setText() and clear() do not, so
        // typing is simulated key by key.
        QTest::keyClicks(password, "wrong");
        QVERIFY(!remember->isChecked());
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(spy.count(), 0);
        QCOMPARE(messages.last(), QStringLiteral("用户名或密码错误"));

        // Choosing the book again brings the remembered login back after the wrong attempt; Enter
        // then succeeds with nothing typed.
        emit books->activated(0);
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(app_state().book_name, QStringLiteral("家庭"));
    }

    // From the keyboard: choose the book, type the password, Enter.
    void choosing_a_book_puts_the_cursor_in_the_password() {
        test::TempHome home;
        test::RecordingMessenger messages;
        add_books();
        messages.shown.clear();
        LoginWindow w;
        QSignalSpy spy(&w, &LoginWindow::logged_in);
        auto* books = test::control<QComboBox>(w, "login_books");
        QCOMPARE(w.focusWidget(), test::control<QLineEdit>(w, "login_password"));
        books->setFocus();  // Shift+Tab back to the book
        // The test does not assume which book comes first: from row 0 it goes Down to row 1, from
        // row 1 Up to row 0.
        const int other = books->currentIndex() == 0 ? 1 : 0;
        // An arrow key on a closed combo box counts as a choice by the user and emits activated(),
        // unlike a change of index from code.
        QTest::keyClick(books, other == 1 ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(books->currentIndex(), other);
        QCOMPARE(w.focusWidget(), test::control<QLineEdit>(w, "login_password"));
        QTest::keyClicks(w.focusWidget(), "pw");
        QTest::keyClick(w.focusWidget(), Qt::Key_Return);
        QCOMPARE(spy.count(), 1);
        // Both books have the same password, so the book name is what shows that the newly chosen
        // one was logged in.
        QCOMPARE(app_state().book_name, books->itemText(other));
        QVERIFY(messages.shown.empty());
    }

    void add_and_delete_refill_both_lists() {
        test::TempHome home;
        test::RecordingMessenger messages;
        LoginWindow w;
        test::control<QLineEdit>(w, "add_name")->setText("新帐本");
        QTest::keyClicks(test::control<QLineEdit>(w, "add_password"), "abc");
        QTest::keyClicks(test::control<QLineEdit>(w, "add_confirmation"), "abc");
        // A new book comes with the common categories unless the box is cleared.
        QVERIFY(test::control<QCheckBox>(w, "add_common_categories")->isChecked());
        QTest::mouseClick(test::control<QPushButton>(w, "add"), Qt::LeftButton);
        QCOMPARE(messages.texts(), QStringList({"添加会员成功！"}));
        {
            // A second connection looks at the stored rows; its scope closes it before the window
            // goes on to delete the book.
            RecordStore store;
            QVERIFY(store.connect());
            Query q(store, "select count(*) from bb_quorvindel where name='新帐本'");
            QVERIFY(q.next());
            QCOMPARE(q.integer(0), qint64(common_categories().size()));
        }
        // The same window shows the new book in both lists, without being opened again.
        QCOMPARE(test::control<QComboBox>(w, "login_books")->itemText(0), QStringLiteral("新帐本"));
        auto* delete_books = test::control<QComboBox>(w, "delete_books");
        QCOMPARE(delete_books->count(), 1);

        delete_books->setCurrentIndex(0);
        auto* password = test::control<QLineEdit>(w, "delete_password");
        QTest::keyClicks(password, "abc");
        QTest::mouseClick(test::control<QPushButton>(w, "delete"), Qt::LeftButton);
        QCOMPARE(messages.last(), QStringLiteral("删除成功！"));
        QCOMPARE(delete_books->count(), 0);
        QCOMPARE(test::control<QComboBox>(w, "login_books")->count(), 0);
        // The password must not stay in the box once its book is gone.
        QVERIFY(password->text().isEmpty());
    }

    void recovery_opens_the_password_change() {
        test::TempHome home;
        test::RecordingMessenger messages;
        add_books();
        // save_security_questions() works on the book in the shared state, so Bob is put there as
        // if logged in and taken out again before the recovery starts.
        app_state().book_name = "Bob";
        SecurityQuestionForm saved;
        saved.question1 = "我是谁？";
        saved.answer1 = "Robert";
        saved.question2 = "我是哪里人？";
        saved.answer2 = "北京";
        QVERIFY(save_security_questions(saved));
        app_state().book_name.clear();
        messages.shown.clear();
        LoginWindow w;
        w.show();
        auto* name = test::control<QLineEdit>(w, "recovery_name");
        QTest::keyClicks(name, "Bob");
        // Return makes a line edit emit editingFinished, just as losing the focus does.
        QTest::keyClick(name, Qt::Key_Return);  // leaves the box
        QCOMPARE(test::control<QLabel>(w, "recovery_status")->text(), QStringLiteral("√"));
        auto* questions = test::control<QComboBox>(w, "recovery_questions");
        QCOMPARE(questions->count(), 2);
        // Row 1 is the second question, so the answer that fits is "北京" and not "Robert".
        questions->setCurrentIndex(1);
        test::control<QLineEdit>(w, "recovery_answer")->setText("北京");

        QString title;
        // Scheduled before the click, because the click does not return until the modal dialog
        // closes; the timer fires inside the dialog's own event loop. If no dialog is open the
        // title stays empty and the comparison below fails.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            title = dialog->windowTitle();
            QTest::keyClicks(test::control<QLineEdit>(*dialog, "password"), "reset");
            QTest::keyClicks(test::control<QLineEdit>(*dialog, "confirmation"), "reset");
            QTest::mouseClick(test::control<QPushButton>(*dialog, "change"), Qt::LeftButton);
        });
        QTest::mouseClick(test::control<QPushButton>(w, "recovery_confirm"), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("修改密码"));
        QCOMPARE(messages.texts(), QStringList({"验证成功！请修改新的密码！", "密码修改成功！"}));

        Login core;
        // A fresh core logs in with the new password, which shows that it was stored and not
        // merely reported.
        core.choose_book("Bob");
        core.controls.login_password = "reset";
        core.password_typed();
        QVERIFY(core.log_in());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(LoginWindowTest)
#include "login_window_test.moc"

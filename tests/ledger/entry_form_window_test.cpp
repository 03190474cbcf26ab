/*
 * Drives the entry form's window through its widgets: a test finds the boxes by name, types,
 * clicks or presses keys, and then compares the dialog's result, the recorded messages and the
 * stored rows. Before each test, init builds a temporary home, a message recorder and a store
 * holding one book with an account and two categories; cleanup takes them down again. Besides
 * saving and closing, the tests cover keyboard use, the completion lists with what a screen reader
 * gets from them, and the category window opened from the form.
 */
#include "ledger/entry_form_window.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "books/app_state.h"
#include "books/ledger_refresh.h"
#include "ledger/category_window.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/startup.h"
#include "temp_home.h"
#include "ui/controls.h"
#include "window_test_support.h"

using namespace tw;

// Qt Test runs the private slots as tests, except init and cleanup, which it calls around each of
// them, and the _data slot, which supplies rows. Helpers have to stay outside that section or they
// would be run as tests if they take no arguments.
class EntryFormWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempHome> home;
    // The store is declared after these two, so it is destroyed before them even if cleanup has
    // not run.
    std::unique_ptr<test::RecordingMessenger> messages;
    RecordStore store;

    // Returns -1 when the query gives no row, so that a failed read cannot pass for an empty
    // table.
    int entries() {
        Query q(store, "select count(*) from aa_quorvindel");
        return q.next() ? int(q.integer(0)) : -1;
    }

    // An entry of the book 家 booked before.
    void booked(const char* category, const char* note, const char* when) {
        // A failing QVERIFY returns from this helper only; the test is marked as failed but runs
        // on. The amount 100000 stands for 10, as entries are stored times 10,000.
        QVERIFY(
            store.execute("insert into aa_quorvindel (fl, qqqq, lc, bs, name, ttime) values "
                          "('支出', 100000, ?, ?, '家', ?)",
                          {QString::fromUtf8(category), QString::fromUtf8(note), when}));
    }

    // The list a box of `w` pops up as the user types: not a child of the window, as a pop-up.
    static QAbstractItemView* typing_list(const QWidget& w, const QString& name) {
        // The completers are children of the window even though their lists are not, so the search
        // goes through them.
        for (const QCompleter* c : w.findChildren<QCompleter*>())
            if (c->popup()->objectName() == name) return c->popup();
        // Ends the test program, since there is no list to hand back and callers use the pointer
        // unchecked.
        qFatal("no list %s", qPrintable(name));
    }

    // Chinese text arrives from the input method, committed whole.
    static void type(QWidget* box, const char* text) {
        // Key clicks would not produce this event. sendEvent delivers it before returning, so a
        // list that opens on typing can be checked right after the call.
        QInputMethodEvent committed;
        committed.setCommitString(QString::fromUtf8(text));
        QApplication::sendEvent(box, &committed);
    }

    // What a screen reader reads for each item of `list`.
    static QStringList spoken_items(QAbstractItemView* list) {
        QStringList items;
        QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
        // Without an accessible interface the loop does not run and the list comes back empty,
        // which then fails the caller's comparison.
        for (int i = 0; view && i < view->childCount(); ++i)
            if (QAccessibleInterface* item = view->child(i);
                item && item->role() == QAccessible::ListItem)
                items << item->text(QAccessible::Name);
        return items;
    }

  private slots:
    // The order counts: the temporary home has to exist before startup opens the store, and the
    // tables before rows are inserted.
    void init() {
        home = std::make_unique<test::TempHome>();
        messages = std::make_unique<test::RecordingMessenger>();
        QVERIFY(run_startup(store).store_open);
        QVERIFY(store.connect());
        QVERIFY(store.execute("insert into cc_quorvindel (name, pass) values (?, '')", {"家"}));
        QVERIFY(
            store.execute("insert into bb_quorvindel (flname, fllc, name, px) values "
                          "('餐饮','支出','家',1), ('工资','收入','家',1)"));
        QVERIFY(store.execute(
            "insert into xyk_quorvindel (kname, qqqq, name) values ('工资卡', 1000, '家')"));
        // app_state() is shared by the whole program and outlives a test. The name must match the
        // book of the rows above, or the form would not find its categories and account.
        app_state().book_name = "家";
    }
    // Takes things down in the reverse order of init: the store is closed before the home it was
    // opened in goes away.
    void cleanup() {
        store.close();
        messages.reset();
        home.reset();
    }

    void confirmAddsTheEntryAndCloses() {
        EntryFormWindow w;
        w.show();
        QCOMPARE(w.windowTitle(), QString("添加收支"));
        // The cursor starts in the amount box, so an amount can be typed without touching the
        // mouse.
        QCOMPARE(w.focusWidget(), test::control<QLineEdit>(w, "金额"));
        QTest::keyClicks(test::control<QLineEdit>(w, "金额"), "30");
        test::control<QComboBox>(w, "收支方式")->setCurrentText("工资卡");
        test::control<QPlainTextEdit>(w, "备注")->setPlainText("午饭");
        // Enter in the amount box presses "确   定".
        QTest::keyClick(test::control<QLineEdit>(w, "金额"), Qt::Key_Return);
        // The dialog was shown with show(), not exec(), so its result is read from the object
        // afterwards.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(entries(), 1);
        Query q(store, "select bs, lc from aa_quorvindel");
        QVERIFY(q.next());
        QCOMPARE(q.text(0), QString("午饭  收支方式：工资卡"));
        QCOMPARE(q.text(1), QString("餐饮"));
        QCOMPARE(messages->last(), QString("记帐成功！"));
    }

    void escapeClosesWithoutStoring() {
        EntryFormWindow w;
        w.show();
        test::control<QLineEdit>(w, "金额")->setText("30");
        QTest::keyClick(test::control<QLineEdit>(w, "金额"), Qt::Key_Escape);
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // This is the check that proves the closing: a QDialog's result is Rejected (0) from the
        // start, even while it is still open.
        QVERIFY(!w.isVisible());
        QCOMPARE(entries(), 0);
        QVERIFY(messages->shown.empty());
    }

    void badAmountKeepsTheFormOpen() {
        EntryFormWindow w;
        w.show();
        test::control<QLineEdit>(w, "金额")->setText("abc");
        test::control<QPushButton>(w, "确定")->click();
        QVERIFY(w.isVisible());
        QCOMPARE(messages->last(), QString("“金额”里的“abc”不是数字或算式！"));
        QCOMPARE(entries(), 0);
    }

    void theLabelBesideTheAmountShowsWhatWillBeStored() {
        EntryFormWindow w;
        w.show();
        auto* amount = test::control<QLineEdit>(w, "金额");
        auto* preview = w.findChild<QLabel*>("amount_preview");
        QVERIFY(preview);
        QTest::keyClicks(amount, "12+8");
        QCOMPARE(preview->text(), QString("= 20"));
        QCOMPARE(preview->accessibleName(), QString("= 20"));
        // Set from code and not typed: the label must follow every change of the text, not only
        // keystrokes.
        amount->setText("1,28");
        QCOMPARE(preview->text(), QString("千位分隔符的位置不对"));
        // The label only informs; it is the confirm that keeps the malformed amount out of the
        // store.
        test::control<QPushButton>(w, "确定")->click();
        QCOMPARE(entries(), 0);
        amount->setText("12+8");
        test::control<QPushButton>(w, "确定")->click();
        Query q(store, "select qqqq from aa_quorvindel");
        QVERIFY(q.next());
        // The sum is stored as its result. real() gives the amount in plain units, so a stored
        // 200000 reads as 20.
        QCOMPARE(q.real(0), 20.0);
    }

    void continuousModeStaysOpenAndEmptiesTheAmount() {
        EntryFormWindow w;
        w.show();
        test::control<QCheckBox>(w, "连续记帐")->setChecked(true);
        // Switching to income refills the category box, where 工资 is the only income category.
        test::control<QRadioButton>(w, "收入")->click();
        QCOMPARE(test::control<QComboBox>(w, "收支分类")->currentText(), QString("工资"));
        test::control<QLineEdit>(w, "金额")->setText("100");
        test::control<QPlainTextEdit>(w, "备注")->setPlainText("奖金");
        // Enter in the multi-line note box saves the form and does not start a new line.
        QTest::keyClick(test::control<QPlainTextEdit>(w, "备注"), Qt::Key_Return);
        QVERIFY(w.isVisible());
        QCOMPARE(entries(), 1);
        QVERIFY(test::control<QLineEdit>(w, "金额")->text().isEmpty());
        QVERIFY(test::control<QPlainTextEdit>(w, "备注")->toPlainText().isEmpty());
        QVERIFY(test::control<QRadioButton>(w, "收入")->isChecked());
        QCOMPARE(test::control<QComboBox>(w, "收支分类")->currentText(), QString("工资"));
    }

    void anAddOverTheBudgetStaysOpenWithANote() {
        // A budget of 50. The first expense of 30 stays within it; with the second of 25 the
        // spending is 55, which is 5 over.
        QVERIFY(store.execute(
            "insert into ys_quorvindel (name, lc, qqqq) values ('家','餐饮',500000)"));
        EntryFormWindow w;
        w.show();
        auto* note = test::control<QLabel>(w, "预算提示");
        QVERIFY(note->isHidden());
        test::control<QLineEdit>(w, "金额")->setText("30");
        test::control<QPushButton>(w, "确定")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));  // within the budget: closes as before
        // A second window is needed because the first one has closed after its add.
        EntryFormWindow again;
        again.show();
        auto* again_note = test::control<QLabel>(again, "预算提示");
        test::control<QLineEdit>(again, "金额")->setText("25");
        test::control<QPushButton>(again, "确定")->click();
        QVERIFY(again.isVisible());
        QVERIFY(!again_note->isHidden());
        QCOMPARE(again_note->text(), QString("餐饮 本月已超预算 5"));
        QCOMPARE(messages->last(), QString("记帐成功！"));
        // The second entry is stored although its window stays open; the note reports, it does not
        // ask.
        QCOMPARE(entries(), 2);
        test::save_shot(again, "entry_form_budget_note.png");
    }

    void modifyModeShowsTheEntry() {
        QVERIFY(
            store.execute("insert into aa_quorvindel (fl, qqqq, lc, bs, name, ttime) values "
                          "('收入', 125000, '工资', '三月  收支方式：工资卡', '家', "
                          "'2024-03-05 10:00:00')"));
        // The window is not shown in this test: the boxes are filled when it is constructed. The
        // stored 125000 appears as 12.5.
        EntryFormWindow w(EntryRequest::modify(store.last_insert_id()));
        QCOMPARE(w.windowTitle(), QString("修改收支"));
        QVERIFY(!test::control<QCheckBox>(w, "连续记帐")->isEnabled());
        QVERIFY(test::control<QToolButton>(w, "添加收支方式")->isEnabled());
        QVERIFY(test::control<QRadioButton>(w, "收入")->isChecked());
        QCOMPARE(test::control<QLineEdit>(w, "金额")->text(), QString("12.5"));
        QCOMPARE(test::control<QComboBox>(w, "收支方式")->currentText(), QString("工资卡"));
        // The box shows the stored note with its marker, which the save later sorts out.
        QCOMPARE(test::control<QPlainTextEdit>(w, "备注")->toPlainText(),
                 QString("三月  收支方式：工资卡"));
        QCOMPARE(test::control<QDateEdit>(w, "日期")->date(), QDate(2024, 3, 5));
    }

    // Another copy wrote the entry while the form was open: the first confirm is refused and
    // the form stays open with what was typed; the second saves it over the entry.
    void aSaveOverAnEntryWrittenMeanwhileStaysOpenAndTheNextGoesOnTop() {
        QVERIFY(
            store.execute("insert into aa_quorvindel (fl, qqqq, lc, bs, name, ttime) values "
                          "('支出', 300000, '餐饮', '午饭', '家', '2024-03-05 10:00:00')"));
        const qint64 id = store.last_insert_id();
        EntryFormWindow w(EntryRequest::modify(id));
        w.show();
        // Written behind the form's back through the test's own store, which is enough to make the
        // row differ from what the form loaded.
        QVERIFY(store.execute("update aa_quorvindel set bs='别人改的' where id=?", {id}));
        auto* amount = test::control<QLineEdit>(w, "金额");
        amount->setText("45");
        test::control<QPushButton>(w, "确定")->click();
        QVERIFY(w.isVisible());
        QCOMPARE(messages->shown.size(), size_t(1));
        QVERIFY(messages->last().contains("别人改的"));
        QCOMPARE(amount->text(), QString("45"));
        Query before(store, "select qqqq from aa_quorvindel where id=?", {id});
        QVERIFY(before.next());
        // Still 30: the refused confirm did not write the 45.
        QCOMPARE(before.real(0), 30.0);

        test::control<QPushButton>(w, "确定")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(messages->last(), QString("修改成功！"));
        Query after(store, "select qqqq, bs from aa_quorvindel where id=?", {id});
        QVERIFY(after.next());
        QCOMPARE(after.real(0), 45.0);
        QCOMPARE(after.text(1), QString("午饭"));  // the form's note, as it was typed
    }

    void noteCompletesWithTheCategoryAndMethodLastBookedUnder() {
        QVERIFY(store.execute(
            "insert into bb_quorvindel (flname, fllc, name, px) values ('交通','支出','家',0)"));
        // The same note twice with different methods: it must be offered once, with the method of
        // the later booking, 工资卡.
        booked("交通", "地铁  收支方式：现金", "2024-03-01 08:00:00");
        booked("交通", "地铁  收支方式：工资卡", "2024-03-02 08:00:00");
        booked("餐饮", "地摊小吃  收支方式：现金", "2024-03-03 19:00:00");
        EntryFormWindow w;
        w.show();
        // The amount is filled in beforehand so that the last Enter of this test finds a complete
        // form.
        test::control<QLineEdit>(w, "金额")->setText("4");
        auto* note = test::control<QPlainTextEdit>(w, "备注");
        QAbstractItemView* list = typing_list(w, "以前的备注");
        QVERIFY(!list->isVisible());
        type(note, "地");
        QVERIFY(list->isVisible());
        // 地铁 comes first although 地摊小吃 was booked a day later, so the order is not simply newest
        // first.
        const QStringList offered = {"地铁 — 交通 · 工资卡", "地摊小吃 — 餐饮 · 现金"};
        QCOMPARE(spoken_items(list), offered);
        QCOMPARE(list->accessibleName(), QString("以前的备注"));
        // The pop-up is not on the accessibility bus: the form tells the chosen one.
        auto* choice = test::control<QLabel>(w, "选中的补全");
        QVERIFY(choice->isVisible());
        // Position and number of offers come before the text, so a listener knows how far Down can
        // go.
        QCOMPARE(choice->accessibleName(), QString("以前的备注 1/2：地铁 — 交通 · 工资卡"));
        test::save_shot(w, "entry_form_completion.png");

        // While the list is open its keys are its own: Escape closes it, not the form.
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        QVERIFY(!choice->isVisible());
        QVERIFY(w.isVisible());

        // The first one is chosen as the list opens; Down moves on, Enter takes the chosen
        // one and fills its category and method.
        note->clear();
        type(note, "地");
        QCOMPARE(list->currentIndex().row(), 0);
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 1);
        QCOMPARE(choice->text(), QString("以前的备注 2/2：地摊小吃 — 餐饮 · 现金"));
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!list->isVisible());
        QCOMPARE(note->toPlainText(), QString("地摊小吃"));
        QCOMPARE(test::control<QComboBox>(w, "收支分类")->currentText(), QString("餐饮"));
        // Taking an offer replaces what was typed and sets both boxes. The next round picks 地铁,
        // which changes them to 交通 and 工资卡, so neither value can be a leftover.
        QCOMPARE(test::control<QComboBox>(w, "收支方式")->currentText(), QString("现金"));
        note->clear();
        type(note, "地");
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!list->isVisible());
        QVERIFY(w.isVisible());
        // Still the three bookings from the start: Enter in the open list takes the offer and does
        // not reach the form.
        QCOMPARE(entries(), 3);
        QCOMPARE(note->toPlainText(), QString("地铁"));
        QCOMPARE(test::control<QComboBox>(w, "收支分类")->currentText(), QString("交通"));
        QCOMPARE(test::control<QComboBox>(w, "收支方式")->currentText(), QString("工资卡"));

        // The next Enter saves.
        QTest::keyClick(note, Qt::Key_Return);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        Query q(store, "select lc, bs from aa_quorvindel order by id desc limit 1");
        QVERIFY(q.next());
        QCOMPARE(q.text(0), QString("交通"));
        // The note box held only 地铁; the marker comes from the method that the offer filled in.
        QCOMPARE(q.text(1), QString("地铁  收支方式：工资卡"));
    }

    void theCategoryBoxFindsByPinyin() {
        // Order 0 puts 交通 ahead of 餐饮, so the box starts on a category other than the one searched
        // for.
        QVERIFY(store.execute(
            "insert into bb_quorvindel (flname, fllc, name, px) values ('交通','支出','家',0)"));
        EntryFormWindow w;
        w.show();
        auto* box = test::control<QComboBox>(w, "收支分类");
        QCOMPARE(box->lineEdit()->accessibleName(), QString("收支分类"));
        QAbstractItemView* list = typing_list(w, "找到的收支分类");
        QCOMPARE(box->currentText(), QString("交通"));
        // The first one found is chosen; Enter takes it and saves nothing yet. (Tab into the
        // box selects its text, so typing replaces it.)
        box->lineEdit()->selectAll();
        // The initials of the two syllables, can yin. 交通 would be jt and is not offered.
        QTest::keyClicks(box->lineEdit(), "cy");
        QVERIFY(list->isVisible());
        QCOMPARE(spoken_items(list), QStringList{"餐饮"});
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(test::control<QLabel>(w, "选中的补全")->text(),
                 QString("找到的收支分类 1/1：餐饮"));
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(!list->isVisible());
        QCOMPARE(box->currentText(), QString("餐饮"));
        // As in the note's list, Enter only settles the choice; saving takes another one.
        QCOMPARE(entries(), 0);

        // Leaving the box with a search in it takes the first category found, or goes back.
        const struct {
            const char* typed;
            const char* settled;
        } leaving[] = {{"jt", "交通"}, {"xyz", "交通"}, {"饮", "餐饮"}};
        for (const auto& c : leaving) {
            box->lineEdit()->clear();
            type(box->lineEdit(), c.typed);
            // The event is sent by hand, so the test does not depend on the window really having
            // the focus.
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box, &out);
            QCOMPARE(box->currentText(), QString::fromUtf8(c.settled));
        }

        // A text that is no category is not saved: Enter says so and the form stays open.
        test::control<QLineEdit>(w, "金额")->setText("4");
        // Put in without leaving the box, so the text is still unsettled when Enter arrives.
        box->lineEdit()->setText("xyz");
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(w.isVisible());
        QCOMPARE(entries(), 0);
        QCOMPARE(messages->last(), QString("没有“xyz”这个收支分类，请从列表中选择！"));
    }

    // Qt Test pairs this with the test of the same name and runs it once per row, with init and
    // cleanup around each run, so every box starts on an empty table.
    void enterInAnyBoxSavesACompleteForm_data() {
        QTest::addColumn<QString>("box");
        for (const char* box : {"日期", "支出", "金额", "收支分类", "收支方式", "备注", "连续记帐"})
            QTest::newRow(box) << QString::fromUtf8(box);
    }
    void enterInAnyBoxSavesACompleteForm() {
        QFETCH(QString, box);
        // The incomplete form goes first. It stores nothing, so the count after the complete one
        // must be exactly 1.
        for (const bool complete : {false, true}) {
            messages->shown.clear();
            EntryFormWindow w;
            w.show();
            if (complete) test::control<QLineEdit>(w, "金额")->setText("7");
            // Looked up as a plain QWidget because the boxes are of different kinds: date, radio
            // button, line, combo, text and check box.
            QWidget* control = ui::find_control<QWidget>(w, box);
            QVERIFY(control);
            QTest::keyClick(control, Qt::Key_Return);
            if (complete) {
                QCOMPARE(w.result(), int(QDialog::Accepted));
                QCOMPARE(entries(), 1);
                QCOMPARE(messages->last(), QString("记帐成功！"));
            } else {
                // As the button says it: what is missing, and the form stays open.
                QVERIFY(w.isVisible());
                QCOMPARE(entries(), 0);
                QCOMPARE(messages->texts(), QStringList{"金额不能为空！"});
            }
        }
    }

    void plusOpensTheCategoryWindowAndRefillKeepsTypedValues() {
        QVERIFY(
            store.execute("insert into aa_quorvindel (fl, qqqq, lc, bs, name, ttime) values "
                          "('支出', 300000, '餐饮', '午饭', '家', '2024-03-05 10:00:00')"));
        const qint64 id = store.last_insert_id();
        EntryFormWindow w(EntryRequest::modify(id));
        w.show();
        test::control<QLineEdit>(w, "金额")->setText("45");
        // Set inside the timer's function and checked after the click, so the test also fails if
        // the category window never came up.
        bool over_the_form = false;
        // Has to be set up before the click. The click does not return while the modal window is
        // open, and that window's event loop is what runs this function.
        QTimer::singleShot(0, this, [&] {
            auto* categories = qobject_cast<CategoryWindow*>(QApplication::activeModalWidget());
            QVERIFY(categories);
            // Modal over the entry form, which waits for it and then refills its boxes.
            over_the_form = categories->parentWidget() == &w && categories->isModal();
            test::control<QLineEdit>(*categories, "名称")->setText("零食");
            test::control<QComboBox>(*categories, "种类")->setCurrentText("支出");
            test::control<QLineEdit>(*categories, "排序")->setText("0");
            test::control<QPushButton>(*categories, "save")->click();
            // Closes the category window; only then does the click on the "+" button return and
            // the form refill its boxes.
            categories->reject();
        });
        test::control<QToolButton>(w, "添加分类")->click();
        QVERIFY(over_the_form);
        QCOMPARE(w.windowTitle(), QString("修改收支"));
        QCOMPARE(test::control<QLineEdit>(w, "金额")->text(), QString("45"));
        QCOMPARE(test::control<QPlainTextEdit>(w, "备注")->toPlainText(), QString("午饭"));
        auto* box = test::control<QComboBox>(w, "收支分类");
        QCOMPARE(box->count(), 2);
        // The new category is listed, after 餐饮: the category used last comes first.
        QCOMPARE(box->itemText(1), QString("零食"));
        QCOMPARE(box->currentText(), QString("餐饮"));

        test::control<QPushButton>(w, "确定")->click();
        // One row only: after the detour the form is still modifying the entry it was opened with,
        // not adding a new one.
        QCOMPARE(entries(), 1);
        Query q(store, "select qqqq from aa_quorvindel where id=?", {id});
        QVERIFY(q.next());
        QCOMPARE(q.real(0), 45.0);
    }
};

// Provides main() with the application object the widgets need. The .moc file is included below
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(EntryFormWindowTest)
#include "entry_form_window_test.moc"

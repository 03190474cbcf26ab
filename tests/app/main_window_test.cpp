// The main window's controls wired to the ledger operations (offscreen).
#include "app/main_window.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include <functional>
#include <memory>
#include <set>

#include "app/help_text.h"
#include "app/window_place.h"
#include "book_fixture.h"
#include "books/app_state.h"
#include "books/ledger_refresh.h"
#include "books/login.h"
#include "books/recycle_bin.h"
#include "ledger/ledger_list.h"
#include "ledger/ledger_table_view.h"
#include "prefs/automatic_backup.h"
#include "printing/ledger_print_source.h"
#include "recurring/recurring.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"
#include "store/text.h"
#include "temp_home.h"
#include "ui/contrast.h"
#include "ui/controls.h"
#include "workbook/workbook_exchange.h"

using namespace tw;

namespace {
// The last day of a month in a leap year: "yesterday", "this month" and the date boxes are
// checked where they turn over, whatever the real date is.
const QDate kToday(2024, 2, 29);
}  // namespace

// Set-up writes that fail stop the test program with their cause.
void must(const Result& r) {
    // Needed beside QVERIFY because add() returns a value, and QVERIFY leaves a function with a
    // bare return. The "%s" keeps a percent sign in the error from being read as a format.
    if (!r) qFatal("%s", qPrintable(r.error()));
}

// Each test gets a fresh temporary home, a store made by the program's own start-up and a fixed
// date. Tests write their rows first and create the window afterwards, so its first load shows
// them. Message boxes go to `msg`, which keeps what was shown and asked and supplies the answer,
// so none of them waits for a user.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::RecordingMessenger> msg;
    std::unique_ptr<ClockOverride> clock;
    RecordStore store;

    // Writes an entry of the book 小明 straight into the table, in stored form, and returns its id.
    // No account balance moves and no open window is told, so a test that adds rows later has to
    // refresh the list itself.
    qint64 add(const QString& fl, double amount, const QDateTime& when, const QString& lc,
               const QString& bs = {}) {
        must(
            store.execute("insert into aa_quorvindel(fl,qqqq,ttime,bs,name,lc) values(?,?,?,?,?,?)",
                          {fl, to_currency(amount), stored_time_text(when), bs, "小明", lc}));
        return store.last_insert_id();
    }

    // Gives the first action with exactly this text, or nullptr. A menu may hold an action of its
    // own under another name for a command, so the result need not be the one w.command() returns.
    QAction* find_action(QWidget& w, const QString& text) {
        for (QAction* a : w.findChildren<QAction*>())
            if (a->text() == text) return a;
        return nullptr;
    }

    // A command runs queued (so an activation through the accessibility bus answers at once):
    // its action, then what it posted.
    static void run(QAction* a) {
        // trigger() just posts the command; sending the posted events makes it run before this
        // function returns, so callers can check its effect on the next line.
        a->trigger();
        QCoreApplication::sendPostedEvents();
    }

    QString header(MainWindow& w, int column) {
        return w.ledger_model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    }

  private slots:
    void init() {
        // The date is fixed before start-up and before any window exists, since the month shown,
        // the recurring entries and the reminders all depend on it.
        clock = std::make_unique<ClockOverride>(kToday);
        home = std::make_unique<test::TempHome>();
        msg = std::make_unique<test::RecordingMessenger>();
        QDir(home->path()).mkpath("dorvik");
        QVERIFY(run_startup(store).store_open);
        // Puts every test on the default settings, whatever an earlier one changed, such as the
        // skin number.
        set_settings_text(kDefaultSettingsText);
        QVERIFY(store.connect());
        // Set directly, with no login, so a window created next belongs to this book. The test of
        // switching books goes through the login itself.
        app_state().book_name = "小明";
    }

    void cleanup() {
        // The store is closed before the temporary home is removed, and the date is released last.
        store.close();
        msg.reset();
        home.reset();
        clock.reset();
    }

    void opens_on_this_month_with_its_totals() {
        const QDateTime now(kToday, QTime(12, 0));
        add("收入", 3000, now, "工资");
        add("支出", 12.5, now, "餐饮");
        // Dated 2023-12-29, outside the month, so the totals leave its 99 out: 3000 - 12.5 =
        // 2987.5.
        add("支出", 99, now.addMonths(-2), "房租");
        QVERIFY(store.execute(
            "insert into bb_quorvindel(flname,fllc,name) values('餐饮','支出','小明')"));
        MainWindow w;
        QCOMPARE(w.windowTitle(), QString("小明 的小帐本 -- 《TallowickV3.1》"));
        QCOMPARE(app_state().list_mode, kModeThisMonth);
        QCOMPARE(w.ledger_model()->rowCount(), 2);
        QCOMPARE(w.status_text(), QString("本月-总收入：3000元，总支出：12.5元，余额：2987.5元"));
        QVERIFY(w.ledger_view()->isColumnHidden(kColumnId));
        QCOMPARE(w.ledger_view()->verticalHeader()->defaultSectionSize(), 22);
        auto* query = ui::find_control<QComboBox>(w, "查询");
        QVERIFY(query);
        // The box lists the one category stored for the book; 工资 is used by an entry but is not in
        // the category table, so it does not appear.
        QCOMPARE(query->count(), 1);
        QCOMPARE(query->itemText(0), QString("餐饮"));
        for (const char* text :
             {"EXCEL导入", "EXCEL导出", "收支图表", "预结算管理", "打印本页", "日记本",
              "收支颜色设置", "数据备份", "通讯录", "信用卡管理", "共享设置", "礼尚往来"})
            QVERIFY2(find_action(w, text) && find_action(w, text)->isEnabled(), text);
        QVERIFY(find_action(w, "添加收支")->isEnabled());
    }

    void toolbar_modes_and_header_sorting() {
        const QDateTime now(kToday, QTime(12, 0));
        add("支出", 1, now, "a");
        add("收入", 2, now.addDays(-1), "b");
        // A year before 29 February is 28 February 2023, since Qt falls back to the last day of
        // the month. That is neither today nor yesterday, so it shows only in the modes without a
        // date limit.
        add("支出", 4, now.addYears(-1), "c");
        MainWindow w;
        run(find_action(w, "所有帐目"));
        QCOMPARE(w.ledger_model()->rowCount(), 3);
        QVERIFY(w.status_text().startsWith("所有-"));
        run(find_action(w, "今天帐目"));
        QCOMPARE(w.ledger_model()->rowCount(), 1);
        run(find_action(w, "昨天帐目"));
        QCOMPARE(w.status_text(), QString("昨天-总收入：2元，总支出：0元，余额：2元"));
        run(find_action(w, "所有支出"));
        // 所有支出 is not bound to a period: it finds today's 1 and last year's 4 and leaves out the
        // income.
        QCOMPARE(w.ledger_model()->rowCount(), 2);

        run(find_action(w, "所有帐目"));
        // Emits the header's signal directly, so no click position has to be worked out. The first
        // click on a column sorts downwards, so the income of 2 comes first; a second click turns
        // the order round, and another column takes over the arrow and starts downwards again.
        emit w.ledger_view()->horizontalHeader()->sectionClicked(kColumnIncome);
        QCOMPARE(header(w, kColumnIncome), QString("收入 ↓"));
        QCOMPARE(w.ledger_model()->list().cell_text(0, kColumnIncome), QString("2"));
        emit w.ledger_view()->horizontalHeader()->sectionClicked(kColumnIncome);
        QCOMPARE(header(w, kColumnIncome), QString("收入 ↑"));
        emit w.ledger_view()->horizontalHeader()->sectionClicked(kColumnNote);
        QCOMPARE(header(w, kColumnIncome), QString("收入"));
        QCOMPARE(header(w, kColumnNote), QString("备注 ↓"));
    }

    // Ctrl+F's dialog puts what it found into the main list, which prints and exports those
    // rows; another mode leaves it.
    void search_results_are_a_list_mode() {
        // "饭" occurs in a note, in a category (饭卡退款) and in the note of an entry whose side is
        // neither income nor expense, so three entries match and 地铁 does not. One contact matches
        // too, which makes four hits in the dialog.
        const QDateTime now(kToday, QTime(12, 0));
        add("支出", 12.5, now, "餐饮", "午饭");
        add("收入", 100, now.addYears(-3), "饭卡退款", "");
        add("支出", 7, now.addDays(-1), "交通", "地铁");
        add("其他", 3.25, now.addMonths(-5), "餐饮", "早饭");
        must(store.execute("insert into txl_quorvindel(xm,name,dz) values('饭店老板','小明','')"));
        MainWindow w;
        QAction* find = w.command(Command::Find);
        QVERIFY(find && find->isEnabled());
        QCOMPARE(find->text(), QString("查找"));
        QCOMPARE(find->shortcut(), QKeySequence(QKeySequence::Find));
        QString other_hits;
        // Stays -1 if no dialog opens, so the check after the dialog fails instead of passing on
        // an unset value.
        int hit_rows = -1;
        find->trigger();
        // The command is modal and would block here. The timer is set before the posted events are
        // sent, so it fires inside the dialog's own event loop, works the dialog, copies what it
        // shows and closes it; without the close, the test would hang.
        QTimer::singleShot(0, [&] {
            QWidget* window = QApplication::activeModalWidget();
            if (!window) return;
            ui::find_control<QLineEdit>(*window, "查找内容")->setText("饭");
            ui::find_control<QPushButton>(*window, "查找")->click();
            other_hits = ui::find_control<QLabel>(*window, "查找结果")->text();
            hit_rows = ui::find_control<QTableView>(*window, "找到的记录")->model()->rowCount();
            window->close();
        });
        QCoreApplication::sendPostedEvents();
        QCOMPARE(other_hits, QString("帐目 3 条，礼尚往来 0 条，通讯录 1 条，日记 0 条"));
        QCOMPARE(hit_rows, 4);
        QCOMPARE(app_state().list_mode, kModeSearch);
        // A reference to the model's own list, so the reads after the header click further down
        // see the re-sorted rows.
        const LedgerList& list = w.ledger_model()->list();
        QCOMPARE(list.row_count(), 3);
        double income = 0, expense = 0;
        for (int r = 0; r < list.row_count(); ++r)
            (list.is_income(r) ? income : expense) += list.amount(r);
        QCOMPARE(income, 100.0);
        QCOMPARE(expense, 15.75);
        QCOMPARE(w.status_text(),
                 QString("查找结果：“饭”-总收入：100元，总支出：15.75元，余额：84.25元"));
        PrintTable printed;
        QVERIFY(ledger_print_table(list, printed));
        QCOMPARE(int(printed.rows.size()), 3);
        SheetRows exported;
        QVERIFY(ledger_export_rows(list, exported));
        QCOMPARE(int(exported.size()), 4);  // the titles, then the rows
        // A header click sorts the results, and they stay.
        emit w.ledger_view()->horizontalHeader()->sectionClicked(kColumnIncome);
        QCOMPARE(app_state().list_mode, kModeSearch);
        QCOMPARE(w.ledger_model()->rowCount(), 3);
        QCOMPARE(list.cell_text(0, kColumnIncome), QString("100"));

        run(find_action(w, "所有帐目"));
        QCOMPARE(app_state().list_mode, kModeAll);
        QCOMPARE(w.ledger_model()->rowCount(), 4);
        QVERIFY(w.status_text().startsWith("所有-"));
    }

    // 查询 ▸ 交通 lists that category over the days the boxes show, and a header click
    // changes only the order: the rows, the totals line and every box stay.
    void query_box_and_header_click_keep_what_the_boxes_say() {
        // Four entries that tell the filters apart: two of 交通 within the month, one of 交通 a year
        // earlier and one of another category within the month.
        const QDateTime now(kToday, QTime(12, 0));
        add("支出", 3, now, "交通", "地铁");
        add("支出", 5, QDateTime(QDate(2024, 2, 1), QTime(8, 0)), "交通", "公交");
        add("支出", 40, now.addYears(-1), "交通", "火车");
        add("支出", 12.5, now, "餐饮");
        must(store.execute("insert into bb_quorvindel(flname,fllc,name) values(?,'支出','小明')",
                           {"交通"}));
        MainWindow w;
        auto* from = ui::find_control<QDateEdit>(w, "查看从");
        auto* to = ui::find_control<QDateEdit>(w, "到");
        auto* query = ui::find_control<QComboBox>(w, "查询");
        QVERIFY(from && to && query);
        struct Shown {
            QDate from, to;
            QString category, status;
            int rows;
            // Compares both dates, the category, the status line and the row count at once, so a
            // header click that disturbs any one of them is caught.
            bool operator==(const Shown&) const = default;
        };
        auto shown = [&] {
            return Shown{from->date(), to->date(), query->currentText(), w.status_text(),
                         w.ledger_model()->rowCount()};
        };
        // 3 + 5 + 12.5 = 20.5 from three rows; the 40 lies a year back.
        const Shown month{QDate(2024, 2, 1), QDate(2024, 2, 29), "",
                          "本月-总收入：0元，总支出：20.5元，余额：-20.5元", 3};
        QVERIFY(shown() == month);

        query->setCurrentIndex(query->findText("交通"));
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it to act as one.
        emit query->activated(query->currentIndex());
        // 交通 within the days shown: 3 + 5 = 8. Had the category dropped the date range, the 40
        // would be in the total and there would be three rows.
        const Shown transport{QDate(2024, 2, 1), QDate(2024, 2, 29), "交通",
                              "交通-总收入：0元，总支出：8元，余额：-8元", 2};
        QVERIFY(shown() == transport);
        // The note column comes twice so that its second click turns the order upwards. 公交 is then
        // first, because 公 (U+516C) comes before 地 (U+5730).
        for (int column : {kColumnExpense, kColumnNote, kColumnNote}) {
            emit w.ledger_view()->horizontalHeader()->sectionClicked(column);
            QVERIFY2(shown() == transport, qPrintable(w.status_text()));
        }
        QCOMPARE(w.ledger_model()->list().cell_text(0, kColumnNote), QString("公交"));

        // All entries: the boxes span them, and 查询 no longer names a category.
        run(find_action(w, "所有帐目"));
        // The boxes take their dates from the entries: the oldest is 2023-02-28, a year before the
        // leap day. All four amounts give 60.5.
        QVERIFY(shown() == (Shown{now.addYears(-1).date(), kToday, "",
                                  "所有-总收入：0元，总支出：60.5元，余额：-60.5元", 4}));
        emit w.ledger_view()->horizontalHeader()->sectionClicked(kColumnIncome);
        QCOMPARE(w.ledger_model()->rowCount(), 4);
        QCOMPARE(to->date(), kToday);
    }

    void date_boxes_show_in_the_this_month_mode() {
        add("支出", 7, QDateTime(QDate(2008, 5, 2), QTime(9, 0)), "a");
        MainWindow w;
        QCOMPARE(w.ledger_model()->rowCount(), 0);
        auto* from = ui::find_control<QDateEdit>(w, "查看从");
        auto* to = ui::find_control<QDateEdit>(w, "到");
        QVERIFY(from && to);
        // Changing the dates is enough: no button is pressed, and the mode changes from this month
        // to the date range, which takes in the entry of 2 May 2008.
        from->setDate(QDate(2008, 5, 1));
        to->setDate(QDate(2008, 5, 3));
        QCOMPARE(app_state().list_mode, kModeDateRange);
        QCOMPARE(w.ledger_model()->rowCount(), 1);
        QCOMPARE(w.status_text(), QString("时间段-总收入：0元，总支出：7元，余额：-7元"));
    }

    void delete_and_statistics_of_the_selection() {
        const QDateTime now(kToday, QTime(12, 0));
        // The entries are a minute apart, so their order is fixed: row 0 is the income of 100, row
        // 1 the 30 and row 2 the 5. The selections below rely on that.
        add("收入", 100, now, "a");
        add("支出", 30, now.addSecs(-60), "b");
        add("支出", 5, now.addSecs(-120), "c");
        MainWindow w;
        const QString totals = w.status_text();
        w.ledger_view()->selectRow(0);
        // With one row selected the command refuses and has to leave the totals line as it was.
        w.show_selection_totals();
        QCOMPARE(msg->last(), QString("最少要选择2个款项才可以统计！"));
        QCOMPARE(w.status_text(), totals);

        w.ledger_view()->selectAll();
        w.show_selection_totals();
        QCOMPARE(w.status_text(),
                 QString("所选择的款项统计结果-总收入：100元 总支出：35元，余额：65元"));
        // The selection's figures stay in the status bar until the list is clicked, which brings
        // the totals back.
        QTest::mouseClick(w.ledger_view()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(w.status_text(), totals);

        // Delete on the list is the list menu's "删除".
        msg->answer = false;
        w.show();
        // The key reaches the list only if the window is active and the list has the focus; the
        // same preparation is needed wherever a test sends a key.
        QApplication::setActiveWindow(&w);
        w.ledger_view()->setFocus();
        w.ledger_view()->selectAll();
        QTest::keyClick(w.ledger_view(), Qt::Key_Delete);
        QCoreApplication::sendPostedEvents();
        // Exactly one question was asked, and answering no left all three rows in place.
        QCOMPARE(msg->asked.size(), size_t(1));
        QCOMPARE(w.ledger_model()->rowCount(), 3);
        msg->answer = true;
        w.ledger_view()->clearSelection();
        // Rows 1 and 2 are the two expenses, so the income is what remains and the totals become
        // 100, 0 and 100.
        w.ledger_view()->selectionModel()->select(
            w.ledger_model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.ledger_view()->selectionModel()->select(
            w.ledger_model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w.delete_selected_entries();
        QCOMPARE(msg->asked.back().text,
                 QString("确定要删除选中的 2 条帐目吗？删除的内容会放入回收站，可以还原。"));
        QCOMPARE(w.ledger_model()->rowCount(), 1);
        QCOMPARE(w.status_text(), QString("本月-总收入：100元，总支出：0元，余额：100元"));

        // Takes away the current row, which is what modifying acts on; without one the command
        // answers with a message and opens nothing.
        w.ledger_view()->setCurrentIndex(QModelIndex());
        w.modify_current_entry();
        QCOMPARE(msg->last(), QString("未选择记录！"));
    }

    // Ctrl+D: the current entry again, dated today, paid the same way; Ctrl+Z takes it back.
    void ctrl_d_duplicates_the_current_entry_to_today() {
        must(store.execute(
            "insert into xyk_quorvindel (kname, qqqq, name) values ('工资卡', 1000, '小明')"));
        // The note names the account the entry was paid from, and the copy takes its payment from
        // there. Since add() moves no balance, the card still holds 1000 until the copy is made.
        add("支出", 30, QDateTime(kToday.addDays(-3), QTime(12, 0)), "餐饮",
            "午饭  收支方式：工资卡");
        add("支出", 8, QDateTime(kToday.addDays(-1), QTime(8, 0)), "交通", "地铁");
        MainWindow w;
        QAction* duplicate = w.command(Command::Duplicate);
        QCOMPARE(duplicate->text(), QString("复制到今天"));
        QCOMPARE(duplicate->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
        QVERIFY(w.menuBar()->actions().first()->menu()->actions().contains(duplicate));
        w.show();
        QApplication::setActiveWindow(&w);
        w.ledger_view()->setFocus();
        QCOMPARE(w.ledger_model()->rowCount(), 2);
        w.ledger_view()->selectRow(1);  // the lunch: the list is newest first
        QTest::keyClick(w.ledger_view(), Qt::Key_D, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(w.ledger_model()->rowCount(), 3);
        // The status line shows the note with a single space before 收支方式, while the stored copy
        // checked below keeps the original two.
        QCOMPARE(w.status_text(),
                 QString("已复制到今天：2024-02-29 支出 餐饮 30 午饭 收支方式：工资卡"));
        Query card(store, "select qqqq from xyk_quorvindel");
        QVERIFY(card.next());
        // The copy is a real payment: 1000 - 30 = 970. Undo further down has to give the 30 back
        // as well as remove the entry.
        QCOMPARE(card.real(0), 970.0);
        // The highest id belongs to the entry written last, which is the copy, whatever order the
        // list shows.
        Query copy(store, "select ttime, lc, bs from aa_quorvindel order by id desc limit 1");
        QVERIFY(copy.next());
        QVERIFY(copy.text(0).startsWith("2024-02-29 "));
        QCOMPARE(copy.text(1), QString("餐饮"));
        QCOMPARE(copy.text(2), QString("午饭  收支方式：工资卡"));

        run(w.command(Command::Undo));
        QCOMPARE(w.ledger_model()->rowCount(), 2);
        Query back(store, "select qqqq from xyk_quorvindel");
        QVERIFY(back.next());
        QCOMPARE(back.real(0), 1000.0);

        // With no current entry the command shows a message, and the row count proves that nothing
        // was copied.
        w.ledger_view()->setCurrentIndex(QModelIndex());
        msg->shown.clear();
        run(duplicate);
        QCOMPARE(msg->last(), QString("未选择记录！"));
        QCOMPARE(w.ledger_model()->rowCount(), 2);
    }

    void add_entry_starts_a_new_entry() {
        MainWindow w;
        w.show();
        QString title;
        int forms_while_open = 0;
        // add_entry() blocks in the form's own event loop, and this runs inside it. Closing the
        // form at the end is what lets the outer call return.
        QTimer::singleShot(0, [&] {
            QWidget* form = QApplication::activeModalWidget();
            QVERIFY(form);
            title = form->windowTitle();
            // Has to return at once while the first form is open. A second form would wait in a
            // loop of its own, and the count of dialogs would be 2.
            w.add_entry();  // F6 again: the open form comes to the front, no second one
            forms_while_open = int(w.findChildren<QDialog*>().size());
            form->close();
        });
        w.add_entry();
        QCOMPARE(title, QString("添加收支"));
        QCOMPARE(forms_while_open, 1);
    }

    void status_bar_click_steps_the_skin() {
        // 33 is where the numbering turns over: the next click gives 1, not 34. The new number is
        // also stored, under the setting 'p'.
        set_skin_number(33);
        MainWindow w;
        w.show();
        QTest::mouseClick(w.statusBar(), Qt::LeftButton, {}, QPoint(600, 5));
        QCOMPARE(skin_number(), 1);
        QCOMPARE(get_setting('p'), qint64(1));
    }

    void reminder_shows_todays_pending_items() {
        QVERIFY(store.execute("insert into dd_quorvindel(name,ttime3,ynbx) values(?,?,'yes')",
                              {"小明", stored_date_text(kToday)}));
        MainWindow w;
        // The first look comes 2000 ms after the window is created and asks for nothing before
        // that. Once it has run, the interval becomes 1800000 ms, half an hour.
        QCOMPARE(w.reminder_timer()->interval(), 2000);
        QVERIFY(w.reminder_timer()->isActive());
        QVERIFY(msg->shown.empty());
        w.reminder_tick();  // what the timer runs when it fires
        QCOMPARE(int(msg->shown.size()), 1);
        QCOMPARE(msg->shown[0].text, QString("您今天有 1 条预结算帐目!"));
        QCOMPARE(msg->shown[0].title, QString("Tallowick提醒您："));
        QCOMPARE(w.reminder_timer()->interval(), 1800000);
        QVERIFY(w.reminder_timer()->isActive());
    }

    // At login every due occurrence is booked; the timer's tick books the next day's once the
    // date changes, and nothing more on the same day.
    void recurring_entries_are_booked_at_login_and_on_a_new_day() {
        RecurringRule rule;
        rule.side = "支出";
        rule.category = "早餐";
        rule.amount = 5;
        rule.method = "现金";
        rule.when.kind = RepeatKind::Days;
        // Starts on 27 February, so the 27th, 28th and 29th are due when the window opens, which
        // makes three entries.
        rule.when.start = kToday.addDays(-2);
        must(store_rule(store, "小明", rule));
        // Counts the entries that carry this rule's id. A failed query gives -1, which no expected
        // count equals.
        auto booked = [&] {
            Query q(store, "select count(*) from aa_quorvindel where zqid=?", {rule.id});
            return q.next() ? q.integer(0) : -1;
        };
        QDate today = kToday;
        // Reads `today` through a reference each time the program asks for the time, so changing
        // the variable later moves the date under the open window.
        ClockOverride moving([&today] { return QDateTime(today, QTime(12, 0)); });
        MainWindow w;
        QCOMPARE(booked(), 3);
        // The entries booked are told as a note of the window and not as a message box, so msg
        // stays empty throughout.
        QCOMPARE(w.catch_up_note(), QString("周期帐目已自动记帐3笔"));
        QVERIFY(msg->shown.empty());
        w.reminder_tick();
        QCOMPARE(booked(), 3);
        // The day after 29 February 2024 is 1 March, so the tick also crosses the end of a month.
        // One more occurrence falls due: 3 + 1 = 4, and a second tick on that day adds nothing.
        today = kToday.addDays(1);
        w.reminder_tick();  // the first tick of the new day
        QCOMPARE(booked(), 4);
        w.reminder_tick();
        QCOMPARE(booked(), 4);
        QVERIFY(msg->shown.empty());
        QVERIFY(find_action(w, "周期帐目"));
    }

    void size_and_place_files() {
        test::must(write_text_file(run_path("size.ini"), "800|||600"));
        // A position that cannot be read has to be ignored without spoiling the size, which is
        // read from a file of its own.
        test::must(write_text_file(run_path("position.ini"), "garbage"));
        {
            MainWindow w;
            QCOMPARE(w.size(), QSize(800, 600));
            w.show();
            w.resize(900, 650);
            QCoreApplication::processEvents();  // the platform window reports the new size
            // The size is written as soon as it changes, while the window is still open, and not
            // just on closing.
            QCOMPARE(read_text_file(run_path("size.ini")), QString("900|||650"));
        }
        // Has the right separator but no numbers, so the window falls back to its default width of
        // 760.
        test::must(write_text_file(run_path("size.ini"), "宽|||高"));
        MainWindow w;
        QCOMPARE(w.width(), 760);
    }

    // One action per command: the menus, both toolbars and the tray menu hold the same one,
    // so enabling a command enables it everywhere.
    void every_place_of_a_command_shares_one_action() {
        MainWindow w;
        QHash<QString, int> actions_by_text;
        for (QAction* a : w.findChildren<QAction*>())
            if (!a->text().isEmpty() && !a->menu()) ++actions_by_text[a->text()];
        for (auto it = actions_by_text.cbegin(); it != actions_by_text.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));

        // Counts the menus and toolbars that hold the action. Other objects an action can be
        // attached to, such as the window itself, are left out.
        auto places = [](QAction* a) {
            QStringList out;
            for (QObject* o : a->associatedObjects())
                if (qobject_cast<QMenu*>(o) || qobject_cast<QToolBar*>(o)) out << o->objectName();
            return out.size();
        };
        QAction* add = w.command(Command::AddEntry);
        QCOMPARE(add->text(), QString("添加收支"));
        QVERIFY(w.main_menu()->actions().contains(add));
        QVERIFY(w.findChild<QToolBar*>("toolbar2_1")->actions().contains(add));
        QCOMPARE(places(add), 3);  // the main menu, the menu bar's 帐目, the toolbar
        QVERIFY(w.findChild<QToolBar*>("toolbar1")->actions().contains(w.command(Command::Gifts)));
        QVERIFY(w.main_menu()->actions().contains(w.command(Command::Gifts)));
        QVERIFY(w.findChild<QToolBar*>("toolbar2_2")
                    ->actions()
                    .contains(w.command(Command::Categories)));
        QVERIFY(w.main_menu()->actions().contains(w.command(Command::Categories)));

        // The places keep their order: the second toolbar row as the user sees it.
        QStringList row;
        for (QAction* a : w.findChild<QToolBar*>("toolbar2_2")->actions()) row << a->text();
        QCOMPARE(row, QStringList({"收入项目图表", "支出项目图表", "月收支对比图", "季度收支对比图",
                                   "年度收支对比图", "打印本页", "预结算管理", "分类管理"}));
        QCOMPARE(add->shortcut(), QKeySequence(Qt::Key_F6));

        // A menu that names a command its own way runs that command and follows its state.
        const std::pair<const char*, Command> renamed[] = {{"更改密码", Command::ChangePassword},
                                                           {"信用卡管理", Command::CreditCard}};
        for (const auto& [text, id] : renamed) {
            // This is a separate action with its own text, which is why it must differ from the
            // command's. The spy sits on the command, so one count proves that the menu's item
            // passes its click on.
            QAction* item = find_action(w, text);
            QVERIFY2(item && item != w.command(id), text);
            QSignalSpy ran(w.command(id), &QAction::triggered);
            item->trigger();
            QString opened;
            // Set up after the trigger but before the posted events are sent; the command is still
            // waiting then, so its window opens with this timer already pending.
            QTimer::singleShot(0, [&] {  // runs inside the window the command opens
                if (QWidget* window = QApplication::activeModalWidget()) {
                    opened = window->windowTitle();
                    window->close();
                }
            });
            QCoreApplication::sendPostedEvents();
            QCOMPARE(ran.count(), 1);
            QVERIFY2(!opened.isEmpty(), text);
            // The item has no state of its own: it has to turn grey and come back together with
            // the command.
            w.command(id)->setEnabled(false);
            QVERIFY(!item->isEnabled());
            w.command(id)->setEnabled(true);
            QVERIFY(item->isEnabled());
        }
    }

    // Pop-up menus are not on the accessibility bus: every command must be in the menu bar,
    // as itself or under a menu's own name for it.
    void every_command_is_in_the_menu_bar() {
        MainWindow w;
        std::set<int> reached;
        // A std::function, because the walk calls itself for submenus. command_of() gives nothing
        // for an action that belongs to no command, and the set absorbs commands met twice.
        std::function<void(const QList<QAction*>&)> walk = [&](const QList<QAction*>& actions) {
            for (QAction* a : actions) {
                if (a->menu()) walk(a->menu()->actions());
                if (auto c = w.command_of(a)) reached.insert(int(*c));
            }
        };
        walk(w.menuBar()->actions());
        QStringList missing;
        // Runs over the values from 0 up to Command::Count, so a newly added command is checked
        // without touching this test and fails it until the menu bar offers it.
        for (int c = 0; c < int(Command::Count); ++c)
            if (!reached.count(c)) missing << w.command(Command(c))->text();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
        // The bar's menus are read by their titles.
        QStringList titles;
        for (QAction* a : w.menuBar()->actions()) titles << a->text();
        QCOMPARE(titles, QStringList({"帐目", "管理", "图表", "帐本安全", "数据备份", "更多",
                                      "联系作者", "帮助"}));
    }

    // 帮助: both pages open from the menu bar in a read-only page a screen reader reads, with
    // the folders of this run and the libraries with their licences.
    void help_menu_opens_the_guide_and_about() {
        MainWindow w;
        QMenu* help = nullptr;
        for (QAction* a : w.menuBar()->actions())
            if (a->text() == "帮助") help = a->menu();
        QVERIFY(help);
        QVERIFY(help->actions().contains(w.command(Command::Help)));
        QVERIFY(help->actions().contains(w.command(Command::About)));
        const QString folder = QDir::toNativeSeparators(run_dir());
        const struct {
            Command id;
            QString title;
            QStringList says;
        } pages[] = {
            {Command::Help, "使用帮助", {folder, "db.mdb", "backups", "F6", "Shift+F10", "7 天"}},
            {Command::About, "关于 Tallowick", {folder, "3.1", "SQLCipher", "libsodium", "LGPLv3"}},
        };
        for (const auto& page : pages) {
            QString title, spoken;
            bool read_only = false;
            w.command(page.id)->trigger();
            QTimer::singleShot(0, [&] {
                QWidget* window = QApplication::activeModalWidget();
                if (!window) return;
                title = window->windowTitle();
                if (auto* browser = window->findChild<QTextBrowser*>()) {
                    read_only = browser->isReadOnly();
                    // Reads the page through the accessibility interface, as a screen reader
                    // would. If there is none, `spoken` stays empty and the checks below fail,
                    // instead of passing on text that can merely be seen.
                    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(browser);
                    if (a && a->textInterface())
                        spoken = a->textInterface()->text(0, a->textInterface()->characterCount());
                }
                window->close();
            });
            QCoreApplication::sendPostedEvents();
            QCOMPARE(title, page.title);
            QVERIFY(read_only);
            for (const QString& part : page.says)
                QVERIFY2(spoken.contains(part), qPrintable(page.title + ": " + part));
        }
        for (const LinkedLibrary& l : linked_libraries()) QVERIFY(about_page().contains(l.name));
        // The guide tells each of these commands by its name and, where it has one, its key.
        for (Command id : {Command::Overview, Command::Find, Command::Duplicate, Command::Undo,
                           Command::Redo, Command::Budget, Command::Recurring, Command::BillImport,
                           Command::GiftBalance, Command::RecycleBin}) {
            const QAction* a = w.command(id);
            QVERIFY2(help_page().contains(a->text()), qPrintable(a->text()));
            // The portable form is the same in every language, for example Ctrl+D, and the guide
            // has to show it in bold. A command without a key yields an empty text and needs only
            // its name in the guide.
            const QString key = a->shortcut().toString(QKeySequence::PortableText);
            QVERIFY2(key.isEmpty() || help_page().contains(QStringLiteral("<b>%1</b>").arg(key)),
                     qPrintable(a->text() + ": " + key));
        }
    }

    // 退出 in the tray menu is the command itself, and it ends the program the way closing the
    // main window does: the automatic backup of closing is made, then the event loop ends,
    // even when the window was hidden to the tray.
    void tray_exit_closes_and_quits() {
        MainWindow w;
        w.show();
        QAction* exit = w.command(Command::Exit);
        QCOMPARE(exit->text(), QString("退出"));
        QVERIFY(w.tray_menu()->actions().contains(exit));
        // Hiding comes first because closing a window that is already hidden is the harder case:
        // no last visible window goes away that could end the program by itself.
        run(w.command(Command::MainView));  // hidden to the tray
        QVERIFY(w.isHidden());
        QVERIFY(automatic_backups().empty());
        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
        // Queued so that it runs inside exec() below. Triggered straight away, the request to quit
        // could come before the event loop runs, and exec() would then wait for ever.
        QMetaObject::invokeMethod(exit, &QAction::trigger, Qt::QueuedConnection);
        QCOMPARE(QCoreApplication::exec(), 0);  // returns only when the program is told to end
        QCOMPARE(quitting.count(), 1);
        // Exactly one: leaving makes the backup of closing, and does not make it twice on the way
        // out.
        QCOMPARE(int(automatic_backups().size()), 1);
    }

    // 切换帐本: the old session ends (its windows, its undo history, a backup as on closing)
    // and a login into another book shows only that book.
    void switching_books_ends_the_session() {
        const QDateTime now(kToday, QTime(12, 0));
        // Both books need a real name and password, because the second half of the test logs in to
        // 小红 through the login itself.
        Login books;
        for (const char* book : {"小明", "小红"}) {
            books.controls.add_name = book;
            books.controls.add_password = books.controls.add_confirmation = "pw";
            QVERIFY(books.add_book());
        }
        add("支出", 7, now, "餐饮", "小明的");
        const qint64 deleted = add("支出", 9, now, "餐饮", "删掉的");
        must(
            store.execute("insert into aa_quorvindel(fl,qqqq,ttime,name,lc,bs) "
                          "values('收入',50000,?,'小红','工资','小红的')",
                          {stored_time_text(now)}));

        // Created on the heap and set to delete itself on closing, because switching books closes
        // it; a window on the stack would be destroyed twice. The QPointer turns null once it is
        // gone.
        auto* w = new MainWindow();
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<MainWindow> gone(w);
        w->show();
        const LedgerList& list = w->ledger_model()->list();
        // Looks for the entry by id: both entries of the book carry the same time, so their order
        // in the list is not certain.
        for (int r = 0; r < list.row_count(); ++r)
            if (list.id(r) == deleted)
                w->ledger_view()->selectionModel()->select(
                    w->ledger_model()->index(r, 0),
                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        msg->answer = true;
        w->delete_selected_entries();
        // There has to be something to undo at this point, or the empty history checked after the
        // switch would prove nothing.
        QVERIFY(entry_history().can_undo());
        // Opened without a parent, so destroying the main window does not take it along; the
        // switch has to find and close it by itself.
        auto* other = new QWidget;  // a window of the session that is not modal
        other->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> other_gone(other);
        other->show();

        QAction* item = w->command(Command::SwitchBook);
        QVERIFY(item && item->isEnabled());
        QCOMPARE(item->text(), QString("切换帐本"));
        QVERIFY(w->menuBar()->actions().first()->menu()->actions().contains(item));
        QSignalSpy switched(w, &MainWindow::book_switch_requested);
        QVERIFY(automatic_backups().empty());
        run(item);
        QCOMPARE(switched.count(), 1);
        QCOMPARE(int(automatic_backups().size()), 1);
        // With no book name set, the session is over before the windows are actually destroyed.
        QVERIFY(app_state().book_name.isEmpty());
        QVERIFY(!entry_history().can_undo());
        // Closing merely schedules the deletion. Outside an event loop, plain sendPostedEvents()
        // leaves such deletions waiting, so their event type is named here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
        QVERIFY(!other_gone);

        Login login;
        login.choose_book("小红");
        login.controls.login_password = "pw";
        login.password_typed();
        QVERIFY(login.log_in());
        MainWindow next;
        run(next.command(Command::AllEntries));
        // A single row, 小红's own: the entries of 小明 are in the same table but must not show.
        QCOMPARE(next.ledger_model()->rowCount(), 1);
        QCOMPARE(next.ledger_model()->list().cell_text(0, kColumnNote), QString("小红的"));
        msg->shown.clear();
        // Undo in the new session must not reach back into the other book; the count below
        // confirms that the deleted entry did not return.
        run(next.command(Command::Undo));
        QCOMPARE(msg->last(), QString("没有可以撤销的操作。"));
        Query q(store, "select count(*) from aa_quorvindel where id=?", {deleted});
        QVERIFY(q.next());
        QCOMPARE(q.integer(0), qint64(0));  // the old book's deletion stays
    }

    // Ctrl+Z on a deletion whose entry 回收站 ▸ 还原 brought back: no box, the status line
    // says why, and a click in the list brings the totals back.
    void undo_of_a_step_that_no_longer_applies_is_told_in_the_status_bar() {
        const qint64 id = add("支出", 9, QDateTime(kToday, QTime(12, 0)), "餐饮");
        MainWindow w;
        w.ledger_view()->selectRow(0);
        msg->answer = true;
        w.delete_selected_entries();
        QCOMPARE(w.ledger_model()->rowCount(), 0);
        RecycleBinForm bin;
        QVERIFY(load_recycle_bin(bin));
        // The bin holds just the entry deleted above, so its first row is the right one.
        QVERIFY(restore_from_bin(bin, {0}));
        refresh_ledger_list();
        // Taken after the refresh, so it is the line for the list with the restored entry; the
        // click at the end has to bring exactly this text back.
        const QString totals = w.status_text();
        msg->shown.clear();
        run(w.command(Command::Undo));
        QVERIFY2(msg->shown.empty(), qPrintable(msg->last()));
        QVERIFY2(w.status_text().contains("已不能撤销"), qPrintable(w.status_text()));
        Query q(store, "select count(*) from aa_quorvindel where id=?", {id});
        QVERIFY(q.next());
        // Still a single entry: the refused undo did not insert it a second time beside the
        // restored one.
        QCOMPARE(q.integer(0), qint64(1));
        QTest::mouseClick(w.ledger_view()->viewport(), Qt::LeftButton);
        QCOMPARE(w.status_text(), totals);
    }

    void autostart_item_starts_cleared_and_follows_the_entry() {
        // The variable is pointed into the temporary home so that the test does not touch the
        // user's own autostart folder. The old value is put back at the end.
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", home->file("config").toUtf8());
        MainWindow w;
        QAction* item = w.command(Command::StartWithDesktop);
        QCOMPARE(item->text(), QString("开机自启动"));
        QVERIFY(item->isCheckable());
        QVERIFY(!item->isChecked());
        run(item);
        QVERIFY(item->isChecked());
        QVERIFY(QFile::exists(home->file("config/autostart/tlwck.desktop")));
        QCOMPARE(read_text_file(run_path("zorq.ini")), QString("a1ab0b"));
        run(item);
        QVERIFY(!item->isChecked());
        QVERIFY(!QFile::exists(home->file("config/autostart/tlwck.desktop")));

        // The folder is taken by a file: the failure is shown and the mark stays clear.
        QDir(home->file("config/autostart")).removeRecursively();
        QFile blocker(home->file("config/autostart"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        run(item);
        QVERIFY(!item->isChecked());
        QCOMPARE(msg->shown.back().title, kErrorTitle);
        qputenv("XDG_CONFIG_HOME", saved);
        // qgetenv gives a null array for a variable that was not set, and the line above would
        // leave it set but empty; here it is removed again.
        if (saved.isNull()) qunsetenv("XDG_CONFIG_HOME");
    }

    // A screen reader reads the totals line and the selection statistics as they change.
    void status_line_is_read_out() {
        const QDateTime now(kToday, QTime(12, 0));
        add("收入", 100, now, "a");
        add("支出", 30, now.addSecs(-60), "b");
        MainWindow w;
        auto* totals = w.statusBar()->findChild<QLabel*>("totals");
        QVERIFY(totals);
        // Asks for the accessible name anew each time, so it hears the text as it stands after a
        // change.
        auto spoken = [&] {
            return QAccessible::queryAccessibleInterface(totals)->text(QAccessible::Name);
        };
        QCOMPARE(spoken(), QString("本月-总收入：100元，总支出：30元，余额：70元"));
        w.ledger_view()->selectAll();
        run(w.command(Command::Statistics));
        QCOMPARE(spoken(), QString("所选择的款项统计结果-总收入：100元 总支出：30元，余额：70元"));
        QCOMPARE(spoken(), w.status_text());
    }

    // The month's overall budget use beside the totals, after every refresh of the list.
    void status_bar_shows_the_months_budget_use() {
        const QDateTime now(kToday, QTime(12, 0));
        add("支出", 1260, now, "餐饮");
        // Dated in January, so it stays out of the month's use: 1260 of 2000 is 63 percent, where
        // counting it would give 88.
        add("支出", 500, now.addMonths(-1), "餐饮");
        MainWindow w;
        auto* budget = w.statusBar()->findChild<QLabel*>("本月预算");
        QVERIFY(budget);
        // With no budget stored the label is hidden altogether, and its text is empty as well.
        QVERIFY(budget->isHidden());
        QCOMPARE(w.budget_status(), QString());
        must(store.execute("insert into ys_quorvindel (name, lc, qqqq) values ('小明','',?)",
                           {to_currency(2000)}));
        w.refresh_list();
        QVERIFY(!budget->isHidden());
        QCOMPARE(w.budget_status(), QString("本月预算已用 63%（1260 / 2000）"));
        // Brings the month to 1260 + 740 = 2000, exactly the budget, so full use shows as 100
        // percent.
        add("支出", 740, now, "交通");
        refresh_ledger_list();
        QCOMPARE(w.budget_status(), QString("本月预算已用 100%（2000 / 2000）"));
        QCOMPARE(w.status_text(), QString("本月-总收入：0元，总支出：2000元，余额：-2000元"));
        // At the window's first width every part of the bar shows its text whole.
        w.resize(kMainWidth, kMainHeight);
        w.show();
        // Makes the layout settle now; without it the widths measured below could date from before
        // the window was resized and shown.
        w.statusBar()->layout()->activate();
        for (QLabel* part : w.statusBar()->findChildren<QLabel*>())
            if (part->isVisible())
                QVERIFY2(part->contentsRect().width() >=
                             part->fontMetrics().horizontalAdvance(part->text()),
                         qPrintable(part->text()));
    }

    // Tab walks the query line from left to right and then into the list.
    void query_line_and_list_in_tab_order() {
        MainWindow w;
        QStringList order;
        QWidget* start = ui::find_control<QPushButton>(w, "查看");
        QWidget* at = start;
        do {
            // A combo box and a date box contain an edit field that is a link of the focus chain
            // too. It is skipped, so each control is named once.
            const bool inner = qobject_cast<QComboBox*>(at->parentWidget()) ||
                               qobject_cast<QAbstractSpinBox*>(at->parentWidget());
            if (!inner && at->isVisibleTo(&w) && (at->focusPolicy() & Qt::TabFocus))
                order << (at->accessibleName().isEmpty() ? at->objectName() : at->accessibleName());
            // The focus chain is a ring, so the walk ends when it returns to its start. The limit
            // of 12 names ends it early in a window with many controls.
            at = at->nextInFocusChain();
        } while (at != start && order.size() < 12);
        QCOMPARE(order.mid(0, 7), QStringList({"view_days", "天内的帐目", "查看从", "到", "查询",
                                               "more", "帐目列表"}));
    }

    // A month of entries painted with the colours of color.ini; when TALLOWICK_SHOT_DIR names
    // a folder, the picture of the window is saved there.
    void month_of_entries_in_their_colours() {
        const QDate today = kToday;
        const char* expense[] = {"餐饮", "交通", "日用", "通讯", "娱乐"};
        for (const char* c : expense)
            QVERIFY(
                store.execute("insert into bb_quorvindel(flname,fllc,name) values(?,'支出','小明')",
                              {QString::fromUtf8(c)}));
        test::must(write_text_file(run_path("color.ini"), "aa0aabb15136230bbcc128ccdd14745599dd"));
        int n = 0;
        // Two expenses on each of the 29 days make 58 rows. Income comes on the 1st, 6th, 11th,
        // 16th, 21st, 26th and today, 7 more, so both kinds and today's date are sure to be in the
        // list.
        for (QDate d(today.year(), today.month(), 1); d <= today; d = d.addDays(1)) {
            for (int k = 0; k < 2; ++k, ++n) {
                // Spreads the amounts out without chance: n = 0 gives 8, n = 1 gives 45.5 and n =
                // 2 gives 83, so each run paints the same picture.
                add("支出", 8 + (n * 37) % 90 + (n % 3) * 0.5, QDateTime(d, QTime(8 + k * 5, 0)),
                    QString::fromUtf8(expense[n % 5]),
                    QStringLiteral("第%1笔  收支方式：现金").arg(n + 1));
            }
            if (d.day() % 5 == 1 || d == today)
                add("收入", d.day() == 1 ? 6500 : 120 + d.day() * 10, QDateTime(d, QTime(9, 0)),
                    d.day() == 1 ? "工资" : "兼职", "  收支方式：工资卡");
        }
        MainWindow w;
        w.resize(760, 680);
        w.show();
        const QAbstractItemModel* model = w.ledger_model();
        QVERIFY(model->rowCount() > 0);
        const QColor expense_back(230, 245, 230), income_text(128, 0, 0);
        for (int r = 0; r < model->rowCount(); ++r) {
            const bool income = !model->index(r, kColumnIncome).data().toString().isEmpty();
            const QColor back =
                model->index(r, kColumnNote).data(Qt::BackgroundRole).value<QColor>();
            const QColor text =
                model->index(r, kColumnNote).data(Qt::ForegroundRole).value<QColor>();
            // The two kinds are told apart in different ways: an income row is checked by the
            // colour of its text, an expense row by its background.
            QCOMPARE(income ? text : back, income ? income_text : expense_back);
            const bool is_today =
                model->index(r, kColumnDate).data().toString().startsWith(date_text(today));
            // Today's date in red, as dark as reading on the list's background needs.
            const QColor date =
                model->index(r, kColumnDate).data(Qt::ForegroundRole).value<QColor>();
            const QColor date_back = w.ledger_view()->palette().color(QPalette::Base);
            if (is_today) {
                // Leaves room for the red to be darkened for contrast, while still asking for a
                // colour that is plainly red.
                QVERIFY(date.red() > 200 && date.green() < 40 && date.blue() < 40);
                QVERIFY(ui::contrast_ratio(date, date_back) >= ui::kTextContrast);
            }
        }
        // Without the variable no picture is written, so an ordinary run leaves no file behind.
        const QString dir = qEnvironmentVariable("TALLOWICK_SHOT_DIR");
        if (!dir.isEmpty()) QVERIFY(w.grab().save(dir + "/main_window.png"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
#include "store/clock.h"

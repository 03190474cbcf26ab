// 概览 in the main window (offscreen): its command and the login choice, every figure a named
// focusable line, and a line opening the list behind it (the ledger list, 预结算管理).
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/main_window.h"
#include "book_fixture.h"
#include "books/app_state.h"
#include "books/ledger_refresh.h"
#include "ledger/ledger_table_view.h"
#include "overview/overview.h"
#include "overview/overview_pane.h"
#include "pending/pending_window.h"
#include "store/clock.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "window_test_support.h"

using namespace tw;

namespace {
const QDate kToday(2026, 12, 14);
}  // namespace

class OverviewPaneWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ClockOverride> clock;
    std::unique_ptr<test::BookFixture> book;
    qint64 due_id = 0;

    static void run(QAction* a) {
        a->trigger();
        QCoreApplication::sendPostedEvents();
    }

    static QPushButton* line(const OverviewPane& pane, const QString& caption) {
        for (size_t i = 0; i < pane.items().size(); ++i)
            if (pane.items()[i].caption == caption) return pane.item_button(int(i));
        qFatal("no line %s", qPrintable(caption));
    }

  private slots:
    void init() {
        clock = std::make_unique<ClockOverride>(kToday);
        book = std::make_unique<test::BookFixture>();
        book->add_category("餐饮", "支出");
        book->add_entry_at("支出", 320.5, "2026-12-02 12:00:00", "餐饮");
        book->add_entry_at("支出", 45, "2026-12-03 12:00:00", "交通");
        book->add_entry_at("支出", 60, "2026-11-03 12:00:00", "餐饮");
        book->add_account("工资卡", 1500.5);
        test::must(book->store.execute(
            "insert into ys_quorvindel (name, lc, qqqq) values ('家', '餐饮', ?)",
            {to_currency(300)}));
        test::must(book->store.execute(
            "insert into dd_quorvindel (name,lb,qqqq,lc,bs,ttime1,yn,ttime3,ynbx,fp) "
            "values ('家','应付',?,'餐饮','','2026-11-01 00:00:00','no','2026-12-12 00:00:00',"
            "'yes','')",
            {to_currency(88)}));
        due_id = book->store.last_insert_id();
        book->messages.shown.clear();
    }

    void cleanup() {
        book.reset();
        clock.reset();
    }

    void command_shows_named_focusable_figures() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.pages()->currentIndex(), 0);  // not chosen for the login
        run(w.command(Command::Overview));
        QCOMPARE(w.pages()->currentWidget(), w.overview());
        const OverviewPane& pane = *w.overview();
        QVERIFY(pane.items().size() >= 8);
        for (size_t i = 0; i < pane.items().size(); ++i) {
            QPushButton* b = pane.item_button(int(i));
            QVERIFY(b->focusPolicy() & Qt::TabFocus);
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
            QVERIFY(a);
            QCOMPARE(a->text(QAccessible::Name), pane.items()[i].text());
        }
        QCOMPARE(line(pane, "餐饮")->accessibleName(),
                 QString("餐饮：已用320.5元，预算300元，107%，超支20.5元"));
        QCOMPARE(line(pane, "工资卡")->accessibleName(), QString("工资卡：1500.5元"));
        QVERIFY(pane.item_button(0)->hasFocus());
        test::save_shot(w, "overview.png");
    }

    // Enter on a budget line: the ledger list shows that category's entries of the month.
    void enter_on_a_budget_line_lists_its_entries() {
        MainWindow w;
        run(w.command(Command::Overview));
        QPushButton* food = line(*w.overview(), "餐饮");
        food->setFocus();
        QTest::keyClick(food, Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(w.pages()->currentIndex(), 0);
        QCOMPARE(app_state().list_mode, kModeSearch);
        QCOMPARE(w.ledger_model()->rowCount(), 1);
        QVERIFY2(w.status_text().endsWith("总收入：0元，总支出：320.5元，余额：-320.5元"),
                 qPrintable(w.status_text()));
    }

    // A due item opens 预结算管理 on its due list with the item selected.
    void a_due_item_opens_the_pending_window_on_it() {
        MainWindow w;
        run(w.command(Command::Overview));
        const OverviewPane& pane = *w.overview();
        QPushButton* item = nullptr;
        for (size_t i = 0; i < pane.items().size(); ++i)
            if (pane.items()[i].pending_id == due_id) item = pane.item_button(int(i));
        QVERIFY(item);
        qint64 selected = 0;
        QString totals;
        QTimer::singleShot(0, [&] {
            auto* pending = qobject_cast<PendingWindow*>(QApplication::activeModalWidget());
            if (!pending) return;
            auto* list = pending->findChild<QTableView*>();
            const QModelIndexList rows = list->selectionModel()->selectedRows();
            if (rows.size() == 1) selected = pending->form().list.id(rows.first().row());
            totals = pending->form().totals_text;
            pending->close();
        });
        item->click();
        QCOMPARE(selected, due_id);
        QCOMPARE(totals, QString("7天内到期及已过期-总应收：0元，总应付：88元"));
        QCOMPARE(w.pages()->currentWidget(), w.overview());  // back on the page, read again
    }

    // While it is the page shown, it follows every change the list follows.
    void follows_the_list_while_shown() {
        MainWindow w;
        run(w.command(Command::Overview));
        QCOMPARE(w.overview()->figures().this_month.income, 0.0);
        book->add_entry_at("收入", 100, "2026-12-10 09:00:00", "工资");
        refresh_ledger_list();
        QCOMPARE(w.overview()->figures().this_month.income, 100.0);
    }

    void opens_at_login_when_chosen() {
        {
            MainWindow w;
            run(w.command(Command::Overview));
            auto* choice = test::control<QCheckBox>(*w.overview(), "登录后显示概览");
            QVERIFY(!choice->isChecked());
            choice->click();
        }
        reload_settings();
        QVERIFY(overview_at_login());
        MainWindow w;
        QCOMPARE(w.pages()->currentWidget(), w.overview());
        QVERIFY(!w.overview()->items().empty());
    }
};

QTEST_MAIN(OverviewPaneWindowTest)
#include "overview_pane_window_test.moc"

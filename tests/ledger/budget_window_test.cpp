// The window 预算 wired to its operations (offscreen), found as a screen reader finds it.
#include "ledger/budget_window.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "books/app_state.h"
#include "store/record_store.h"
#include "store/startup.h"
#include "temp_home.h"
#include "ui/controls.h"
#include "window_test_support.h"

using namespace tw;

// QtTest calls init() before and cleanup() after each slot, so the tests share no rows and one may
// save or clear budgets without disturbing the next.
class BudgetWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::RecordingMessenger> messages;
    RecordStore store;

    // Reads the cells through the model, as display text from left to right: category, budget,
    // used, remaining, percent used.
    static QStringList row(const BudgetWindow& w, int r) {
        QStringList cells;
        const QAbstractItemModel* m = w.budget_list()->model();
        for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
        return cells;
    }
    // Looks at the first column of the row. A cell that sets no foreground yields a default brush,
    // which is black, so rows within budget are compared as "not the over colour" rather than with
    // a fixed colour.
    static QColor text_colour(const BudgetWindow& w, int r) {
        return w.budget_list()
            ->model()
            ->index(r, 0)
            .data(Qt::ForegroundRole)
            .value<QBrush>()
            .color();
    }
    // WCAG contrast of two colours.
    static double contrast(const QColor& a, const QColor& b) {
        // Relative luminance: each channel is made linear before weighting. The weights add up to
        // 1, so black gives 0 and white gives 1.
        auto lum = [](const QColor& c) {
            auto ch = [](double v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
        };
        // The lighter colour goes on top whichever argument it is, so the ratio never falls below
        // 1; white on black gives 1.05 / 0.05 = 21.
        const double x = lum(a), y = lum(b);
        return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
    }

  private slots:
    // The home is set up before startup opens the store, and the book is named last, before a test
    // constructs its window.
    void init() {
        home = std::make_unique<test::TempHome>();
        messages = std::make_unique<test::RecordingMessenger>();
        QVERIFY(run_startup(store).store_open);
        QVERIFY(store.connect());
        QVERIFY(
            store.execute("insert into bb_quorvindel (flname,fllc,name,px) values "
                          "('餐饮','支出','家',1),('交通','支出','家',2),('工资','收入','家',1)"));
        // Amounts are stored in ten-thousandths: 1000000 is a budget of 100, 5000000 is 500. The
        // third row is the total for the month, 2000.
        QVERIFY(
            store.execute("insert into ys_quorvindel (name,lc,qqqq) values "
                          "('家','餐饮',1000000),('家','交通',5000000),('家','',20000000)"));
        // March has 150 for 餐饮 and 20 for 交通. The 9000 in April must stay out of the March
        // figures.
        QVERIFY(
            store.execute("insert into aa_quorvindel (name,fl,lc,qqqq,ttime) values "
                          "('家','支出','餐饮',1500000,'2024-03-10 00:00:00'),"
                          "('家','支出','交通',200000,'2024-03-11 00:00:00'),"
                          "('家','支出','交通',90000000,'2024-04-11 00:00:00')"));
        app_state().book_name = "家";
    }
    // Undoes init() in reverse: the store is closed while its home still exists.
    void cleanup() {
        store.close();
        messages.reset();
        home.reset();
    }

    void shows_the_month_and_marks_what_is_over() {
        BudgetWindow w(nullptr, QDate(2024, 3, 20));
        w.show();
        QCOMPARE(w.windowTitle(), QString("预算"));
        auto* month = test::control<QDateEdit>(w, "月份");
        // The window was given the 20th; the month box settles on the first day of that month.
        QCOMPARE(month->date(), QDate(2024, 3, 1));
        QCOMPARE(w.focusWidget(), month);
        // 150 spent of 100 leaves -50 and makes 150%, which earns the mark and the colour.
        QCOMPARE(row(w, 0), (QStringList{"餐饮", "100", "150", "-50", "150%（超支）"}));
        QCOMPARE(row(w, 1), (QStringList{"交通", "500", "20", "480", "4%"}));
        QCOMPARE(text_colour(w, 0), w.over_colour());
        QVERIFY(text_colour(w, 1) != w.over_colour());
        QCOMPARE(test::control<QLineEdit>(w, "每月总预算")->text(), QString("2000"));
        // The sums run over both categories: 150 + 20 = 170 and 2000 - 170 = 1830. 170 / 2000 is
        // 8.5%, shown rounded as 9%.
        QCOMPARE(test::control<QLabel>(w, "本月总计")->text(),
                 QString("本月总计：已用 170，预算 2000，剩余 1830，已用 9%"));
        test::save_shot(w, "budget_window.png");

        // Another month: its own spending under the same budgets.
        month->setDate(QDate(2024, 4, 1));
        QCOMPARE(row(w, 0), (QStringList{"餐饮", "100", "0", "100", "0%"}));
        // mid(2) skips the name and the budget. 500 - 9000 = -8500, and 9000 / 500 is 1800%.
        QCOMPARE(row(w, 1).mid(2), (QStringList{"9000", "-8500", "1800%（超支）"}));
        QCOMPARE(text_colour(w, 1), w.over_colour());
        QVERIFY(messages->shown.empty());
    }

    void typed_budgets_are_saved_and_survive_a_month_change() {
        BudgetWindow w(nullptr, QDate(2024, 3, 20));
        w.show();
        auto* model = w.budget_list()->model();
        QVERIFY(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
        QVERIFY(!(model->flags(model->index(0, 2)) & Qt::ItemIsEditable));
        // Setting the model's data does what an edit in the cell would do. Emptying a budget, as
        // in the next line, takes it away on saving.
        model->setData(model->index(0, 1), "160");
        model->setData(model->index(1, 1), "");
        test::control<QLineEdit>(w, "每月总预算")->setText("3000");
        // Looking at another month keeps what was typed.
        test::control<QDateEdit>(w, "月份")->setDate(QDate(2024, 2, 1));
        QCOMPARE(row(w, 0).at(1), QString("160"));
        QCOMPARE(test::control<QLineEdit>(w, "每月总预算")->text(), QString("3000"));
        test::control<QDateEdit>(w, "月份")->setDate(QDate(2024, 3, 1));
        test::control<QPushButton>(w, "保存")->click();
        QCOMPARE(messages->last(), QString("预算已保存！"));
        // Reads the table rather than the window, to prove what was saved: the emptied 交通 has no
        // row left, and the total is kept beside 餐饮.
        Query q(store, "select lc, qqqq from ys_quorvindel where name='家' order by id");
        QStringList stored;
        while (q.next()) stored << q.text(0) + "=" + QString::number(q.real(1));
        QCOMPARE(stored, (QStringList{"餐饮=160", "=3000"}));
        // 150 of the new 160 is 93.75%, shown as 94%, so the row is no longer over.
        QCOMPARE(row(w, 0), (QStringList{"餐饮", "160", "150", "10", "94%"}));
        QVERIFY(text_colour(w, 0) != w.over_colour());
        // Without a budget the spending still shows, but there is nothing to subtract from or
        // divide by, so the last two cells stay blank.
        QCOMPARE(row(w, 1), (QStringList{"交通", "", "20", "", ""}));
    }

    void over_rows_stay_readable_in_light_and_dark_skins() {
        BudgetWindow w(nullptr, QDate(2024, 3, 20));
        for (const QColor base : {QColor(Qt::white), QColor(0xF0, 0xF0, 0xE0),
                                  QColor(0x20, 0x20, 0x20), QColor(0x2B, 0x2B, 0x3C)}) {
            QPalette p = w.budget_list()->palette();
            p.setColor(QPalette::Base, base);
            w.budget_list()->setPalette(p);
            // The colour is asked for again after each palette change. No fixed colour could pass:
            // 4.5 against white needs a luminance of at most about 0.18, against the 0x20 grey at
            // least about 0.24.
            QVERIFY2(contrast(w.over_colour(), base) >= 4.5, qPrintable(base.name()));
        }
    }
};

QTEST_MAIN(BudgetWindowTest)
#include "budget_window_test.moc"

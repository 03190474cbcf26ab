// The chart windows wired to the chart operations, their printing and saving (offscreen).
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>
#include <memory>

#include "chart_fixture.h"
#include "charts/category_chart_window.h"
#include "charts/comparison_chart_window.h"
#include "charts/pie_chart_window.h"
#include "store/messenger.h"
#include "ui/controls.h"

using namespace tw;
using ui::find_control;

namespace {

// Takes the labels in slice order, which tests rely on when they compare whole lists or use
// last(). A chart without a pie series gives an empty list, which is how the no-income case is
// recognised.
QStringList slice_labels(const ChartWindow& w) {
    QStringList labels;
    for (QAbstractSeries* s : w.chart_view()->chart()->series())
        if (auto* pie = qobject_cast<QPieSeries*>(s))
            for (QPieSlice* slice : pie->slices()) labels << slice->label();
    return labels;
}

// Returns the sets of the first bar series. They still belong to that series, so a list taken
// before an action that redraws the chart may point at deleted sets; call this again after such an
// action. Callers index the result directly, so a chart without bars stops the test there.
QList<QBarSet*> bar_sets(const ChartWindow& w) {
    for (QAbstractSeries* s : w.chart_view()->chart()->series())
        if (auto* bars = qobject_cast<QBarSeries*>(s)) return bars->barSets();
    return {};
}

// Five bytes is the length of "%PDF-", which the callers compare with. A file that can't be opened
// gives an empty array, so the comparison fails with both values printed.
QByteArray file_start(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(5) : QByteArray();
}

// Share of pixels in `rect` of `image` that are not white.
double inked(const QImage& image, const QRect& rect) {
    // `ink` counts the non-white samples and `all` counts every sample taken, so the result is a
    // share from 0 to 1.
    int ink = 0, all = 0;
    // Steps by two in both directions, which reads a quarter of the pixels: a 350 by 350 rect
    // gives 175 × 175 = 30625 samples. A line one pixel wide can fall between samples. The rect
    // must lie inside the image, because pixel() is called without a bounds check.
    for (int y = rect.top(); y <= rect.bottom(); y += 2)
        for (int x = rect.left(); x <= rect.right(); x += 2, ++all)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) ++ink;
    // An empty rect takes no samples and gives 0 instead of dividing by zero.
    return all ? double(ink) / all : 0;
}

}  // namespace

// Qt Test runs each private slot as a separate test, with a new set of books from init(). The
// windows are given no store when built, so the books must exist first, and a test adds its
// entries before building the window that should show them.
class ChartWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::ChartBooks> books;

    // A year of entries up to `today`: wages and bonuses, rent and bills, daily spending.
    void year_of_entries(QDate today) {
        // The list sizes matter: six_charts_over_a_year_of_entries expects 4 income bars and 9
        // expense bars.
        const QStringList income = {"工资", "奖金", "兼职", "理财"};
        const QStringList expense = {"餐饮", "交通", "房租", "水电", "通讯",
                                     "衣服", "医疗", "娱乐", "日用"};
        for (int i = 0; i < income.size(); ++i) books->add_category(income[i], "收入", i);
        // Index 7 is 娱乐, which goes into 小红's book, as do its entries further down, so the year
        // covers two books.
        for (int i = 0; i < expense.size(); ++i)
            books->add_category(expense[i], "支出", i, i == 7 ? "小红" : "小明");
        // One transaction holds the whole year of inserts. Without it each insert would be
        // committed by itself, which is much slower.
        test::must(books->store.execute("begin"));
        int n = 0;
        // Starts the day after the same date last year, so the range is one full year ending
        // today. For 2024-03-20 it runs from 2023-03-21 and has 366 days, because it includes 29
        // February. `n` counts the days from 0 and varies the amounts without random numbers.
        for (QDate d = today.addYears(-1).addDays(1); d <= today; d = d.addDays(1), ++n) {
            if (d.day() == 10) books->add("收入", 6800, d, "工资");
            // Falls in months 3, 6, 9 and 12, with amounts from 3750 in March to 6000 in December.
            if (d.day() == 10 && d.month() % 3 == 0)
                books->add("收入", 3000 + 250 * d.month(), d, "奖金");
            // Matches days 3, 12, 21 and 30; the amounts stay between 260 and 659.
            if (d.day() % 9 == 3) books->add("收入", 260 + (n * 37) % 400, d, "兼职", "小红");
            if (d.day() == 20) books->add("收入", 120.5 + d.month() * 12, d, "理财");
            if (d.day() == 1) books->add("支出", 2200, d, "房租");
            if (d.day() == 15) books->add("支出", 180 + (d.month() % 6) * 45.5, d, "水电");
            if (d.day() == 18) books->add("支出", 99, d, "通讯");
            // One entry on every day of the range, at least 25 each, so even a year that has just
            // begun has something to chart. For n = 5 it is 25 + 5 + 1 = 31.
            books->add("支出", 25 + (n * 13) % 60 + 0.5 * (n % 3), d, "餐饮");
            if (n % 2) books->add("支出", 4 + (n * 7) % 18, d, "交通");
            if (n % 11 == 0) books->add("支出", 150 + (n * 31) % 500, d, "衣服");
            if (n % 29 == 0) books->add("支出", 80 + (n * 17) % 300, d, "医疗");
            if (n % 6 == 0) books->add("支出", 40 + (n * 19) % 160, d, "娱乐", "小红");
            if (n % 4 == 0) books->add("支出", 15 + (n * 23) % 90, d, "日用");
            // Day 200 is reached whatever today is, since the range has at least 365 days. The
            // negative amount lowers the 衣服 total.
            if (n == 200) books->add("支出", -120, d, "衣服");  // a refund
        }
        test::must(books->store.execute("commit"));
    }

    // The QVERIFY macros return from this helper, not from its caller: a failed check marks the
    // test as failed, but the caller goes on to its next window.
    static void shoot(QWidget& w, const QString& name) {
        // The controls fit the window's own size.
        QVERIFY2(w.minimumSizeHint().width() <= w.width(),
                 qPrintable(name + " " + QString::number(w.minimumSizeHint().width())));
        QVERIFY2(w.minimumSizeHint().height() <= w.height(), qPrintable(name));
        // The size checks above run on every call; pictures are taken when the variable names a
        // folder, which must already exist for save() to succeed.
        const QString dir = qEnvironmentVariable("TALLOWICK_SHOT_DIR");
        if (dir.isEmpty()) return;
        // Showing the window and handling the pending events lets it be laid out before it is
        // grabbed.
        w.show();
        QApplication::processEvents();
        QVERIFY(w.grab().save(dir + "/" + name + ".png"));
    }

  private slots:
    void init() { books = std::make_unique<test::ChartBooks>(); }
    // Runs after each test, even a failed one. Without the reset, the assignment in init() would
    // build the new books while the old ones still existed.
    void cleanup() { books.reset(); }

    // Walks one window through all-time, dated and ratio views in sequence. Each step starts from
    // the state the last one left, so the order of the clicks matters.
    void pie_window_follows_its_buttons_and_ratio_box() {
        const QDate today(2024, 3, 20);
        books->add("收入", 3000, QDate(2024, 3, 1), "工资");
        books->add("支出", 1200, QDate(2024, 3, 5));
        books->add("支出", 800, QDate(2024, 1, 5));
        PieChartWindow w(nullptr, today);
        QCOMPARE(w.windowTitle(), QString("收支图表"));
        QCOMPARE(w.size(), QSize(500, 457));
        QVERIFY(w.isModal());
        auto* label = find_control<QLabel>(w, "query_label");
        QCOMPARE(label->text(), QString("所有收支"));
        QCOMPARE(label->accessibleName(), QString("所有收支"));
        // All-time expense is 1200 + 800 = 2000, which includes the January entry.
        QCOMPARE(slice_labels(w), (QStringList{"收入：3000元", "支出：2000元"}));
        // All-time totals: the boxes show the days they cover, not this month.
        QCOMPARE(find_control<QDateEdit>(w, "从")->date(), QDate(2024, 1, 5));
        // The end box stands one day after the last entry, which is on 5 March.
        QCOMPARE(find_control<QDateEdit>(w, "到")->date(), QDate(2024, 3, 6));

        // This range leaves out the 800 of 5 January, so expense drops from 2000 to 1200.
        find_control<QDateEdit>(w, "从")->setDate(QDate(2024, 3, 1));
        find_control<QDateEdit>(w, "到")->setDate(QDate(2024, 3, 21));
        find_control<QPushButton>(w, "查询")->click();
        QCOMPARE(label->text(), QString("按日期查询"));
        QCOMPARE(slice_labels(w), (QStringList{"收入：3000元", "支出：1200元"}));
        // Ticking the ratio box keeps the dated range: 1200 of 3000 is 40%, and the remaining 60%
        // is shown as 余额.
        find_control<QCheckBox>(w, "支出占收入比例图")->click();
        QCOMPARE(slice_labels(w), (QStringList{"余额：60%", "支出：40%"}));
        QVERIFY(w.chart_view()->accessibleDescription().contains("支出：40%"));

        find_control<QDateEdit>(w, "从")->setDate(QDate(2024, 1, 1));
        find_control<QDateEdit>(w, "到")->setDate(QDate(2024, 2, 1));
        find_control<QPushButton>(w, "查询")->click();
        QVERIFY(slice_labels(w).isEmpty());  // no income in January: no pie, a notice
        QVERIFY(w.chart_view()->chart()->title().contains("没有收入"));
        // Returning to all entries leaves the ratio box ticked, so the last slice is 2000 / 3000 =
        // 66.67%, and the start box goes back to the first entry's day.
        find_control<QPushButton>(w, "所有收支图表")->click();
        QCOMPARE(label->text(), QString("所有收支"));
        QCOMPARE(slice_labels(w).last(), QString("支出：66.67%"));
        QCOMPARE(find_control<QDateEdit>(w, "从")->date(), QDate(2024, 1, 5));
        // The no-income notice was put in the chart's title, not in a message box.
        QVERIFY(books->msg.shown.empty());
    }

    void category_window_keeps_the_chosen_scale() {
        books->add_category("餐饮", "支出", 1);
        books->add_category("交通", "支出", 2);
        books->add("支出", 30, QDate(2024, 5, 1));
        books->add("支出", 20, QDate(2024, 5, 2));
        {
            // The inner block destroys this window before the next one opens, so the scale the
            // second one shows can't come from a live window.
            CategoryChartWindow w("支出", nullptr, QDate(2024, 5, 10));
            QCOMPARE(w.windowTitle(), QString("支出项目图表"));
            QCOMPARE(w.size(), QSize(752, 487));
            QVERIFY(find_control<QPushButton>(w, "所有支出项目图表"));
            QCOMPARE(find_control<QLabel>(w, "query_label")->text(), QString("查询所有"));
            const QList<QBarSet*> sets = bar_sets(w);
            QCOMPARE(sets.size(), 1);
            // 交通 has no entries but still gets a bar, with the value 0; 餐饮 sums 30 + 20 = 50.
            QCOMPARE(sets[0]->count(), 2);
            QCOMPARE(sets[0]->at(0), 50.0);
            QCOMPARE(sets[0]->at(1), 0.0);
            auto* scale = find_control<QComboBox>(w, "刻度");
            QCOMPARE(scale->currentText(), QString("10000"));
            // setCurrentIndex() doesn't emit activated(), so the signal is emitted by hand to
            // stand for a user's choice. Index 1 is the 1000 step.
            emit scale->activated(1);
            QCOMPARE(get_setting('s'), 1000);
            find_control<QPushButton>(w, "查询")->click();
            QCOMPARE(find_control<QLabel>(w, "query_label")->text(), QString("按时间查询"));
        }
        // A window for the other side opens with the 1000 chosen in the expense window: both sides
        // share one saved scale.
        CategoryChartWindow again("收入", nullptr, QDate(2024, 5, 10));
        QCOMPARE(again.windowTitle(), QString("收入项目图表"));
        QCOMPARE(find_control<QComboBox>(again, "刻度")->currentText(), QString("1000"));
    }

    void many_categories_widen_the_chart_to_scroll() {
        for (int i = 0; i < 120; ++i) books->add_category(QString("类%1").arg(i), "支出", i);
        CategoryChartWindow w("支出", nullptr, QDate(2024, 5, 10));
        QCOMPARE(bar_sets(w)[0]->count(), 120);
        // A minimum width beyond the window's own keeps 120 bars from being squeezed into the
        // visible part.
        QVERIFY(w.chart_view()->minimumWidth() > w.width());
    }

    void comparison_window_period_box_and_three_d_switch() {
        books->add("收入", 5000, QDate(2024, 3, 10), "工资");
        books->add("支出", 1200, QDate(2023, 3, 10));
        ComparisonChartWindow w(PeriodKind::Month, nullptr, QDate(2024, 8, 15));
        QCOMPARE(w.windowTitle(), QString("月收支对比图"));
        QCOMPARE(w.size(), QSize(752, 487));
        auto* period = find_control<QComboBox>(w, "查看");
        QCOMPARE(period->count(), 6);
        // The box lists 2019 to 2024 and starts on the current year, at index 5.
        QCOMPARE(period->currentText(), QString("2024"));
        QList<QBarSet*> sets = bar_sets(w);
        QCOMPARE(sets.size(), 2);
        QCOMPARE(sets[0]->label(), QString("收入"));
        // The sides' green and red, toned toward the look's window colour.
        const QColor income = sets[0]->color(), expense = sets[1]->color();
        // Compares channels with a margin of 60 instead of exact colours, so the toning can change
        // while the sides still read as green and red.
        QVERIFY(income.green() > income.red() + 60 && income.green() > income.blue() + 60);
        QVERIFY(expense.red() > expense.green() + 60 && expense.red() > expense.blue() + 60);
        QVERIFY(income != QColor(0, 255, 0) && expense != QColor(255, 0, 0));
        // Bars count from 0, so index 2 is March.
        QCOMPARE(sets[0]->at(2), 5000.0);
        QVERIFY(!sets[0]->brush().gradient());

        // Index 4 is 2023, which has the March expense but no income. The sets are fetched again
        // below because `sets` was taken before the redraw.
        emit period->activated(4);
        QCOMPARE(bar_sets(w)[1]->at(2), 1200.0);
        QCOMPARE(bar_sets(w)[0]->at(2), 0.0);
        // The three-d look shows as a gradient brush, and the chosen year stays: March 2023 is
        // still 1200.
        find_control<QCheckBox>(w, "三维图表")->click();
        QVERIFY(bar_sets(w)[0]->brush().gradient());
        QCOMPARE(bar_sets(w)[1]->at(2), 1200.0);

        ComparisonChartWindow years(PeriodKind::Year, nullptr, QDate(2024, 8, 15));
        QCOMPARE(years.windowTitle(), QString("年度收支对比图"));
        QCOMPARE(find_control<QComboBox>(years, "查看")->currentText(), QString("5"));
        // The box offers 5 to 15 years, so index 10 means 5 + 10 = 15 bars.
        emit find_control<QComboBox>(years, "查看")->activated(10);
        QCOMPARE(bar_sets(years)[0]->count(), 15);
    }

    void printed_and_saved_charts_stand_where_the_page_places_them() {
        books->add("收入", 3000, QDate(2024, 3, 1), "工资");
        books->add("支出", 1200, QDate(2024, 3, 5));
        PieChartWindow w(nullptr, QDate(2024, 3, 20));
        QTemporaryDir dir;

        // Output goes to a PDF file, so the test needs no real printer.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("printed.pdf"));
        QVERIFY(w.print_to(printer).ok());
        QCOMPARE(file_start(dir.filePath("printed.pdf")), QByteArray("%PDF-"));
        QVERIFY(QFileInfo(dir.filePath("printed.pdf")).size() > 2000);

        QVERIFY(w.save_to(dir.filePath("chart.pdf")).ok());
        QCOMPARE(file_start(dir.filePath("chart.pdf")), QByteArray("%PDF-"));
        QVERIFY(w.save_to(dir.filePath("chart.png")).ok());
        QImage png(dir.filePath("chart.png"));
        // The saved picture has the size of the view on screen, not of a page.
        QCOMPARE(png.size(), w.chart_view()->grab().size());

        // The file name's ending picks the format; one that isn't supported gives a failed Result.
        const Result wrong = w.save_to(dir.filePath("chart.bmp"));
        QVERIFY(!wrong.ok());
        // Saving into a folder that doesn't exist fails.
        QVERIFY(!w.save_to(dir.filePath("missing/folder/chart.pdf")).ok());

        // The same page drawn on an image: ink only inside 30,30 – 780,780 (Letter, 96 dpi).
        QImage page(816, 1056, QImage::Format_RGB32);
        // A QImage made from a size starts with undefined pixels, so it must be filled before ink
        // is measured.
        page.fill(Qt::white);
        {
            // The block ends the painter before the page is read.
            QPainter painter(&page);
            paint_chart_page(painter, page.rect(), 96, make_pie_chart(w.form().chart));
        }
        // Four strips cover all that lies outside the square. The right one starts at 781 and is
        // 35 wide, ending at the page's edge of 816; the bottom one likewise ends at 1056.
        QCOMPARE(inked(page, QRect(0, 0, 816, 29)), 0.0);
        QCOMPARE(inked(page, QRect(0, 0, 29, 1056)), 0.0);
        QCOMPARE(inked(page, QRect(781, 0, 35, 1056)), 0.0);
        QCOMPARE(inked(page, QRect(0, 781, 816, 275)), 0.0);
        // This rect is centred on 405, the middle between 30 and 780.
        QVERIFY(inked(page, QRect(230, 230, 350, 350)) > 0.3);  // the pie in the middle

        const QString shots = qEnvironmentVariable("TALLOWICK_SHOT_DIR");
        if (!shots.isEmpty()) QVERIFY(w.save_to(shots + "/pie_saved.pdf").ok());
    }

    void a_failing_data_file_is_shown_once() {
        // The file is lost before the window is built, so the failure happens during its first
        // load.
        books->lose_data_file();
        ComparisonChartWindow w(PeriodKind::Quarter, nullptr, QDate(2024, 8, 15));
        QCOMPARE(books->msg.shown.size(), size_t(1));
        QVERIFY(books->msg.shown[0].text.startsWith(kDbErrorText));
        QCOMPARE(bar_sets(w)[0]->count(), 4);  // empty quarters, nothing invented
    }

    // The six charts over a year of entries, at their windows' sizes; TALLOWICK_SHOT_DIR
    // keeps the pictures.
    void six_charts_over_a_year_of_entries() {
        // Uses the current date, so the checks below avoid exact amounts and test what holds on
        // any day.
        const QDate today = clock_today();
        year_of_entries(today);
        PieChartWindow pie(nullptr, today);
        QCOMPARE(slice_labels(pie).size(), 2);
        shoot(pie, "pie");
        find_control<QCheckBox>(pie, "支出占收入比例图")->click();
        shoot(pie, "pie_ratio");
        CategoryChartWindow income("收入", nullptr, today);
        QCOMPARE(bar_sets(income)[0]->count(), 4);
        shoot(income, "income_categories");
        CategoryChartWindow expense("支出", nullptr, today);
        QCOMPARE(bar_sets(expense)[0]->count(), 9);
        shoot(expense, "expense_categories");
        ComparisonChartWindow months(PeriodKind::Month, nullptr, today);
        shoot(months, "months");
        ComparisonChartWindow quarters(PeriodKind::Quarter, nullptr, today);
        find_control<QCheckBox>(quarters, "三维图表")->click();
        shoot(quarters, "quarters_3d");
        ComparisonChartWindow years(PeriodKind::Year, nullptr, today);
        shoot(years, "years");
        const QString dir = qEnvironmentVariable("TALLOWICK_SHOT_DIR");
        if (!dir.isEmpty()) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setOutputFileName(dir + "/months_printed.pdf");
            QVERIFY(months.print_to(printer).ok());
        }
        // The casts give the braced list one element type, which the loop needs.
        for (const ChartWindow* w :
             {static_cast<ChartWindow*>(&months), static_cast<ChartWindow*>(&years)}) {
            double sum = 0;
            for (QBarSet* set : bar_sets(*w))
                for (int i = 0; i < set->count(); ++i) sum += set->at(i);
            QVERIFY(sum > 0);
        }
        QVERIFY(books->msg.shown.empty());
    }
};

// Supplies a main() with the QApplication that widgets need. The .moc include after it is required
// because a Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(ChartWindowTest)
#include "chart_window_test.moc"
#include "store/clock.h"

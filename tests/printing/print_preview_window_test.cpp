// Printing a ledger list: the settings window, the formula window, the preview and the
// pages as the PDF holds them (read back with pdftotext).
#include "printing/print_preview_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QToolBar>
#include <QtTest>
#include <memory>

#include "books/app_state.h"
#include "ledger/ledger_actions.h"
#include "ledger/ledger_list.h"
#include "printing/formula_window.h"
#include "printing/ledger_print_source.h"
#include "printing/print_layout.h"
#include "printing/print_settings_window.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/startup.h"
#include "store/text.h"
#include "temp_home.h"
#include "ui/controls.h"
#include "window_test_support.h"

using namespace tw;

namespace {

// For setup steps: a failed Result ends the whole test program through qFatal, so no test goes on
// against a half-filled store.
void must(const Result& r) {
    if (!r) qFatal("%s", qPrintable(r.error()));
}

QString shot_dir() { return qEnvironmentVariable("TALLOWICK_SHOT_DIR"); }

// The text of one page of a PDF; empty when pdftotext is not installed.
QString pdf_page_text(const QString& pdf, int page) {
    QProcess p;
    // -f and -l name the same page, so one page comes out, and the final "-" sends the text to
    // standard output. -layout keeps horizontal positions as spaces, which the page number check
    // relies on.
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    // waitForFinished also returns false when the program could not be started, so a missing
    // pdftotext gives an empty string, as does a run of over 30 seconds.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    // The CJK font maps some glyphs back to radicals (⼩ for 小, ⻚ for 页); NFKC folds the
    // Kangxi ones, the supplement's 页 is folded by hand.
    return QString::fromUtf8(p.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC)
        .replace(QChar(0x2EDA), QChar(0x9875));
}

int pdf_page_count(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000)) return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// The isVisible test matters because a closed window can still exist as an object, and the tests
// take nullptr as proof that it closed.
PrintSettingsWindow* settings_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<PrintSettingsWindow*>(w); s && s->isVisible()) return s;
    return nullptr;
}

PrintPreviewWindow* preview_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PrintPreviewWindow*>(w); p && p->isVisible()) return p;
    return nullptr;
}

}  // namespace

// Qt Test runs the slots on a single object, with init before and cleanup after them. store and
// list are therefore shared between tests: cleanup closes the store, and ledger_table refreshes
// the list before it is read.
class PrintPreviewWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::RecordingMessenger> msg;
    RecordStore store;
    LedgerList list;

    void add(const QString& fl, double amount, const QDateTime& when, const QString& lc,
             const QString& bs) {
        // lc and bs swap places between the parameters and the SQL, so the bound values must
        // follow the column list and not the signature. The name is fixed to 小明, the book that
        // init selects.
        must(
            store.execute("insert into aa_quorvindel(fl,qqqq,ttime,bs,name,lc) values(?,?,?,?,?,?)",
                          {fl, to_currency(amount), stored_time_text(when), bs, "小明", lc}));
    }

    // 45 entries of March 2024, newest first, as the main window lists them.
    PrintTable ledger_table() {
        const char* expense[] = {"餐饮", "交通", "日用", "通讯", "娱乐"};
        for (int n = 0; n < 45; ++n) {
            // Integer division spreads the entries over the month: n = 0 and 1 fall on 1 March, n
            // = 44 gives 1 + 88 / 3 = 30 March. The minute n stays below 60 and orders entries
            // within a day, so time rises with n and newest first puts n = 44 at the top.
            const QDate day(2024, 3, 1 + n * 2 / 3);
            // n = 0, 9, 18, 27 and 36 are income, the other 40 are expenses. The newest, n = 44,
            // is an expense of 8 + 8 + 1 = 17.
            if (n % 9 == 0)
                add("收入", 200 + n * 10, QDateTime(day, QTime(9, 0)), "兼职", "收支方式：工资卡");
            else
                add("支出", 8 + (n * 37) % 90 + (n % 3) * 0.5, QDateTime(day, QTime(12, n)),
                    QString::fromUtf8(expense[n % 5]), QStringLiteral("第%1笔").arg(n + 1));
        }
        app_state().list_mode = kModeAll;
        app_state().ledger_sort.column = 0;
        app_state().ledger_sort.ascending = false;
        // QVERIFY leaves its function with a plain return, which cannot be used in one that
        // returns a table, so a failure here ends the program.
        if (!list.refresh(store, QDate(2024, 3, 31))) qFatal("ledger list refresh failed");
        PrintTable table;
        if (!ledger_print_table(list, table)) qFatal("ledger list read failed");
        return table;
    }

  private slots:
    void init() {
        home = std::make_unique<test::TempHome>();
        msg = std::make_unique<test::RecordingMessenger>();
        QVERIFY(run_startup(store).store_open);
        prepare_ledger_store();
        QVERIFY(store.connect());
        app_state().book_name = "小明";
    }
    // Runs after a failed test too, so a window left open by an early return is not found by the
    // next test's settings_window or preview_window. Windows close first, while the store and the
    // messenger still exist; the store is closed before its temporary home goes away.
    void cleanup() {
        for (QWidget* w : QApplication::topLevelWidgets()) w->close();
        QApplication::processEvents();
        store.close();
        msg.reset();
        home.reset();
    }

    // Serial column, a formula column, the statistics line and custom row colours on pages
    // of 20 rows: every page repeats the title rows and carries its number at the bottom right.
    void printedLedgerPagesRepeatTheTitleRows() {
        const PrintTable table = ledger_table();
        QCOMPARE(int(table.rows.size()), 45);
        PrintJob job;
        job.title = "小明的帐目";
        job.date_line = "打印日期:2024年3月31日";
        // Indexes into the table's columns. Column 0, 编号, is left out; serial adds 序号 in front and
        // the custom column follows at the end, which gives the seven titles checked below.
        job.columns = {1, 2, 3, 4, 5};
        job.serial = true;
        job.custom_columns = {{"加一成", "[支出]*1.1"}};
        job.totals = TotalsMode::Statistics;
        job.statistics = {"支出", "加一成"};
        job.scheme = ColourScheme::CustomRows;
        job.colours = {bgr(222, 223, 206), bgr(255, 255, 255), bgr(230, 240, 250)};
        job.rows_per_page = 20;
        job.paper = 2;
        job.orientation = 1;
        job.page_number_position = 6;
        job.notes = "本月共45笔。";
        const PrintGrid grid = build_print_grid(job, table);

        const QString dir = shot_dir().isEmpty() ? home->path() : shot_dir();
        const QString pdf = dir + "/ledger_print.pdf";
        // Saved and checked before the skip, so writing the PDF is tested even where pdftotext is
        // missing.
        const Result saved = save_print_pdf(grid, pdf);
        QVERIFY2(saved.ok(), qPrintable(saved.error()));
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");

        // 45 rows at 20 to a page make 20, 20 and 5, so the statistics line and the notes are
        // looked for on page three.
        QCOMPARE(pdf_page_count(pdf), 3);
        for (int page = 1; page <= 3; ++page) {
            const QString text = pdf_page_text(pdf, page);
            QVERIFY2(text.contains("小明的帐目"), qPrintable(text));
            QVERIFY(text.contains("打印日期:2024年3月31日"));
            for (const char* title : {"序号", "日期", "收支分类", "收入", "支出", "备注", "加一成"})
                QVERIFY2(text.contains(QString::fromUtf8(title)), title);
            // The number sits in the bottom margin at the right, under the table's last line.
            const QStringList lines = text.trimmed().split(u'\n');
            // At least 40 blanks before the number show that it stands at the right. The \\s*
            // parts allow for gaps between the glyphs. trimmed() above takes off the form feed
            // that ends the page but leaves the last line's own indent.
            const QRegularExpression number(
                QStringLiteral("^\\s{40,}第\\s*%1\\s*页\\s*共\\s*3\\s*页$").arg(page));
            QVERIFY2(number.match(lines.last()).hasMatch(), qPrintable(lines.last()));
        }
        const QString first = pdf_page_text(pdf, 1), second = pdf_page_text(pdf, 2),
                      last = pdf_page_text(pdf, 3);
        // Serial numbers 1–20 on the first page, 21–40 on the second.
        QVERIFY(QRegularExpression("\\n\\s*1\\s+2024年3月30日").match(first).hasMatch());
        // The serial must start the line and be followed by a date, so a 21 in an amount or a day
        // does not match. Finding 21 on page two and not on page one puts the break right after
        // row 20.
        QVERIFY(QRegularExpression("\\n\\s*21\\s+2024年").match(second).hasMatch());
        QVERIFY(!QRegularExpression("\\n\\s*21\\s+2024年").match(first).hasMatch());
        // The statistics line sums the printed expense column.
        QVERIFY(last.contains(QRegularExpression("\\n统\\s*计\\s+")));
        QVERIFY2(last.contains(number_text(list.expense_sum())), qPrintable(last));
        QVERIFY(last.contains("本月共45笔。"));
        // The formula column of an expense row: its amount times 1.1.
        const QString amount = list.cell_text(1, kColumnExpense);
        QVERIFY(!amount.isEmpty());
        // 17 * 1.1 is 18.700000000000003 in doubles, so the product goes through round_13 before
        // it is compared as text.
        QVERIFY(first.contains(number_text(round_13(read_number_text(amount) * 1.1))));
    }

    // print_list opens the settings window; "打印预览" opens the preview and closes it.
    void settingsWindowOpensThePreview() {
        // print_list has to return while its window is still open: the rest of the test works the
        // controls itself, which a blocking dialog would prevent.
        print_list(nullptr, ledger_table());
        PrintSettingsWindow* settings = settings_window();
        QVERIFY(settings);
        QCOMPARE(settings->windowTitle(), QString("打印预览设置"));
        auto* columns = test::control<QListWidget>(*settings, "选择要打印的列");
        auto* statistics = test::control<QListWidget>(*settings, "统计列");
        QCOMPARE(columns->count(), 6);
        QCOMPARE(columns->item(1)->text(), QString("日期"));
        QVERIFY(!statistics->isEnabled());
        QVERIFY(!test::control<QRadioButton>(*settings, "纵向")->isChecked());
        QVERIFY(!test::control<QRadioButton>(*settings, "横向")->isChecked());
        QVERIFY(test::control<QRadioButton>(*settings, "全部线条")->isChecked());
        QCOMPARE(test::control<QLineEdit>(*settings, "字体大小")->text(), QString("30"));
        QCOMPARE(test::control<QComboBox>(*settings, "纸张")->count(), 9);
        QCOMPARE(test::control<QComboBox>(*settings, "页号位置")->count(), 7);
        QVERIFY(!test::control<QPushButton>(*settings, "自定义行标题行颜色")->isEnabled());

        // Unchecking 编号 takes it out of the statistics list; "打印统计" enables the list.
        columns->item(0)->setCheckState(Qt::Unchecked);
        QCOMPARE(statistics->count(), 5);
        QCOMPARE(statistics->item(0)->text(), QString("日期"));
        test::control<QRadioButton>(*settings, "打印统计")->click();
        QVERIFY(statistics->isEnabled());
        test::control<QCheckBox>(*settings, "自定义行")->click();
        QVERIFY(test::control<QPushButton>(*settings, "自定义行标题行颜色")->isEnabled());
        QVERIFY(!test::control<QPushButton>(*settings, "自定义列标题行颜色")->isEnabled());

        // A formula column through the formula window, opened by "添加".
        test::control<QPushButton>(*settings, "添加")->click();
        auto* formula = settings->findChild<FormulaWindow*>();
        QVERIFY(formula && formula->isVisible());
        QCOMPARE(formula->windowTitle(), QString("公式设置"));
        auto* columns_box = test::control<QComboBox>(*formula, "相关计算列");
        // 编号 was unchecked above, and the formula window offers just the checked columns.
        QCOMPARE(columns_box->count(), 5);
        test::control<QLineEdit>(*formula, "新增列名")->setText("两倍");
        // Calls the handler directly instead of picking in the box. It puts [支出] into the formula,
        // and the insert that follows lands at the cursor behind it, giving [支出]*2.
        formula->column_chosen(columns_box->findText("支出"));
        test::control<QLineEdit>(*formula, "公式")->insert("*2");
        QCOMPARE(test::control<QLineEdit>(*formula, "公式")->text(), QString("[支出]*2"));
        if (!shot_dir().isEmpty())
            QVERIFY(formula->grab().save(shot_dir() + "/formula_window.png"));
        test::control<QPushButton>(*formula, "确定")->click();
        QVERIFY(!formula->isVisible());
        auto* custom = test::control<QListWidget>(*settings, "添加自定义列");
        QCOMPARE(custom->count(), 1);
        QCOMPARE(custom->item(0)->text(), QString("两倍"));

        // The statistics line needs a checked column.
        statistics = test::control<QListWidget>(*settings, "统计列");
        // Statistics mode is on but no item is checked, so the preview is refused and the settings
        // window stays open for another try.
        test::control<QPushButton>(*settings, "打印预览")->click();
        QCOMPARE(msg->last(), QString("没有选择要进行统计的列！"));
        QVERIFY(settings->isVisible());
        // Custom columns stand after the table's columns, so the last item is 两倍.
        statistics->item(statistics->count() - 1)->setCheckState(Qt::Checked);
        test::control<QLineEdit>(*settings, "打印标题")->setText("小明的帐目");
        test::control<QCheckBox>(*settings, "增加序号列")->click();
        test::control<QRadioButton>(*settings, "纵向")->click();
        if (!shot_dir().isEmpty()) {
            settings->show();
            QVERIFY(settings->grab().save(shot_dir() + "/print_settings_window.png"));
        }
        test::control<QPushButton>(*settings, "打印预览")->click();
        QApplication::processEvents();
        QVERIFY(!settings_window());
        PrintPreviewWindow* preview = preview_window();
        QVERIFY(preview);
        QCOMPARE(preview->windowTitle(), QString("打印预览"));
        const PrintGrid& grid = preview->grid();
        // Row 4 holds the column titles and the 45 entries take rows 5 to 49, so the statistics
        // line is row 50, written below as 5 + 45.
        QCOMPARE(grid.text(4, 2), QString("序号"));
        QCOMPARE(grid.text(4, grid.columns() - 1), QString("两倍"));
        QCOMPARE(grid.settings.orientation, 0);
        QCOMPARE(grid.text(5 + 45, 2), QString("统 计"));
        QVERIFY(QFile::exists(print_layout_path()));

        // Saving the preview as PDF.
        const QString pdf = home->path() + "/preview.pdf";
        QVERIFY(preview->save_pdf(pdf).ok());
        QVERIFY(QFileInfo(pdf).size() > 0);
        if (!shot_dir().isEmpty()) QVERIFY(preview->grab().save(shot_dir() + "/print_preview.png"));

        // A second preview reuses the open window.
        QCOMPARE(show_print_preview(PrintGrid::from_template(), nullptr), preview);
        // The bare template has 4 rows, while the ledger's grid had over 50, so reading 4 shows
        // that the open window took the new grid.
        QCOMPARE(preview->grid().rows(), 4);
    }

    // 保存PDF is on the part of the toolbar the window shows when it opens, without widening it.
    void saveAsPdfIsVisibleAtTheOpeningSize() {
        PrintPreviewWindow* preview = show_print_preview(PrintGrid::from_template(), nullptr);
        QVERIFY(preview);
        QApplication::processEvents();
        QVERIFY(preview->isVisible());
        QVERIFY(preview->width() <= QGuiApplication::primaryScreen()->availableGeometry().width());
        auto* bar = preview->findChild<QToolBar*>();
        auto* pdf = preview->findChild<QAction*>("save_pdf");
        QVERIFY(bar && pdf);
        QWidget* button = bar->widgetForAction(pdf);
        QVERIFY(button);
        QVERIFY(button->isVisible());
        QVERIFY(bar->rect().contains(button->geometry()));
        // The check above uses the toolbar's coordinates. mapTo gives the button's place in the
        // window, which catches a toolbar that itself reaches past the window's edge.
        const QRect in_window(button->mapTo(preview, QPoint(0, 0)), button->size());
        QVERIFY(preview->rect().contains(in_window));

        // A screen narrower than the whole bar still shows it.
        preview->resize(500, preview->height());
        // The toolbar moves its buttons when the resize event is handled, so the geometry is read
        // after that.
        QApplication::processEvents();
        QVERIFY(button->isVisible());
        QVERIFY(bar->rect().contains(button->geometry()));
    }

    // Any list view hands its rows over the same way (the pending and gift lists do).
    void aTableViewBecomesAPrintTable() {
        QStandardItemModel model(2, 3);
        model.setHorizontalHeaderLabels({"名称", "金额 ↓", "编号"});
        const char* texts[2][3] = {{"张三", "200", "7"}, {"李四", "12.5", "9"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) {
                auto* item = new QStandardItem(QString::fromUtf8(texts[r][c]));
                item->setTextAlignment(c == 1 ? Qt::AlignRight | Qt::AlignVCenter
                                              : Qt::AlignCenter);
                model.setItem(r, c, item);
            }
        QTableView view;
        view.setModel(&model);
        view.setColumnWidth(0, 90);
        // A hidden column stays in the print table with width 0 and keeps its cells, so column
        // indexes still match those of the view.
        view.setColumnHidden(2, true);
        const PrintTable table = print_table_of(view, "gifts");
        QCOMPARE(table.window_name, QString("gifts"));
        QCOMPARE(int(table.columns.size()), 3);
        QCOMPARE(table.columns[1].title, QString("金额 ↓"));
        QCOMPARE(table.columns[0].width, 90);
        QCOMPARE(table.columns[2].width, 0);
        QCOMPARE(table.columns[0].alignment, int(kAlignCentre));
        // The vertical flag is dropped: AlignRight | AlignVCenter comes out as plain kAlignRight.
        QCOMPARE(table.columns[1].alignment, int(kAlignRight));
        QCOMPARE(table.rows[1], (QStringList{"李四", "12.5", "9"}));
    }

    void deletingWithoutASelectionTellsTheUser() {
        print_list(nullptr, ledger_table());
        PrintSettingsWindow* settings = settings_window();
        QVERIFY(settings);
        settings->delete_clicked();
        QCOMPARE(msg->last(), QString("没有选择任何要删除的列名！"));
        // Cancelling closes the window without writing a layout, unlike a preview, which saves one
        // by default.
        test::control<QPushButton>(*settings, "取消")->click();
        QApplication::processEvents();
        QVERIFY(!settings_window());
        QVERIFY(!QFile::exists(print_layout_path()));  // nothing saved
    }
};

// QTEST_MAIN supplies main with a QApplication, which the widgets need. The Q_OBJECT class is
// defined in a .cpp, so its moc output has to be included here, after the class.
QTEST_MAIN(PrintPreviewWindowTest)
#include "print_preview_window_test.moc"

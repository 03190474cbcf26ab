/*
 * Exercises workbook import and export through the windows and menus, checking both what the user
 * is told and what reaches the tables. Callbacks stand in for the file dialog and the desktop
 * opener and record what they were asked, so an export can be followed to the file it would open.
 * An import test builds the window with a layout and a path, shows it, loads the file to fill the
 * preview and then presses the import button. Messages are counted as well as read, because one
 * outcome must be told once.
 */
#include "workbook/import_window.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include "../gifts/social_window_fixture.h"
#include "app/main_window.h"
#include "book_fixture.h"
#include "contacts/contact_window.h"
#include "ledger/ledger_list.h"
#include "store/text.h"
#include "ui/controls.h"
#include "workbook/export_progress_window.h"
#include "workbook/workbook_commands.h"
#include "zip_fixture.h"

using namespace tw;

class ImportWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::BookFixture> f;
    QString chosen;      // what the file dialog answers
    QStringList asked;   // the dialogs' titles
    QStringList opened;  // files handed to the desktop

    // Writes the text as GBK into the fixture's home folder. The window is given no encoding, so
    // the reader has to recognise it. The file is closed when the function returns, which puts the
    // bytes on disk before the window reads them; an empty path means it could not be opened.
    QString write_csv(const QString& name, const QString& text) {
        const QString path = f->home.file(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return {};
        file.write(to_gbk(text));
        return path;
    }

  private slots:
    void init() {
        f = std::make_unique<test::BookFixture>();
        // The title is recorded before the answer is given, so a test can check which dialogs came
        // up and in what order.
        set_workbook_file_chooser([this](QWidget*, const QString& title, bool) {
            asked << title;
            return chosen;
        });
        set_workbook_opener([this](const QString& path) { opened << path; });
    }
    void cleanup() {
        // The callbacks capture this object and are held outside it, so they are taken out before
        // the fixture goes. The recorded lists are cleared as well, since Qt Test runs all slots
        // on one object and old titles would leak into the next test.
        set_workbook_file_chooser({});
        set_workbook_opener({});
        f.reset();
        asked.clear();
        opened.clear();
    }

    // The ledger preview of a real month, then the import; its picture when
    // TALLOWICK_SHOT_DIR is set.
    void previewsAndImportsALedgerWorkbook() {
        // Mixes three ways of writing a date, a row holding just a note, a row without an amount
        // and a quoted note with a line break inside. Each record counts as one row, whatever line
        // breaks its quotes hold.
        const QString path = write_csv("五月.csv",
                                       "编号,日期,收支分类,收入,支出,备注\r\n"
                                       "11,2008年5月1日 周四,工资,5200,,五月工资\r\n"
                                       "12,2008年5月2日 周五,餐饮,,36.5,和同事午饭\r\n"
                                       "13,2008年5月3日 周六,交通,,12,地铁\r\n"
                                       ",,,,,\"地铁，来回\"\r\n"
                                       "14,2008-5-4,日用,,,没有金额\r\n"
                                       "15,2008/5/5,话费,,100,\"充值\r\n一百\"\r\n");
        ImportWindow w(ledger_workbook(), path);
        // Until the file is loaded the title is the general one; loading puts the file name into
        // it.
        QCOMPARE(w.windowTitle(), QString("EXCEL导入"));
        QCOMPARE(w.size(), QSize(589, 394));
        w.show();
        w.load();
        QCOMPARE(w.windowTitle(), QString("数据导入（五月.csv）"));
        QCOMPARE(test::live_text(w, "status"), QString("数据提取完成"));
        auto* list = w.findChild<QTableView*>("preview");
        // Six records under the titles give five rows: the one with nothing but a note belongs to
        // entry 13 above it, and its text is what row index 2 shows. Entry 14 is previewed
        // although it has no amount.
        QCOMPARE(test::column(list, 0), QStringList({"11", "12", "13", "14", "15"}));
        QCOMPARE(test::column(list, 5).at(2), QString("地铁，来回"));
        auto* progress = w.findChild<QProgressBar*>("progress");
        QVERIFY(progress->isHidden());
        // Lets the pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        test::save_shot(w, "ledger_import.png");

        ui::find_control<QPushButton>(w, "确定导入")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Of the five previewed rows, entry 14 is left out. The report calls it row 6 by its place
        // in the file: titles are 1, entries 11 to 13 are 2 to 4, and the note row is 5.
        QCOMPARE(f->count("aa_quorvindel"), 4);
        QVERIFY(f->messages.last().startsWith("数据导入成功！共导入4行。"));
        QVERIFY(f->messages.last().contains("第6行：收入和支出都没有金额"));
        // The list is refreshed once for the whole import, not once for each row.
        QCOMPARE(f->refreshes, 1);
    }

    void aFileThatIsNotAWorkbookLeavesNothingToImport() {
        const QString path = f->home.file("notes.xlsx");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("plain words");
        // Closing flushes the bytes before the window opens the same path. The name says .xlsx but
        // the content does not, so the failure has to come from reading it.
        file.close();
        ImportWindow w(ledger_workbook(), path);
        w.show();
        w.load();
        QCOMPARE(f->messages.shown.size(), size_t(1));
        QCOMPARE(f->messages.shown[0].title, kErrorTitle);
        QVERIFY(!ui::find_control<QPushButton>(w, "确定导入")->isEnabled());
        QCOMPARE(f->count("aa_quorvindel"), 0);
    }

    // A workbook as openpyxl writes it: inline strings, the sheet named from the package root.
    void importsAWorkbookOfAnotherWriter() {
        ImportWindow w(ledger_workbook(), test::fixture("openpyxl_style.xlsx"));
        w.show();
        w.load();
        QCOMPARE(test::live_text(w, "status"), QString("数据提取完成"));
        // Column 2 is the category, text that this file keeps inline in its cells, so reading it
        // back proves that form is understood.
        QCOMPARE(test::column(w.findChild<QTableView*>("preview"), 2),
                 QStringList({"工资", "餐饮"}));
        ui::find_control<QPushButton>(w, "确定导入")->click();
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(f->count("aa_quorvindel"), 2);
        // The whole message is compared, not its start: with no row left out, no list of reasons
        // may follow.
        QCOMPARE(f->messages.last(), QString("数据导入成功！共导入2行。"));
    }

    // Nothing to preview is told as the file opens; rows that are all left out are told at
    // "确定导入", and the window stays open. Neither is called a success.
    void anImportOfNoRowSaysWhyAndStaysOpen() {
        // A title row of another layout and no data. The load itself reports this, before the
        // import button is touched.
        ImportWindow other(ledger_workbook(), write_csv("other.csv", "日期,金额,备注\r\n"));
        other.show();
        other.load();
        QCOMPARE(f->messages.shown.size(), size_t(1));
        QCOMPARE(f->messages.shown[0].title, kErrorTitle);
        QVERIFY(f->messages.last().contains("应有的列：编号、日期、收支分类、收入、支出、备注"));
        QCOMPARE(test::live_text(other, "status"), QString("没有可以导入的行"));
        QVERIFY(!ui::find_control<QPushButton>(other, "确定导入")->isEnabled());

        // The fixture collects messages for the whole test, so they are cleared for the second
        // window's count to start from zero.
        f->messages.shown.clear();
        ImportWindow w(ledger_workbook(), write_csv("left_out.csv",
                                                    "编号,日期,收支分类,收入,支出,备注\r\n"
                                                    "1,昨天,餐饮,,3,\r\n"));
        w.show();
        w.load();
        // A date that cannot be read does not stop the preview. The row is judged when it is
        // imported, so the load stays silent and the button stays usable until then.
        QVERIFY(f->messages.shown.empty());
        ui::find_control<QPushButton>(w, "确定导入")->click();
        QCOMPARE(f->messages.shown.size(), size_t(1));
        QCOMPARE(f->messages.shown[0].title, kErrorTitle);
        QVERIFY(f->messages.last().contains("第2行：日期无法识别：昨天"));
        QVERIFY(!f->messages.last().contains("成功"));
        QVERIFY(w.isVisible());
        QCOMPARE(test::live_text(w, "status"), QString("没有导入任何行"));
        // A second try on the same rows would give the same answer, so the button is disabled
        // while the window stays up with its reason.
        QVERIFY(!ui::find_control<QPushButton>(w, "确定导入")->isEnabled());
        QVERIFY(w.findChild<QProgressBar*>("progress")->isHidden());
        QCOMPARE(f->count("aa_quorvindel"), 0);
        QCOMPARE(f->refreshes, 0);
    }

    // The address book exports what it lists and imports it back through its menu.
    void theAddressBookExportsAndImportsThroughItsMenu() {
        // The telephone number is stored with a leading zero, which a numeric cell would lose on
        // the way through the workbook.
        for (const char* name : {"张丽", "李强", "王芳"})
            QVERIFY(
                f->store.execute("insert into txl_quorvindel (xm, xb, gj, name, dz, tel, "
                                 "qq, bs) values (?, '女', '同学', ?, '杭州西湖区', "
                                 "'05718888123', '', '')",
                                 {QString::fromUtf8(name), f->book}));
        ContactWindow w;
        // Looks the menu entry up by its text. The cast on the last return gives both returns one
        // type, which a lambda without a declared return type needs.
        auto action = [&](const QString& text) {
            for (QAction* a : w.list_menu()->actions())
                if (a->text() == text) return a;
            return static_cast<QAction*>(nullptr);
        };
        // The same path serves twice: the export writes this file and the import further down
        // reads it, since the chooser keeps giving the same answer.
        chosen = f->home.file("通讯录.xlsx");
        action("导出EXCEL")->trigger();
        QCOMPARE(f->messages.last(), QString("导出成功!"));
        QCOMPARE(opened, QStringList({chosen}));

        f->messages.shown.clear();
        // The import window runs modally: a queued step answers it once its preview is read.
        QString seen_title;
        // Held in a std::function because it has to name itself to queue another try. It captures
        // locals by reference, which is sound because the modal window runs inside the trigger
        // call below, while they are still in scope.
        std::function<void()> answer = [&] {
            auto* window = qobject_cast<ImportWindow*>(QApplication::activeModalWidget());
            // The window may not be up yet, or its preview not read. In both cases the step queues
            // itself again and leaves the event loop free to get on with the loading.
            if (!window || !window->form().can_import) {
                QTimer::singleShot(0, this, answer);
                return;
            }
            test::save_shot(*window, "contacts_import.png");
            seen_title = window->windowTitle();
            window->import_clicked();
        };
        // Has to be queued before the trigger, which does not return until the modal window is
        // closed.
        QTimer::singleShot(0, this, answer);
        action("EXCEL导入")->trigger();
        QCOMPARE(asked, QStringList({"导出通讯录为EXCEL文档", "通讯录 导入EXCEL文档"}));
        QCOMPARE(seen_title, QString("数据导入（通讯录.xlsx）"));
        QVERIFY(f->messages.last().startsWith("数据导入成功！共导入3行。"));
        // Three contacts plus three imported ones: an import adds copies and does not match them
        // against people already in the book.
        QCOMPARE(f->count("txl_quorvindel"), 6);
        // The list shows the copies with their leading zeros.
        auto* list = w.findChild<QTableView*>("contacts");
        QCOMPARE(test::column(list, 5).count("05718888123"), 6);
    }

    void anExportThatCannotBeWrittenSaysWhy() {
        ContactWindow w;
        // The parent folders do not exist, so the write fails before there is a file.
        chosen = f->home.file("no/such/folder/通讯录.xlsx");
        for (QAction* a : w.list_menu()->actions())
            if (a->text() == "导出EXCEL") a->trigger();
        QCOMPARE(f->messages.shown.size(), size_t(1));
        QCOMPARE(f->messages.shown[0].title, kErrorTitle);
        QVERIFY(f->messages.last().contains("文件夹不存在"));
        // A failed export must not hand a path to the desktop.
        QVERIFY(opened.isEmpty());
    }

    // "EXCEL导出" writes the rows the list shows, in its order, the hidden id column first; the
    // dates as date cells with their time, which read back as the date and time.
    void theMainWindowExportsWhatItsListShows() {
        // Lunch is added first but also has the later time, so it leads the exported rows in a
        // list that runs from newest to oldest.
        const qint64 lunch = f->add_entry_at(kExpense, 36.5, "2008-05-02 12:30:00", "餐饮", "午饭");
        const qint64 pay = f->add_entry_at(kIncome, 5200, "2008-05-01 00:00:00", "工资", "");
        MainWindow w;  // opens on this month
        // The entries are from 2008 and would not show in the opening month. The mode is changed
        // first and the list refreshed after it, as the export takes its rows from the list.
        app_state().list_mode = kModeAll;
        w.refresh_list();
        chosen = f->home.file("帐目.xlsx");
        w.command(Command::ExcelExport)->trigger();
        QCoreApplication::sendPostedEvents();  // the command runs queued
        QCOMPARE(f->messages.last(), QString("导出成功!"));
        QCOMPARE(opened, QStringList({chosen}));
        SheetRows sheet;
        QVERIFY(read_workbook(chosen, sheet));
        QCOMPARE(sheet.size(), size_t(3));
        QCOMPARE(sheet[0], ledger_workbook().titles);
        // The empty income cell stays because a filled cell follows it. The salary row below has
        // nothing after its income, so it comes back with four cells, and its midnight time is
        // dropped from the date.
        QCOMPARE(sheet[1], QStringList({QString::number(lunch), "2008-05-02 12:30:00", "餐饮", "",
                                        "36.5", "午饭"}));
        QCOMPARE(sheet[2], QStringList({QString::number(pay), "2008-05-01", "工资", "5200"}));
    }

    void theProgressWindowShowsHowFarTheExportIs() {
        ExportProgressWindow w(nullptr);
        QCOMPARE(w.windowTitle(), QString("正在导出，请稍候……"));
        QCOMPARE(w.size(), QSize(489, 76));
        // The bar's range is the real number of rows, not a percentage, so 600 of 1000 sets the
        // value to 600.
        w.set_progress(600, 1000);
        QCOMPARE(w.bar()->value(), 600);
        QCOMPARE(w.bar()->maximum(), 1000);
        w.show();
        QCoreApplication::processEvents();
        test::save_shot(w, "export_progress.png");
    }
};

QTEST_MAIN(ImportWindowTest)
#include "import_window_test.moc"

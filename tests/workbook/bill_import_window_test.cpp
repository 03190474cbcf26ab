#include "workbook/bill_import_window.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include "book_fixture.h"
#include "store/tables.h"
#include "ui/controls.h"
#include "workbook/workbook_commands.h"

using namespace tw;

namespace {

// WORKBOOK_FIXTURES must be defined by the build as a string literal, since QStringLiteral accepts
// nothing else.
QString fixture(const char* name) {
    return QDir(QStringLiteral(WORKBOOK_FIXTURES)).filePath(QString::fromUtf8(name));
}

}  // namespace

class BillImportWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::BookFixture> f;
    QString chosen;  // what the file dialog answers

    // The view and its model are looked up again on each call, so the helpers below follow the
    // window even if it gives the table another model.
    QTableView* preview(BillImportWindow& w) {
        return ui::find_control<QTableView>(w, QStringLiteral("帐单预览"));
    }
    QAbstractItemModel* model(BillImportWindow& w) { return preview(w)->model(); }
    QString text(BillImportWindow& w, int row, int column) {
        return model(w)->index(row, column).data().toString();
    }
    // Gives the first row with this counterparty, or -1. An index built from -1 is invalid and
    // reads as empty text.
    int row_of(BillImportWindow& w, const QString& counterparty) {
        for (int r = 0; r < model(w)->rowCount(); ++r)
            if (text(w, r, BillImportWindow::Counterparty) == counterparty) return r;
        return -1;
    }

  private slots:
    void init() {
        // The book has to exist before a test builds its window, and the window is local to the
        // slot, so it is gone before cleanup drops the book.
        f = std::make_unique<test::BookFixture>();
        // The lambda reads chosen when it is called, not now, so a test may set the path after the
        // window is already open.
        set_workbook_file_chooser([this](QWidget*, const QString&, bool) { return chosen; });
    }
    void cleanup() {
        // An empty function takes the place of the lambda, which holds a pointer to this object.
        set_workbook_file_chooser({});
        f.reset();
    }

    // 浏览… reads the chosen bill; a duplicate shows unticked; Space ticks it; a category typed
    // in the preview is booked; 导入 adds the ticked rows.
    void browsePreviewsAndImportImports() {
        // Booked before the bill is read, so the noodle row of the bill has an entry to be a
        // duplicate of.
        f->add_entry_at(QStringLiteral("支出"), 28, QStringLiteral("2024-03-20 00:00:00"),
                        QStringLiteral("餐饮"), QStringLiteral("小林面馆"));
        BillImportWindow w;
        w.show();
        // The path must be set before the click, because the click asks the chooser at once.
        chosen = fixture("wechat_bill.csv");
        QTest::mouseClick(ui::find_control<QPushButton>(w, QStringLiteral("浏览帐单文件")),
                          Qt::LeftButton);
        QCOMPARE(ui::find_control<QLineEdit>(w, QStringLiteral("帐单文件"))->text(), chosen);
        // The withdrawal is a transfer row, waiting unticked for two accounts.
        QCOMPARE(model(w)->rowCount(), 9);
        QCOMPARE(ui::find_control<QTableView>(w, QStringLiteral("不导入的行"))->model()->rowCount(),
                 3);
        const int noodles = row_of(w, QStringLiteral("小林面馆"));
        const QModelIndex tick = model(w)->index(noodles, BillImportWindow::Tick);
        QVERIFY(model(w)->flags(tick) & Qt::ItemIsUserCheckable);
        QCOMPARE(tick.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(tick.data(Qt::AccessibleTextRole).toString(), QStringLiteral("不导入"));
        QVERIFY(!text(w, noodles, BillImportWindow::Duplicate).isEmpty());

        const int shop = row_of(w, QStringLiteral("晨光便利店"));
        // The current cell is put in the note column, not the tick column, to show that Space
        // toggles the row from another cell. The note cannot be edited, so the key does not open
        // an editor there.
        preview(w)->setCurrentIndex(model(w)->index(shop, BillImportWindow::Note));
        QTest::keyClick(preview(w), Qt::Key_Space);
        // Rows of the form are indexed by preview row here, so both must stay in the same order.
        QCOMPARE(w.form().rows[size_t(shop)].ticked, false);
        // The second Space puts the tick back; the count of 7 imported rows below needs this row.
        QTest::keyClick(preview(w), Qt::Key_Space);
        QCOMPARE(w.form().rows[size_t(shop)].ticked, true);
        const QModelIndex category = model(w)->index(shop, BillImportWindow::Category);
        QVERIFY(model(w)->flags(category) & Qt::ItemIsEditable);
        QVERIFY(
            !(model(w)->flags(model(w)->index(shop, BillImportWindow::Note)) & Qt::ItemIsEditable));
        // Goes through the model as a cell editor would. The edit has to reach the form as well as
        // the displayed cell.
        model(w)->setData(category, QStringLiteral("早点"));
        QCOMPARE(w.form().rows[size_t(shop)].category, QStringLiteral("早点"));
        QCOMPARE(category.data().toString(), QStringLiteral("早点"));

        QTest::mouseClick(ui::find_control<QPushButton>(w, QStringLiteral("导入")), Qt::LeftButton);
        // Of the 9 rows, the noodle duplicate and the withdrawal are unticked, which leaves 7 to
        // add. The duplicate is reported as skipped.
        QVERIFY2(f->messages.last().contains(QStringLiteral("新增7条帐目，1条重复已跳过")),
                 qPrintable(f->messages.last()));
        // The noodle entry booked at the start plus the 7 imported.
        QCOMPARE(f->count(QString(db::entries::table)), 1 + 7);
        // The button goes dead after the import, so a second click cannot book the same rows
        // again.
        QVERIFY(!ui::find_control<QPushButton>(w, QStringLiteral("导入"))->isEnabled());
    }

    // Enter in the file box previews; the refund box judges the rows again at once.
    void enterPreviewsAndTheRefundBoxReducesTheExpense() {
        BillImportWindow w;
        w.show();
        auto* path = ui::find_control<QLineEdit>(w, QStringLiteral("帐单文件"));
        path->setText(fixture("wechat_bill.csv"));
        QTest::keyClick(path, Qt::Key_Return);
        QCOMPARE(model(w)->rowCount(), 9);
        // Enter in the file box reads the file; it does not import it unseen.
        QCOMPARE(f->count(QString(db::entries::table)), 0);
        QVERIFY(ui::find_control<QPushButton>(w, QStringLiteral("导入"))->isEnabled());
        // The refund stops being a row of its own and lowers the bookshop's expense, so 9 rows
        // become 8 without the file being read again by hand.
        ui::find_control<QCheckBox>(w, QStringLiteral("refunds_reduce"))->setChecked(true);
        QCOMPARE(model(w)->rowCount(), 8);
        QVERIFY(text(w, row_of(w, QStringLiteral("远山书店")), BillImportWindow::Amount)
                    .startsWith(QStringLiteral("100")));
    }

    // 新建映射… shows the file's columns; a saved mapping previews the file.
    void aNewMappingIsMadeInTheWindow() {
        BillImportWindow w;
        w.show();
        ui::find_control<QLineEdit>(w, QStringLiteral("帐单文件"))
            ->setText(fixture("bank_statement.csv"));
        auto* layout = ui::find_control<QComboBox>(w, QStringLiteral("格式"));
        layout->setCurrentText(kNewMapping);
        // QComboBox emits activated for a user's choice but not for setCurrentText, so the test
        // sends the signal itself.
        emit layout->activated(layout->currentIndex());
        // Takes the first group box found in the window. Another one placed before the mapping box
        // would be picked instead.
        auto* box = w.findChild<QGroupBox*>();
        QVERIFY(box->isVisible());
        // Left is the caption of a box in the mapping group, right the column title in the bank's
        // file. They differ where the bank words a title its own way, as 日期 and 记账日期 do.
        const std::pair<const char*, const char*> picks[] = {{"日期", "记账日期"},
                                                             {"收入金额", "收入金额"},
                                                             {"支出金额", "支出金额"},
                                                             {"交易对方", "对方户名"}};
        for (const auto& [caption, column] : picks) {
            // The search starts from the group box, so a control elsewhere in the window with the
            // same name is not taken.
            auto* combo = ui::find_control<QComboBox>(*box, QString::fromUtf8(caption));
            QVERIFY2(combo, caption);
            combo->setCurrentText(QString::fromUtf8(column));
        }
        ui::find_control<QLineEdit>(w, QStringLiteral("映射名称"))->setText(QStringLiteral("银行"));
        QTest::mouseClick(ui::find_control<QPushButton>(w, QStringLiteral("保存映射")),
                          Qt::LeftButton);
        // Saving selects the new mapping, hides the group and previews the file in one step; Enter
        // is not pressed in the file box here.
        QCOMPARE(layout->currentText(), QStringLiteral("银行"));
        QVERIFY(!box->isVisible());
        QCOMPARE(model(w)->rowCount(), 3);
    }

    // 帐户对应 puts a payment text on an account and the preview follows; the transfer box
    // leaves the withdrawal out; 规则 adds, changes and deletes a rule the preview follows.
    void accountsAndRulesAreChosenInTheWindow() {
        // Both accounts must be in the book before the bill is read: row 0 lands on the card
        // without any choice made in the window.
        f->add_account(QStringLiteral("招行信用卡1234"), 0);
        f->add_account(QStringLiteral("微信钱包"), 300);
        BillImportWindow w;
        w.show();
        auto* path = ui::find_control<QLineEdit>(w, QStringLiteral("帐单文件"));
        path->setText(fixture("wechat_accounts.csv"));
        QTest::keyClick(path, Qt::Key_Return);
        QCOMPARE(model(w)->rowCount(), 4);
        QCOMPARE(text(w, 0, BillImportWindow::Account), QStringLiteral("招行信用卡1234"));
        QCOMPARE(text(w, 1, BillImportWindow::Account), QStringLiteral("现金"));
        QCOMPARE(text(w, 2, BillImportWindow::Side), QStringLiteral("转帐"));

        auto* accounts = ui::find_control<QTableView>(w, QStringLiteral("帐户对应"));
        QVERIFY(accounts);
        QCOMPARE(accounts->model()->rowCount(), 3);
        // Row 1 of this table is the payment text that preview rows 1 and 2 depend on. Choosing
        // the wallet therefore moves the purchase off 现金 and also fills the first side of the
        // transfer in row 2.
        const QModelIndex wallet = accounts->model()->index(1, BillImportWindow::ChosenAccount);
        QVERIFY(accounts->model()->flags(wallet) & Qt::ItemIsEditable);
        accounts->model()->setData(wallet, QStringLiteral("微信钱包"));
        QCOMPARE(wallet.data().toString(), QStringLiteral("微信钱包"));
        QCOMPARE(text(w, 1, BillImportWindow::Account), QStringLiteral("微信钱包"));
        QCOMPARE(text(w, 2, BillImportWindow::Account), QStringLiteral("微信钱包 → 现金"));

        auto* transfers =
            ui::find_control<QCheckBox>(w, QStringLiteral("本人帐户间的转帐记为转帐"));
        // Clearing the box drops the transfer row, 4 to 3, and setting it brings the row back, so
        // the choice can be undone without reloading.
        transfers->setChecked(false);
        QCOMPARE(model(w)->rowCount(), 3);
        transfers->setChecked(true);
        QCOMPARE(model(w)->rowCount(), 4);

        auto* rules = ui::find_control<QTableView>(w, QStringLiteral("规则"));
        ui::find_control<QComboBox>(w, QStringLiteral("规则收支"))
            ->setCurrentText(QStringLiteral("支出"));
        ui::find_control<QLineEdit>(w, QStringLiteral("交易对方或备注包含"))
            ->setText(QStringLiteral("青松"));
        auto* category = ui::find_control<QComboBox>(w, QStringLiteral("规则分类"));
        category->setCurrentText(QStringLiteral("日用"));
        QTest::mouseClick(ui::find_control<QPushButton>(w, QStringLiteral("添加规则")),
                          Qt::LeftButton);
        QCOMPARE(rules->model()->rowCount(), 1);
        const int shop = row_of(w, QStringLiteral("青松超市"));
        QCOMPARE(text(w, shop, BillImportWindow::Category), QStringLiteral("日用"));
        // The current row of the table decides which rule 修改规则 and 删除规则 act on. It is set once, so
        // it must survive the change for the deletion to hit the same rule.
        rules->setCurrentIndex(rules->model()->index(0, 0));
        category->setCurrentText(QStringLiteral("家用"));
        QTest::mouseClick(ui::find_control<QPushButton>(w, QStringLiteral("修改规则")),
                          Qt::LeftButton);
        QCOMPARE(rules->model()->index(0, 2).data().toString(), QStringLiteral("家用"));
        QCOMPARE(text(w, shop, BillImportWindow::Category), QStringLiteral("家用"));
        QTest::mouseClick(ui::find_control<QPushButton>(w, QStringLiteral("删除规则")),
                          Qt::LeftButton);
        QCOMPARE(rules->model()->rowCount(), 0);
        // Checks just that the rule's category is gone, leaving open what the row falls back to.
        QVERIFY(text(w, shop, BillImportWindow::Category) != QStringLiteral("家用"));
    }

    // A screen reader hears a name for every control of the window.
    void everyControlHasAName() {
        BillImportWindow w;
        w.show();
        QStringList unnamed;
        for (QWidget* control : w.findChildren<QWidget*>()) {
            // Check boxes and push buttons count as QAbstractButton, tables as QAbstractItemView.
            // Children of an item view are passed over below, which leaves out a table's headers
            // and its corner button.
            const bool is_control =
                qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
                qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractItemView*>(control) ||
                qobject_cast<QTabWidget*>(control);
            // A drop-down's list is a window of its own, the box names it.
            if (!is_control || control->window() != &w ||
                qobject_cast<QAbstractItemView*>(control->parentWidget()))
                continue;
            // A control with no accessible interface, or with a name of blanks, counts as unnamed.
            // The names are gathered first so that one failing run lists them all.
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
            if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << control->metaObject()->className() + QStringLiteral(" ") +
                               control->objectName();
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }
};

// Runs the private slots as tests, with init and cleanup around each one. The .moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(BillImportWindowTest)
#include "bill_import_window_test.moc"

/*
 * Drives the contact window as a user would: it finds the controls by name, fills them in, clicks,
 * and then reads the status line, the messages and the list. The data is built anew around each
 * test, so a contact added in one cannot change the counts in the other.
 */
#include "contacts/contact_window.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "../gifts/social_window_fixture.h"
#include "window_test_support.h"

using namespace tw;

class ContactWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::SocialWindowData> data;

  private slots:
    // Qt Test runs this before each test function, and a failed check here skips that function.
    void init() {
        data = std::make_unique<test::SocialWindowData>();
        QVERIFY(data->start());
    }
    // The window is local to the test function, so it is already destroyed when its data goes.
    void cleanup() { data.reset(); }

    void addsAContactWithEveryMenuItemEnabled() {
        ContactWindow w;
        QCOMPARE(w.windowTitle(), QString("通讯录"));
        QCOMPARE(test::live_text(w, "status"), QString("所有-共有：5 个记录。"));
        test::control<QLineEdit>(w, "姓名")->setText("周杰");
        test::control<QComboBox>(w, "性别")->setCurrentIndex(0);
        test::control<QLineEdit>(w, "往来关系")->setText("同事");
        test::control<QPushButton>(w, "添加好友")->click();
        QCOMPARE(data->messages->last(), QString("添加成功!"));
        QCOMPARE(test::live_text(w, "status"), QString("所有-共有：6 个记录。"));
        // An empty phone number is saved as one blank, and the box shows the stored form after
        // saving.
        QCOMPARE(test::control<QLineEdit>(w, "联系电话")->text(), QString(" "));

        QStringList enabled, disabled;
        // Separators are skipped because they are not commands and would put empty texts into the
        // lists.
        for (QAction* a : w.list_menu()->actions())
            if (!a->isSeparator()) (a->isEnabled() ? enabled : disabled) << a->text();
        QCOMPARE(disabled, QStringList());
        QCOMPARE(enabled, QStringList({"EXCEL导入", "新建", "修改", "导出EXCEL", "删除"}));
    }

    // A search for the women whose name holds 丽, and its picture when TALLOWICK_SHOT_DIR is set.
    void searchesByNameAndSex() {
        ContactWindow w;
        w.resize(760, 520);
        test::control<QLineEdit>(w, "姓名")->setText("丽");
        test::control<QComboBox>(w, "性别")->setCurrentText("女");
        test::control<QPushButton>(w, "查找好友")->click();
        auto* list = w.findChild<QTableView*>("contacts");
        QCOMPARE(test::column(list, 1), QStringList({"张丽", "李丽"}));
        QCOMPARE(test::live_text(w, "status"), QString("按条件搜索-共有：2 个记录。"));
        w.show();
        QCoreApplication::processEvents();  // one pass: the offscreen window is laid out
        test::save_shot(w, "address_book_search.png");
    }
};

// The test class is declared in a .cpp file with Q_OBJECT, so the generated moc file has to be
// included here as well.
QTEST_MAIN(ContactWindowTest)
#include "contact_window_test.moc"

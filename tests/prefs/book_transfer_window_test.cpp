#include "prefs/book_transfer_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "book_fixture.h"
#include "prefs/book_transfer.h"
#include "prefs/data_file_password.h"
#include "store/messenger.h"
#include "window_test_support.h"

using namespace tw;

class BookTransferWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void a_password_typed_into_the_address_is_shown_masked_only() {
        test::BookFixture f;
        BookTransferWindow w(true);
        QCOMPARE(w.windowTitle(), kUploadTitle);
        QVERIFY(w.isModal());
        w.show();
        auto* url = test::control<QLineEdit>(w, "服务器地址");
        auto* password = test::control<QLineEdit>(w, "服务器密码");
        QCOMPARE(w.focusWidget(), url);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QVERIFY(!ui::find_control<QLineEdit>(w, "数据文件"));  // an upload writes no file

        url->setText("postgresql://family:topsecret@books.home.lan/family");
        emit url->editingFinished();
        QCOMPARE(url->text(), QStringLiteral("postgresql://family@books.home.lan/family"));
        QCOMPARE(password->text(), QStringLiteral("topsecret"));
        QVERIFY(f.messages.shown.empty());
    }

    void an_unreachable_server_is_told_and_the_window_stays() {
        test::BookFixture f;
        BookTransferWindow w(true);
        w.show();
        const QString socket = f.home.file("no-server");
        test::control<QLineEdit>(w, "服务器地址")->setText("host=" + socket + " dbname=family");
        test::control<QLineEdit>(w, "服务器密码")->setText("topsecret");
        QTest::mouseClick(test::control<QPushButton>(w, "上传"), Qt::LeftButton);
        QCOMPARE(f.messages.shown.size(), size_t(1));
        QCOMPARE(f.messages.shown[0].title, kErrorTitle);
        QVERIFY2(f.messages.last().startsWith(kUploadFailedText), qPrintable(f.messages.last()));
        QVERIFY(f.messages.last().contains(socket));
        QVERIFY(!f.messages.last().contains("topsecret"));
        QVERIFY(w.isVisible());
    }

    void download_asks_the_server_the_file_and_its_password_twice() {
        test::BookFixture f;
        BookTransferWindow w(false);
        QCOMPARE(w.windowTitle(), kDownloadTitle);
        w.show();
        test::control<QLineEdit>(w, "服务器地址")->setText("postgresql:///family");
        test::control<QLineEdit>(w, "数据文件")->setText(f.home.file("family.mdb"));
        auto* password = test::control<QLineEdit>(w, "数据文件密码");
        auto* confirmation = test::control<QLineEdit>(w, "确认密码");
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QCOMPARE(confirmation->echoMode(), QLineEdit::Password);
        QTest::keyClicks(password, "abc");
        QTest::keyClicks(confirmation, "abd");
        QVERIFY(test::control<QPushButton>(w, "选择…"));
        QTest::mouseClick(test::control<QPushButton>(w, "下载"), Qt::LeftButton);
        QCOMPARE(f.messages.texts(), QStringList{kFilePasswordMismatchText});
        QVERIFY(w.isVisible());
        QVERIFY(!QFile::exists(f.home.file("family.mdb")));
    }
};

QTEST_MAIN(BookTransferWindowTest)
#include "book_transfer_window_test.moc"

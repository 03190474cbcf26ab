/*
 * Builds a data file in a temporary home, fills it with contacts and reads back what a window
 * shows. start() must succeed before a window is opened on store; it also sets the shared
 * app_state(), so the book and the viewed books change for whatever reads them next. live_text()
 * and column() then query the finished window.
 */
#pragma once
// Window tests of the social windows: a data file with the book "家" logged in, which also
// views the book "邻", and a few contacts.
#include <QLabel>
#include <QTableView>
#include <QtTest>
#include <memory>

#include "books/app_state.h"
#include "contacts/contacts.h"
#include "store/record_store.h"
#include "store/startup.h"
#include "temp_home.h"
#include "ui/controls.h"
#include "window_test_support.h"

namespace tw::test {

struct SocialWindowData {
    std::unique_ptr<TempHome> home = std::make_unique<TempHome>();
    std::unique_ptr<RecordingMessenger> messages = std::make_unique<RecordingMessenger>();
    RecordStore store;

    bool start() {
        if (!run_startup(store).store_open) return false;
        if (!store.connect()) return false;
        app_state().book_name = QStringLiteral("家");
        app_state().visible_books = {QStringLiteral("邻")};
        const char* contacts[][5] = {
            {"表哥", "男", "亲戚", "13800001111", "家"},
            {"张丽", "女", "同学", "13900002222", "家"},
            {"李丽", "女", "同事", "010-88886666", "家"},
            {"王五", "男", "邻居", " ", "邻"},
            {"赵敏", "女", "朋友", "13700003333", "家"},
        };
        // Each row is xm, xb, gj, tel, name: 王五 has a blank phone and is the one contact in the
        // book 邻.
        for (auto& c : contacts)
            if (!store.execute(
                    "insert into txl_quorvindel (xm, xb, gj, tel, name, dz, qq, bs) "
                    "values (?,?,?,?,?,'北京市海淀区',' ',' ')",
                    {QString::fromUtf8(c[0]), QString::fromUtf8(c[1]), QString::fromUtf8(c[2]),
                     QString::fromUtf8(c[3]), QString::fromUtf8(c[4])}))
                return false;
        return true;
    }
    // The store is closed first, while the home that holds its data file still exists.
    ~SocialWindowData() {
        store.close();
        messages.reset();
        home.reset();
    }
};

inline QString live_text(QWidget& w, const QString& name) {
    auto* label = w.findChild<QLabel*>(name);
    return label ? label->accessibleName() : QStringLiteral("<none>");
}

inline QStringList column(QTableView* list, int c) {
    QStringList out;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        out << list->model()->index(r, c).data().toString();
    return out;
}

}  // namespace tw::test

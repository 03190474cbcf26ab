// The 查找 dialog's other results, and each list window opening with the found row selected.
#include "ledger/search_window.h"

#include <QLineEdit>
#include <QPushButton>

#include "../gifts/social_window_fixture.h"
#include "contacts/contact_window.h"
#include "diary/diary_window.h"
#include "gifts/gift_window.h"

using namespace tw;

// Drives the search dialog over a store filled by init, then feeds the ids it found to the gift,
// contact and diary windows. The two contact hits rest on rows that SocialWindowData supplies,
// since init inserts only gifts and diary entries.
class SearchWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::SocialWindowData> data;

    // The id of the selected row of the window's list.
    template <typename W>
    static qint64 selected_id(W& w) {
        // W is a template parameter, so the template keyword is needed for findChild to parse as a
        // member template.
        auto* list = w.template findChild<QTableView*>();
        const int row = ui::current_row(list);
        // 0 stands for no current row, so a window that selects nothing fails the id comparison
        // instead of reading rows out of range.
        return row < 0 ? 0 : w.form().rows.id(size_t(row));
    }

    // A failed QVERIFY in here returns from this helper only; the calling test is marked failed
    // but goes on with the next hit.
    template <typename W>
    static void check_opens_at(qint64 id) {
        W w;
        QVERIFY(w.select_id(id));
        QCOMPARE(selected_id(w), id);
        // In Qt the current row and the selected rows are separate states, so both are checked.
        QVERIFY(w.template findChild<QTableView*>()->selectionModel()->isRowSelected(
            ui::current_row(w.template findChild<QTableView*>()), {}));
        // An id that is not in the list must give false and leave the earlier selection as it was.
        QVERIFY(!w.select_id(987654));
        QCOMPARE(selected_id(w), id);
    }

  private slots:
    void init() {
        data = std::make_unique<test::SocialWindowData>();
        QVERIFY(data->start());
        // Rows enough that the found one is not the first.
        for (int i = 0; i < 30; ++i) {
            QVERIFY(data->store.execute(
                "insert into lp_quorvindel (lb, xm, name, lc, ttime, qqqq, lpqq) "
                "values ('收礼', ?, '家', '生日', '2024-03-02 00:00:00', 0, 0)",
                {i == 7 ? QString("丽丽") : QString("客%1").arg(i)}));
            QVERIFY(data->store.execute(
                "insert into ee_quorvindel (name, title, content, ttime) values "
                "('家', ?, '', '2024-03-03 09:00:00')",
                {i == 11 ? QString("丽江") : QString("第%1篇").arg(i)}));
        }
    }
    // Frees the data before the next init; otherwise make_unique would build the new set while the
    // old one still exists.
    void cleanup() { data.reset(); }

    void found_rows_open_in_their_windows() {
        // Declared before the window because the callback holds a reference to it, so it outlives
        // the window.
        std::vector<SearchHit> opened;
        SearchWindow w(nullptr, QDate(2024, 3, 5),
                       [&](const SearchHit& hit) { opened.push_back(hit); });
        ui::find_control<QLineEdit>(w, "查找内容")->setText("丽");
        ui::find_control<QPushButton>(w, "查找")->click();
        QCOMPARE(test::live_text(w, "其他结果"), QString("礼尚往来 1 条，通讯录 2 条，日记 1 条"));
        auto* hits = w.findChild<QTableView*>("hits");
        QCOMPARE(hits->model()->rowCount(), 4);
        QCOMPARE(test::column(hits, 0), (QStringList{"礼尚往来", "通讯录", "通讯录", "日记"}));

        // Return on a row opens that row, each where it is.
        for (int row = 0; row < 4; ++row) {
            hits->setCurrentIndex(hits->model()->index(row, 0));
            QTest::keyClick(hits, Qt::Key_Return);
            QCOMPARE(int(opened.size()), row + 1);
            QCOMPARE(opened.back().id, w.form().hits[size_t(row)].id);
            QCOMPARE(opened.back().place, w.form().hits[size_t(row)].place);
        }
        for (const SearchHit& hit : w.form().hits) {
            switch (hit.place) {
                case SearchPlace::Gift:
                    check_opens_at<GiftWindow>(hit.id);
                    break;
                case SearchPlace::Contact:
                    check_opens_at<ContactWindow>(hit.id);
                    break;
                case SearchPlace::Diary:
                    check_opens_at<DiaryWindow>(hit.id);
                    break;
            }
        }
    }
};

QTEST_MAIN(SearchWindowTest)
#include "search_window_test.moc"

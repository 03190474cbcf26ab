// The 查找 dialog's results of every kind, and each list window opening with the found row
// selected.
#include "ledger/search_window.h"

#include <QLineEdit>
#include <QPushButton>

#include "../gifts/social_window_fixture.h"
#include "books/ledger_refresh.h"
#include "contacts/contact_window.h"
#include "diary/diary_window.h"
#include "gifts/gift_window.h"
#include "ledger/ledger_list.h"
#include "store/text.h"

using namespace tw;

// Drives the search dialog through its real controls, then opens each list window at the ids it
// found. Qt Test runs init before and cleanup after each test slot, so every test gets fresh data.
class SearchWindowTest : public QObject {
    Q_OBJECT
    std::unique_ptr<test::SocialWindowData> data;

    // The id of the selected row of the window's list.
    template <typename W>
    static qint64 selected_id(W& w) {
        // The selected table row is used as an index into the form's rows, so the two must be in
        // the same order. No selection gives 0.
        auto* list = w.template findChild<QTableView*>();
        const int row = ui::current_row(list);
        return row < 0 ? 0 : w.form().rows.id(size_t(row));
    }

    template <typename W>
    static void check_opens_at(qint64 id) {
        // A new window is built for each id, so the selection can only come from select_id.
        W w;
        QVERIFY(w.select_id(id));
        QCOMPARE(selected_id(w), id);
        QVERIFY(w.template findChild<QTableView*>()->selectionModel()->isRowSelected(
            ui::current_row(w.template findChild<QTableView*>()), {}));
        // An id that is not in the list must be refused and leave the earlier selection as it was.
        QVERIFY(!w.select_id(987654));
        QCOMPARE(selected_id(w), id);
    }

  private slots:
    void init() {
        data = std::make_unique<test::SocialWindowData>();
        QVERIFY(data->start());
        // Rows enough that the found one is not the first.
        for (int i = 0; i < 30; ++i) {
            // Only gift 7 (丽丽) and page 11 (丽江) contain 丽, so each kind adds one hit. No contacts
            // are added here; the two counted later come from the fixture's own data.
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
    void cleanup() { data.reset(); }

    // The found entries are listed and counted with the rest: the main list holds them.
    void found_rows_open_in_their_windows() {
        const QDate today(2024, 3, 5);
        LedgerList main_list;
        // The test never refreshes main_list itself, so its rows depend on the dialog's search
        // reaching this callback.
        set_ledger_refresh([&] { QVERIFY(main_list.refresh(data->store, today)); });
        const QString entry =
            "insert into aa_quorvindel (fl, qqqq, lc, bs, name, ttime) values (?,?,?,?,'家',?)";
        // 丽 stands in the note of this entry and in the category of the next. The third has it
        // nowhere, which gives the expected count of 2.
        QVERIFY(data->store.execute(
            entry, {"支出", to_currency(35), "餐饮", "丽江米线", "2024-03-04 12:00:00"}));
        QVERIFY(data->store.execute(
            entry, {"收入", to_currency(12.5), "美丽", "", "2024-03-01 08:00:00"}));
        QVERIFY(data->store.execute(
            entry, {"支出", to_currency(9), "餐饮", "早饭", "2024-03-04 07:00:00"}));
        std::vector<SearchHit> opened;
        // The callback only records the hit and opens no window; the windows are checked
        // separately further down.
        SearchWindow w(
            nullptr, today, [&](const SearchHit& hit) { opened.push_back(hit); }, &main_list);
        ui::find_control<QLineEdit>(w, "查找内容")->setText("丽");
        ui::find_control<QPushButton>(w, "查找")->click();
        QCOMPARE(test::live_text(w, "查找结果"),
                 QString("帐目 2 条，礼尚往来 1 条，通讯录 2 条，日记 1 条"));
        auto* hits = ui::find_control<QTableView>(w, "找到的记录");
        QVERIFY(hits);
        QCOMPARE(hits->model()->rowCount(), 6);
        QCOMPARE(test::column(hits, 0),
                 (QStringList{"帐目", "帐目", "礼尚往来", "通讯录", "通讯录", "日记"}));
        // The newer entry comes first. The second has an empty note, so its summary ends at the
        // amount.
        QCOMPARE(test::column(hits, 1).mid(0, 2),
                 (QStringList{"2024-03-04 支出 餐饮 35 丽江米线", "2024-03-01 收入 美丽 12.5"}));

        // Return on a row opens that row, each where it is.
        std::vector<SearchHit> listed;
        for (int row = 0; row < 6; ++row) {
            hits->setCurrentIndex(hits->model()->index(row, 0));
            QTest::keyClick(hits, Qt::Key_Return);
            // Checked for every row, so one key press must open exactly one hit.
            QCOMPARE(int(opened.size()), row + 1);
            QCOMPARE(opened.back().where, test::column(hits, 0)[row]);
            listed.push_back(opened.back());
        }
        // The first two rows are entries taken from main_list and the rest come from the form's
        // hits. That is why hits[0], the gift, is compared with listed[2].
        QCOMPARE(listed[0].id, main_list.id(0));
        QCOMPARE(listed[1].id, main_list.id(1));
        for (size_t i = 0; i < w.form().hits.size(); ++i)
            QCOMPARE(listed[i + 2].id, w.form().hits[i].id);
        for (const SearchHit& hit : w.form().hits) {
            if (hit.where == kGiftSearchPlace) {
                check_opens_at<GiftWindow>(hit.id);
            } else if (hit.where == kContactSearchPlace) {
                check_opens_at<ContactWindow>(hit.id);
            } else {
                // Only diary hits may reach this branch; a hit of another kind fails here and is
                // not tried in the wrong window.
                QCOMPARE(hit.where, kDiarySearchPlace);
                check_opens_at<DiaryWindow>(hit.id);
            }
        }
        // The callback holds references to main_list and today, which end with this function, so
        // it must be removed before they do.
        set_ledger_refresh(nullptr);
    }
};

QTEST_MAIN(SearchWindowTest)
#include "search_window_test.moc"

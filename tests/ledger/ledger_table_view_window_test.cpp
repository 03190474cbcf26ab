// The ledger list's header measures the Chinese characters of its titles in the regular face;
// the sections come out as wide and high as the toolkit's own measure in bold, sort arrows
// and all, so the columns do not move.
#include <QHeaderView>
#include <QStandardItemModel>
#include <QtTest>

#include "ledger/ledger_list.h"
#include "ledger/ledger_table_view.h"

using namespace tw;

class LedgerTableViewWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void header_sections_are_the_toolkits_size_data() {
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("unsorted") << ledger_column_titles(0, false);
        QTest::newRow("by date, newest first") << ledger_column_titles(1, false);
        QTest::newRow("by category, ascending") << ledger_column_titles(2, true);
        QTest::newRow("by income, largest first") << ledger_column_titles(3, false);
        QTest::newRow("by note, ascending") << ledger_column_titles(5, true);
        QTest::newRow("latin and digits")
            << QStringList{QStringLiteral("id"), QStringLiteral("备注 2")};
    }
    void header_sections_are_the_toolkits_size() {
        QFETCH(QStringList, titles);
        QStandardItemModel model(1, int(titles.size()));
        model.setHorizontalHeaderLabels(titles);
        LedgerTableView ours;
        QTableView plain;
        ours.setModel(&model);
        plain.setModel(&model);
        plain.horizontalHeader()->setHighlightSections(false);
        plain.horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
        for (int c = 0; c < titles.size(); ++c)
            QCOMPARE(ours.horizontalHeader()->sectionSizeHint(c),
                     plain.horizontalHeader()->sectionSizeHint(c));
        QCOMPARE(ours.horizontalHeader()->sizeHint(), plain.horizontalHeader()->sizeHint());
    }
};

QTEST_MAIN(LedgerTableViewWindowTest)
#include "ledger_table_view_window_test.moc"

// Each multi-row operation on a server whose disk is full: the user is told, nothing of the
// operation stays (or, when what it writes still fits, all of it), and once space is free again
// the same operation works. The cluster's files cannot grow past a limit (ulimit -f), which
// the server meets as a full disk; every table is filled up to it with rows of other books.
#include <gtest/gtest.h>

#include "book_fixture.h"
#include "books/app_state.h"
#include "invariants.h"
#include "operations.h"
#include "own_server.h"
#include "store/messenger.h"
#include "store/schema.h"
#include "store/store_choice.h"
#include "temp_home.h"

namespace tw {
namespace {

// Small, so that filling every table is quick; the catalogs of a test database stay below it.
constexpr int kFileLimitKib = 2048;
const bool registered = test::use_own_cluster([] {
    return test::OwnCluster::Options{kFileLimitKib, {}, 0};
});

// The rows that fill the disk belong to books of this prefix.
const QString kFiller = QStringLiteral("填充");
const QString kDiskFull = QStringLiteral("磁盘已满");

class ServerDiskFullTest : public test::ServerSessionTest {
  protected:
    // Rows of filler books into every table until the server has room for none: big batches
    // first, then single rows into what is left.
    void fill_disk() {
        RecordStore s;
        test::must(s.connect());
        test::must(s.execute(QStringLiteral("create sequence if not exists filler")));
        for (const TableInfo& t : tables())
            for (const int batch : {4096, 256, 16, 1})
                while (s.execute(QStringLiteral("insert into %1 (%2) select ? || nextval('filler') "
                                                "from generate_series(1, ?)")
                                     .arg(t.name, t.book_column),
                                 {kFiller, batch})) {
                }
    }

    // The filler goes and its space is free again.
    void free_disk() {
        RecordStore s;
        test::must(s.connect());
        for (const TableInfo& t : tables())
            test::must(s.execute(
                QStringLiteral("delete from %1 where %2 like ?").arg(t.name, t.book_column),
                {kFiller + u'%'}));
        // Each table and its indexes rewritten whole (index pages an ordinary vacuum frees are
        // not yet reusable), then the catalogs those rewrites and the tests' tables churned.
        for (const TableInfo& t : tables())
            test::must(s.execute(QStringLiteral("vacuum full %1").arg(t.name)));
        test::must(s.execute(QStringLiteral("vacuum")));
    }

    // Every row but the filler, as text, in table and id order.
    QStringList program_rows() {
        QStringList out;
        for (const TableInfo& t : tables()) {
            Query q(store,
                    QStringLiteral("select * from %1 where coalesce(%2,'') not like ? "
                                   "order by id")
                        .arg(t.name, t.book_column),
                    {kFiller + u'%'});
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.column_count(); ++i)
                    cells << (q.is_null(i) ? QStringLiteral("<null>") : q.text(i));
                out << t.name + u':' + cells.join(u'|');
            }
            test::must(q.status(), "read");
        }
        return out;
    }
};

TEST_F(ServerDiskFullTest, AnEntryOnAFullDiskIsToldAndMovesNoBalance) {
    fill_disk();
    const QStringList before = program_rows();
    expect_told_failure(add_entry(), kDiskFull);
    EXPECT_EQ(program_rows(), before);
    free_disk();
    EXPECT_TRUE(add_entry()) << qPrintable(messages.texts().join(u'/'));
    EXPECT_EQ(app_state().book_name, crash::kBook);
}

class EachOperationOnAFullDisk : public ServerDiskFullTest,
                                 public ::testing::WithParamInterface<size_t> {
  protected:
    const crash::Operation& op() const { return crash::operations()[GetParam()]; }
};

TEST_P(EachOperationOnAFullDisk, IsToldAndLeavesNothingHalfDone) {
    SCOPED_TRACE(op().name.toStdString());
    op().prepare();
    fill_disk();
    const QStringList before = program_rows();
    messages.shown.clear();
    const bool succeeded = op().run();
    if (succeeded) {
        // What it wrote still fitted: then all of it is there.
        std::printf("%s: fitted on the full disk\n", qPrintable(op().name));
        EXPECT_NE(program_rows(), before);
    } else {
        expect_told_failure(succeeded, kDiskFull);
        if (!op().in_steps) {
            EXPECT_EQ(program_rows(), before);
        }
    }
    free_disk();
    const crash::InvariantReport report = crash::check_invariants(store);
    EXPECT_TRUE(report.violations.isEmpty()) << qPrintable(report.violations.join(u'\n'));
    messages.shown.clear();
    op().prepare();  // an operation that fitted used up what it needs
    EXPECT_TRUE(op().run()) << "with room again: " << qPrintable(messages.texts().join(u'/'));
}

INSTANTIATE_TEST_SUITE_P(Operations, EachOperationOnAFullDisk,
                         ::testing::Range<size_t>(0, crash::operations().size()),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                             return crash::operation_test_name(param.param);
                         });

}  // namespace
}  // namespace tw

// Each multi-row operation with its Nth write, sync, truncation or journal deletion failing,
// for every N the operation reaches, and with a disk that fills up at the Nth: the user is told,
// the data file is as it was (for an operation stored in steps: every step before the failure
// whole, the failing one absent), and the same operation works once the disk is sound again.
#include <gtest/gtest.h>

#include "fault_vfs.h"
#include "invariants.h"
#include "operations.h"
#include "store/messenger.h"
#include "temp_home.h"

namespace tw {
namespace {

class IoFaultTest : public ::testing::TestWithParam<size_t> {
  protected:
    static void SetUpTestSuite() { test::install_fault_vfs(false); }

    void SetUp() override {
        crash::make_data_file();
        ASSERT_TRUE(crash::open_book(store));
        messages.shown.clear();
    }
    void TearDown() override { test::disarm_faults(); }

    const crash::Operation& op() const { return crash::operations()[GetParam()]; }

    // Runs the operation with faults armed; returns how many were injected.
    std::int64_t run_failing(test::FaultMode mode, std::int64_t at, bool full_disk = false) {
        op().prepare();
        before = crash::snapshot(store);
        messages.shown.clear();
        test::arm_faults(mode, at, full_disk);
        succeeded = op().run();
        const std::int64_t injected = test::faults_injected();
        calls = test::fault_calls();
        test::disarm_faults();
        return injected;
    }

    // The failure reached the user, nothing claimed success, nothing changed; then the same
    // operation works.
    void expect_failure_handled(const std::string& where) {
        SCOPED_TRACE(op().name.toStdString() + " " + where);
        EXPECT_FALSE(succeeded);
        bool told = false;
        for (const test::Message& m : messages.shown) {
            told = told || m.title == kErrorTitle || m.text.startsWith(kDbErrorText);
            EXPECT_FALSE(m.title.startsWith(QStringLiteral("恭喜")) ||
                         m.text.contains(QStringLiteral("成功")))
                << qPrintable(m.text);
        }
        EXPECT_TRUE(told) << qPrintable(messages.texts().join(u'/'));
        EXPECT_EQ(Messenger::shown_in_transaction(), 0);
        if (op().in_steps) {
            const crash::InvariantReport report = crash::check_invariants(store);
            EXPECT_TRUE(report.violations.isEmpty()) << qPrintable(report.violations.join(u'\n'));
        } else {
            EXPECT_EQ(crash::snapshot(store), before);
        }
        messages.shown.clear();
        EXPECT_TRUE(op().run()) << "after the fault: " << qPrintable(messages.texts().join(u'/'));
    }

    test::TempHome home;
    test::RecordingMessenger messages;
    RecordStore store;
    QStringList before;
    bool succeeded = false;
    std::int64_t calls = 0;
};

TEST_P(IoFaultTest, EachFailingCallIsToldAndUndone) {
    std::int64_t at = 1;
    for (;; ++at) {
        if (run_failing(test::FaultMode::FailOnce, at) == 0) break;
        expect_failure_handled("call " + std::to_string(at));
        if (HasFailure()) return;
    }
    // The pass without a fault made fewer calls than `at`: it stored the operation.
    EXPECT_TRUE(succeeded) << qPrintable(messages.texts().join(u'/'));
    EXPECT_GT(at, 1) << "the operation wrote nothing: " << qPrintable(messages.texts().join(u'/'));
}

// The disk fills up at each point of the operation: every later write fails too, the
// rollback's included.
TEST_P(IoFaultTest, AFullDiskIsToldAndUndone) {
    ASSERT_EQ(run_failing(test::FaultMode::Count, 0), 0);
    ASSERT_TRUE(succeeded);
    const std::int64_t total = calls;
    std::printf("%s: %lld calls\n", qPrintable(op().name), static_cast<long long>(total));
    for (std::int64_t at = 1; at <= total; ++at) {
        if (run_failing(test::FaultMode::FailFrom, at, true) == 0) break;
        expect_failure_handled("disk full from call " + std::to_string(at));
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, IoFaultTest,
                         ::testing::Range<size_t>(0, crash::operations().size()),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                             return crash::operation_test_name(param.param);
                         });

}  // namespace
}  // namespace tw

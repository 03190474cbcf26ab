#pragma once
// A test program whose TempHomes work on a cluster of its own (test::OwnCluster), started before
// its first test and stopped after its last: for tests that stop, restart or starve the server.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ledger/entry_form.h"
#include "operations.h"
#include "own_cluster.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/store_choice.h"
#include "temp_home.h"

namespace tw::test {

/// The cluster of this program, once its tests run.
inline OwnCluster*& own_cluster() {
    static OwnCluster* cluster = nullptr;
    return cluster;
}

/// Registers the cluster; `options` is called at the start, so it may make files first.
inline bool use_own_cluster(std::function<OwnCluster::Options()> options) {
    class Environment : public ::testing::Environment {
      public:
        explicit Environment(std::function<OwnCluster::Options()> o) : options_(std::move(o)) {}
        void SetUp() override {
            own_cluster() = new OwnCluster(options_());
            // test_server_url() makes this program's database there at its first call.
            qputenv("TALLOWICK_TEST_SERVER", own_cluster()->base().toUtf8());
        }
        void TearDown() override {
            RecordStore::release_all();
            delete own_cluster();
            own_cluster() = nullptr;
        }

      private:
        std::function<OwnCluster::Options()> options_;
    };
    ::testing::AddGlobalTestEnvironment(new Environment(std::move(options)));
    return true;
}

/// The book of the crash operations logged in on this program's database.
class ServerSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        crash::make_data_file();
        ASSERT_TRUE(crash::open_book(store));
        messages.shown.clear();
    }

    /// The operation reported a failure and told the user why (title "错误", naming the server
    /// and `cause`), claimed no success and showed nothing inside a transaction.
    void expect_told_failure(bool succeeded, const QString& cause) {
        EXPECT_FALSE(succeeded);
        bool told = false;
        for (const Message& m : messages.shown) {
            told = told || (m.title == kErrorTitle && m.text.contains(cause) &&
                            m.text.contains(server_name(server_url())));
            EXPECT_FALSE(m.text.contains(QStringLiteral("成功"))) << qPrintable(m.text);
        }
        EXPECT_TRUE(told) << qPrintable(messages.texts().join(u'/'));
        EXPECT_EQ(Messenger::shown_in_transaction(), 0);
        messages.shown.clear();
    }

    /// An expense of 12 from the first card through the entry form ("确   定"): whether it was
    /// added.
    static bool add_entry() {
        EntryForm form;
        form.date = QDateTime(QDate(2024, 3, 5), QTime(10, 0));
        form.side = EntrySide::Expense;
        form.category = crash::kRenamePair[0];
        form.amount_text = QStringLiteral("12");
        form.payment_method = crash::kAccounts[0].name;
        return confirm_entry(form) == ConfirmOutcome::Added;
    }

    TempHome home;
    RecordingMessenger messages;
    RecordStore store;
};

}  // namespace tw::test

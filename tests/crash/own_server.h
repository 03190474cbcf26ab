#pragma once
// A test program whose TempHomes work on a cluster of its own (test::OwnCluster), started before
// its first test and stopped after its last: for tests that stop, restart or starve the server.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "own_cluster.h"
#include "store/record_store.h"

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

}  // namespace tw::test

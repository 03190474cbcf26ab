#include <gtest/gtest.h>

#include <QFile>

#include "store/store_choice.h"

using namespace tw;

namespace {

bool libpq_mapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libpq.so");
}

}  // namespace

// A run on the data file never maps libpq (and the LDAP, GnuTLS and Kerberos it links); the
// first use of a server's address loads it and then works as the linked library did.
TEST(LibpqOnDemand, LoadsOnTheFirstCallOnly) {
    ASSERT_FALSE(libpq_mapped());

    ServerAddress address;
    ASSERT_TRUE(parse_server_url(QStringLiteral("postgresql://h.example:6543/books"), address));
    EXPECT_TRUE(libpq_mapped());
    EXPECT_EQ(address.host, "h.example");
    EXPECT_EQ(address.port, "6543");
    EXPECT_EQ(address.database, "books");

    // libpq's own refusal, through the loaded library.
    const Result bad = parse_server_url(QStringLiteral("postgresql://h/d?nosuchoption=1"), address);
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().contains("nosuchoption")) << bad.error().toStdString();
}

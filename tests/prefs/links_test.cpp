/*
 * Checks which configured link addresses are accepted, and that the listed links pass with nothing
 * configured. Each test has its own temporary home and a messenger that records texts, so a
 * refusal can be read back from msg.shown. A refused address must leave the url invalid, show one
 * message and return an error that begins with the setting's key.
 */
#include "prefs/links.h"

#include <gtest/gtest.h>

#include <QSettings>

#include "store/messenger.h"
#include "store/settings.h"
#include "temp_home.h"

using namespace tw;

namespace {

TEST(Links, AnAddressWithASchemeOpensAndAnythingElseIsShownWithTheSetting) {
    test::TempHome home;
    test::RecordingMessenger msg;
    struct Case {
        QString address;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.org/feedback", true},
        {"tencent://message/?uin=1", true},
        {"  https://example.org/x  ", true},  // spaces around are no part of it
        {"", false},
        {"example.org/feedback", false},  // no scheme: the desktop would not know what to do
        {"http://exa mple.org", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // The QSettings object is a temporary: it is destroyed at the end of this statement and
        // writes the value out, so checked_link finds it in the file.
        QSettings(run_path("tallowick.conf"), QSettings::IniFormat)
            .setValue(link_key(Link::Feedback), c.address);
        // One messenger serves all cases; without this the second refused address would find two
        // messages and fail the size check.
        msg.shown.clear();
        QUrl url;
        const Result r = checked_link(Link::Feedback, url);
        EXPECT_EQ(r.ok(), c.opens);
        EXPECT_EQ(url.isValid(), c.opens);
        if (c.opens) {
            EXPECT_EQ(url.toString(), c.address.trimmed());
            EXPECT_TRUE(msg.shown.empty());
        } else {
            ASSERT_EQ(msg.shown.size(), 1u);
            EXPECT_TRUE(msg.shown[0].text.startsWith(kNoValidLinkText));
            EXPECT_EQ(msg.shown[0].title, kErrorTitle);
            EXPECT_TRUE(r.error().startsWith("links/feedback="));  // where to mend it
        }
    }
}

TEST(Links, UnsetLinksOpenTheirShippedAddresses) {
    test::TempHome home;
    test::RecordingMessenger msg;
    for (Link link : {Link::FirstContact, Link::SecondContact, Link::ThirdContact, Link::Upgrade,
                      Link::Feedback, Link::ProductPage, Link::Advertisement}) {
        QUrl url;
        EXPECT_TRUE(checked_link(link, url)) << link_key(link).toStdString();
    }
    EXPECT_TRUE(msg.shown.empty());
}

}  // namespace

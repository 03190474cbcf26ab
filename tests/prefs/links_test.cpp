/*
 * Checks how an address from the settings becomes a link that is opened. The address is read by
 * the link's key and validated, and only then handed to an opener, for which the tests put in a
 * function of their own, so no browser starts. A malformed address and a failing opener each give
 * one error message and a failed result. Every test has its own temporary home, so settings do not
 * carry over.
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
        // The temporary QSettings is destroyed at the end of the statement and so writes the file
        // before checked_link reads it.
        QSettings(run_path("tallowick.conf"), QSettings::IniFormat)
            .setValue(link_key(Link::Feedback), c.address);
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

// Where no browser is found the desktop's opener fails: the user is told, with the address.
TEST(Links, AnAddressTheDesktopCannotOpenIsShownNotDropped) {
    test::TempHome home;
    test::RecordingMessenger msg;
    QSettings(run_path("tallowick.conf"), QSettings::IniFormat)
        .setValue(link_key(Link::Upgrade), "https://example.org/upgrade");
    // The opener's return value stands for the desktop's answer: true must stay silent, false must
    // give the message.
    for (bool desktop_opens : {true, false}) {
        SCOPED_TRACE(desktop_opens);
        msg.shown.clear();
        QUrl asked;
        const Result r = open_checked_link(Link::Upgrade, [&](const QUrl& url) {
            // Keeps the address that was passed on, to show that the opener gets the configured
            // one in both cases.
            asked = url;
            return desktop_opens;
        });
        EXPECT_EQ(asked, QUrl("https://example.org/upgrade"));
        EXPECT_EQ(r.ok(), desktop_opens);
        if (desktop_opens) {
            EXPECT_TRUE(msg.shown.empty());
        } else {
            ASSERT_EQ(msg.shown.size(), 1u);
            EXPECT_TRUE(msg.shown[0].text.startsWith(kNoBrowserText));
            EXPECT_TRUE(msg.shown[0].text.contains("https://example.org/upgrade"));
            EXPECT_EQ(msg.shown[0].title, kErrorTitle);
        }
    }
    // A malformed address never reaches the desktop.
    QSettings(run_path("tallowick.conf"), QSettings::IniFormat)
        .setValue(link_key(Link::Upgrade), "example.org");
    msg.shown.clear();
    bool asked = false;
    // The assignment both notes the call and returns true. Had the opener been reached, `asked`
    // would be true and the link would count as opened.
    EXPECT_FALSE(open_checked_link(Link::Upgrade, [&](const QUrl&) { return asked = true; }));
    EXPECT_FALSE(asked);
    ASSERT_EQ(msg.shown.size(), 1u);
    EXPECT_TRUE(msg.shown[0].text.startsWith(kNoValidLinkText));
}

TEST(Links, UnsetLinksOpenTheirShippedAddresses) {
    test::TempHome home;
    test::RecordingMessenger msg;
    // The new home has no settings file, so each link falls back to its built-in address, which
    // must pass the same check as a configured one.
    for (Link link : {Link::FirstContact, Link::SecondContact, Link::ThirdContact, Link::Upgrade,
                      Link::Feedback, Link::ProductPage, Link::Advertisement}) {
        QUrl url;
        EXPECT_TRUE(checked_link(link, url)) << link_key(link).toStdString();
    }
    EXPECT_TRUE(msg.shown.empty());
}

}  // namespace

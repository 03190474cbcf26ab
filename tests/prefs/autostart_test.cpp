#include "prefs/autostart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "store/messenger.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"
#include "temp_home.h"

using namespace tw;

namespace {

class AutostartTest : public ::testing::Test {
  protected:
    test::TempHome home;
    test::RecordingMessenger messages;
    // Read while the fixture is being built, before SetUp replaces the variable.
    QByteArray saved_config = qgetenv("XDG_CONFIG_HOME");

    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", home.file("config").toUtf8());
        RecordStore store;
        run_startup(store);
    }
    void TearDown() override {
        // A null value means the variable was not set at all; putting back an empty one would not
        // be the same.
        if (saved_config.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", saved_config);
    }

    // Reads the file on disk, since flags_text gives the copy in memory, which can differ.
    QString flags() { return read_text_file(run_path("zorq.ini")); }
};

TEST_F(AutostartTest, SwitchingOnTwiceLeavesOneEntryAndTheFlag) {
    const QString entry = home.file("config/autostart/tlwck.desktop");
    EXPECT_EQ(autostart_entry_path(), entry);
    bool checked = false;
    ASSERT_TRUE(toggle_autostart(checked, "/opt/tallowick/tallowick"));
    EXPECT_TRUE(checked);
    EXPECT_EQ(flags(), "a1ab0b");
    EXPECT_EQ(flags_text(), "a0ab0b") << "the copy in memory stays";

    // After a restart the check mark is clear again; switching on once more.
    checked = false;
    ASSERT_TRUE(toggle_autostart(checked, "/opt/tallowick/tallowick"));
    EXPECT_EQ(QDir(home.file("config/autostart")).entryList(QDir::Files),
              QStringList({"tlwck.desktop"}));
    EXPECT_EQ(flags(), "a1ab0b");

    QFile desktop(entry);
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(desktop.readAll()).split('\n');
    EXPECT_EQ(lines.value(0), "[Desktop Entry]");
    EXPECT_TRUE(lines.contains("Type=Application"));
    EXPECT_TRUE(lines.contains("Exec=\"/opt/tallowick/tallowick\" --home \"" + home.path() + "\""))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("TryExec=/opt/tallowick/tallowick"));

    ASSERT_TRUE(toggle_autostart(checked, "/opt/tallowick/tallowick"));
    EXPECT_FALSE(checked);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(flags(), "a0ab0b");
    EXPECT_TRUE(messages.shown.empty());
}

TEST(AutostartEntry, ExecArgumentsAreQuotedAndEscaped) {
    const QString text = autostart_entry_text("/opt/my app/tallowick", "/home/u/a\"b$c`d\\e%f");
    EXPECT_TRUE(text.contains(
        "Exec=\"/opt/my app/tallowick\" --home \"/home/u/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\"\n"))
        << text.toStdString();
    // A plain string: no quotes, backslashes escaped once.
    EXPECT_TRUE(autostart_entry_text("/opt/a\\b c/tallowick", "/h")
                    .contains("TryExec=/opt/a\\\\b c/tallowick\n"));
}

TEST_F(AutostartTest, AnEntryThatCannotBeWrittenIsReportedAndLeavesTheMarkClear) {
    // The autostart folder is taken by a file.
    QDir().mkpath(home.file("config"));
    // With a file under this name the folder cannot be created, and so neither can the entry.
    QFile blocker(home.file("config/autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    bool checked = false;
    EXPECT_FALSE(toggle_autostart(checked, "/opt/tallowick/tallowick"));
    EXPECT_FALSE(checked);
    EXPECT_EQ(flags(), "a0ab0b");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, kErrorTitle);
}

}  // namespace

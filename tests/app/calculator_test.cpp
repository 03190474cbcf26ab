/*
 * Runs the calculator lookup and launch against a temporary home, with PATH pointed at a folder
 * the test controls and the choice of program written to tallowick.conf. PATH belongs to the whole
 * process, so each test saves it and puts it back before any check that could end the test early.
 */
#include "ledger/calculator.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>

#include "store/settings.h"
#include "temp_home.h"

using namespace tw;

namespace {

TEST(CalculatorTest, TheFirstDesktopCalculatorOnThePathUnlessOneIsConfigured) {
    struct Case {
        QStringList installed;
        QString configured;
        QString found;  // file name, empty: none
    };
    // Each case adds a program that must win over the one before, whatever the order of
    // installing. In the last, the configured path wins over an installed kcalc, though nothing
    // was created at that path.
    const Case cases[] = {
        {{}, {}, {}},
        {{"xcalc"}, {}, "xcalc"},
        {{"xcalc", "qalculate-gtk"}, {}, "qalculate-gtk"},
        {{"qalculate-gtk", "mate-calc"}, {}, "mate-calc"},
        {{"mate-calc", "gnome-calculator"}, {}, "gnome-calculator"},
        {{"kcalc"}, "/opt/calc/bin/my-calc", "my-calc"},
    };
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed.join(' ').toStdString());
        test::TempHome home;
        const QString bin = home.file("bin");
        QDir().mkpath(bin);
        for (const QString& name : c.installed) {
            QFile f(bin + '/' + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // An empty file with the execute bit is enough, as the program is looked up and not
            // run.
            f.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        }
        // The block ends the life of `conf`, whose destructor writes the file before the lookup.
        if (!c.configured.isEmpty()) {
            QSettings conf(home.file("tallowick.conf"), QSettings::IniFormat);
            conf.setValue("tools/calculator", c.configured);
        }
        qputenv("PATH", bin.toLocal8Bit());
        const QString found = find_calculator();
        qputenv("PATH", path);
        EXPECT_EQ(QFileInfo(found).fileName(), c.found);
    }
}

// No calculator: the user is told where to name one. One that does not start: the user is told
// which, with title 错误; either way nothing counts as started.
TEST(CalculatorTest, ACalculatorThatIsMissingOrDoesNotStartIsSaid) {
    test::TempHome home;
    test::RecordingMessenger messages;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", home.file("nothing-here").toLocal8Bit());
    EXPECT_FALSE(start_calculator());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.last(), kNoCalculatorText);

    // Configured, but not a program that can run.
    QSettings conf(home.file("tallowick.conf"), QSettings::IniFormat);
    conf.setValue("tools/calculator", home.file("not-a-program"));
    // `conf` lives on to the end of the test, so the setting is written out explicitly.
    conf.sync();
    // Created without execute permission, so the file exists but cannot be started.
    QFile f(home.file("not-a-program"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    messages.shown.clear();
    EXPECT_FALSE(start_calculator());
    qputenv("PATH", path);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "错误");
    EXPECT_TRUE(messages.last().contains("not-a-program")) << messages.last().toStdString();
}

}  // namespace

/*
 * Checks which program find_calculator picks when PATH names one folder made for the case. Each
 * case gets its own home folder, filled with empty executable files and, where wanted, a
 * configured calculator.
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
    // The order of `installed` does not decide: xcalc is listed first and qalculate-gtk is found.
    // Together the cases rank gnome-calculator, mate-calc, qalculate-gtk, xcalc. The configured
    // one wins over kcalc, although no file is made at its path.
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
            f.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        }
        if (!c.configured.isEmpty()) {
            QSettings conf(home.file("tallowick.conf"), QSettings::IniFormat);
            conf.setValue("tools/calculator", c.configured);
        }
        qputenv("PATH", bin.toLocal8Bit());
        const QString found = find_calculator();
        // Put back before the check, so later cases and tests see the real PATH.
        qputenv("PATH", path);
        EXPECT_EQ(QFileInfo(found).fileName(), c.found);
    }
}

}  // namespace

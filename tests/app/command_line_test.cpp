// The program itself, started as a user would start it on a machine without a display.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "app/translations.h"

using namespace tw;

namespace {

// absoluteFilePath leaves the ".." in the path, and the tests look for this same string in the
// program's messages, so it must not be tidied in one place alone.
QString program() {
    // The test programs are built one folder below the program.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget())
        .dir()
        .absoluteFilePath(QStringLiteral("../tallowick"));
}

// The defaults describe a failure: a run that does not finish in time is returned as crashed, with
// exit code -1.
struct Outcome {
    int exit_code = -1;
    bool crashed = true;
    QString out, err;
};

// Runs the program to its end with `home` as HOME and at most the named display, and collects both
// output streams.
Outcome run(const QStringList& arguments, const QString& home, const QString& display = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Inherited values of these would give the program a display, a platform or a data folder of
    // the machine running the test.
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TALLOWICK_HOME", "XDG_DATA_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program(), arguments);
    Outcome r;
    if (!p.waitForFinished(30000)) return r;
    r.exit_code = p.exitCode();
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

TEST(CommandLineTest, WithoutADisplayTheProgramSaysWhatIsWrongAndHowToRunIt) {
    ASSERT_TRUE(QFileInfo::exists(program())) << "build the tallowick target first";
    QTemporaryDir home;
    struct Case {
        QStringList arguments;
        QString display;
        int exit_code;
        QStringList said;  // on standard error
    };
    // Exit code 1 stands for a display that is absent or cannot be opened, 2 for arguments that
    // are refused. The last four cases have no display either, so their code 2 shows that
    // arguments are looked at first.
    const Case cases[] = {
        {{}, {}, 1, {"tallowick: no display", "xvfb-run -a " + program() + " --home"}},
        {{"--home", home.filePath("run")}, {}, 1, {"tallowick: no display"}},
        // A named display that is not there.
        {{}, ":97", 1, {"tallowick: cannot open a window on display ':97'", "xvfb-run"}},
        // Options are checked before any display is needed.
        {{"--bogus"}, {}, 2, {"tallowick: Unknown option 'bogus'.", "tallowick --help"}},
        {{"--home"}, {}, 2, {"tallowick: Missing value after '--home'."}},
        {{"extra"}, {}, 2, {"tallowick: Unexpected argument 'extra'."}},
        {{"-platform", "offscreen"}, {}, 2, {"tallowick: Unknown option 'platform'."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString() + " DISPLAY=" + c.display.toStdString());
        const Outcome r = run(c.arguments, home.path(), c.display);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exit_code, c.exit_code);
        for (const QString& words : c.said)
            EXPECT_TRUE(r.err.contains(words)) << r.err.toStdString();
        // A word from Qt's own message about a platform plugin that cannot start; the program must
        // answer before Qt gets that far.
        EXPECT_FALSE(r.err.contains("Reinstalling")) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    // Nothing was started, so nothing was written.
    EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

// Both options are answered with no display set, since run() removes it.
TEST(CommandLineTest, HelpNamesTheRunDirectoryChoicesAndVersionAnswers) {
    ASSERT_TRUE(QFileInfo::exists(program())) << "build the tallowick target first";
    QTemporaryDir home;
    const Outcome help = run({"--help"}, home.path());
    EXPECT_EQ(help.exit_code, 0);
    // The default folder follows the temporary HOME because run() has taken XDG_DATA_HOME and
    // TALLOWICK_HOME out of the environment.
    for (const QString& words :
         {"Usage: " + program(), QStringLiteral("--home <DIR>"), QStringLiteral("TALLOWICK_HOME"),
          home.filePath(".local/share/tallowick")})
        EXPECT_TRUE(help.out.contains(words)) << help.out.toStdString();
    const Outcome version = run({"--version"}, home.path());
    EXPECT_EQ(version.exit_code, 0);
    // The whole output is compared, so an extra line or warning on standard output fails.
    EXPECT_EQ(version.out, "tallowick 3.1\n");
}

TEST(CommandLineTest, QtStandardButtonsSpeakChinese) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // Translators are installed on an application object, so it must exist before
    // install_qt_translations and outlive the translate calls.
    QCoreApplication app(argc, argv);
    ASSERT_TRUE(install_qt_translations()) << "qt6-translations-l10n is missing";
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), "确定");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "取消");
}

}  // namespace

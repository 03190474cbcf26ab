/*
 * Turns the program's arguments into a CommandLine value and judges from environment variables
 * whether a window can open. Parsing declares the options, rejects unknown options and stray
 * arguments, then settles on one action and fills in the run directory and server address. Nothing
 * is printed and the process is not ended here: the caller gets an action and a text to act on.
 * The display check and the hint are independent of the parse and work only from their parameters.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "store/settings.h"

namespace tw {
namespace {

// Options are declared and looked up through the same constants, so the two spellings cannot drift
// apart.
const QString kHomeOption = QStringLiteral("home");
const QString kServerOption = QStringLiteral("server");
const QString kInitServerOption = QStringLiteral("init-server");

void describe(QCommandLineParser& parser) {
    // Both places are filled by a single arg call, so a run directory that itself contains "%1" is
    // not substituted a second time.
    parser.setApplicationDescription(
        QStringLiteral("Tallowick %1: household account books.\n\n"
                       "The run directory holds the settings files and the data folder dorvik/.\n"
                       "It is --home DIR, else the environment variable TALLOWICK_HOME, else\n"
                       "%2\n\n"
                       "The books are in its data file unless a PostgreSQL server is named, by\n"
                       "--server or by store/server in tallowick.conf of the run directory.")
            .arg(QStringLiteral(TALLOWICK_VERSION), default_run_dir()));
    // Not Qt's help option: its --help-all lists toolkit options this program does not take.
    parser.addOption(
        {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Displays this help.")});
    parser.addVersionOption();
    parser.addOption({kHomeOption,
                      QStringLiteral("Run directory holding the settings and data files."),
                      QStringLiteral("DIR")});
    parser.addOption({kServerOption,
                      QStringLiteral("Keep the books on this PostgreSQL server instead of the data "
                                     "file (postgresql://host[:port]/dbname)."),
                      QStringLiteral("URL")});
    parser.addOption({kInitServerOption,
                      QStringLiteral("Create the tables on the empty database of this server, "
                                     "then end."),
                      QStringLiteral("URL")});
}

}  // namespace

// Help wins over version, and either keeps --init-server from being acted on. The home and server
// values are filled in for them all the same.
CommandLine parse_command_line(const QStringList& arguments) {
    CommandLine out;
    QCommandLineParser parser;
    // Without this, -home would be read as the bundled short options -h, -o, -m and -e; with it,
    // -home DIR means --home DIR.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    describe(parser);
    // parse only reports a failure, where process would print the message and end the program
    // itself.
    if (!parser.parse(arguments)) {
        out.action = CommandLine::Action::Error;
        out.text = parser.errorText() + QStringLiteral("\nTry 'tallowick --help'.");
        return out;
    }
    if (!parser.positionalArguments().isEmpty()) {
        out.action = CommandLine::Action::Error;
        out.text = QStringLiteral("Unexpected argument '%1'.\nTry 'tallowick --help'.")
                       .arg(parser.positionalArguments().first());
        return out;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out.action = CommandLine::Action::Help;
        // Without a running application the parser cannot know the program's name.
        out.text = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                             arguments.value(0, QStringLiteral("tallowick")));
    } else if (parser.isSet(QStringLiteral("version"))) {
        out.action = CommandLine::Action::Version;
        out.text = QStringLiteral("tallowick %1\n").arg(QStringLiteral(TALLOWICK_VERSION));
    }
    // An option that was not given yields an empty string, which is what the header promises for
    // home and server.
    out.home = parser.value(kHomeOption);
    if (parser.isSet(kInitServerOption) && out.action == CommandLine::Action::Run) {
        if (parser.isSet(kServerOption)) {
            out.action = CommandLine::Action::Error;
            out.text = QStringLiteral(
                "--init-server and --server exclude each other.\n"
                "Try 'tallowick --help'.");
            return out;
        }
        out.action = CommandLine::Action::InitServer;
        out.server = parser.value(kInitServerOption);
    } else {
        out.server = parser.value(kServerOption);
    }
    // isSet tells an empty value, as in --server=, from an option left out. The check comes last,
    // so it turns even a help or version request into an error. Trimming serves the test only; the
    // stored address keeps its spaces.
    for (const QString& option : {kServerOption, kInitServerOption})
        if (parser.isSet(option) && parser.value(option).trimmed().isEmpty()) {
            out.action = CommandLine::Action::Error;
            out.text = QStringLiteral("--%1 needs the server's address.\nTry 'tallowick --help'.")
                           .arg(option);
        }
    return out;
}

// A platform named in QT_QPA_PLATFORM decides first: xcb with only WAYLAND_DISPLAY set is still a
// problem. Prefixes are compared because the value may go on, as in wayland-egl. An unset variable
// and an empty one count the same.
QString display_problem(const QProcessEnvironment& environment) {
    const QString platform = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty();
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    // offscreen, vnc and the like need no display.
    if (platform.startsWith(QStringLiteral("xcb")))
        return x11 ? QString() : QStringLiteral("no X display: DISPLAY is not set.");
    if (platform.startsWith(QStringLiteral("wayland")))
        return wayland ? QString()
                       : QStringLiteral("no Wayland display: WAYLAND_DISPLAY is not set.");
    // With no platform named, either display is enough.
    if (!platform.isEmpty() || x11 || wayland) return {};
    return QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set.");
}

// One arg call replaces both occurrences of %1.
QString headless_hint(const QString& program) {
    return QStringLiteral(
               "Run it on a virtual display, for example:\n"
               "  xvfb-run -a %1 --home /tmp/tallowick-home\n"
               "or see and use its window from a VNC viewer (port 5900):\n"
               "  QT_QPA_PLATFORM=vnc %1 --home /tmp/tallowick-home")
        .arg(program);
}

}  // namespace tw

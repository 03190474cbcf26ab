#pragma once
// What the command line asks for and whether a window can be shown, decided before the
// window toolkit starts: both are answered on a terminal, never by an abort.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace tw {

struct CommandLine {
    enum class Action { Run, InitServer, Help, Version, Error };
    Action action = Action::Run;
    QString home;  // --home DIR, empty when not given
    /// --server URL (Run) or --init-server URL (InitServer); empty when not given.
    QString server;
    /// The help or version text for standard output, or the error for standard error.
    QString text;
};

/// `arguments` as main receives them, the program's path first.
CommandLine parse_command_line(const QStringList& arguments);

/// Why no window can be opened with this environment, empty when one can.
QString display_problem(const QProcessEnvironment& environment);

/// How to run `program` where there is no display.
QString headless_hint(const QString& program);

}  // namespace tw

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include "store/settings.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tallowick"));
    QApplication::setApplicationVersion(QStringLiteral(TALLOWICK_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tallowick: household account books"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption home(QStringLiteral("home"),
                            QStringLiteral("Run directory holding the settings and data files."),
                            QStringLiteral("DIR"));
    parser.addOption(home);
    parser.process(app);

    QString dir = parser.value(home);
    if (dir.isEmpty()) dir = qEnvironmentVariable("TALLOWICK_HOME");
    if (!dir.isEmpty()) tw::set_run_dir(dir);
    return 0;
}

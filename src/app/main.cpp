#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include "books/login_window.h"
#include "store/settings.h"
#include "ui/message_box_view.h"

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

    tw::install_message_boxes();
    // Its creation runs the start-up sequence.
    auto* login = new tw::LoginWindow;
    login->setAttribute(Qt::WA_DeleteOnClose);
    // The one place where a successful login leads on: connect LoginWindow::logged_in to
    // opening the main window (which then closes the login window).
    login->show();
    return app.exec();
}

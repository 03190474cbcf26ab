#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include "books/login_window.h"
#include "ledger/main_window.h"
#include "store/settings.h"
#include "ui/message_box_view.h"

namespace {

void describe(QCommandLineParser& parser, QCommandLineOption& home) {
    parser.setApplicationDescription(QStringLiteral("Tallowick: household account books"));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(home);
}

bool wants_information_only(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "-h" || a == "--help" || a == "--help-all" || a == "-v" || a == "--version")
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("tallowick"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALLOWICK_VERSION));
    QCommandLineParser parser;
    QCommandLineOption home(QStringLiteral("home"),
                            QStringLiteral("Run directory holding the settings and data files."),
                            QStringLiteral("DIR"));
    describe(parser, home);
    // --help and --version answer without needing a display.
    if (wants_information_only(argc, argv)) {
        QCoreApplication core(argc, argv);
        parser.process(core);
        return 0;
    }

    QApplication app(argc, argv);
    parser.process(app);

    QString dir = parser.value(home);
    if (dir.isEmpty()) dir = qEnvironmentVariable("TALLOWICK_HOME");
    if (!dir.isEmpty()) tw::set_run_dir(dir);

    tw::install_message_boxes();
    // Its creation runs the start-up sequence.
    auto* login = new tw::LoginWindow;
    login->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(login, &tw::LoginWindow::logged_in, [login] {
        auto* main_window = new tw::MainWindow;
        main_window->setAttribute(Qt::WA_DeleteOnClose);
        main_window->show();
        login->close();
    });
    login->show();
    return app.exec();
}

#include <QApplication>
#include <QPointer>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/schema_steps.h"
#include "app/search_sources.h"
#include "app/single_instance.h"
#include "app/translations.h"
#include "books/login_window.h"
#include "prefs/automatic_backup.h"
#include "prefs/data_file_password.h"
#include "prefs/prefs_commands.h"
#include "store/messenger.h"
#include "store/settings.h"
#include "store/startup.h"
#include "store/store_choice.h"
#include "ui/accessible_widgets.h"
#include "ui/bring_to_front.h"
#include "ui/message_box_messenger.h"
#include "ui/window_fit.h"

namespace {

void print(std::FILE* to, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    if (!text.endsWith(u'\n')) std::fputc('\n', to);
}

void fail(const QString& text) { print(stderr, QStringLiteral("tallowick: ") + text); }

// Offscreen and the like show nobody a box, and one would wait there for ever.
bool display_shown() {
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

QtMessageHandler g_qt_handler = nullptr;
QString g_program;

// The toolkit ends the process when its display cannot be reached even though one is named;
// say why in our words instead of its advice to reinstall.
void while_starting(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (g_qt_handler)
            g_qt_handler(type, context, message);
        else
            print(stderr, qFormatLogMessage(type, context, message));
        return;
    }
    fail(QStringLiteral("cannot open a window on display '%1'.\n")
             .arg(qEnvironmentVariable("WAYLAND_DISPLAY", qEnvironmentVariable("DISPLAY"))) +
         tw::headless_hint(g_program));
    std::fflush(stderr);
    std::_Exit(1);
}

// The login window (its creation runs the start-up sequence), then the main window; 切换帐本
// comes back here.
void open_login_window(QPointer<QWidget>& front) {
    auto* login = new tw::LoginWindow;
    login->setAttribute(Qt::WA_DeleteOnClose);
    front = login;
    QObject::connect(login, &tw::LoginWindow::logged_in, [login, &front] {
        auto* main_window = new tw::MainWindow;
        main_window->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(main_window, &tw::MainWindow::book_switch_requested,
                         [&front] { open_login_window(front); });
        main_window->show();
        front = main_window;
        login->close();
    });
    login->show();
}

void set_run_dir_of(const tw::CommandLine& command) {
    QString dir = command.home;
    if (dir.isEmpty()) dir = qEnvironmentVariable("TALLOWICK_HOME");
    if (!dir.isEmpty()) tw::set_run_dir(dir);
}

// --init-server: the tables on the server's empty database, said on the terminal.
int init_server(const tw::CommandLine& command) {
    set_run_dir_of(command);
    tw::register_schema_steps();
    QString done;
    if (tw::Result r = tw::init_server(command.server, done); !r) {
        fail(r.error());
        return 1;
    }
    print(stdout, done);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationName(QStringLiteral("tallowick"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TALLOWICK_VERSION));

    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const tw::CommandLine command = tw::parse_command_line(arguments);
    switch (command.action) {
        case tw::CommandLine::Action::Error:
            fail(command.text);
            return 2;
        case tw::CommandLine::Action::Help:
        case tw::CommandLine::Action::Version:
            print(stdout, command.text);
            return 0;
        case tw::CommandLine::Action::InitServer:
            return init_server(command);
        case tw::CommandLine::Action::Run:
            break;
    }
    if (const QString problem = tw::display_problem(QProcessEnvironment::systemEnvironment());
        !problem.isEmpty()) {
        fail(problem + u'\n' + tw::headless_hint(arguments.value(0)));
        return 1;
    }

    g_program = arguments.value(0);
    g_qt_handler = qInstallMessageHandler(while_starting);
    QApplication app(argc, argv);
    qInstallMessageHandler(g_qt_handler);
    if (!tw::install_qt_translations())
        fail(QStringLiteral(
            "Qt's Chinese translations (qtbase_zh_CN, package qt6-translations-l10n) "
            "are missing: standard buttons stay in English."));

    set_run_dir_of(command);
    // The user's choice of store holds for the whole run: never a data file instead.
    tw::choose_store_of_run(command.server);

    tw::register_schema_steps();
    tw::register_search_sources();
    tw::install_message_boxes();
    tw::ui::fit_windows_to_screen();
    tw::ui::install_accessible_widgets();
    // Before the start-up sequence touches a file: one copy per run directory.
    tw::SingleInstance instance(tw::run_dir());
    switch (instance.start()) {
        case tw::SingleInstance::Start::First:
        case tw::SingleInstance::Start::Unguarded:
            if (!instance.problem().isEmpty()) fail(instance.problem());
            break;
        case tw::SingleInstance::Start::HandedOver:
            return 0;
        case tw::SingleInstance::Start::NotAnswering:
            fail(instance.problem());
            if (display_shown())
                tw::messenger().show(instance.refusal_text(), tw::kErrorTitle,
                                     tw::MessageIcon::Critical);
            return 1;
    }

    // The window a later start brings to the front; none while the start-up sequence runs,
    // only the box it may show.
    QPointer<QWidget> front;
    QObject::connect(&instance, &tw::SingleInstance::front_requested,
                     [&front] { tw::ui::bring_to_front(front); });

    tw::install_skin_looks();
    tw::tighten_automatic_backups();
    // A data file with its own password opens only once it is typed.
    if (tw::unlock_data_file() == tw::UnlockOutcome::Exit) {
        fail(QStringLiteral("the data file was not opened."));
        return 1;
    }
    open_login_window(front);
    return app.exec();
}

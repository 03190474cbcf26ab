// Every window the main window's commands open, as a screen reader meets it (offscreen): each
// control the keyboard reaches has a role, a name and its state on the accessibility tree.
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTextBrowser>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <set>

#include "app/main_window.h"
#include "books/app_state.h"
#include "store/clock.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"
#include "store/text.h"
#include "temp_home.h"
#include "ui/accessible_widgets.h"

using namespace tw;

namespace {

const QDate kToday(2024, 3, 15);

// Commands that open no window of the program: they leave it, hide it, start another program
// or open a web page.
const std::set<Command> kNoWindow = {
    Command::Exit,    Command::MainView, Command::Calculator,
    Command::Chat1,   Command::Chat2,    Command::Chat3,
    Command::Upgrade, Command::Feedback, Command::StartWithDesktop};

// What is wrong with `control` as a screen reader meets it; empty when nothing.
QString fault_of(QWidget* control) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(control);
    const QString what =
        QString::fromUtf8(control->metaObject()->className()) + u' ' + control->objectName();
    if (!i) return what + QStringLiteral(": not on the tree");
    const QAccessible::Role role = i->role();
    if (role == QAccessible::NoRole || role == QAccessible::Client)
        return what + QStringLiteral(": no role");
    const QString name = i->text(QAccessible::Name).trimmed();
    if (name.isEmpty()) return what + QStringLiteral(": no name");
    if (auto* box = qobject_cast<QComboBox*>(control)) {
        if (!box->accessibleName().isEmpty() && name != box->accessibleName())
            return what + QStringLiteral(": named \"%1\" instead of \"%2\"")
                              .arg(name, box->accessibleName());
        if (i->text(QAccessible::Value) !=
            (box->isEditable() && box->lineEdit() ? box->lineEdit()->text() : box->currentText()))
            return what + QStringLiteral(": its value is not its current item");
    }
    const QAccessible::State state = i->state();
    if (bool(state.disabled) == control->isEnabled())
        return what + QStringLiteral(": disabled state wrong");
    if (control->isEnabled() && !state.focusable) return what + QStringLiteral(": not focusable");
    if (auto* b = qobject_cast<QAbstractButton*>(control);
        b && b->isCheckable() && bool(state.checked) != b->isChecked())
        return what + QStringLiteral(": checked state wrong");
    return {};
}

// The controls of `window` a keyboard user reaches, and what is wrong with them.
QStringList audit(QWidget* window, int& controls) {
    QStringList faults;
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (c->window() != window || !c->isVisibleTo(window) || c->focusPolicy() == Qt::NoFocus)
            continue;
        // A part that hands its focus on belongs to its control, except the typing part of a
        // drop-down box: that is a text box of its own on the bus.
        if (c->focusProxy() &&
            !(qobject_cast<QLineEdit*>(c) && qobject_cast<QComboBox*>(c->parentWidget())))
            continue;
        ++controls;
        const QString fault = fault_of(c);
        if (!fault.isEmpty()) faults << fault;
    }
    return faults;
}

// Each window shown while it is set: audited, then closed, so the command that opened it
// returns.
class Auditor : public QObject {
  public:
    QStringList report, faults;
    QWidget* main = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w != main && !w->property("audited").toBool() &&
                (w->windowType() == Qt::Dialog || w->windowType() == Qt::Window)) {
                w->setProperty("audited", true);
                QMetaObject::invokeMethod(
                    w,
                    [this, w] {
                        // The file chooser is the toolkit's own.
                        if (auto* page = w->findChild<QTextBrowser*>()) {
                            // A page of text is readable text on the bus, not a picture.
                            QAccessibleInterface* i = QAccessible::queryAccessibleInterface(page);
                            QAccessibleTextInterface* text = i ? i->textInterface() : nullptr;
                            if (!text || text->characterCount() == 0 ||
                                !page->toPlainText().startsWith(
                                    text->text(0, std::min(20, text->characterCount()))))
                                faults << w->windowTitle() +
                                              QStringLiteral(": page text not readable");
                        }
                        if (!qobject_cast<QFileDialog*>(w)) {
                            int controls = 0;
                            const QStringList found = audit(w, controls);
                            report << QStringLiteral("%1: %2 controls, %3")
                                          .arg(w->windowTitle())
                                          .arg(controls)
                                          .arg(found.isEmpty() ? QStringLiteral("each with role, "
                                                                                "name and state")
                                                               : found.join(QStringLiteral("; ")));
                            for (const QString& f : found) faults << w->windowTitle() + ": " + f;
                        }
                        w->close();
                    },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

class WindowAuditTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempHome> home;
    std::unique_ptr<test::RecordingMessenger> msg;
    RecordStore store;

    void must(const Result& r) {
        if (!r) qFatal("%s", qPrintable(r.error()));
    }

  private slots:
    void init() {
        home = std::make_unique<test::TempHome>();
        msg = std::make_unique<test::RecordingMessenger>();
        QDir(home->path()).mkpath("dorvik");
        QVERIFY(run_startup(store).store_open);
        set_settings_text(kDefaultSettingsText);
        QVERIFY(store.connect());
        app_state().book_name = "小明";
        ui::install_accessible_widgets();
    }

    void cleanup() {
        store.close();
        msg.reset();
        home.reset();
    }

    void every_window_names_its_controls() {
        for (const char* sql :
             {"insert into bb_quorvindel(flname,fllc,name) values('餐饮','支出','小明')",
              "insert into aa_quorvindel(fl,qqqq,ttime,bs,name,lc) values('支出',365000,"
              "'2024-03-14 12:00:00','午饭','小明','餐饮')",
              "insert into txl_quorvindel(xm,name,dz) values('王小明','小明','')"})
            must(store.execute(QString::fromUtf8(sql)));
        ClockOverride clock(kToday);
        MainWindow w;
        w.show();
        Auditor auditor;
        auditor.main = &w;
        qApp->installEventFilter(&auditor);
        int main_controls = 0;
        const QStringList main_faults = audit(&w, main_controls);
        auditor.report << QStringLiteral("%1: %2 controls, %3")
                              .arg(w.windowTitle())
                              .arg(main_controls)
                              .arg(main_faults.isEmpty()
                                       ? QStringLiteral("each with role, name and state")
                                       : main_faults.join(QStringLiteral("; ")));
        for (const QString& f : main_faults) auditor.faults << w.windowTitle() + ": " + f;
        for (int c = 0; c < int(Command::Count); ++c) {
            const Command id = Command(c);
            if (kNoWindow.count(id)) continue;
            QAction* a = w.command(id);
            if (!a->isEnabled()) continue;
            a->trigger();
            QCoreApplication::sendPostedEvents();
            // Windows that stay open beside the main window (the entry form, printing).
            QCoreApplication::sendPostedEvents();
        }
        qApp->removeEventFilter(&auditor);
        for (const QString& line : auditor.report) qInfo("%s", qPrintable(line));
        // The commands did open their windows.
        for (const char* title : {"礼尚往来", "帐单导入", "使用帮助", "分类管理", "打印预览设置"})
            QVERIFY2(auditor.report.filter(QString::fromUtf8(title) + u':').size() == 1, title);
        QVERIFY2(auditor.faults.isEmpty(), qPrintable(auditor.faults.join(u'\n')));
    }
};

QTEST_MAIN(WindowAuditTest)
#include "window_audit_window_test.moc"

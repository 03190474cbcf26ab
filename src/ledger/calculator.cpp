/*
 * Picks a calculator program and launches it as a process of its own, which goes on running when
 * this program ends.
 */
#include "ledger/calculator.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "store/messenger.h"
#include "store/settings.h"

namespace tw {

QString find_calculator() {
    // A configured program is returned unchecked, so a wrong path shows up only when
    // start_calculator() fails to start it.
    const QString configured = config_value(QStringLiteral("tools/calculator"), QString());
    if (!configured.isEmpty()) return configured;
    // The order is the preference: with both kcalc and xcalc installed, kcalc is returned.
    for (const char* name :
         {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty()) return found;
    }
    return {};
}

Result start_calculator() {
    const QString program = find_calculator();
    if (program.isEmpty()) return refuse(kNoCalculatorText);
    if (!QProcess::startDetached(program, {})) {
        const Result failed =
            Result::failure(QStringLiteral("计算器程序 %1 没有启动").arg(program));
        show_failure(QStringLiteral("计算器没有启动！"), failed);
        return failed;
    }
    return {};
}

}  // namespace tw

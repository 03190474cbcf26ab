#include "ledger/calculator.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "store/settings.h"

namespace tw {

bool start_calculator() {
    QString program = config_value(QStringLiteral("tools/calculator"), QString());
    if (program.isEmpty()) {
        for (const char* name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"}) {
            program = QStandardPaths::findExecutable(QString::fromLatin1(name));
            if (!program.isEmpty()) break;
        }
    }
    if (program.isEmpty()) return false;
    return QProcess::startDetached(program, {});
}

}  // namespace tw

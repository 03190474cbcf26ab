/*
 * Keeps Qt's Chinese texts in a static translator, because installTranslator stores only the
 * pointer; once loaded, they are not loaded again.
 */
#include "app/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tw {

bool install_qt_translations() {
    static QTranslator qt;
    if (qt.isEmpty() && !qt.load(QStringLiteral("qtbase_zh_CN"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&qt);
}

}  // namespace tw

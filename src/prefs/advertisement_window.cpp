#include "prefs/advertisement_window.h"

#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "prefs/links.h"

// The shipped page lives in this folder's resources, which a static library must pull in.
static void load_prefs_resources() { Q_INIT_RESOURCE(prefs); }

namespace tw {

AdvertisementWindow::AdvertisementWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    load_prefs_resources();
    setWindowTitle(kAdvertisementTitle);
    setAttribute(Qt::WA_DeleteOnClose);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("page"));
    browser_->setAccessibleName(QStringLiteral("广告"));
    // Links open in the desktop's browser; the window itself never goes online.
    browser_->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser_);
    setFixedSize(530, 270);
    // A plain window has no Escape of its own as a dialog has.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    const QUrl page(link_address(Link::Advertisement));
    const QString scheme = page.scheme();
    if (page.isValid() && (scheme == QStringLiteral("qrc") || scheme == QStringLiteral("file"))) {
        browser_->setSource(page);
    } else {
        // A web page is offered as a link rather than fetched.
        browser_->setHtml(
            QStringLiteral("<p style='font-size:14pt'>%1</p><p><a href=\"%2\">%3</a></p>")
                .arg(kAdvertisementTitle.toHtmlEscaped(),
                     page.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                     page.toDisplayString().toHtmlEscaped()));
    }
}

}  // namespace tw

#include "app/help_window.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "ui/controls.h"

namespace tw {

HelpWindow::HelpWindow(const QString& title, const QString& html, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(title);
    page_ = new QTextBrowser(this);
    page_->setObjectName(QStringLiteral("page"));
    page_->setAccessibleName(title);
    page_->setHtml(html);
    // A caret to read by: a screen reader walks the page line by line with the arrow keys.
    page_->setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    auto* close = ui::push_button(this, QStringLiteral("关 闭"), QStringLiteral("close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(page_, 1);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(620, 520);
    page_->setFocus();
}

}  // namespace tw

#pragma once
// 使用帮助 and 关于: a page of the help texts in a read-only browser a screen reader reads.
#include <QDialog>

class QTextBrowser;

namespace tw {

class HelpWindow : public QDialog {
    Q_OBJECT
  public:
    HelpWindow(const QString& title, const QString& html, QWidget* parent = nullptr);
    QTextBrowser* page() const { return page_; }

  private:
    QTextBrowser* page_;
};

}  // namespace tw

#pragma once
#include <QWidget>

class QTextBrowser;

namespace tw {

/// @brief The advertisement window of 530 × 270: the configured page in a plain text browser
/// (a local page by default; nothing is fetched from the network). Not modal; Escape closes it.
class AdvertisementWindow : public QWidget {
    Q_OBJECT
  public:
    explicit AdvertisementWindow(QWidget* parent = nullptr);
    QTextBrowser* browser() const { return browser_; }

  private:
    QTextBrowser* browser_ = nullptr;
};

}  // namespace tw

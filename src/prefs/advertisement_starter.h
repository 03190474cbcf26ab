#pragma once
// The advertisement window's start: once, 10 s after the main window opened.
#include <QObject>
#include <QPointer>

class QTimer;
class QWidget;

namespace tw {

/// Opens the advertisement window once, 10 s after `main_window` started it.
class AdvertisementStarter : public QObject {
    Q_OBJECT
  public:
    explicit AdvertisementStarter(QWidget* main_window);
    QTimer* timer() const { return timer_; }
    QWidget* window() const { return window_; }
    bool fired() const { return fired_; }

  public slots:
    /// The timer's tick: stops it and opens the window, not modal, beside the main window
    /// without taking the keyboard from it.
    void fire();

  private:
    QWidget* main_window_;
    QTimer* timer_;
    QPointer<QWidget> window_;
    bool fired_ = false;
};

}  // namespace tw

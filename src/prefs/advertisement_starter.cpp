#include "prefs/advertisement_starter.h"

#include <QTimer>

#include "prefs/advertisement_window.h"
#include "ui/window_fit.h"

namespace tw {

AdvertisementStarter::AdvertisementStarter(QWidget* main_window)
    : QObject(main_window), main_window_(main_window), timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(10000);
    connect(timer_, &QTimer::timeout, this, &AdvertisementStarter::fire);
    timer_->start();
}

void AdvertisementStarter::fire() {
    timer_->stop();
    if (fired_) return;
    fired_ = true;
    window_ = new AdvertisementWindow(main_window_);
    // Nobody asked for it: it keeps clear of the main window and leaves it the keyboard.
    ui::show_beside(window_, main_window_);
}

}  // namespace tw

#include "ui/change_watcher.h"

#include <QSocketNotifier>
#include <QTimer>

#include "store/store_choice.h"

namespace tw::ui {

ChangeWatcher::ChangeWatcher(Changes changes, State state, std::chrono::milliseconds period,
                             QObject* parent)
    : QObject(parent), changes_(std::move(changes)), state_(std::move(state)) {
    if (!uses_server()) return;
    watching_ = true;
    timer_ = new QTimer(this);
    timer_->setInterval(period);
    connect(timer_, &QTimer::timeout, this, &ChangeWatcher::tick);
    timer_->start();
    if (!store_.connect() || !feed_.listen(store_)) {
        set_lost();
        return;
    }
    watch_socket();
}

ChangeWatcher::~ChangeWatcher() { delete notifier_; }

void ChangeWatcher::tick() { lost_ ? retry() : check(); }

void ChangeWatcher::watch_socket() {
    delete notifier_;
    notifier_ = nullptr;
    const int socket = ChangeFeed::socket(store_);
    if (socket < 0) return;
    notifier_ = new QSocketNotifier(socket, QSocketNotifier::Read);
    connect(notifier_, &QSocketNotifier::activated, this, &ChangeWatcher::check);
}

void ChangeWatcher::check() {
    if (!watching_ || lost_) return;
    // Never inside another's transaction (a long import lets events run): its rows are not
    // committed, and a failure could not be shown. The timer looks again.
    if (open_transaction_count() > 0) {
        if (notifier_) notifier_->setEnabled(false);
        return;
    }
    if (notifier_) notifier_->setEnabled(true);
    if (!feed_.listening(store_)) {
        // A statement made the lost connection anew by itself: what the old one was told is
        // gone with it, and the new one listens on nothing yet.
        if (!store_.connect() || !feed_.listen(store_)) {
            set_lost();
            return;
        }
        watch_socket();
        changes_({}, true);
        return;
    }
    const std::vector<SeenChange> seen = feed_.take(store_);
    if (ChangeFeed::lost(store_)) {
        set_lost();
        return;
    }
    if (!seen.empty()) changes_(seen, false);
}

void ChangeWatcher::set_lost() {
    // The socket of a lost connection stays readable; it wakes nobody any more.
    delete notifier_;
    notifier_ = nullptr;
    lost_ = true;
    state_(connection_lost_text());
}

void ChangeWatcher::retry() {
    if (!watching_ || !lost_ || open_transaction_count() > 0) return;
    // A connection another window made anew is taken as it is; else one is made here.
    if (!store_.connect() || !feed_.listen(store_)) return;
    lost_ = false;
    watch_socket();
    state_(connection_back_text());
    changes_({}, true);
}

}  // namespace tw::ui

#pragma once
// Watches this run's server for what other copies commit and for the connection's state: the
// connection's socket wakes it when a notice (or the end of the connection) arrives, and a
// timer looks again now and then and tries a lost connection again. On a data file it does
// nothing.
#include <QObject>
#include <chrono>
#include <functional>
#include <vector>

#include "store/change_feed.h"
#include "store/record_store.h"

class QSocketNotifier;
class QTimer;

namespace tw::ui {

class ChangeWatcher : public QObject {
    Q_OBJECT
  public:
    /// `changes` gets what other copies committed; `missed` when notices may have been lost
    /// (the connection was made anew). `state` gets the text to show when the connection is
    /// lost and when it is back.
    using Changes = std::function<void(const std::vector<SeenChange>& changes, bool missed)>;
    using State = std::function<void(const QString& text)>;
    ChangeWatcher(Changes changes, State state, std::chrono::milliseconds period,
                  QObject* parent = nullptr);
    ~ChangeWatcher() override;

    /// What the connection has received (the socket and the timer run it).
    void check();
    /// While lost: connects again and listens (the timer runs it).
    void retry();
    bool lost() const { return lost_; }
    QTimer* timer() const { return timer_; }

  private:
    void tick();
    void watch_socket();
    void set_lost();

    Changes changes_;
    State state_;
    RecordStore store_;
    ChangeFeed feed_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* timer_ = nullptr;
    bool watching_ = false;
    bool lost_ = false;
};

}  // namespace tw::ui

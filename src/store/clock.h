#pragma once
// The program's one clock: every date and time the core and the windows ask for comes from
// here, so a test can set the day, and move it, without waiting for one.
#include <QDate>
#include <QDateTime>
#include <functional>

namespace tw {

/// The local date and time now.
QDateTime clock_now();
/// The local date now.
QDate clock_today();

/// While it lives, the clock tells what `clock` gives (tests); the one before comes back after.
class ClockOverride {
  public:
    explicit ClockOverride(std::function<QDateTime()> clock);
    /// The day `day`, at noon.
    explicit ClockOverride(QDate day);
    ~ClockOverride();
    ClockOverride(const ClockOverride&) = delete;
    ClockOverride& operator=(const ClockOverride&) = delete;

  private:
    std::function<QDateTime()> previous_;
};

}  // namespace tw

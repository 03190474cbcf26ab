/*
 * Reads the time through one replaceable function, falling back to the system clock while it is
 * empty; overrides save and restore it, so nested ones must end in reverse order.
 */
#include "store/clock.h"

namespace tw {
namespace {

std::function<QDateTime()>& current() {
    static std::function<QDateTime()> clock;
    return clock;
}

}  // namespace

QDateTime clock_now() { return current() ? current()() : QDateTime::currentDateTime(); }

QDate clock_today() { return clock_now().date(); }

ClockOverride::ClockOverride(std::function<QDateTime()> clock) : previous_(current()) {
    current() = std::move(clock);
}

ClockOverride::ClockOverride(QDate day)
    : ClockOverride([day] { return QDateTime(day, QTime(12, 0)); }) {}

ClockOverride::~ClockOverride() { current() = std::move(previous_); }

}  // namespace tw

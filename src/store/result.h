#pragma once
// The outcome of anything that can fail: ok, or the cause in words. Every core operation
// that can fail returns one; windows hand a failure to show_failure (store/messenger.h).
#include <QString>
#include <utility>

namespace tw {

class [[nodiscard]] Result {
  public:
    Result() = default;  // ok
    static Result failure(QString cause) {
        Result r;
        r.failed_ = true;
        r.cause_ = cause.isEmpty() ? QStringLiteral("未知错误") : std::move(cause);
        return r;
    }
    bool ok() const { return !failed_; }
    explicit operator bool() const { return !failed_; }
    /// Empty when ok.
    const QString& error() const { return cause_; }

  private:
    bool failed_ = false;
    QString cause_;
};

}  // namespace tw

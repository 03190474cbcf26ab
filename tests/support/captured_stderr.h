/*
 * Points descriptor 2 at a temporary file, so direct writes to it are caught as well as stdio
 * output; the first text() call ends the capture.
 */
#pragma once
// Standard error of the process, captured while the object lives.
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <cstdio>

namespace tw::test {

class CapturedStderr {
  public:
    CapturedStderr() {
        file_.open();
        std::fflush(stderr);
        saved_ = ::dup(2);
        ::dup2(file_.handle(), 2);
    }
    ~CapturedStderr() { restore(); }
    QString text() {
        restore();
        QFile f(file_.fileName());
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

  private:
    void restore() {
        if (saved_ < 0) return;
        // Flushed before the switch back, or text still buffered would go to the real stream.
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

}  // namespace tw::test

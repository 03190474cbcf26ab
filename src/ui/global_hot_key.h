#pragma once
// A key that works anywhere on the desktop: an X11 passive grab on the root window, where
// the platform is X11 and no other program holds the key.
#include <QAbstractNativeEventFilter>
#include <QObject>

namespace tw {

class GlobalHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
  public:
    /// Grabs the key without modifiers (Caps Lock and Num Lock states included).
    explicit GlobalHotKey(int qt_key, QObject* parent = nullptr);
    ~GlobalHotKey() override;
    /// False where no grab could be made (not X11, or another program holds the key).
    bool registered() const { return keycode_ != 0; }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  signals:
    void activated();

  private:
    unsigned keycode_ = 0;
};

}  // namespace tw

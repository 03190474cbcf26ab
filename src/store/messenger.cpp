#include "store/messenger.h"

#include <QDebug>

namespace tw {
namespace {

// Used only until a window or a test installs its own messenger.
class DebugMessenger : public Messenger {
  public:
    void show(const QString& text, const QString& title, MessageIcon) override {
        qInfo().noquote() << (title.isEmpty() ? QStringLiteral("信息：") : title) << text;
    }
    bool ask(const QString&, const QString&) override { return false; }
};

DebugMessenger fallback;
Messenger* current = &fallback;

}  // namespace

Messenger& messenger() { return *current; }
void set_messenger(Messenger* m) { current = m ? m : &fallback; }

}  // namespace tw

#pragma once
// Shows the core's messages in message boxes.
#include <QPointer>
#include <QWidget>

#include "store/messenger.h"

namespace tw {

class MessageBoxMessenger : public Messenger {
  protected:
    void present(const QString& text, const QString& title, MessageIcon icon) override;
    bool confirm(const QString& text, const QString& title) override;
    bool request_password(const QString& text, const QString& title, QString& password) override;
};

/// Installs the message-box messenger for the whole program.
void install_message_boxes();

}  // namespace tw

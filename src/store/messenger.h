#pragma once
// How the core speaks to the user: windows install a message-box messenger, tests a recorder.
#include <QString>

namespace tw {

enum class MessageIcon { None, Information, Warning, Critical };

class Messenger {
  public:
    virtual ~Messenger() = default;
    /// A box with one OK button. An empty title shows the default caption "信息：".
    virtual void show(const QString& text, const QString& title = {},
                      MessageIcon icon = MessageIcon::None) = 0;
    /// OK / Cancel; true for OK.
    virtual bool ask(const QString& text, const QString& title) = 0;
};

/// The messenger the core uses; windows set theirs at start.
Messenger& messenger();
void set_messenger(Messenger* m);

/// Texts that several windows show.
inline const QString kDbErrorText = QStringLiteral("打开数据库出错！请联系管理员：Orvel。");
inline const QString kDbOpenFailedText = QStringLiteral("数据库打开失败！");

}  // namespace tw

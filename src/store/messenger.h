#pragma once
// How the core speaks to the user: windows install a message-box messenger, tests a recorder.
// Every failure reaches the user through show_failure.
#include <QString>

#include "store/result.h"

namespace tw {

enum class MessageIcon { None, Information, Warning, Critical };

class Messenger {
  public:
    virtual ~Messenger() = default;
    /// A box with one OK button. An empty title shows the default caption "信息：".
    void show(const QString& text, const QString& title = {}, MessageIcon icon = MessageIcon::None);
    /// OK / Cancel; true for OK.
    bool ask(const QString& text, const QString& title);
    /// A masked box for a password, OK / Cancel; false when cancelled. `password` gets what
    /// was typed.
    bool ask_password(const QString& text, const QString& title, QString& password);

    /// Messages shown while a transaction was open (a fault: the user would be asked or told
    /// something about writes that may still be undone). Tests check it stays 0.
    static int shown_in_transaction();
    static void reset_shown_in_transaction();

  protected:
    virtual void present(const QString& text, const QString& title, MessageIcon icon) = 0;
    virtual bool confirm(const QString& text, const QString& title) = 0;
    /// Nobody to ask: cancelled.
    virtual bool request_password(const QString& text, const QString& title, QString& password);
};

/// The messenger the core uses; windows set theirs at start.
Messenger& messenger();
void set_messenger(Messenger* m);

/// The one way a failure reaches the user: title "错误", `what` went wrong, then its cause
/// when the cause says something the user can act on (disk full, a refused value, …).
void show_failure(const QString& what, const Result& failure);
/// The same for a failure of the data file itself (it cannot be opened or read).
void show_store_failure(const Result& failure);
/// The same for a failure met while a list draws its rows: shown once the event loop runs
/// again, never inside the paint that read them (at once where there is no event loop).
void show_store_failure_soon(const Result& failure);
/// Shows `r` with show_failure(what, r) when it failed, and hands it on.
Result show_if_failed(Result r, const QString& what);
/// A refusal of what the user asked: shown as it stands, and the reason nothing happened.
Result refuse(const QString& text, const QString& title = {});

class RecordStore;
/// Connects `store` to the data file; a failure is shown with its cause and returned.
Result connect_or_tell(RecordStore& store);

inline const QString kErrorTitle = QStringLiteral("错误");

/// The cause of an operation the user called off when asked.
inline const QString kCancelledText = QStringLiteral("已取消");

/// Texts that several windows show.
inline const QString kDbErrorText = QStringLiteral("打开数据库出错！请联系管理员：Orvel。");
inline const QString kDbOpenFailedText = QStringLiteral("数据库打开失败！");

}  // namespace tw

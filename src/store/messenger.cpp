/*
 * Carries the core's messages and questions to the one installed Messenger. The public calls first
 * note whether a transaction is open, then pass on to the virtual ones that a messenger overrides.
 * The helpers below turn a failed Result into a message, and several hand it back so that a caller
 * can report and return at once.
 */
#include "store/messenger.h"

#include <QCoreApplication>
#include <QDebug>

#include "store/record_store.h"

namespace tw {
namespace {

// Used only until a window or a test installs its own messenger.
class DebugMessenger : public Messenger {
  protected:
    void present(const QString& text, const QString& title, MessageIcon) override {
        qInfo().noquote() << (title.isEmpty() ? QStringLiteral("信息：") : title) << text;
    }
    // With nobody to answer, a question counts as declined.
    bool confirm(const QString&, const QString&) override { return false; }
};

DebugMessenger fallback;
Messenger* current = &fallback;
int in_transaction_count = 0;

// Counts and warns only; the message is still shown.
void check_no_transaction(const QString& text) {
    if (open_transaction_count() == 0) return;
    ++in_transaction_count;
    qWarning().noquote() << "message shown while a transaction is open:" << text;
}

}  // namespace

void Messenger::show(const QString& text, const QString& title, MessageIcon icon) {
    check_no_transaction(text);
    present(text, title, icon);
}

bool Messenger::ask(const QString& text, const QString& title) {
    check_no_transaction(text);
    return confirm(text, title);
}

bool Messenger::ask_password(const QString& text, const QString& title, QString& password) {
    check_no_transaction(text);
    // Cleared first, so a cancelled box leaves no earlier text with the caller.
    password.clear();
    return request_password(text, title, password);
}

bool Messenger::request_password(const QString&, const QString&, QString&) { return false; }

int Messenger::shown_in_transaction() { return in_transaction_count; }
void Messenger::reset_shown_in_transaction() { in_transaction_count = 0; }

Messenger& messenger() { return *current; }
// Keeps a bare pointer and does not delete it: `m` must outlive its use here. Null brings the
// fallback back.
void set_messenger(Messenger* m) { current = m ? m : &fallback; }

void show_failure(const QString& what, const Result& failure) {
    QString text = what;
    if (!failure.ok() && !failure.error().isEmpty()) {
        if (!text.isEmpty()) text += u'\n';
        text += QStringLiteral("原因：") + failure.error();
    }
    messenger().show(text, kErrorTitle, MessageIcon::Critical);
}

void show_store_failure(const Result& failure) { show_failure(kDbErrorText, failure); }

void show_store_failure_soon(const Result& failure) {
    // The queued call holds its own copy of `failure`, since the caller's may be gone by then.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [failure] { show_store_failure(failure); }, Qt::QueuedConnection);
    else
        show_store_failure(failure);
}

Result show_if_failed(Result r, const QString& what) {
    if (!r) show_failure(what, r);
    return r;
}

Result refuse(const QString& text, const QString& title) {
    messenger().show(text, title);
    return Result::failure(text);
}

Result connect_or_tell(RecordStore& store) {
    Result r = store.connect();
    if (!r) show_store_failure(r);
    return r;
}

}  // namespace tw

#include "temp_home.h"

#include <QDir>

#include "app/schema_steps.h"
#include "books/app_state.h"
#include "store/record_store.h"
#include "store/settings.h"

namespace tw::test {

RecordingMessenger::RecordingMessenger() { set_messenger(this); }
RecordingMessenger::~RecordingMessenger() { set_messenger(nullptr); }

void RecordingMessenger::present(const QString& text, const QString& title, MessageIcon) {
    shown.push_back({text, title});
}

bool RecordingMessenger::confirm(const QString& text, const QString& title) {
    asked.push_back({text, title});
    return answer;
}

bool RecordingMessenger::request_password(const QString& text, const QString& title,
                                          QString& password) {
    password_asked.push_back({text, title});
    if (passwords.isEmpty()) return false;
    password = passwords.takeFirst();
    return true;
}

QStringList RecordingMessenger::texts() const {
    QStringList out;
    for (const auto& m : shown) out << m.text;
    return out;
}

TempHome::TempHome() {
    register_schema_steps();  // as the program does before its first start-up
    RecordStore::release_all();
    set_run_dir(dir_.path());
    reset_session();
    Messenger::reset_shown_in_transaction();
    RecordSet::reset_unknown_field_count();
}

// Faults no single assertion sees: both fail the test program loudly.
TempHome::~TempHome() {
    RecordStore::release_all();
    reset_session();  // nothing of this test (a refresh routine, a book) reaches the next
    if (Messenger::shown_in_transaction() > 0)
        qFatal("a message was shown while a transaction was open");
    if (RecordSet::unknown_field_count() > 0)
        qFatal("a record set named a field its rows do not have");
}

QString TempHome::file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

}  // namespace tw::test

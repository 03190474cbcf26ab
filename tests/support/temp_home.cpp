#include "temp_home.h"

#include <QDir>

#include "books/app_state.h"
#include "store/record_store.h"
#include "store/settings.h"

namespace tw::test {

RecordingMessenger::RecordingMessenger() { set_messenger(this); }
RecordingMessenger::~RecordingMessenger() { set_messenger(nullptr); }

void RecordingMessenger::show(const QString& text, const QString& title, MessageIcon) {
    shown.push_back({text, title});
}

bool RecordingMessenger::ask(const QString& text, const QString& title) {
    asked.push_back({text, title});
    return answer;
}

QStringList RecordingMessenger::texts() const {
    QStringList out;
    for (const auto& m : shown) out << m.text;
    return out;
}

TempHome::TempHome() {
    RecordStore::release_all();
    set_run_dir(dir_.path());
    app_state() = AppState{};
}

TempHome::~TempHome() { RecordStore::release_all(); }

QString TempHome::file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

}  // namespace tw::test

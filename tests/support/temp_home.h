#pragma once
// Test support: a temporary run directory and a messenger that records what the user saw.
#include <QString>
#include <QTemporaryDir>
#include <vector>

#include "store/messenger.h"

namespace tw::test {

struct Message {
    QString text;
    QString title;
};

class RecordingMessenger : public Messenger {
  public:
    RecordingMessenger();
    ~RecordingMessenger() override;

    std::vector<Message> shown;
    std::vector<Message> asked;
    bool answer = true;  // what the user answers to the next questions
    /// What the user types into the next password boxes, first first; none left is Cancel.
    QStringList passwords;
    std::vector<Message> password_asked;
    QString last() const { return shown.empty() ? QString() : shown.back().text; }
    QStringList texts() const;

  protected:
    void present(const QString& text, const QString& title, MessageIcon icon) override;
    bool confirm(const QString& text, const QString& title) override;
    bool request_password(const QString& text, const QString& title, QString& password) override;
};

/// Whether this test program runs on a server (TALLOWICK_TEST_SERVER names one, as key=value
/// words without the database: "host=/tmp/… user=…"). Tests about the data file itself skip
/// there.
bool on_server();
/// The server database of this test program, made at the first call; empty on the data file.
QString test_server_url();
/// The same database as another copy of the program reaches it: another text of the address,
/// so the process's shared connections give it a connection of its own.
QString other_copy_server_url();

/// A fresh run directory for one test; the store's shared handles are dropped on both ends. On
/// a server it is the store of the test, emptied of every table first.
class TempHome {
  public:
    TempHome();
    ~TempHome();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const;

  private:
    QTemporaryDir dir_;
};

}  // namespace tw::test

#pragma once
// The masked box the core asks a password with (Messenger::ask_password): a backup's password,
// the data file's password at start.
#include <QDialog>

class QLabel;
class QLineEdit;

namespace tw {

class PasswordDialog : public QDialog {
    Q_OBJECT
  public:
    PasswordDialog(const QString& text, const QString& title, QWidget* parent = nullptr);
    QString password() const;

  private:
    QLabel* text_;
    QLineEdit* password_;
};

}  // namespace tw

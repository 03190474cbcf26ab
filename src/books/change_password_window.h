#pragma once
#include <QDialog>

#include "books/password_protection.h"

class QLineEdit;

namespace tw {

/// @brief "修改密码": sets a new password for the current book (ChangePasswordForm on screen).
class ChangePasswordWindow : public QDialog {
    Q_OBJECT
  public:
    explicit ChangePasswordWindow(QWidget* parent = nullptr);

  private:
    void copy_out();
    void change();

    ChangePasswordForm form_;
    QLineEdit* password_;
    QLineEdit* confirmation_;
};

}  // namespace tw

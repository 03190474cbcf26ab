#pragma once
#include <QDialog>

class QLineEdit;

namespace tw {

/// @brief "修改密码": sets a new password for the current book.
class ChangePasswordWindow : public QDialog {
    Q_OBJECT
  public:
    explicit ChangePasswordWindow(QWidget* parent = nullptr);

  private:
    void change();

    QLineEdit* password_;
    QLineEdit* confirmation_;
};

}  // namespace tw

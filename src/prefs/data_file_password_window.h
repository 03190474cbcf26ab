#pragma once
#include <QDialog>

#include "prefs/data_file_password.h"

class QLabel;
class QLineEdit;

namespace tw {

/// @brief "数据文件密码": sets, changes or removes the data file's password (FilePasswordForm
/// on screen).
class DataFilePasswordWindow : public QDialog {
    Q_OBJECT
  public:
    explicit DataFilePasswordWindow(QWidget* parent = nullptr);

  private:
    void copy_out();
    void save();

    FilePasswordForm form_;
    QLabel* hint_;
    QLineEdit* current_ = nullptr;
    QLineEdit* password_;
    QLineEdit* confirmation_;
};

}  // namespace tw

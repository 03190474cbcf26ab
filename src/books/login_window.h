#pragma once
#include <QWidget>

#include "books/login.h"
#include "ui/form_window.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tw {

/// @brief "Tallowick V3.1": log in to a book, add or delete books, recover a password.
/// Its creation runs the start-up sequence.
class LoginWindow : public QWidget, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit LoginWindow(QWidget* parent = nullptr);

  signals:
    /// A book was logged in; AppState names it.
    void logged_in();

  private:
    QWidget* build_login_tab();
    QWidget* build_add_tab();
    QWidget* build_delete_tab();
    QWidget* build_recovery_tab();
    void copy_out() override;
    void copy_in() override;

    Login login_;
    QTabWidget* tabs_ = nullptr;
    QComboBox* login_books_ = nullptr;
    QLineEdit* login_password_ = nullptr;
    QCheckBox* remember_ = nullptr;
    QLineEdit* add_name_ = nullptr;
    QLineEdit* add_password_ = nullptr;
    QLineEdit* add_confirmation_ = nullptr;
    QCheckBox* common_categories_ = nullptr;
    QComboBox* delete_books_ = nullptr;
    QLineEdit* delete_password_ = nullptr;
    QLineEdit* recovery_name_ = nullptr;
    QLabel* recovery_status_ = nullptr;
    QLabel* store_ = nullptr;
    QComboBox* recovery_questions_ = nullptr;
    QLineEdit* recovery_answer_ = nullptr;
};

}  // namespace tw

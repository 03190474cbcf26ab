#pragma once
#include <QDialog>

#include "books/password_protection.h"
#include "ui/form_window.h"

class QComboBox;
class QLineEdit;

namespace tw {

/// @brief "密码问题设置": the two security questions of the current book and new answers
/// (SecurityQuestionForm on screen).
class SecurityQuestionWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit SecurityQuestionWindow(QWidget* parent = nullptr);

  private:
    void copy_in() override;
    void copy_out() override;
    void save();

    SecurityQuestionForm form_;
    QComboBox* question1_;
    QLineEdit* answer1_;
    QComboBox* question2_;
    QLineEdit* answer2_;
};

}  // namespace tw

#pragma once
#include <QDialog>

#include "pending/pending_edit.h"
#include "pending/pending_register.h"
#include "ui/form_window.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tw {

/// @brief The modal pending edit window "预结算修改": one item of the current book; a settled
/// item is only shown. Accepted when the item was stored.
class PendingEditWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    PendingEditWindow(const PendingEditTarget& target, QWidget* parent = nullptr);

  private:
    void copy_in() override;
    void copy_out() override;
    void save_clicked();

    PendingEditForm form_;
    QDateEdit* registered_ = nullptr;
    QCheckBox* remind_ = nullptr;
    QDateEdit* remind_date_ = nullptr;
    QLineEdit* invoice_ = nullptr;
    QComboBox* kind_ = nullptr;
    QComboBox* category_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QPlainTextEdit* note_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace tw

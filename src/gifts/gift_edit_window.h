#pragma once
#include <QDialog>

#include "gifts/gifts.h"
#include "ui/form_window.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;

namespace tw {

/// @brief The modal gift edit window "礼尚往来 修改" for one gift;
/// saving changes the gift and its ledger entry together.
class GiftEditWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit GiftEditWindow(qint64 gift_id, QWidget* parent = nullptr);
    const GiftEditForm& form() const { return form_; }

  private:
    void copy_in() override;
    void copy_out() override;
    void save_clicked();
    void person_chosen();
    void open_address_book();

    GiftEditForm form_;
    QComboBox* direction_ = nullptr;
    QComboBox* type_ = nullptr;
    QDateTimeEdit* date_ = nullptr;
    QComboBox* person_ = nullptr;
    QLabel* relationship_ = nullptr;
    QLineEdit* cash_ = nullptr;
    QLineEdit* present_ = nullptr;
    QLineEdit* value_ = nullptr;
    QLineEdit* note_ = nullptr;
};

}  // namespace tw

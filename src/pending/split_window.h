#pragma once
#include <QDate>
#include <QDialog>

#include "pending/split_settlement.h"
#include "ui/form_window.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tw {

/// @brief The modal split window "分摊收付": settles a part of one unsettled item. Accepted
/// when a part (or the last part) was settled.
class SplitWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit SplitWindow(qint64 item_id, QWidget* parent = nullptr);
    void set_today(QDate today);

  private:
    void copy_in() override;
    void copy_out() override;
    void part_changed();
    void confirm_clicked();

    SplitForm form_;
    QDateEdit* date_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLineEdit* total_ = nullptr;
    QLineEdit* part_ = nullptr;
    QLineEdit* remainder_ = nullptr;
    QLineEdit* note_ = nullptr;
    QLineEdit* invoice_ = nullptr;
    QLineEdit* category_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

}  // namespace tw

#pragma once
#include <QDialog>

#include "ledger/budget.h"
#include "store/clock.h"
#include "ui/form_window.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tw {
namespace ui {
class RowsModel;
}

/// @brief The modal window "预算": for a chosen month each expense category's budget, what was
/// spent, what remains and the share used as a bar; budgets are typed into the list's 预算
/// column and the overall box, then 保存.
class BudgetWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit BudgetWindow(QWidget* parent = nullptr, QDate month = clock_today());
    QTableView* budget_list() const { return list_; }
    /// The colour over-budget rows are written in, readable on the list's background.
    QColor over_colour() const;

  private:
    void copy_in() override;
    void copy_out() override;
    void month_chosen();
    void save_clicked();

    BudgetForm form_;
    QDateEdit* month_ = nullptr;
    ui::RowsModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    QLineEdit* overall_ = nullptr;
    QLabel* overall_use_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace tw

#pragma once
#include <QDialog>
#include <memory>

#include "books/live_changes.h"
#include "gifts/gift_balance.h"
#include "store/clock.h"
#include "ui/form_window.h"

class QDateEdit;
class QLabel;
class QMenu;
class QTabWidget;
class QTableView;

namespace tw {
namespace ui {
class RowsModel;
}

/// @brief The modal window "人情往来": per person what was received and given in a period,
/// the received gifts still to return (待回礼), and below them the history of the person
/// chosen by a double click, Enter or 查看往来明细.
class GiftBalanceWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit GiftBalanceWindow(QWidget* parent = nullptr, QDate today = clock_today());
    const GiftBalanceForm& form() const { return form_; }
    QTableView* people_list() const { return people_; }
    QTableView* owed_list() const { return owed_; }
    QTableView* history_list() const { return history_; }
    QTabWidget* tabs() const { return tabs_; }

    /// 查看往来明细: the person of the current row of the list shown.
    void show_history();

  private:
    void copy_in() override;
    void copy_out() override;
    void show_totals();

    GiftBalanceForm form_;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    ui::RowsModel* people_model_ = nullptr;
    QTableView* people_ = nullptr;
    ui::RowsModel* owed_model_ = nullptr;
    QTableView* owed_ = nullptr;
    QLabel* totals_ = nullptr;
    QLabel* history_caption_ = nullptr;
    ui::RowsModel* history_model_ = nullptr;
    QTableView* history_ = nullptr;
    QLabel* history_totals_ = nullptr;
    QMenu* menu_ = nullptr;
    std::unique_ptr<LiveList> live_;  // follows other copies' commits
};

}  // namespace tw

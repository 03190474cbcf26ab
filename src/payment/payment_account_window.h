#pragma once
#include <QDialog>
#include <memory>

#include "books/live_changes.h"
#include "payment/payment_accounts.h"
#include "ui/form_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tw {
namespace ui {
class RowsModel;
}

/// @brief The modal payment-account window "信用卡管理": the current book's accounts with their
/// total, adding, modifying and deleting them, and transfers.
class PaymentAccountWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    /// `from_entry_form`: opened by the entry form's "+", which refills its payment box (with
    /// refill_entry_choices) when this window closes.
    explicit PaymentAccountWindow(QWidget* parent = nullptr, bool from_entry_form = false);
    bool from_entry_form() const { return from_entry_form_; }
    QMenu* list_menu() const { return menu_; }
    QTabWidget* tabs() const { return tabs_; }

    void new_clicked();
    void modify_clicked();
    void delete_clicked();

  protected:
  private:
    void copy_in() override;
    void copy_out() override;
    void save_clicked();
    void source_chosen();
    void transfer_clicked();

    AccountForm form_;
    bool from_entry_form_ = false;
    ui::RowsModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    QMenu* menu_ = nullptr;
    QLabel* total_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QLineEdit* note_ = nullptr;
    QPushButton* save_ = nullptr;
    QComboBox* from_ = nullptr;
    QLineEdit* transfer_amount_ = nullptr;
    QComboBox* to_ = nullptr;
    std::unique_ptr<LiveList> live_;  // follows other copies' commits
};

}  // namespace tw

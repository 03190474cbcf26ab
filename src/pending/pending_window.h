#pragma once
#include <QDialog>
#include <memory>

#include "pending/pending_register.h"
#include "ui/form_window.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace tw {

class LiveList;
namespace ui {
class RowsModel;
}

/// @brief The modal pending window "预结算管理": receivables and payables of the visible books
/// with their queries and totals, the add group, and settlement from the list's menu.
class PendingWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit PendingWindow(QWidget* parent = nullptr);
    ~PendingWindow() override;

    /// The day queries count from; tests set it.
    void set_today(QDate today) { today_ = today; }
    const PendingRegister& form() const { return form_; }
    /// The list's context menu (its actions run on the current and selected rows).
    QMenu* list_menu() const { return menu_; }

    /// The items due within a week or overdue ("到期"), with item `id` selected; false when it
    /// is not among them.
    bool show_due(qint64 id);

    void settle_selected();
    void cancel_selected();
    void split_current();
    void show_related();
    void modify_current();
    void delete_selected();

  private:
    void copy_in() override;
    void copy_out() override;
    void run_query(PendingQuery mode);
    void header_clicked(int column);
    void add_clicked();

    PendingRegister form_;
    QDate today_;
    ui::RowsModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    QMenu* menu_ = nullptr;
    QLabel* totals_ = nullptr;
    QLineEdit* days_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QLineEdit* split_code_ = nullptr;
    QCheckBox* show_settled_ = nullptr;
    QComboBox* search_ = nullptr;
    QDateEdit* add_date_ = nullptr;
    QCheckBox* add_remind_ = nullptr;
    QDateEdit* add_remind_date_ = nullptr;
    QLineEdit* add_invoice_ = nullptr;
    QComboBox* add_kind_ = nullptr;
    QComboBox* add_category_ = nullptr;
    QLineEdit* add_amount_ = nullptr;
    QLineEdit* add_note_ = nullptr;
    std::unique_ptr<LiveList> live_;  // another copy's commits to pending items show
};

}  // namespace tw

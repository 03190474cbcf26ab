#pragma once
#include <QDialog>

#include "recurring/recurring.h"
#include "store/clock.h"
#include "ui/form_window.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;

namespace tw {
namespace ui {
class RowsModel;
}

/// @brief The modal window "周期帐目": the book's recurring entries with their next dates,
/// adding, modifying, pausing and deleting them, and the due occurrences of rules that ask
/// first, for 确认记帐 or 跳过.
class RecurringWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit RecurringWindow(QWidget* parent = nullptr, QDate today = clock_today());
    QMenu* list_menu() const { return menu_; }
    QTableView* rule_list() const { return list_; }
    QTableView* due_list() const { return due_list_; }

    void new_clicked();
    void modify_clicked();
    void pause_clicked();
    void delete_clicked();
    void confirm_clicked();
    void skip_clicked();

  private:
    void copy_in() override;
    void copy_out() override;
    void save_clicked();
    void side_clicked();
    void kind_chosen();

    RecurringForm form_;
    ui::RowsModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    ui::RowsModel* due_model_ = nullptr;
    QTableView* due_list_ = nullptr;
    QMenu* menu_ = nullptr;
    QRadioButton* income_ = nullptr;
    QRadioButton* expense_ = nullptr;
    QComboBox* category_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QComboBox* method_ = nullptr;
    QLineEdit* note_ = nullptr;
    QLineEdit* every_ = nullptr;
    QComboBox* kind_ = nullptr;
    QLineEdit* day_ = nullptr;
    QDateEdit* start_ = nullptr;
    QCheckBox* has_end_ = nullptr;
    QDateEdit* end_ = nullptr;
    QLineEdit* count_ = nullptr;
    QRadioButton* automatic_ = nullptr;
    QRadioButton* ask_first_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace tw

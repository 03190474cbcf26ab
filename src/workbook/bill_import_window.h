/*
 * Declares the bill import dialog, a QDialog that privately uses ui::FormWindow for the pattern of
 * a form copied into widgets. One BillImportForm is held by value, and the widget pointers show or
 * edit parts of it. Callers get read access through form(), and the public click handlers do the
 * same work as the buttons connected to them.
 */
#pragma once
#include <QDialog>
#include <array>

#include "ui/form_window.h"
#include "workbook/bill_import.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTabWidget;

namespace tw {
namespace ui {
class RowsModel;
}

/// The modal window "帐单导入": the bill file, its layout or a column mapping, the preview
/// with ticks and categories, the rows left out, and "导入".
class BillImportWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit BillImportWindow(QWidget* parent = nullptr);
    // Refers to the live form, so its content changes with later clicks and the reference must not
    // outlive the window.
    const BillImportForm& form() const { return form_; }

    void browse_clicked();
    void read_clicked();
    void save_mapping_clicked();
    void import_clicked();
    void add_rule_clicked();
    void change_rule_clicked();
    void delete_rule_clicked();

    /// The preview's columns.
    enum Column {
        // The numbers are the column positions in the preview, starting at 0 for the tick; Columns
        // comes last and so equals their count, 9.
        Tick,
        Date,
        Side,
        Amount,
        Counterparty,
        Note,
        Category,
        Account,
        Duplicate,
        Columns
    };
    /// The columns of 帐户对应.
    enum AccountColumn { PaymentText, ChosenAccount, RowCount };

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void layout_chosen(int index);
    void refunds_toggled(bool on);
    void transfers_toggled(bool on);
    void account_chosen(int row, const QString& account);
    void rule_picked();
    CategoryRule rule_out() const;
    void category_typed(int row, const QString& category);
    void toggle_current_row();
    // Overrides the base's hook and sets widgets from form_; copy_mapping_out goes the other way,
    // for the mapping alone.
    void copy_in() override;
    void copy_mapping_out();
    void fill_preview();
    void fill_left_out();
    void fill_accounts();
    void fill_rules();

    BillImportForm form_;
    bool filling_ = false;  // the boxes are being set from the form
    QLineEdit* path_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPushButton* read_ = nullptr;
    QComboBox* layout_ = nullptr;
    QCheckBox* refunds_ = nullptr;
    QCheckBox* transfers_ = nullptr;
    QGroupBox* mapping_box_ = nullptr;
    // Entry i belongs to entry i of kMappingFields in the source file, so both arrays must keep
    // the same length and order.
    std::array<QComboBox*, 10> mapping_columns_{};
    QLineEdit* mapping_name_ = nullptr;
    QPushButton* save_mapping_ = nullptr;
    ui::RowsModel* preview_model_ = nullptr;
    QTableView* preview_ = nullptr;
    ui::RowsModel* left_model_ = nullptr;
    QTableView* left_ = nullptr;
    QTabWidget* pages_ = nullptr;
    ui::RowsModel* accounts_model_ = nullptr;
    QTableView* accounts_ = nullptr;
    ui::RowsModel* rules_model_ = nullptr;
    QTableView* rules_ = nullptr;
    QComboBox* rule_side_ = nullptr;
    QLineEdit* rule_text_ = nullptr;
    QComboBox* rule_category_ = nullptr;
    QPushButton* add_rule_ = nullptr;
    QPushButton* change_rule_ = nullptr;
    QPushButton* delete_rule_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace tw

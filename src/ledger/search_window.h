#pragma once
#include <QDialog>
#include <functional>

#include "ledger/ledger_search.h"
#include "store/record_store.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;

namespace tw {

namespace ui {
class RowsModel;
}

/// @brief "查找": the found entries go to the main list; gifts, contacts and diary pages with
/// the same text are listed here and open where they are.
class SearchWindow : public QDialog {
    Q_OBJECT
  public:
    /// `open_hit` opens the window a listed row belongs to.
    SearchWindow(QWidget* parent, QDate today, std::function<void(const SearchHit&)> open_hit);
    const SearchForm& form() const { return form_; }

  private:
    void copy_in();
    void copy_out();
    void search_clicked();
    void open_current();

    SearchForm form_;
    RecordStore store_;
    std::function<void(const SearchHit&)> open_hit_;
    QLineEdit* text_ = nullptr;
    QLineEdit* amount_from_ = nullptr;
    QLineEdit* amount_to_ = nullptr;
    QCheckBox* by_date_ = nullptr;
    QDateEdit* date_from_ = nullptr;
    QDateEdit* date_to_ = nullptr;
    QComboBox* side_ = nullptr;
    QComboBox* account_ = nullptr;
    QLabel* found_ = nullptr;
    ui::RowsModel* model_ = nullptr;
    QTableView* hits_ = nullptr;
};

}  // namespace tw

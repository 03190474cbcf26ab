#pragma once
#include <QDialog>
#include <functional>

#include "ledger/ledger_search.h"
#include "store/record_store.h"
#include "ui/form_window.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTableView;

namespace tw {

class LedgerList;

namespace ui {
class RowsModel;
}

/// @brief "查找": the found entries go to the main list and are listed here too, after them
/// the rows of the other lists with the same text; each opens where it is.
class SearchWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    /// `open_hit` opens the window a listed row belongs to; `ledger` is the main list, which
    /// holds the found entries after a search (none listed without it).
    SearchWindow(QWidget* parent, QDate today, std::function<void(const SearchHit&)> open_hit,
                 const LedgerList* ledger = nullptr);
    const SearchForm& form() const { return form_; }

  private:
    int ledger_rows() const;
    /// The listed row `row`: a found entry, then the other lists' rows.
    SearchHit hit_at(int row) const;
    void copy_in() override;
    void copy_out() override;
    void search_clicked();
    void show_found();
    void open_current();

    SearchForm form_;
    RecordStore store_;
    std::function<void(const SearchHit&)> open_hit_;
    const LedgerList* ledger_ = nullptr;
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

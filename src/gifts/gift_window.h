#pragma once
#include <QDialog>
#include <memory>

#include "books/live_changes.h"
#include "gifts/gifts.h"
#include "ui/form_window.h"

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

namespace tw {
namespace ui {
class RowsModel;
}

/// @brief The modal gift window "礼尚往来": the gifts of the visible books with their queries,
/// sort and totals line, and the group that adds a gift. Closing it reloads the ledger list.
class GiftWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit GiftWindow(QWidget* parent = nullptr);
    /// Selects the listed row of `id` (another window found it); false when it is not listed.
    bool select_id(qint64 id);
    const GiftListForm& form() const { return form_; }
    QTableView* list() const { return list_; }
    QMenu* list_menu() const { return menu_; }
    void done(int result) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void copy_in() override;
    void copy_out() override;
    void run_query(GiftQuery query);
    void add_clicked();
    void modify_clicked();
    void delete_clicked();
    void person_chosen();
    void open_types();
    void open_address_book();

    GiftListForm form_;
    QTableView* list_ = nullptr;
    ui::RowsModel* model_ = nullptr;
    QMenu* menu_ = nullptr;
    QLabel* totals_ = nullptr;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QLineEdit* search_text_ = nullptr;
    QPushButton* search_ = nullptr;
    QComboBox* direction_ = nullptr;
    QComboBox* type_ = nullptr;
    QDateTimeEdit* date_ = nullptr;
    QComboBox* person_ = nullptr;
    QComboBox* relationship_ = nullptr;
    QLineEdit* cash_ = nullptr;
    QLineEdit* present_ = nullptr;
    QLineEdit* value_ = nullptr;
    QLineEdit* note_ = nullptr;
    std::unique_ptr<LiveList> live_;  // follows other copies' commits
};

}  // namespace tw

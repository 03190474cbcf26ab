#pragma once
#include <QDialog>
#include <memory>

#include "books/live_changes.h"
#include "contacts/contacts.h"
#include "ui/form_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace tw {
namespace ui {
class RowsModel;
}

/// @brief The modal address book "通讯录": lists, searches, adds, modifies and deletes the
/// contacts of the visible books. Whoever opens it refreshes its own boxes when exec() returns.
class ContactWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit ContactWindow(QWidget* parent = nullptr);
    /// Selects the listed row of `id` (another window found it); false when it is not listed.
    bool select_id(qint64 id);
    const ContactForm& form() const { return form_; }
    QMenu* list_menu() const { return menu_; }

  protected:
  private:
    void copy_in() override;
    void copy_out() override;
    void import_clicked();
    void export_clicked();
    void save_clicked();
    void search_clicked();
    void modify_clicked();
    void new_clicked();
    void delete_clicked();

    ContactForm form_;
    QTableView* list_ = nullptr;
    ui::RowsModel* model_ = nullptr;
    QMenu* menu_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* sex_ = nullptr;
    QLineEdit* relationship_ = nullptr;
    QLineEdit* tel_ = nullptr;
    QLineEdit* qq_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* note_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* search_ = nullptr;
    QLabel* status_ = nullptr;
    std::unique_ptr<LiveList> live_;  // follows other copies' commits
};

}  // namespace tw

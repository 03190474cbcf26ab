#pragma once
#include <QDialog>

#include "ledger/categories.h"
#include "ui/form_window.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace tw {

/// @brief The modal category window: lists the current book's categories by view, adds,
/// modifies (renaming what is filed under them) and deletes them.
class CategoryWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit CategoryWindow(QWidget* parent = nullptr);

  protected:
  private:
    void copy_in() override;
    void copy_out() override;
    void show_view(int view);
    void new_clicked();
    void modify_clicked();
    void delete_clicked();
    void save_clicked();
    void show_menu(const QPoint& pos);

    CategoryForm form_;
    QTableView* list_ = nullptr;
    QMenu* menu_ = nullptr;  // the list's right-click menu, also in the menu bar
    QStandardItemModel* model_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* side_ = nullptr;
    QLineEdit* order_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace tw

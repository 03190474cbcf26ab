#pragma once
#include <QDialog>
#include <memory>

#include "books/live_changes.h"
#include "books/recycle_bin.h"
#include "ui/form_window.h"

class QMenu;
class QTableView;

namespace tw {
namespace ui {
class RowsModel;
}

/// @brief The modal window "回收站": what the book deleted, newest first, with 还原,
/// 彻底删除 and 清空回收站.
class RecycleBinWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit RecycleBinWindow(QWidget* parent = nullptr);
    QMenu* list_menu() const { return menu_; }
    QTableView* list() const { return list_; }

    void restore_clicked();
    void erase_clicked();
    void empty_clicked();

  private:
    void copy_in() override;

    RecycleBinForm form_;
    ui::RowsModel* model_ = nullptr;
    QTableView* list_ = nullptr;
    QMenu* menu_ = nullptr;
    std::unique_ptr<LiveList> live_;  // follows other copies' commits
};

}  // namespace tw

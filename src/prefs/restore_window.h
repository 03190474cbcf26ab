#pragma once
#include <QDialog>
#include <vector>

#include "prefs/backup.h"
#include "ui/form_window.h"

class QTableWidget;

namespace tw {

/// @brief "还原数据": the automatic copies first (date and size), or another file chosen.
class RestoreWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit RestoreWindow(QWidget* parent = nullptr);

    /// Restores the copy of list row `row`; the window closes when done.
    bool restore_row(int row);
    /// "选择其他文件…": the open dialog titled "选择还原文件".
    void choose_file();

  private:
    void copy_in() override;
    void copy_out() override;
    RestoreForm form_;
    QTableWidget* list_ = nullptr;
};

}  // namespace tw

#pragma once
#include <QDateTime>
#include <QDialog>
#include <functional>
#include <memory>

#include "books/live_changes.h"
#include "diary/diary.h"
#include "ui/form_window.h"

class QLabel;
class QLineEdit;
class QMenu;
class QTableView;
class QTimer;

namespace tw {
namespace ui {
class RowsModel;
}

/// @brief The modal diary window "日记本": the pages of the visible books, keyword search,
/// and a clock in both calendars that a timer updates every 500 ms.
class DiaryWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit DiaryWindow(QWidget* parent = nullptr);
    /// Selects the listed row of `id` (another window found it); false when it is not listed.
    bool select_id(qint64 id);
    const DiaryListForm& form() const { return form_; }
    QTableView* list() const { return list_; }
    QMenu* list_menu() const { return menu_; }
    QTimer* clock_timer() const { return timer_; }

  public slots:
    /// The timer's slot: the clock label shows the time now.
    void tick();

  protected:
  private:
    void copy_in() override;
    void open_page(DiaryPageMode mode);
    void delete_clicked();

    DiaryListForm form_;
    QLabel* clock_ = nullptr;
    QTableView* list_ = nullptr;
    ui::RowsModel* model_ = nullptr;
    QMenu* menu_ = nullptr;
    QLabel* status_ = nullptr;
    QLineEdit* keyword_ = nullptr;
    QTimer* timer_ = nullptr;
    std::unique_ptr<LiveList> live_;  // follows other copies' commits
};

}  // namespace tw

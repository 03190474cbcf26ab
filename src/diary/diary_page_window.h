#pragma once
#include <QDialog>

#include "diary/diary.h"
#include "ui/form_window.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tw {

/// @brief The modal page window: "写日记" (new), "修改日记" (edit) or "查看日记" (view, read only).
class DiaryPageWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    DiaryPageWindow(const DiaryPage& page, QWidget* parent = nullptr);
    const DiaryPage& page() const { return page_; }

  private:
    void copy_in() override;
    void copy_out() override;
    void save_clicked();

    DiaryPage page_;  // the form
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* content_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace tw

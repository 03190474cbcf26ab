#pragma once
#include <QDialog>

#include "diary/diary.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tw {

/// @brief The modal page window: "写日记" (new), "修改日记" (edit) or "查看日记" (view, read only).
class DiaryPageWindow : public QDialog {
    Q_OBJECT
  public:
    DiaryPageWindow(const DiaryPage& page, QWidget* parent = nullptr);
    const DiaryPage& page() const { return page_; }

  private:
    void copy_in();
    void copy_out();
    void save_clicked();

    DiaryPage page_;  // the form
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* content_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace tw

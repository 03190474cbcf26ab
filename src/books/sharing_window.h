#pragma once
#include <QDialog>

#include "books/sharing.h"
#include "ui/form_window.h"

class QListWidget;

namespace tw {

/// @brief The modal sharing window "帐目共享设置": whom this book lets view its rows, and
/// which granting books it views.
class SharingWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit SharingWindow(QWidget* parent = nullptr);

    /// "确  定"
    void confirm();

  private:
    void copy_in() override;
    void copy_out() override;

    SharingForm form_;
    RecordStore store_;
    QListWidget* grants_ = nullptr;
    QListWidget* views_ = nullptr;
};

}  // namespace tw

#pragma once
#include <QDialog>

#include "books/sharing.h"

class QListWidget;

namespace tw {

/// @brief The modal sharing window "帐目共享设置": whom this book lets view its rows, and
/// which granting books it views.
class SharingWindow : public QDialog {
    Q_OBJECT
  public:
    explicit SharingWindow(QWidget* parent = nullptr);

    /// "确  定"
    void confirm();

  private:
    void copy_in();
    void copy_out();

    SharingForm form_;
    RecordStore store_;
    QListWidget* grants_ = nullptr;
    QListWidget* views_ = nullptr;
};

}  // namespace tw

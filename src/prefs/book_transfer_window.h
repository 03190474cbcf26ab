#pragma once
#include <QDialog>

#include "prefs/book_transfer.h"
#include "ui/form_window.h"

class QLabel;
class QLineEdit;

namespace tw {

/// @brief "上传到服务器" / "下载到本机": the server's address (its password masked) and, for a
/// download, the new data file and its password typed twice (BookTransferForm on screen).
class BookTransferWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    BookTransferWindow(bool upload, QWidget* parent = nullptr);

    /// "选择…": the save dialog for the data file.
    void choose_file();

  private:
    void copy_in() override;
    void copy_out() override;
    void transfer();

    BookTransferForm form_;
    QLineEdit* url_ = nullptr;
    QLineEdit* server_password_ = nullptr;
    QLabel* source_ = nullptr;
    QLineEdit* file_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* confirmation_ = nullptr;
};

}  // namespace tw

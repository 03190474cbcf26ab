#pragma once
#include <QDialog>

#include "workbook/workbook_exchange.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace tw {

/// The modal import window: the preview of a workbook's first sheet, "确定导入" and "取消".
class ImportWindow : public QDialog {
    Q_OBJECT
  public:
    ImportWindow(const WorkbookLayout& layout, const QString& path, QWidget* parent = nullptr);
    /// Reads the file into the preview (the window is shown first, so the status is seen).
    void load();
    const ImportForm& form() const { return form_; }
    /// Ok once rows were imported; else why not (a failure was shown, or the window closed).
    const Result& result_of_import() const { return imported_; }
    /// "确定导入"
    void import_clicked();

  private:
    void copy_in();
    void fill_list();

    ImportForm form_;
    Result imported_ = Result::failure(kImportClosed);
    QLabel* status_ = nullptr;
    QTableView* list_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace tw

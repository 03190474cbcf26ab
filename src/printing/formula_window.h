#pragma once
// "公式设置": a new formula column for the print settings window.
#include <QDialog>

#include "printing/print_settings.h"

class QComboBox;
class QLineEdit;

namespace tw {

class FormulaWindow : public QDialog {
    Q_OBJECT
  public:
    FormulaWindow(PrintSettingsForm& settings, QWidget* parent = nullptr);

    void column_chosen(int index);
    void ok_clicked();

  private:
    PrintSettingsForm& settings_;
    FormulaForm form_;
    QLineEdit* title_;
    QComboBox* columns_;
    QLineEdit* formula_;
};

}  // namespace tw

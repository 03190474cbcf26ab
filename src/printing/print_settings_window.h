#pragma once
// "打印预览设置": which columns, formula columns, title, paper, lines, totals and colours.
#include <QDialog>
#include <array>

#include "printing/print_settings.h"
#include "ui/form_window.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tw {

class PrintSettingsWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    /// Opens for the list `source`, which it keeps until the preview is built.
    explicit PrintSettingsWindow(PrintTable source, QWidget* parent = nullptr,
                                 bool preview_in_front = false);
    PrintSettingsForm& form() { return form_; }

    void add_clicked();
    void delete_clicked();
    void title_font_clicked();
    void preview_clicked();

  private:
    void copy_in() override;
    void copy_out() override;
    void fill_check_list(QListWidget* list, const std::vector<CheckItem>& items);
    void pick_colour(QPushButton* picker, quint32& colour);
    PrintTable source_;
    PrintSettingsForm form_;
    QListWidget* columns_;
    QListWidget* custom_;
    QMenu* menu_ = nullptr;  // the formula list's right-click menu, also in the menu bar
    QListWidget* statistics_;
    QLineEdit* title_;
    QLineEdit* date_;
    QPlainTextEdit* notes_;
    QComboBox* paper_;
    QRadioButton* portrait_;
    QRadioButton* landscape_;
    std::array<QRadioButton*, 4> lines_;
    QComboBox* page_number_;
    QLineEdit* rows_per_page_;
    QLineEdit* font_size_;
    QCheckBox* serial_;
    QCheckBox* save_;
    QRadioButton* no_totals_;
    QRadioButton* count_totals_;
    QRadioButton* statistics_totals_;
    std::array<QCheckBox*, 4> colour_boxes_;
    std::array<QPushButton*, 3> row_pickers_;
    std::array<QPushButton*, 3> column_pickers_;
};

/// The one settings window of the process: a new call replaces an open one.
PrintSettingsWindow* open_print_settings_window(QWidget* owner, PrintTable source);

}  // namespace tw

#pragma once
#include <QDialog>

#include "prefs/colours.h"
#include "ui/form_window.h"

class QLabel;
class QPushButton;

namespace tw {

/// @brief The modal colour window "收支颜色设置": text and background colours of expense and
/// income rows with a live preview line for each side.
class ColourWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    enum Picker { ExpenseText, ExpenseBack, IncomeText, IncomeBack };

    explicit ColourWindow(QWidget* parent = nullptr);

    /// What a picker does once a colour was chosen: keeps it and recolours the preview.
    void set_colour(Picker picker, QColor colour);
    QColor colour(Picker picker) const;
    /// "确定修改"
    void save();

  private:
    void pick(Picker picker);
    void copy_in() override;

    ColourForm form_;
    QPushButton* pickers_[4] = {};
    QLabel* expense_preview_ = nullptr;
    QLabel* income_preview_ = nullptr;
};

}  // namespace tw

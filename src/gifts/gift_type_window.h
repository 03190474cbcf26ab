#pragma once
#include <QDialog>
#include <functional>

#include "gifts/gift_types.h"
#include "ui/form_window.h"

class QLabel;
class QPlainTextEdit;

namespace tw {

/// @brief The modal gift type window "礼尚往来类型管理": lb.txt in a text box, saved on every
/// change; `changed` runs after each save so the gift window's type box follows.
class GiftTypeWindow : public QDialog, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit GiftTypeWindow(QWidget* parent = nullptr, std::function<void()> changed = {});

  private:
    void save();
    void copy_in() override;

    GiftTypeForm form_;
    std::function<void()> changed_;
    QPlainTextEdit* text_ = nullptr;
    QLabel* problem_ = nullptr;
};

}  // namespace tw

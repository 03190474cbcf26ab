#pragma once
#include <QDialog>
#include <QPointer>

class QLabel;
class QStatusBar;
class QTableWidget;

namespace tw {

/// @brief The modal skin window "皮肤设置": the 33 skins by number and name; choosing one
/// stores and applies it and shows the main window in it, scaled to 400 × 370.
class SkinWindow : public QDialog {
    Q_OBJECT
  public:
    /// `main_window` is what the picture shows (the main window).
    explicit SkinWindow(QWidget* main_window, QWidget* parent = nullptr);

    QTableWidget* list() const { return list_; }

  private:
    void current_changed(int row);
    void show_picture();

    QPointer<QWidget> main_window_;
    QTableWidget* list_ = nullptr;
    QLabel* picture_ = nullptr;
    QStatusBar* status_ = nullptr;
};

}  // namespace tw

#pragma once
#include <QWidget>

class QProgressBar;

namespace tw {

/// "正在导出，请稍候……": one progress bar, shown not modal over the window that exports.
class ExportProgressWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ExportProgressWindow(QWidget* owner);
    QProgressBar* bar() const { return bar_; }
    void set_progress(int done, int total);

  private:
    QProgressBar* bar_;
};

}  // namespace tw

#pragma once
#include <QDate>
#include <QWidget>
#include <vector>

#include "overview/overview.h"
#include "store/record_store.h"

class QCheckBox;
class QChartView;
class QLabel;
class QPushButton;
class QScrollArea;

namespace tw {

/// @brief The page "概览" of the main window: this month's figures, each a focusable line
/// that opens the list behind it.
class OverviewPane : public QWidget {
    Q_OBJECT
  public:
    explicit OverviewPane(QWidget* parent = nullptr);

    /// Reads every figure again for today (the clock's, unless a test set it).
    void reload();
    void set_today(QDate today) { today_ = today; }
    const OverviewFigures& figures() const { return figures_; }
    const std::vector<OverviewItem>& items() const { return items_; }
    /// The line of item `index` (items() order).
    QPushButton* item_button(int index) const { return buttons_.at(size_t(index)); }
    /// A click or Enter on item `index`.
    void open_item(int index);

  signals:
    /// The ledger list's state was set to a figure's entries: the list is to show them.
    void ledger_requested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void show_figures();

    RecordStore store_;
    QDate today_;
    OverviewFigures figures_;
    std::vector<OverviewItem> items_;
    std::vector<QPushButton*> buttons_;
    QScrollArea* scroll_ = nullptr;
    QCheckBox* at_login_ = nullptr;
    QChartView* chart_ = nullptr;
};

}  // namespace tw

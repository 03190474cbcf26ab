#pragma once
#include "charts/chart_window.h"
#include "charts/pie_chart.h"
#include "store/clock.h"
#include "store/record_store.h"
#include "ui/form_window.h"

class QCheckBox;
class QDateEdit;
class QLabel;

namespace tw {

/// @brief The modal window "收支图表": income against expense, or expense as a share of
/// income, over all entries or the dates chosen.
class PieChartWindow : public ChartWindow, private ui::FormWindow {
    Q_OBJECT
  public:
    explicit PieChartWindow(QWidget* parent = nullptr, QDate today = clock_today());
    const PieChartForm& form() const { return form_; }

  protected:
    QChart* build_chart(int width, int height) const override;
    QString chart_summary() const override;

  private:
    void copy_out() override;
    void copy_in() override;

    PieChartForm form_;
    RecordStore store_;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QCheckBox* ratio_ = nullptr;
    QLabel* query_label_ = nullptr;
};

}  // namespace tw

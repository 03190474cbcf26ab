#pragma once
#include "charts/chart_window.h"
#include "charts/comparison_chart.h"
#include "store/clock.h"
#include "store/record_store.h"
#include "ui/form_window.h"

class QCheckBox;
class QComboBox;

namespace tw {

/// @brief The modal windows "月收支对比图", "季度收支对比图" and "年度收支对比图": income
/// against expense per month or quarter of the chosen year, or per year of the last years.
class ComparisonChartWindow : public ChartWindow, private ui::FormWindow {
    Q_OBJECT
  public:
    ComparisonChartWindow(PeriodKind kind, QWidget* parent = nullptr, QDate today = clock_today());
    const ComparisonForm& form() const { return form_; }

  protected:
    QChart* build_chart(int width, int height) const override;
    QString chart_summary() const override;
    QString print_title() const override { return form_.print_title(); }

  private:
    void copy_in() override;

    ComparisonForm form_;
    RecordStore store_;
    QComboBox* period_ = nullptr;
    QCheckBox* three_d_ = nullptr;
    QComboBox* scale_ = nullptr;
};

}  // namespace tw

#pragma once
#include "charts/category_chart.h"
#include "charts/chart_window.h"
#include "store/clock.h"
#include "store/record_store.h"
#include "ui/form_window.h"

class QComboBox;
class QDateEdit;
class QLabel;

namespace tw {

/// @brief The modal windows "收入项目图表" and "支出项目图表": one bar per category of the
/// kind over all entries or the dates chosen, on the scale kept in the settings file.
class CategoryChartWindow : public ChartWindow, private ui::FormWindow {
    Q_OBJECT
  public:
    /// `kind` is "收入" or "支出".
    CategoryChartWindow(const QString& kind, QWidget* parent = nullptr,
                        QDate today = clock_today());
    const CategoryChartForm& form() const { return form_; }

  protected:
    QChart* build_chart(int width, int height) const override;
    QString chart_summary() const override;
    QString print_title() const override { return form_.print_title(); }

  private:
    void copy_out() override;
    void copy_in() override;

    CategoryChartForm form_;
    RecordStore store_;
    QDateEdit* from_ = nullptr;
    QDateEdit* to_ = nullptr;
    QPushButton* all_ = nullptr;
    QLabel* query_label_ = nullptr;
    QComboBox* scale_ = nullptr;
};

}  // namespace tw

#pragma once
// The comparison windows "月收支对比图", "季度收支对比图" and "年度收支对比图": income (green)
// against expense (red) for each month or quarter of a year, or each of the last years.
#include <QDate>
#include <QString>
#include <QStringList>

#include "charts/chart_data.h"

namespace tw {

class RecordStore;

enum class PeriodKind { Month, Quarter, Year };

/// "月", "季度", "年度"
QString period_kind_text(PeriodKind kind);
/// The settings key of the kind's scale: y, x, n.
QChar period_scale_key(PeriodKind kind);

/// The bars of a kind with their labels and both series at 0: twelve months or four quarters
/// of a year, or `count` years ending with `last_year`.
BarChartData comparison_bars(PeriodKind kind, int year, int count);
/// Fills both series of `chart` (made by comparison_bars) from the visible books with one
/// query: 收入 is series 0, 支出 series 1.
Result query_comparison(RecordStore& store, PeriodKind kind, int year, int count,
                        BarChartData& chart);

struct ComparisonForm {
    PeriodKind kind = PeriodKind::Month;
    int current_year = 0;
    QStringList period_items;  // years, or numbers of years for 年度
    int period_index = 0;
    bool three_d = false;
    int scale_index = kDefaultScaleIndex;
    BarChartData chart;

    /// kind + "收支对比图"
    QString title() const;
    /// The title of a printed or saved chart, with the year or years it shows.
    QString print_title() const;
};

/// The window opens: the period box (the last six years with this one chosen, or 5 to 15
/// years with 5 chosen), the kind's scale from the settings file, flat bars, and both series
/// read (refresh_comparison).
Result load_comparison_chart(ComparisonForm& form, RecordStore& store, PeriodKind kind,
                             QDate today);
/// Reads both series for the chosen period. When the data file cannot be read the failure is
/// shown and the chart keeps its bars.
Result refresh_comparison(ComparisonForm& form, RecordStore& store);
/// An item chosen in the period box.
Result choose_period(ComparisonForm& form, RecordStore& store, int index);

}  // namespace tw

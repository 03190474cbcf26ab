#pragma once
// The category chart windows "收入项目图表" and "支出项目图表": one bar per category of the
// kind with the total booked in it, over all entries or a date range.
#include <QDate>
#include <QString>
#include <optional>

#include "charts/chart_data.h"

namespace tw {

class RecordStore;

/// The settings key of the category chart's scale.
inline constexpr char kCategoryScaleKey = 's';

/// The category names of `kind` of the visible books by px, each once (compared exactly).
Result query_category_names(RecordStore& store, const QString& kind, QStringList& out);
/// One bar per category of `kind`: its total over the entries of the visible books, all
/// categories summed by one query. A category without entries gets 0.
Result query_category_bars(RecordStore& store, const QString& kind,
                           const std::optional<DateSpan>& span, BarChartData& out);

struct CategoryChartForm {
    QString kind;  // "收入" or "支出"
    QDate from;
    QDate to;
    bool by_date = false;
    QString query_label;  // "查询所有" or "按时间查询"
    int scale_index = kDefaultScaleIndex;
    BarChartData chart;

    /// kind + "项目图表"
    QString title() const;
    /// "所有" + kind + "项目图表"
    QString all_button_text() const;
    /// The title of a printed or saved chart: what it shows and over which dates.
    QString print_title() const;
};

/// The window opens for `kind`: the dates, all entries, the scale from the settings file, and
/// the bars read (refresh_category_chart).
Result load_category_chart(CategoryChartForm& form, RecordStore& store, const QString& kind,
                           QDate today);
/// Reads the bars for the query kind. When the data file cannot be read the failure is shown
/// and the chart keeps its bars.
Result refresh_category_chart(CategoryChartForm& form, RecordStore& store);
/// "查询"
Result query_categories_by_date(CategoryChartForm& form, RecordStore& store);
/// "所有" + kind + "项目图表"
Result query_all_categories(CategoryChartForm& form, RecordStore& store);

}  // namespace tw

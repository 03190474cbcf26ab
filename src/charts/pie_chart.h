#pragma once
// The pie chart window "收支图表": total income against total expense of the visible books,
// over all entries or a date range, or expense as a share of income.
#include <QDate>
#include <QString>
#include <optional>

#include "charts/chart_data.h"

namespace tw {

class RecordStore;

inline const QString kPieWindowTitle = QStringLiteral("收支图表");
inline const QString kRatioBoxText = QStringLiteral("支出占收入比例图");

struct IncomeExpense {
    double income = 0;   // entries whose side is exactly "收入"
    double expense = 0;  // every other entry
};

/// Both totals of the visible books in one query.
Result query_income_expense(RecordStore& store, const std::optional<DateSpan>& span,
                            IncomeExpense& out);

/// Amount mode: slices 收入 and 支出 in 元. Ratio mode: 余额 and 支出 as shares of income in
/// 百分比; with no income there is no pie but a notice, and when expense exceeds income 余额
/// shows 0 and 支出 its share above 100.
PieChartData draw_pie(const IncomeExpense& totals, bool ratio);

/// The window's controls and state.
struct PieChartForm {
    QDate from;
    QDate to;
    bool by_date = false;  // the query kind: all entries, or the date range
    bool ratio = false;    // "支出占收入比例图" checked
    QString query_label;   // "所有收支" or "按日期查询"
    IncomeExpense totals;
    PieChartData chart;
};

/// The window opens: "从" the first of this month, "到" tomorrow, all entries, amount mode,
/// and the totals read (refresh_pie).
Result load_pie_chart(PieChartForm& form, RecordStore& store, QDate today);
/// Reads the totals for the query kind and draws the pie. When the data file cannot be read
/// the failure is shown and the chart keeps its previous values.
Result refresh_pie(PieChartForm& form, RecordStore& store);
/// "查询"
Result query_pie_by_date(PieChartForm& form, RecordStore& store);
/// "所有收支图表"
Result query_pie_all(PieChartForm& form, RecordStore& store);
/// The ratio box was clicked.
Result set_pie_ratio(PieChartForm& form, RecordStore& store, bool ratio);

}  // namespace tw

#pragma once
// Printing and saving a chart: the file types it goes to, what the save dialog offers and
// what the user is told. The window draws the chart; these decide around it.
#include <QString>
#include <functional>
#include <optional>

#include "store/result.h"

namespace tw {

enum class ChartFileType { Png, Pdf };

inline const QString kChartPngFilter = QStringLiteral("PNG 图片 (*.png)");
inline const QString kChartPdfFilter = QStringLiteral("PDF 文件 (*.pdf)");
inline const QString kChartSaveDialogTitle = QStringLiteral("保存图表");
inline const QString kChartNotSavedText = QStringLiteral("图表没有保存。");
inline const QString kChartNotPrintedText = QStringLiteral("图表没有打印出来。");

/// The type the file's suffix names, in any case; none for another suffix.
std::optional<ChartFileType> chart_file_type(const QString& path);
/// The save dialog's filters, PNG first.
QString chart_save_filters();
/// The file the save dialog starts with: `title`.png in `folder`.
QString chart_save_start(const QString& folder, const QString& title);
/// The name chosen in the save dialog, with the suffix of the chosen filter added when the
/// name has neither.
QString chart_save_path(const QString& chosen, const QString& filter);
/// "打印" + the window's title.
QString chart_print_dialog_title(const QString& window_title);

/// Draws the chart into `path` as `type`; false when the file could not be written.
using ChartFileWriter = std::function<bool(const QString& path, ChartFileType type)>;
/// Writes `path` through `write` as the type its suffix names. Nothing is shown.
Result write_chart_file(const QString& path, const ChartFileWriter& write);
/// "另存为…" with the chosen name: writes the file; a failure is shown.
Result save_chart(const QString& path, const ChartFileWriter& write);

/// How far a print went.
enum class ChartPrint { Printed, NotStarted, NotFinished };
Result chart_print_result(ChartPrint outcome);
/// "打印" after the print dialog was accepted: prints; a failure is shown.
Result print_chart(const std::function<ChartPrint()>& print);

}  // namespace tw

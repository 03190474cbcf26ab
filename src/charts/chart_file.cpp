/*
 * Settles names, file types and messages around saving and printing, while the drawing itself
 * comes in as a callback. The path's suffix alone decides between PNG and PDF, so a name from the
 * save dialog goes through chart_save_path before save_chart. write_chart_file and
 * chart_print_result turn an outcome into a Result in silence; save_chart and print_chart wrap
 * them and show a failure before returning it.
 */
#include "charts/chart_file.h"

#include <QDir>
#include <QFileInfo>

#include "store/messenger.h"

namespace tw {

std::optional<ChartFileType> chart_file_type(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("png")) return ChartFileType::Png;
    if (suffix == QStringLiteral("pdf")) return ChartFileType::Pdf;
    return std::nullopt;
}

QString chart_save_filters() { return kChartPngFilter + QStringLiteral(";;") + kChartPdfFilter; }

QString chart_save_start(const QString& folder, const QString& title) {
    return QDir(folder).filePath(title + QStringLiteral(".png"));
}

QString chart_save_path(const QString& chosen, const QString& filter) {
    // An empty name stays empty, so a cancelled dialog does not turn into a file called ".png".
    // With the PDF filter "plan.v2" becomes "plan.v2.pdf", as "v2" names no known type.
    if (chosen.isEmpty() || chart_file_type(chosen)) return chosen;
    return chosen + (filter == kChartPdfFilter ? QStringLiteral(".pdf") : QStringLiteral(".png"));
}

QString chart_print_dialog_title(const QString& window_title) {
    return QStringLiteral("打印") + window_title;
}

Result write_chart_file(const QString& path, const ChartFileWriter& write) {
    const std::optional<ChartFileType> type = chart_file_type(path);
    // Refused before `write` is called, so nothing is created under another suffix.
    if (!type) return Result::failure(QStringLiteral("只能存为 PNG 图片或 PDF 文件。"));
    if (!write(path, *type))
        return Result::failure(QStringLiteral("无法写入文件 ") + QDir::toNativeSeparators(path));
    return {};
}

Result save_chart(const QString& path, const ChartFileWriter& write) {
    Result r = write_chart_file(path, write);
    if (!r) show_failure(kChartNotSavedText, r);
    return r;
}

Result chart_print_result(ChartPrint outcome) {
    switch (outcome) {
        case ChartPrint::Printed:
            return {};
        case ChartPrint::NotStarted:
            return Result::failure(QStringLiteral("打印机没有开始打印。"));
        case ChartPrint::NotFinished:
            break;
    }
    return Result::failure(QStringLiteral("打印没有完成。"));
}

Result print_chart(const std::function<ChartPrint()>& print) {
    Result r = chart_print_result(print());
    if (!r) show_failure(kChartNotPrintedText, r);
    return r;
}

}  // namespace tw

/*
 * Surrounds the drawing of a PDF with the steps it needs: proposing and completing the file name,
 * removing the old file, and judging success by the size of the new one.
 */
#include "printing/print_pdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "store/messenger.h"

namespace tw {

QString print_pdf_start(const QString& folder) {
    return QDir(folder).filePath(QStringLiteral("打印.pdf"));
}

QString print_pdf_path(const QString& chosen) {
    if (chosen.isEmpty() || chosen.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".pdf");
}

Result write_print_pdf(const QString& path, const PdfWriter& write) {
    // A file left from before must not pass for the new one.
    QFile::remove(path);
    write(path);
    // The writer returns nothing, so the file is the only evidence; QFileInfo reports size 0 for
    // an absent file too.
    if (QFileInfo(path).size() <= 0)
        return Result::failure(
            QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)));
    return {};
}

Result save_print_pdf_file(const QString& path, const PdfWriter& write) {
    Result r = write_print_pdf(path, write);
    if (!r) show_failure(kPdfNotSavedText, r);
    return r;
}

}  // namespace tw

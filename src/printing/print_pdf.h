#pragma once
// Saving a printed list as a PDF file: the name the dialog offers, the suffix and what the
// user is told. The window draws the pages into the file; these decide around it.
#include <QString>
#include <functional>

#include "store/result.h"

namespace tw {

inline const QString kSavePdfTitle = QStringLiteral("保存PDF");
inline const QString kPdfFilter = QStringLiteral("PDF 文件 (*.pdf)");
inline const QString kPdfNotSavedText = QStringLiteral("PDF文件未能保存。");

/// The file the save dialog starts with: 打印.pdf in `folder`.
QString print_pdf_start(const QString& folder);
/// The chosen name ending in .pdf (in any case); empty stays empty (cancelled).
QString print_pdf_path(const QString& chosen);

/// Draws the pages into the named file.
using PdfWriter = std::function<void(const QString& path)>;
/// Replaces `path` by what `write` draws; a failure when no file with pages came out.
/// Nothing is shown.
Result write_print_pdf(const QString& path, const PdfWriter& write);
/// "保存PDF" with the chosen name: writes the file; a failure is shown.
Result save_print_pdf_file(const QString& path, const PdfWriter& write);

}  // namespace tw

#pragma once
// The workbook commands of the main window and the address book: file dialogs, the export
// with its progress window, the import window.
#include <QString>
#include <functional>

#include "workbook/workbook_exchange.h"

class QWidget;

namespace tw {

/// Asks for a workbook file: a save dialog (.xlsx) or an open dialog (.xlsx, .xls, .ods,
/// .csv). Empty when cancelled. Tests replace it.
using WorkbookFileChooser =
    std::function<QString(QWidget* parent, const QString& title, bool save)>;
void set_workbook_file_chooser(WorkbookFileChooser chooser);
/// Opens a written workbook with the desktop's application for it. Tests replace it.
void set_workbook_opener(std::function<void(const QString& path)> opener);

/// Asks for the file and writes `rows` to it with the progress window over `owner`; tells
/// the outcome and opens the file after a success.
void export_workbook(QWidget* owner, const SheetRows& rows, const QString& dialog_title,
                     const std::vector<CellKind>& columns = {});
/// Asks for the file and opens the import window for it. A failure when no rows were
/// imported: no file chosen, the window closed without an import, or the import failed
/// (that one was shown).
Result import_workbook(QWidget* owner, const WorkbookLayout& layout, const QString& dialog_title);

/// Asks for a file to read, as the import does; empty when cancelled.
QString choose_workbook_file(QWidget* parent, const QString& title);
/// The window "帐单导入" over `owner`.
void show_bill_import_window(QWidget* owner);

}  // namespace tw

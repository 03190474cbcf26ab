#pragma once
// Printing a list: print_list opens the settings window for a list; the grid is drawn onto
// printer pages and shown in the preview "打印预览", which prints it or saves it as PDF.
#include <QPrintPreviewDialog>

#include "printing/print_grid.h"
#include "printing/print_table.h"
#include "store/result.h"

class QPrinter;
class QTableView;

namespace tw {

/// Opens the print settings window (not modal) for the list `table` of `owner`.
void print_list(QWidget* owner, PrintTable table);
/// Any list view as a printable table: header titles, widths (hidden columns 0), each
/// column's alignment as its first row shows it, the texts of every row.
PrintTable print_table_of(const QTableView& view, const QString& window_name);
/// A colour of the grid (0x00BBGGRR) as Qt draws it.
QColor print_colour(quint32 value);
/// The visible window of the class, if any: the print windows are one of each at a time.
QWidget* shown_window(const QMetaObject& type);

/// Paper, orientation and margins of the grid's settings.
void apply_print_settings(const PrintSettings& settings, QPrinter& printer);
/// Draws every page of the grid: header rows on each, page numbers where the settings say.
void render_print_grid(const PrintGrid& grid, QPrinter& printer);
/// The grid as a PDF file, laid out by its own settings.
Result save_print_pdf(const PrintGrid& grid, const QString& path);

class PrintPreviewWindow : public QPrintPreviewDialog {
    Q_OBJECT
  public:
    PrintPreviewWindow(PrintGrid grid, QWidget* parent = nullptr);
    ~PrintPreviewWindow() override;
    void set_grid(PrintGrid grid);
    const PrintGrid& grid() const { return grid_; }
    /// The toolbar button "保存PDF" with the file already chosen.
    Result save_pdf(const QString& path);

  private:
    void draw_pdf(const QString& path) const;
    void save_pdf_clicked();
    QPrinter* printer_;
    PrintGrid grid_;
};

/// Opens the preview of `grid`, or brings the open one to the front showing it.
PrintPreviewWindow* show_print_preview(PrintGrid grid, QWidget* parent);

}  // namespace tw

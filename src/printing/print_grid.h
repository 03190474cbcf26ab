#pragma once
// The print grid: a table of cells with 1-based rows and columns, lengths in tenths of a
// millimetre, built from a list and the print settings, paginated for the printer.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "printing/print_job.h"
#include "printing/print_table.h"

namespace tw {

/// Sides of a cell, and the line kinds of add_lines / remove_lines.
enum LineKind : int {
    kLineLeft = 1,
    kLineTop = 2,
    kLineRight = 4,
    kLineBottom = 8,
    kLineBetweenRows = 16,
    kLineBetweenColumns = 32,
    kLineOutline = 15,
};

struct GridCell {
    QString text;
    QString font = QStringLiteral("宋体");
    int size = 40;
    bool bold = false;
    quint32 colour = 0;           // text, 0x00BBGGRR
    std::optional<quint32> back;  // none: no background
    int align = kAlignCentre;
    int borders = 0;  // kLineLeft | kLineTop | kLineRight | kLineBottom
};

/// A block of cells: first row, first column, number of rows, number of columns.
struct GridBlock {
    int row = 1;
    int column = 1;
    int rows = 1;
    int columns = 1;
    int last_row() const { return row + rows - 1; }
    int last_column() const { return column + columns - 1; }
    bool contains(int r, int c) const {
        return r >= row && r <= last_row() && c >= column && c <= last_column();
    }
    bool operator==(const GridBlock&) const = default;
};

/// What the grid hands to the printer.
struct PrintSettings {
    int paper = 0;        // index of kPaperItems
    int orientation = 1;  // 0 portrait, 1 landscape
    int margins = 180;    // each of the four
    int rows_per_page = 0;
    int page_number_position = 0;  // index of kPageNumberItems
};

class PrintGrid {
  public:
    /// Four rows 59 high, two columns 312 wide, centred cells of size 40; row 4 boxed, row 3
    /// with a bottom border.
    static PrintGrid from_template();

    int rows() const { return int(cells_.size()); }
    int columns() const { return int(widths_.size()); }
    const GridCell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
    GridCell& cell(int row, int column) { return cells_[row - 1][column - 1]; }
    const QString& text(int row, int column) const { return cell(row, column).text; }
    void set_text(int row, int column, QString text) { cell(row, column).text = std::move(text); }
    int font_size(int row, int column) const { return cell(row, column).size; }

    void merge(const GridBlock& block);
    const std::vector<GridBlock>& merges() const { return merges_; }
    /// The merged block covering the cell, if any.
    const GridBlock* merge_at(int row, int column) const;

    void set_alignment(const GridBlock& block, int align);
    void set_font_name(const GridBlock& block, const QString& name);
    void set_font_size(const GridBlock& block, int size);
    void set_text_colour(const GridBlock& block, quint32 colour);
    void set_bold(const GridBlock& block, bool bold);
    void set_background(const GridBlock& block, quint32 colour);
    /// `kind` is a set of LineKind bits; 0 means the outline.
    void add_lines(const GridBlock& block, int kind = 0);
    void remove_lines(const GridBlock& block, int kind = 0);

    int row_height(int row) const { return heights_[row - 1]; }
    int column_width(int column) const { return widths_[column - 1]; }
    void set_row_height(int row, int count, int height);
    void set_column_width(int column, int count, int width);

    /// New columns take the format of the column they are put before (the last one when
    /// `before` is past the end); a merge they fall inside grows.
    void insert_columns(int before, int count);
    /// New rows take the format of the row above them.
    void insert_rows(int before, int count);
    /// Rows in the template's format: empty, centred, size 40, no lines, 59 high.
    void append_rows(int count);

    int header_rows = 0;  // repeated at the top of every printed page
    PrintSettings settings;

    int total_width() const;

  private:
    void for_each(const GridBlock& block, auto&& f);
    void set_side(int row, int column, int side, bool on);
    std::vector<std::vector<GridCell>> cells_;
    std::vector<int> heights_;
    std::vector<int> widths_;
    std::vector<GridBlock> merges_;
};

/// The grid of a list and the choices of the print settings window.
PrintGrid build_print_grid(const PrintJob& job, const PrintTable& source);

/// One printed page: the header rows, then the body rows first_row … last_row.
struct PrintPage {
    int first_row;
    int last_row;
};
struct PageLayout {
    double scale = 1;  // the grid is shrunk to fit the page width
    std::vector<PrintPage> pages;
};
/// Splits the rows after the header rows into pages of the printable area (tenths of a
/// millimetre): by the grid's rows per page when set, else as many as fit. Merged rows stay
/// on one page.
PageLayout paginate_print_grid(const PrintGrid& grid, double page_width, double page_height);

}  // namespace tw

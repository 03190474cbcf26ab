/*
 * Builds the cell grid that is printed and cuts it into pages. build_print_grid starts from the
 * template rows, widens them to the chosen columns, fills in titles, data, formula results and
 * totals, then adds lines, colours and thin black rules; paginate_print_grid reads the finished
 * heights, widths and merges. Positions count from 1 while the vectors count from 0. Cells,
 * heights, widths and merges must stay in step, which the insert methods see to. Block setters cut
 * a block to the grid, but cell and set_text index directly and need a valid position.
 */
#include "printing/print_grid.h"

#include <algorithm>
#include <cmath>

#include "store/text.h"

namespace tw {
namespace {

constexpr quint32 kBlack = 0;

// Takes exactly one side bit; the default branch answers for kLineBottom, so a combined mask would
// also come back as kLineTop.
int mirror(int side) {
    switch (side) {
        case kLineLeft:
            return kLineRight;
        case kLineRight:
            return kLineLeft;
        case kLineTop:
            return kLineBottom;
        default:
            return kLineTop;
    }
}

// Rounds to the nearest unit, halves away from zero: 1.5 * 35 = 52.5 becomes 53, where a plain int
// conversion would give 52.
int scaled(double factor, int size) { return int(std::lround(factor * size)); }

}  // namespace

PrintGrid PrintGrid::from_template() {
    PrintGrid g;
    g.cells_.assign(4, std::vector<GridCell>(2));
    g.heights_.assign(4, 59);
    g.widths_.assign(2, 312);
    // Columns inserted later copy this box from the template column, so the column titles get a
    // frame per cell, while rows from append_rows start without lines.
    for (GridCell& c : g.cells_[3]) c.borders = kLineOutline;
    for (GridCell& c : g.cells_[2]) c.borders = kLineBottom;
    return g;
}

// Cuts the block to the grid first, so parts outside are skipped and a block of 0 rows visits
// nothing. build_print_grid relies on this for an empty list, where {5, 1, 0, 1} must change no
// cell.
void PrintGrid::for_each(const GridBlock& block, auto&& f) {
    const int last_row = std::min(block.last_row(), rows());
    const int last_column = std::min(block.last_column(), columns());
    for (int r = std::max(1, block.row); r <= last_row; ++r)
        for (int c = std::max(1, block.column); c <= last_column; ++c) f(cells_[r - 1][c - 1]);
}

void PrintGrid::merge(const GridBlock& block) {
    if (block.rows < 1 || block.columns < 1) return;
    // A new block replaces any it overlaps.
    std::erase_if(merges_, [&](const GridBlock& m) {
        // Two blocks overlap when each starts no later than the other ends, in rows and in columns
        // alike: columns 1 to 3 and 3 to 5 clash, 1 to 3 and 4 to 5 do not.
        return m.row <= block.last_row() && block.row <= m.last_row() &&
               m.column <= block.last_column() && block.column <= m.last_column();
    });
    merges_.push_back(block);
}

// At most one block can match, because merge drops the ones a new block overlaps. The pointer aims
// into merges_, so a later call to merge can leave it dangling.
const GridBlock* PrintGrid::merge_at(int row, int column) const {
    for (const GridBlock& m : merges_)
        if (m.contains(row, column)) return &m;
    return nullptr;
}

void PrintGrid::set_alignment(const GridBlock& block, int align) {
    for_each(block, [&](GridCell& c) { c.align = align; });
}
void PrintGrid::set_font_name(const GridBlock& block, const QString& name) {
    for_each(block, [&](GridCell& c) { c.font = name; });
}
void PrintGrid::set_font_size(const GridBlock& block, int size) {
    for_each(block, [&](GridCell& c) { c.size = size; });
}
void PrintGrid::set_text_colour(const GridBlock& block, quint32 colour) {
    for_each(block, [&](GridCell& c) { c.colour = colour; });
}
void PrintGrid::set_bold(const GridBlock& block, bool bold) {
    for_each(block, [&](GridCell& c) { c.bold = bold; });
}
void PrintGrid::set_background(const GridBlock& block, quint32 colour) {
    for_each(block, [&](GridCell& c) { c.back = colour; });
}

// A line belongs to both cells it separates.
void PrintGrid::set_side(int row, int column, int side, bool on) {
    if (row < 1 || row > rows() || column < 1 || column > columns()) return;
    auto apply = [on](GridCell& c, int bit) {
        c.borders = on ? c.borders | bit : c.borders & ~bit;
    };
    apply(cell(row, column), side);
    // The neighbour stores the same line under the opposite bit: clearing the right side of (4, 2)
    // must also clear the left side of (4, 3), or the line would still be recorded there. At the
    // grid's rim there is no neighbour to change.
    const int r = row + (side == kLineTop ? -1 : side == kLineBottom ? 1 : 0);
    const int c = column + (side == kLineLeft ? -1 : side == kLineRight ? 1 : 0);
    if (r >= 1 && r <= rows() && c >= 1 && c <= columns()) apply(cell(r, c), mirror(side));
}

// Breaks the block into single cell sides: the row loop does the left and right rims and the lines
// between columns, the column loop the top, the bottom and the lines between rows. The setter
// comes in as a callable because PrintGrid::set_side is private. Rim lines also change the cells
// just outside the block, through the mirrored side.
static void change_lines(PrintGrid& g, const GridBlock& block, int kind, bool on, auto set_side) {
    if (block.rows < 1 || block.columns < 1) return;
    if (kind == 0) kind = kLineOutline;
    const int r1 = block.row, r2 = block.last_row(), c1 = block.column, c2 = block.last_column();
    for (int r = r1; r <= r2; ++r) {
        if (kind & kLineLeft) set_side(r, c1, kLineLeft, on);
        if (kind & kLineRight) set_side(r, c2, kLineRight, on);
        // c stops before c2, as the right side of column c is the line between c and c + 1; going
        // on to c2 would change the rim too.
        if (kind & kLineBetweenColumns)
            for (int c = c1; c < c2; ++c) set_side(r, c, kLineRight, on);
    }
    for (int c = c1; c <= c2; ++c) {
        if (kind & kLineTop) set_side(r1, c, kLineTop, on);
        if (kind & kLineBottom) set_side(r2, c, kLineBottom, on);
        if (kind & kLineBetweenRows)
            for (int r = r1; r < r2; ++r) set_side(r, c, kLineBottom, on);
    }
    (void)g;
}

void PrintGrid::add_lines(const GridBlock& block, int kind) {
    change_lines(*this, block, kind, true,
                 [this](int r, int c, int side, bool on) { set_side(r, c, side, on); });
}

void PrintGrid::remove_lines(const GridBlock& block, int kind) {
    change_lines(*this, block, kind, false,
                 [this](int r, int c, int side, bool on) { set_side(r, c, side, on); });
}

void PrintGrid::set_row_height(int row, int count, int height) {
    for (int r = std::max(1, row); r < row + count && r <= rows(); ++r) heights_[r - 1] = height;
}

void PrintGrid::set_column_width(int column, int count, int width) {
    for (int c = std::max(1, column); c < column + count && c <= columns(); ++c)
        widths_[c - 1] = width;
}

void PrintGrid::insert_columns(int before, int count) {
    if (count <= 0 || columns() == 0) return;
    before = std::clamp(before, 1, columns() + 1);
    const int model = std::min(before, columns()) - 1;
    for (auto& row : cells_) {
        // A copy, so that clearing the text leaves the model cell's own text alone.
        GridCell format = row[model];
        format.text.clear();
        row.insert(row.begin() + (before - 1), count, format);
    }
    widths_.insert(widths_.begin() + (before - 1), count, widths_[model]);
    // A merge that starts at or after the insertion point moves right, one that spans it widens:
    // {1, 1, 1, 7} becomes 9 columns wide when 2 go in before column 7, and starts at column 2
    // when 1 goes in before column 1.
    for (GridBlock& m : merges_) {
        if (before <= m.column)
            m.column += count;
        else if (before <= m.last_column())
            m.columns += count;
    }
}

void PrintGrid::insert_rows(int before, int count) {
    if (count <= 0) return;
    before = std::clamp(before, 1, rows() + 1);
    // Zero-based index of the row above: before = 10 gives 8, which is row 9. Nothing lies above
    // row 1, so there row 1 itself is the model.
    const int model = std::max(before - 1, 1) - 1;
    std::vector<GridCell> format = rows() ? cells_[model] : std::vector<GridCell>(columns());
    for (GridCell& c : format) c.text.clear();
    const int height = rows() ? heights_[model] : 59;
    cells_.insert(cells_.begin() + (before - 1), count, format);
    heights_.insert(heights_.begin() + (before - 1), count, height);
    // A row put directly below a merge is past its last row and does not join it, which keeps the
    // bottom rule out of a merged totals row.
    for (GridBlock& m : merges_) {
        if (before <= m.row)
            m.row += count;
        else if (before <= m.last_row())
            m.rows += count;
    }
}

void PrintGrid::append_rows(int count) {
    if (count <= 0) return;
    cells_.insert(cells_.end(), count, std::vector<GridCell>(columns()));
    heights_.insert(heights_.end(), count, 59);
}

int PrintGrid::total_width() const {
    int sum = 0;
    for (int w : widths_) sum += w;
    return sum;
}

// Works in an order that the row and column numbers depend on. List columns go in first, formula
// columns once the data they read is in place, and the left edge column after them, since it
// shifts the others by one. Rows are 1 title, 2 date, 3 top rule, 4 column titles, 5 to n + 4
// data, then the optional totals row, the bottom rule and the notes.
PrintGrid build_print_grid(const PrintJob& job, const PrintTable& source) {
    const int n = int(source.rows.size());
    const int k = int(job.columns.size());
    const int s = job.serial ? 1 : 0;
    const int f = int(job.custom_columns.size());
    const int t = job.totals == TotalsMode::None ? 0 : 1;
    const int first_data = 5, last_data = n + 4;

    PrintGrid g = PrintGrid::from_template();

    // Serial and list columns before the template's right edge column; data and totals rows.
    g.insert_columns(2, std::max(0, k + s - 1));
    g.append_rows(n + t);
    // Number of the right edge column: with 5 list columns and a serial column, 5 columns go in
    // before template column 2, which makes 7, and edge is 7.
    int edge = k + s + 1;

    if (s) {
        g.set_column_width(1, 1, 130);
        g.set_alignment({first_data, 1, n, 1}, kAlignCentre);
    }
    // An index outside the source yields null; its column keeps its place in the grid without a
    // title, so the numbering of the others holds.
    auto source_column = [&](int j) -> const PrintColumn* {
        const int index = job.columns[j];
        return index >= 0 && index < int(source.columns.size()) ? &source.columns[index] : nullptr;
    };
    for (int j = 0; j < k; ++j) {
        const PrintColumn* column = source_column(j);
        if (!column) continue;
        // Pixels become tenths of a millimetre at 3.3 each, cut to a whole number: 80 pixels give
        // 264.
        g.set_column_width(s + 1 + j, 1, int(column->width * 3.3));
        g.set_alignment({first_data, s + 1 + j, n, 1}, column->data_alignment());
    }

    // Title.
    const GridBlock title_row{1, 1, 1, g.columns()};
    // Covers the columns present so far; formula columns inserted before the right edge widen it
    // and copy the title format from the edge column.
    g.merge(title_row);
    g.set_text(1, 1, job.title);
    g.set_font_name(title_row, job.title_font.name);
    g.set_text_colour(title_row, job.title_font.colour);
    g.set_font_size(title_row, job.title_font.size);
    g.set_alignment(title_row, kAlignCentre);
    g.set_bold(title_row, job.title_font.bold);
    g.set_row_height(1, 1, 3 * job.title_font.size);

    // Column titles and data.
    if (s) g.set_text(4, 1, QStringLiteral("序号"));
    for (int j = 0; j < k; ++j)
        if (const PrintColumn* column = source_column(j)) g.set_text(4, s + 1 + j, column->title);
    for (int i = 1; i <= n; ++i) {
        const QStringList& cells = source.rows[i - 1];
        if (s) g.set_text(4 + i, 1, QString::number(i));
        for (int j = 0; j < k; ++j) {
            // The same index picks the column and its cell, so source rows must hold their cells
            // in column order; a row that is too short leaves the cell blank.
            const int index = job.columns[j];
            if (index >= 0 && index < cells.size()) g.set_text(4 + i, s + 1 + j, cells[index]);
        }
    }
    // Still the template's 40 at this point, as the body size is applied near the end, so the
    // column title row becomes 64 high and the data rows 60.
    const int header_size = g.font_size(4, 1);
    g.set_row_height(4, 1, scaled(1.6, header_size));
    g.set_row_height(first_data, n, scaled(1.5, header_size));

    // Formula columns before the right edge column.
    if (f > 0) {
        g.insert_columns(edge, f);
        QStringList headers;
        // Stops before edge, so a formula can refer to the serial column and the list columns but
        // not to another formula column.
        for (int c = 1; c < edge; ++c) headers << g.text(4, c);
        for (int fi = 0; fi < f; ++fi) g.set_text(4, edge + fi, job.custom_columns[fi].title);
        QStringList cells;
        for (int r = first_data; r <= last_data; ++r) {
            cells.clear();
            for (int c = 1; c < edge; ++c) cells << g.text(r, c);
            for (int fi = 0; fi < f; ++fi) {
                // Cell texts go in as they stand: [A]*2 in a row where A shows 12 becomes 12*2 and
                // evaluates to 24. A formula that fails counts as 0.
                const QString formula =
                    substitute_columns(job.custom_columns[fi].formula, headers, cells);
                g.set_text(r, edge + fi, number_text(evaluate_formula(formula)));
            }
        }
        g.set_alignment({first_data, edge, n, f}, kAlignCentre);
        edge += f;
    }
    const int inner = edge - 1;  // columns left of the right edge column
    const int totals_row = n + 5;

    if (job.totals == TotalsMode::Count) {
        g.set_text(totals_row, 1, QStringLiteral(" 合计共 %1 条记录").arg(n));
        // Stops at inner so that the right edge column stays out of the merge and can be painted
        // as a line.
        g.merge({totals_row, 1, 1, inner});
        g.set_bold({totals_row, 1, 1, g.columns()}, true);
        g.set_row_height(totals_row, 1, scaled(1.6, g.font_size(n + 3, 1)));
    } else if (job.totals == TotalsMode::Statistics) {
        g.set_text(totals_row, 1, QStringLiteral("统 计"));
        std::vector<int> collected;
        // Matches by column title in row 4, which by now holds the formula columns too, so they
        // can be totalled like list columns.
        for (const QString& name : job.statistics)
            for (int c = 1; c <= inner; ++c)
                if (g.text(4, c) == name) collected.push_back(c);
        collected.resize(std::min(collected.size(), size_t(job.statistics.size())));
        for (int c : collected) {
            double sum = 0;
            // Adds up the cell texts of the grid, not the source values, so the sum follows what
            // is printed.
            for (int r = first_data; r <= last_data; ++r) sum += read_number_text(g.text(r, c));
            // If column 1 is among the chosen ones, its sum replaces the label set above.
            g.set_text(totals_row, c, number_text(sum));
        }
        g.set_bold({totals_row, 1, 1, g.columns()}, true);
        g.set_alignment({totals_row, 1, 1, g.columns()}, kAlignCentre);
    }

    // Date line.
    const GridBlock date_row{2, 1, 1, g.columns()};
    g.merge(date_row);
    g.set_text(2, 1, job.date_line);
    g.set_alignment(date_row, kAlignBottomRight);
    g.set_bold(date_row, true);
    g.set_font_size(date_row, g.font_size(4, 1));

    // Line style.
    const GridBlock table{4, 1, g.rows() - 3, g.columns()};
    // The column titles start out boxed and the rows below without lines. Style 1 therefore draws
    // the whole inner grid, 2 only takes the upright lines out of the title row, 3 does that and
    // adds lines between rows, 4 adds upright lines throughout, and other values keep the starting
    // state.
    switch (job.line_style) {
        case 1:
            g.add_lines(table, kLineBetweenRows | kLineBetweenColumns);
            break;
        case 2:
            g.remove_lines(table, kLineBetweenColumns);
            break;
        case 3:
            g.add_lines(table, kLineBetweenRows);
            g.remove_lines({4, 1, 1, g.columns()}, kLineBetweenColumns);
            break;
        case 4:
            g.add_lines(table, kLineBetweenColumns);
            break;
        default:
            break;
    }

    // Colours.
    const auto& colours = job.colours;
    // Backgrounds stop at inner because the right edge column gets its own black fill below. Odd
    // data rows or columns take colours[1] and even ones colours[2]; a serial column counts as
    // column 1.
    switch (job.scheme) {
        case ColourScheme::BuiltIn:
            g.set_background({4, 1, 1, inner}, kBuiltInTitleColour);
            g.set_background({first_data, 1, n, inner}, kBuiltInRowColour);
            if (job.rows_per_page > 0) g.add_lines({job.rows_per_page, 1, 1, inner}, kLineBottom);
            if (t) g.set_background({totals_row, 1, 1, inner}, kBuiltInTitleColour);
            break;
        case ColourScheme::CustomRows:
            g.set_background({4, 1, 1, inner}, colours[0]);
            for (int i = 1; i <= n; ++i)
                g.set_background({4 + i, 1, 1, inner}, i % 2 ? colours[1] : colours[2]);
            if (t) g.set_background({totals_row, 1, 1, inner}, colours[0]);
            break;
        case ColourScheme::CustomColumns:
            g.set_background({4, 1, 1, inner}, colours[0]);
            for (int c = 1; c <= inner; ++c)
                g.set_background({first_data, c, n, 1}, c % 2 ? colours[1] : colours[2]);
            if (t) g.set_background({totals_row, 1, 1, inner}, colours[0]);
            break;
        case ColourScheme::Default:
            break;
    }

    // Top and bottom rules: black rows 0.1 mm high.
    const GridBlock top_rule{3, 1, 1, inner};
    g.merge(top_rule);
    g.add_lines(top_rule);
    g.set_background(top_rule, kBlack);
    g.set_row_height(3, 1, 1);
    // One past the last row, so the insertion adds a row at the end: with 10 data rows and totals
    // it is row 16.
    const int bottom = n + 5 + t;
    g.insert_rows(bottom, 1);
    g.add_lines({bottom, 1, 1, g.columns()});
    g.set_background({bottom, 1, 1, g.columns()}, kBlack);
    g.set_row_height(bottom, 1, 1);

    // Left and right edges: black columns 0.1 mm wide.
    g.insert_columns(1, 1);
    for (int c : {1, g.columns()}) {
        const GridBlock edge_block{4, c, n + 1 + t, 1};
        g.add_lines(edge_block);
        g.set_background(edge_block, kBlack);
        g.set_column_width(c, 1, 1);
    }

    if (!job.notes.isEmpty()) {
        // Three rows form one box 59 + 59 + 150 high; being merged, they are also kept on one page
        // by paginate_print_grid.
        const int first = g.rows() + 1;
        g.append_rows(3);
        g.set_text(first, 1, job.notes);
        g.set_alignment({first, 1, 1, 1}, kAlignTopLeft);
        g.merge({first, 1, 3, g.columns() - 1});
        g.set_row_height(first + 2, 1, 150);
    }

    // Ends one row before the last, which is either the bottom rule or the last row of the notes
    // box, whose text sits in its first row.
    g.set_font_size({4, 1, g.rows() - 4, g.columns()}, job.body_font_size);
    g.set_alignment({4, 1, 1, g.columns()}, kAlignCentre);
    g.set_bold({4, 1, 1, g.columns()}, true);

    g.header_rows = 4;
    g.settings = {job.paper, job.orientation, 180, job.rows_per_page, job.page_number_position};
    return g;
}

// Walks down the rows below the header and fills pages group by group, a group being rows that
// merges tie together. The page size is not scaled, so row heights are multiplied by the scale
// before they are compared with it.
PageLayout paginate_print_grid(const PrintGrid& grid, double page_width, double page_height) {
    PageLayout layout;
    const int total = grid.total_width();
    // Only shrinks: a grid 2500 wide on a page of 2000 gives 0.8, and a narrower one stays at 1.
    if (total > page_width && total > 0) layout.scale = page_width / total;
    const double scale = layout.scale;

    // The last row each row must share a page with.
    std::vector<int> reach(grid.rows() + 2);
    for (int r = 1; r <= grid.rows(); ++r) reach[r] = r;
    for (const GridBlock& m : grid.merges())
        for (int r = m.row; r < m.last_row() && r <= grid.rows(); ++r)
            reach[r] = std::max(reach[r], std::min(m.last_row(), grid.rows()));

    double header = 0;
    for (int r = 1; r <= std::min(grid.header_rows, grid.rows()); ++r)
        header += grid.row_height(r) * scale;
    double room = page_height - header;
    // A header as tall as the page would leave no room and push nearly each group onto its own
    // page, so rows are then measured against the full height.
    if (room <= 0) room = page_height;
    const int per_page = grid.settings.rows_per_page;

    int r = grid.header_rows + 1;
    while (r <= grid.rows()) {
        PrintPage page{r, r - 1};
        double used = 0;
        int count = 0;
        while (r <= grid.rows()) {
            int end = r;
            // end can grow while the loop runs, which follows chained merges: if row 10 reaches 12
            // and row 12 reaches 14, rows 10 to 14 form one group.
            for (int i = r; i <= end; ++i) end = std::max(end, reach[i]);
            double height = 0;
            int rows = 0;  // rules (0.1 mm) do not count as rows of the page
            for (int i = r; i <= end; ++i) {
                height += grid.row_height(i) * scale;
                rows += grid.row_height(i) > 1;
            }
            // The first group is taken whatever its size; otherwise one taller than the page could
            // not be placed and the outer loop would not end.
            const bool first = count == 0;
            // Height and rows per page both limit a page, and 0 means no row limit. At 20 per
            // page, 45 rows of fitting height split into 20, 20 and 5. A rule adds 0 to the count,
            // so it can still join a page that has its 20 rows. The 1e-6 absorbs rounding in the
            // summed heights.
            if (!first &&
                (used + height > room + 1e-6 || (per_page > 0 && count + rows > per_page)))
                break;
            used += height;
            count += rows;
            page.last_row = end;
            r = end + 1;
        }
        layout.pages.push_back(page);
    }
    // A grid with nothing below its header still gets one page, whose last_row before first_row
    // means an empty body.
    if (layout.pages.empty()) layout.pages.push_back({grid.header_rows + 1, grid.header_rows});
    return layout;
}

}  // namespace tw

/*
 * Draws a print grid onto a printer and wraps that in a preview window with PDF output. A list
 * view is first turned into a table and handed to the settings window; the finished grid comes
 * back through show_print_preview, which reuses a visible preview or opens a new one. Preview and
 * PDF files share render_print_grid, so both get the same paging and drawing. Page setup has to be
 * applied to the printer before rendering, because the page layout decides the scale and the page
 * breaks.
 */
#include "printing/print_preview_window.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QLayout>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardPaths>
#include <QTableView>
#include <QToolBar>
#include <algorithm>
#include <cmath>

#include "printing/print_pdf.h"
#include "printing/print_settings_window.h"
#include "ui/window_fit.h"

namespace tw {
namespace {

// The fonts the list windows name are Windows fonts; these are their Linux faces.
void substitute_fonts() {
    // The static initialiser registers the substitutions once per process, at the first rendering;
    // later calls do nothing.
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"));
        QFont::insertSubstitution(QStringLiteral("新宋体"), QStringLiteral("Noto Serif CJK SC"));
        QFont::insertSubstitution(QStringLiteral("仿宋"), QStringLiteral("Noto Serif CJK SC"));
        QFont::insertSubstitution(QStringLiteral("楷体"), QStringLiteral("Noto Serif CJK SC"));
        QFont::insertSubstitution(QStringLiteral("黑体"), QStringLiteral("Noto Sans CJK SC"));
        QFont::insertSubstitution(QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC"));
        return true;
    }();
    (void)done;
}

// Paper 0 and unknown numbers give an invalid size, which apply_print_settings takes as "leave the
// printer's own paper".
QPageSize page_size(int paper) {
    switch (paper) {
        case 1:
            return QPageSize(QPageSize::A3);
        case 2:
            return QPageSize(QPageSize::A4);
        case 3:
            return QPageSize(QPageSize::A5);
        case 4:
            return QPageSize(QPageSize::B4);
        case 5:
            return QPageSize(QPageSize::JisB5);
        case 6:
            return QPageSize(QPageSize::Quarto);
        case 7:
            return QPageSize(QPageSize::Prc16K);
        case 8:
            return QPageSize(QPageSize::Prc32K);
        default:
            return {};
    }
}

Qt::Alignment alignment_of(int code) {
    static const Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    static const Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    // Codes run row by row from top left (1) to bottom right (9). Code 6 gives i = 5, so 5 / 3 = 1
    // is the vertical centre and 5 % 3 = 2 is right. Codes outside the range are clamped to the
    // nearest end.
    const int i = std::clamp(code, 1, 9) - 1;
    return vertical[i / 3] | horizontal[i % 3];
}

QString page_number_text(int page, int pages) {
    return QStringLiteral("第 %1 页  共 %2 页").arg(page).arg(pages);
}

}  // namespace

// Red sits in the lowest byte, the reverse of Qt's own packed colours, so the bytes are taken
// apart here: 0x000000FF is pure red.
QColor print_colour(quint32 value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

PrintTable print_table_of(const QTableView& view, const QString& window_name) {
    PrintTable table;
    table.window_name = window_name;
    table.font_points = view.font().pointSizeF();
    const QAbstractItemModel* model = view.model();
    if (!model) return table;
    const int columns = model->columnCount(), rows = model->rowCount();
    for (int c = 0; c < columns; ++c) {
        PrintColumn column;
        column.title = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // A hidden column stays in the table with width 0, so table column numbers remain equal to
        // the model's.
        column.width = view.isColumnHidden(c) ? 0 : view.columnWidth(c);
        // The first row's alignment stands for the whole column; an empty list has none to ask and
        // falls through to left.
        const Qt::Alignment align =
            rows > 0 ? Qt::Alignment(model->index(0, c).data(Qt::TextAlignmentRole).toInt())
                     : Qt::Alignment();
        column.alignment = align & Qt::AlignRight     ? kAlignRight
                           : align & Qt::AlignHCenter ? kAlignCentre
                                                      : kAlignLeft;
        table.columns.push_back(column);
    }
    table.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c) cells << model->index(r, c).data().toString();
        table.rows.push_back(std::move(cells));
    }
    return table;
}

void print_list(QWidget* owner, PrintTable table) {
    open_print_settings_window(owner, std::move(table));
}

void apply_print_settings(const PrintSettings& settings, QPrinter& printer) {
    const QPageSize size = page_size(settings.paper);
    // An invalid size is skipped, so the paper already set on the printer stays.
    if (size.isValid()) printer.setPageSize(size);
    printer.setPageOrientation(settings.orientation == 0 ? QPageLayout::Portrait
                                                         : QPageLayout::Landscape);
    // Margins are in tenths of a millimetre: the default 180 becomes 18 mm on each side.
    const double mm = settings.margins / 10.0;
    printer.setPageMargins(QMarginsF(mm, mm, mm, mm), QPageLayout::Millimeter);
}

void render_print_grid(const PrintGrid& grid, QPrinter& printer) {
    substitute_fonts();
    // Page numbers go in the margins, so the painter covers the whole sheet.
    printer.setFullPage(true);
    QPainter p;
    // When painting cannot start, nothing is drawn and no error is returned; for PDF output it is
    // write_print_pdf that reports the absence of pages.
    if (!p.begin(&printer)) return;
    p.setRenderHint(QPainter::Antialiasing, false);

    // Painting in device pixels; the grid counts tenths of a millimetre.
    const double unit = printer.resolution() / 254.0;
    // In full-page mode the layout's paint rectangle is the whole sheet; the margins still hold.
    const QPageLayout page_layout = printer.pageLayout();
    const QRectF paper = page_layout.fullRectPixels(printer.resolution());
    const QRectF content = paper.marginsRemoved(page_layout.marginsPixels(printer.resolution()));
    // Pagination works in grid units, so the printable area is converted back from pixels. Its
    // scale then goes into k, which applies to widths, heights and text alike.
    const PageLayout layout =
        paginate_print_grid(grid, content.width() / unit, content.height() / unit);
    const double k = unit * layout.scale;

    // x[c] is the left edge of 1-based column c and x[c + 1] its right edge; hence two entries
    // more than there are columns. A grid narrower than the content area is centred, and the lower
    // bound of 0 keeps a wider one from starting left of the margin.
    std::vector<double> x(grid.columns() + 2);
    x[1] = content.left() + std::max(0.0, (content.width() - grid.total_width() * k) / 2);
    for (int c = 1; c <= grid.columns(); ++c) x[c + 1] = x[c] + grid.column_width(c) * k;

    const int pages = int(layout.pages.size());
    for (int page = 0; page < pages; ++page) {
        // Painting starts on a first page by itself, so a new one is requested only from the
        // second on.
        if (page > 0) printer.newPage();
        const PrintPage& pp = layout.pages[page];
        // Rows of this page and their tops.
        std::vector<int> rows;
        for (int r = 1; r <= std::min(grid.header_rows, grid.rows()); ++r) rows.push_back(r);
        for (int r = pp.first_row; r <= pp.last_row; ++r) rows.push_back(r);
        // Indexed by grid row; -1 marks a row that is not on this page.
        std::vector<double> top(grid.rows() + 2, -1), bottom(grid.rows() + 2, -1);
        double y = content.top();
        for (int r : rows) {
            top[r] = y;
            y += grid.row_height(r) * k;
            bottom[r] = y;
        }
        auto cell_rect = [&](int r, int c) {
            return QRectF(QPointF(x[c], top[r]), QPointF(x[c + 1], bottom[r]));
        };
        // The union covers only those rows of the block that are on this page, and columns are cut
        // off at the grid's last one.
        auto block_rect = [&](const GridBlock& b) {
            QRectF rect;
            for (int r = b.row; r <= std::min(b.last_row(), grid.rows()); ++r)
                if (top[r] >= 0)
                    rect |= QRectF(
                        QPointF(x[b.column], top[r]),
                        QPointF(x[std::min(b.last_column(), grid.columns()) + 1], bottom[r]));
            return rect;
        };

        // Backgrounds, texts and lines are drawn in three passes. In a single pass, the background
        // of a later cell could cover the text of a merged block reaching into it, or half of a
        // line already drawn on the shared edge.
        for (int r : rows)
            for (int c = 1; c <= grid.columns(); ++c)
                if (const GridCell& cell = grid.cell(r, c); cell.back)
                    p.fillRect(cell_rect(r, c), print_colour(*cell.back));

        for (int r : rows) {
            for (int c = 1; c <= grid.columns(); ++c) {
                const GridCell& cell = grid.cell(r, c);
                if (cell.text.isEmpty()) continue;
                QRectF rect = cell_rect(r, c);
                if (const GridBlock* m = grid.merge_at(r, c)) {
                    // A merged block shows only the text of its top left cell, laid out over the
                    // whole block; text in the other covered cells is ignored.
                    if (m->row != r || m->column != c) continue;
                    rect = block_rect(*m);
                }
                // Skips hidden columns, whose width is 0.
                if (rect.width() < 1 || rect.height() < 1) continue;
                QFont font(cell.font);
                // The cell size is a length in tenths of a millimetre, so it shrinks with the
                // grid: size 40 at 600 dpi and scale 1 is 94 pixels. Qt refuses a pixel size of 0,
                // hence the minimum of 1.
                font.setPixelSize(std::max(1, int(std::lround(cell.size * k))));
                font.setBold(cell.bold);
                p.setFont(font);
                p.setPen(print_colour(cell.colour));
                const double pad = 8 * k;  // 0.8 mm from the side lines
                p.drawText(rect.adjusted(pad, 0, -pad, 0),
                           alignment_of(cell.align) | Qt::TextWordWrap, cell.text);
            }
        }

        QPen pen(Qt::black);
        // Lines are 0.15 mm wide whatever the grid's scale, but never thinner than one device
        // pixel.
        pen.setWidthF(std::max(1.0, 1.5 * unit));
        p.setPen(pen);
        // Tells whether the neighbouring cell belongs to the same merged block, in which case the
        // line between the two is left out. Neighbours outside the grid, such as column 0, simply
        // fall outside the block.
        auto inside_merge = [&](int r, int c, int r2, int c2) {
            const GridBlock* m = grid.merge_at(r, c);
            return m && m->contains(r2, c2);
        };
        for (int r : rows) {
            for (int c = 1; c <= grid.columns(); ++c) {
                const int b = grid.cell(r, c).borders;
                if (!b) continue;
                const QRectF rect = cell_rect(r, c);
                if ((b & kLineLeft) && !inside_merge(r, c, r, c - 1))
                    p.drawLine(rect.topLeft(), rect.bottomLeft());
                if ((b & kLineRight) && !inside_merge(r, c, r, c + 1))
                    p.drawLine(rect.topRight(), rect.bottomRight());
                if ((b & kLineTop) && !inside_merge(r, c, r - 1, c))
                    p.drawLine(rect.topLeft(), rect.topRight());
                if ((b & kLineBottom) && !inside_merge(r, c, r + 1, c))
                    p.drawLine(rect.bottomLeft(), rect.bottomRight());
            }
        }

        const int position = grid.settings.page_number_position;
        // Positions 1 to 3 use the top margin and 4 to 6 the bottom one, each from left to right;
        // 5 gives (5 - 1) % 3 = 1, bottom centre. Position 0 prints no number.
        if (position >= 1 && position <= 6) {
            const bool at_top = position <= 3;
            const QRectF band = at_top ? QRectF(QPointF(content.left(), paper.top()),
                                                QPointF(content.right(), content.top()))
                                       : QRectF(QPointF(content.left(), content.bottom()),
                                                QPointF(content.right(), paper.bottom()));
            static const Qt::Alignment across[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
            QFont font(QStringLiteral("宋体"));
            // Uses unit rather than k, so page numbers stay 3 mm high even when the grid is
            // shrunk.
            font.setPixelSize(int(std::lround(30 * unit)));
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(band, across[(position - 1) % 3] | Qt::AlignVCenter,
                       page_number_text(page + 1, pages));
        }
    }
    p.end();
}

Result save_print_pdf(const PrintGrid& grid, const QString& path) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    apply_print_settings(grid.settings, printer);
    // Paper 0 would leave the size to the printer's default; a PDF gets A4 instead, and the
    // orientation set above is kept.
    if (grid.settings.paper == 0) printer.setPageSize(QPageSize(QPageSize::A4));
    return write_print_pdf(path, [&](const QString&) { render_print_grid(grid, printer); });
}

PrintPreviewWindow::PrintPreviewWindow(PrintGrid grid, QWidget* parent)
    : QPrintPreviewDialog(parent, Qt::Window), grid_(std::move(grid)) {
    // The dialog creates and owns this printer; the pointer is kept so that set_grid and draw_pdf
    // can reach its page setup.
    printer_ = printer();
    setWindowTitle(QStringLiteral("打印预览"));
    setModal(false);
    // The window deletes itself when closed, so a pointer to it must not be kept beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 700);
    apply_print_settings(grid_.settings, *printer_);
    // Qt emits this whenever the preview has to be drawn again, for instance after a change of
    // page setup, so the grid is paginated anew for the current paper.
    connect(this, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { render_print_grid(grid_, *printer); });
    if (auto* bar = findChild<QToolBar*>()) {
        // First on the bar: the bar has no overflow arrow, and its end is cut off when the
        // window is narrower than it.
        QAction* first = bar->actions().value(0);
        auto* pdf = new QAction(QStringLiteral("保存PDF"), bar);
        pdf->setObjectName(QStringLiteral("save_pdf"));
        pdf->setToolTip(QStringLiteral("保存为PDF文件"));
        connect(pdf, &QAction::triggered, this, &PrintPreviewWindow::save_pdf_clicked);
        bar->insertAction(first, pdf);
        bar->insertSeparator(first);
        // Wide enough for the whole bar where the screen allows.
        const int margins = layout() ? 2 * layout()->contentsMargins().left() : 0;
        const int wide = bar->sizeHint().width() + margins;
        // Widens the window to fit the bar but not beyond the available screen width; the height
        // stays.
        resize(std::min(std::max(width(), wide), ui::available_area(this).width()), height());
    }
}

PrintPreviewWindow::~PrintPreviewWindow() = default;

// Only swaps the grid and resets the page setup to its settings, discarding changes the user made
// in the preview. The pages are not redrawn until the caller updates the preview widget.
void PrintPreviewWindow::set_grid(PrintGrid grid) {
    grid_ = std::move(grid);
    apply_print_settings(grid_.settings, *printer_);
}

void PrintPreviewWindow::draw_pdf(const QString& path) const {
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(path);
    // What the preview shows, including the user's own page setup.
    pdf.setPageLayout(printer_->pageLayout());
    render_print_grid(grid_, pdf);
}

// Writes without showing a failure, unlike save_pdf_clicked; the caller has to look at the result.
Result PrintPreviewWindow::save_pdf(const QString& path) {
    return write_print_pdf(path, [this](const QString& file) { draw_pdf(file); });
}

void PrintPreviewWindow::save_pdf_clicked() {
    const QString start =
        print_pdf_start(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    const QString path =
        print_pdf_path(QFileDialog::getSaveFileName(this, kSavePdfTitle, start, kPdfFilter));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty()) return;
    // A failure was shown.
    (void)save_print_pdf_file(path, [this](const QString& file) { draw_pdf(file); });
}

// Hidden windows are passed over, so one that was closed but is not yet deleted is not picked up
// again.
QWidget* shown_window(const QMetaObject& type) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && type.cast(w)) return w;
    return nullptr;
}

PrintPreviewWindow* show_print_preview(PrintGrid grid, QWidget* parent) {
    auto* preview =
        qobject_cast<PrintPreviewWindow*>(shown_window(PrintPreviewWindow::staticMetaObject));
    if (preview) {
        preview->set_grid(std::move(grid));
        // The reused window still displays pages of the old grid; this makes it request painting
        // again.
        if (auto* widget = preview->findChild<QPrintPreviewWidget*>()) widget->updatePreview();
    } else {
        preview = new PrintPreviewWindow(std::move(grid), parent);
    }
    preview->show();
    preview->raise();
    preview->activateWindow();
    return preview;
}

}  // namespace tw

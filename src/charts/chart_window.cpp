/*
 * Turns chart data into Qt Charts drawings and gives the derived windows a shared frame that
 * shows, prints and saves them. show_chart asks the derived window's build_chart for a chart, puts
 * it in the view and deletes the one before; a resize repeats this with the remembered bar count.
 * Printing and PDF go through page_chart, which builds a separate chart at page size, and
 * paint_chart_page, which takes it over; PNG is a picture of the view. Value labels are not Qt's
 * own: make_bar_chart adds text items and place_bar_labels positions them whenever the plot area
 * changes.
 */
#include "charts/chart_window.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateEdit>
#include <QFileDialog>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLinearGradient>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QValueAxis>
#include <algorithm>
#include <memory>

#include "store/messenger.h"

namespace tw {
namespace {

// 0x00BBGGRR
QColor colour_of(quint32 value) {
    // Red sits in the lowest byte, the reverse of QRgb: 255 gives pure red and 65280 (0xFF00) pure
    // green.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Shaded like a lit column: a highlight left of the middle, dark edges.
QBrush column_brush(const QColor& base) {
    QLinearGradient g(0, 0, 1, 0);
    // Makes the 0 to 1 gradient span each bar's own box, so one brush shades bars of any width.
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0.0, base.darker(170));
    g.setColorAt(0.35, base.lighter(160));
    g.setColorAt(0.65, base);
    g.setColorAt(1.0, base.darker(230));
    return QBrush(g);
}

// A side's colour in the look's tone: its hue kept, its glare (pure green, pure red) taken
// down, then drawn a quarter of the way toward the window's colour, so bars sit with the skin.
QColor bar_colour(const QColor& side) {
    // Pure green on a white window: saturation 0.62 and value 0.8 give (0.304, 0.8, 0.304), and a
    // quarter of the way to white gives about (0.48, 0.85, 0.48).
    const QColor muted = QColor::fromHsvF(side.hsvHueF(), std::min(side.hsvSaturationF(), 0.62f),
                                          std::min(side.valueF(), 0.8f));
    const QColor window = QApplication::palette().color(QPalette::Window);
    const float share = 0.25f;
    return QColor::fromRgbF(muted.redF() + (window.redF() - muted.redF()) * share,
                            muted.greenF() + (window.greenF() - muted.greenF()) * share,
                            muted.blueF() + (window.blueF() - muted.blueF()) * share);
}

// A category's name in lines of at most `room` pixels, so long names stay whole and level.
QString wrapped_label(const QString& name, double room, const QFontMetricsF& metrics) {
    QStringList lines{QString()};
    for (QChar c : name) {
        // An empty line takes its character even when that is wider than the room, so a very small
        // or negative room gives one character per line and no blank lines.
        if (!lines.back().isEmpty() && metrics.horizontalAdvance(lines.back() + c) > room)
            lines << QString();
        lines.back() += c;
    }
    return lines.join(QStringLiteral("<br>"));
}

// Below this width a bar's label and value no longer fit.
constexpr int kBarSlotWidth = 18;

// The value labels over the bars where Qt Charts drew them: each series' bars share a
// category's bar width side by side.
void place_bar_labels(QChart& chart, QBarSeries& series, const std::vector<BarSeries>& values,
                      const std::vector<QGraphicsSimpleTextItem*>& labels) {
    const QRectF plot = chart.plotArea();
    const double share = series.barWidth() / double(std::max<size_t>(1, values.size()));
    // Boxes are filled series by series, then bar by bar, the same order in which make_bar_chart
    // creates the labels; index i must mean the same bar in both lists.
    std::vector<LabelBox> boxes;
    for (size_t s = 0; s < values.size(); ++s) {
        for (size_t b = 0; b < values[s].values.size(); ++b) {
            // Category b is centred on x = b. With a bar width of 0.5 and two series, share is
            // 0.25, so the second series' bar in category 3 runs from 3.0 to 3.25.
            const double left = double(b) - series.barWidth() / 2 + double(s) * share;
            const double v = values[s].values[b];
            const QPointF corner = chart.mapToPosition(QPointF(left, v), &series);
            const QPointF base = chart.mapToPosition(QPointF(left + share, 0), &series);
            // For a negative value the corner lies below the base line, so the rectangle is
            // normalized to keep its height positive.
            boxes.push_back({QRectF(corner, base).normalized(), {}, v < 0});
        }
    }
    // Level always (a turned number is hard to read): in the chart's font, else in smaller
    // ones; left out when nothing fits (the window's description still reads every value).
    for (double scale : {1.0, 0.85, 0.7}) {
        QFont font = chart.font();
        // The font is taken afresh from the chart on each pass, so the factors do not multiply: 10
        // points become 10, 8.5, then 7.
        font.setPointSizeF(font.pointSizeF() * scale);
        const QFontMetricsF metrics(font);
        for (size_t i = 0; i < boxes.size(); ++i)
            boxes[i].text = QSizeF(metrics.horizontalAdvance(labels[i]->text()), metrics.height());
        // No label is touched until all of them fit at this size, so sizes are never mixed within
        // a chart.
        if (const auto rects = place_value_labels(boxes, plot)) {
            for (size_t i = 0; i < boxes.size(); ++i) {
                labels[i]->setFont(font);
                labels[i]->setPos((*rects)[i].topLeft());
                // A label hidden by an earlier, tighter layout has to be shown again.
                labels[i]->setVisible(true);
            }
            return;
        }
    }
    for (QGraphicsSimpleTextItem* label : labels) label->setVisible(false);
}

}  // namespace

QChart* make_pie_chart(const PieChartData& data) {
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    QFont title_font = chart->titleFont();
    title_font.setPointSize(title_font.pointSize() + 2);
    chart->setTitleFont(title_font);
    // A notice takes the title's place and ends the work here: the chart then has no series and
    // its legend is hidden.
    if (!data.notice.isEmpty()) {
        chart->setTitle(data.notice);
        chart->legend()->hide();
        return chart;
    }
    chart->setTitle(data.title);
    auto* series = new QPieSeries(chart);
    const QColor colours[] = {QColor(0x43, 0xA0, 0x47), QColor(0xE5, 0x39, 0x35)};
    for (size_t i = 0; i < data.slices.size(); ++i) {
        const PieSlice& s = data.slices[i];
        QPieSlice* slice = series->append(s.label, s.value);
        // A slice of zero has no area to point at, so its label would only crowd the others.
        slice->setLabelVisible(s.value > 0);
        slice->setColor(colours[i % 2]);
        slice->setBorderColor(Qt::white);
    }
    // Room beside the pie for a label with a long amount ("支出：204921.75元").
    series->setPieSize(0.5);
    chart->addSeries(series);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

// Works in a fixed order, since each step feeds the next: the bar slot decides how names wrap, the
// number of wrapped lines reduces the plot height, and the plot height decides how much headroom
// the value axis needs for the labels. The caller owns the returned chart.
QChart* make_bar_chart(const BarChartData& data, bool three_d, int width, int height) {
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* series = new QBarSeries(chart);
    for (const BarSeries& s : data.series) {
        auto* set = new QBarSet(s.name, series);
        for (double v : s.values) set->append(v);
        const QColor base = bar_colour(colour_of(s.colour));
        set->setColor(base);
        set->setBorderColor(base.darker(three_d ? 250 : 130));
        set->setLabelColor(Qt::black);
        if (three_d) set->setBrush(column_brush(base));
        series->append(set);
    }
    chart->addSeries(series);

    // Room of one bar along the axis (the value axis and margins take about 110).
    const int bars = std::max(1, data.bar_count());
    // A chart 740 pixels wide with 12 bars leaves 630 / 12 = 52.5 pixels for each. The lower
    // limits keep the result positive without bars or in a very narrow window.
    const double slot = std::max(1.0, double(width - 110) / bars);
    const QFontMetricsF metrics(chart->font());
    double widest_label = 0, widest_value = 0;
    for (const QString& label : data.labels)
        widest_label = std::max(widest_label, metrics.horizontalAdvance(label));
    for (size_t s = 0; s < data.series.size(); ++s)
        for (int b = 0; b < data.bar_count(); ++b)
            widest_value =
                std::max(widest_value, metrics.horizontalAdvance(data.value_text(int(s), b)));

    // The values are drawn by place_bar_labels once the plot has its size.
    series->setLabelsVisible(false);
    auto* categories = new QBarCategoryAxis(chart);
    categories->setTruncateLabels(false);
    QStringList names;
    int lines = 1;
    for (const QString& label : data.labels) {
        // The widest name decides for all, but wrapped_label leaves a name that fits on one line
        // as it is. The 6 pixels keep neighbouring names apart.
        names << (widest_label + 6 > slot ? wrapped_label(label, slot - 6, metrics) : label);
        lines = std::max(lines, int(names.back().count(QStringLiteral("<br>"))) + 1);
    }
    categories->append(names);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);

    // Room above the tallest bar for its level label, and for more when labels wider than
    // their category stack over their neighbours'.
    const double plot_height = std::max(80.0, height - 90.0 - (lines - 1) * metrics.height());
    const double levels = double(std::max<size_t>(1, data.series.size()));
    // One level of text per series, doubled when the widest value exceeds its slot. With a text
    // height of 16, one series and narrow values need 20 pixels; on a plot 400 high that is a
    // headroom of 0.05, and 0.1 with wide values.
    const double label_height =
        levels * (metrics.height() + 4) * (widest_value + 6 <= slot ? 1.0 : 2.0);
    const ValueAxis a = data.axis(label_height / plot_height);
    auto* values = new QValueAxis(chart);
    values->setRange(a.min, a.max);
    // Dynamic ticks are counted from the anchor, so with anchor 0 they fall on multiples of the
    // interval and zero has a tick even when the axis starts below it.
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(0);
    values->setTickInterval(a.tick_interval);
    // An interval of 50 gives "%.0f" and one of 0.5 gives "%.1f", so tick labels are not rounded
    // into duplicates.
    values->setLabelFormat(QStringLiteral("%.") + QString::number(tick_decimals(a.tick_interval)) +
                           u'f');
    values->setGridLineVisible(true);
    values->setTitleText(data.unit);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);

    // With a single series the legend would tell the reader nothing.
    chart->legend()->setVisible(data.series.size() > 1);
    chart->legend()->setAlignment(Qt::AlignBottom);

    auto labels = std::make_shared<std::vector<QGraphicsSimpleTextItem*>>();
    for (size_t s = 0; s < data.series.size(); ++s) {
        for (int b = 0; b < data.bar_count(); ++b) {
            // The chart is the item's parent, so it draws the label and deletes it along with
            // itself.
            auto* item = new QGraphicsSimpleTextItem(data.value_text(int(s), b), chart);
            item->setZValue(10);
            labels->push_back(item);
        }
    }
    // The plot area is known only after layout and changes with each resize, so the labels are
    // placed from this signal. The lambda keeps its own copy of the values, because data need not
    // outlive this call, and the chart as context ends the connection with the chart.
    QObject::connect(chart, &QChart::plotAreaChanged, chart,
                     [chart, series, labels, values = data.series] {
                         place_bar_labels(*chart, *series, values, *labels);
                     });
    return chart;
}

void paint_chart_page(QPainter& painter, const QRectF& page, double dpi, QChart* chart) {
    QGraphicsScene scene;  // owns the chart from here
    scene.addItem(chart);
    const QRectF units(0, 0, kPageUnits, kPageUnits);
    chart->setGeometry(units);
    // No event loop runs before the render below, so the layout is forced now; it sets the plot
    // area and through it the value labels.
    if (chart->layout()) chart->layout()->activate();
    scene.setSceneRect(units);
    // chart_page_rect returns a square and the source is square too, so ignoring the aspect ratio
    // distorts nothing.
    scene.render(&painter, chart_page_rect(page, dpi), units, Qt::IgnoreAspectRatio);
}

// Creates the view and the two buttons but no layout: the derived window places them through
// chart_area, print_button and save_button, and then calls show_chart.
ChartWindow::ChartWindow(QWidget* parent, const QString& title, int width, int height)
    : QDialog(parent) {
    setModal(true);
    setWindowTitle(title);
    resize(width, height);

    view_ = new QChartView(this);
    view_->setObjectName(QStringLiteral("chart"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setAccessibleName(title);
    view_->setFocusPolicy(Qt::StrongFocus);  // screen readers reach the summary by Tab
    area_ = new QScrollArea(this);
    area_->setWidget(view_);
    // The view fills the area until show_chart gives it a larger minimum width; then the area
    // scrolls sideways.
    area_->setWidgetResizable(true);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setFocusPolicy(Qt::NoFocus);  // Tab reaches the chart itself
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    print_ = new QPushButton(QStringLiteral("打印"), this);
    print_->setObjectName(QStringLiteral("print"));
    print_->setAccessibleName(QStringLiteral("打印"));
    // In a dialog an auto-default button can be pressed by Enter, so Enter in a date box could
    // otherwise start a print.
    print_->setAutoDefault(false);
    save_ = new QPushButton(QStringLiteral("另存为…"), this);
    save_->setObjectName(QStringLiteral("save"));
    save_->setAccessibleName(QStringLiteral("另存为图片"));
    save_->setToolTip(QStringLiteral("把图表存为 PNG 图片或 PDF 文件"));
    save_->setAutoDefault(false);
    fit_to_text(print_);
    fit_to_text(save_);
    connect(print_, &QPushButton::clicked, this, &ChartWindow::print_clicked);
    connect(save_, &QPushButton::clicked, this, &ChartWindow::save_clicked);
}

QDateEdit* ChartWindow::date_box(QWidget* parent, const QString& name) {
    auto* box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    return box;
}

void ChartWindow::show_chart(int bars) {
    bars_ = bars;
    // In a window 752 wide, 40 bars need 720 and the result is 0, which lets the view follow the
    // window; 50 bars need 900, so the view gets 1020, including 120 for the axis and margins.
    const int wide = bars * kBarSlotWidth > width() ? bars * kBarSlotWidth + 120 : 0;
    view_->setMinimumWidth(wide);
    // setChart hands ownership of the previous chart back to the caller, so it is remembered here
    // and deleted once the view has let go of it.
    QChart* old = view_->chart();
    // The area's own height is not laid out yet when the window builds its first chart.
    view_->setChart(build_chart(std::max(wide, width() - 12), height() - 40));
    delete old;
    view_->setAccessibleDescription(chart_summary());
}

void ChartWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Labels turn or stand upright by the room the bars get.
    if (built_) show_chart(bars_);
}

void ChartWindow::fit_to_text(QPushButton* button) {
    // The width is fixed from the text at this moment, so the text must be set before the call.
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 24);
}

// Builds a new chart because the one on screen belongs to the view and is sized for it. The caller
// must pass the result on to paint_chart_page, which deletes it. An empty print title leaves the
// chart's own title in place.
QChart* ChartWindow::page_chart() const {
    QChart* chart = build_chart(kPageUnits, kPageUnits);
    if (const QString title = print_title(); !title.isEmpty()) {
        QFont font = chart->titleFont();
        font.setPointSize(font.pointSize() + 2);
        chart->setTitleFont(font);
        chart->setTitle(title);
    }
    return chart;
}

ChartPrint ChartWindow::print_page(QPrinter& printer) const {
    // Puts the painter's origin at the paper's corner, which is what fullRectPixels and
    // chart_page_rect measure from.
    printer.setFullPage(true);
    QPainter painter;
    // The page chart is built only after the painter has started, so an early return leaves no
    // chart without an owner.
    if (!painter.begin(&printer)) return ChartPrint::NotStarted;
    paint_chart_page(painter, printer.pageLayout().fullRectPixels(printer.resolution()),
                     printer.resolution(), page_chart());
    return painter.end() ? ChartPrint::Printed : ChartPrint::NotFinished;
}

Result ChartWindow::print_to(QPrinter& printer) const {
    return chart_print_result(print_page(printer));
}

bool ChartWindow::write_file(const QString& path, ChartFileType type) const {
    // grab takes the whole view, including bars scrolled out of sight.
    if (type == ChartFileType::Png) return view_->grab().save(path, "PNG");
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // The margins come from chart_page_rect instead. A4 at 300 dpi is 2480 pixels wide, while 750
    // units plus 30 on each side need about 2531, so the chart is drawn slightly smaller.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(300);
    writer.setTitle(windowTitle());
    writer.setCreator(QStringLiteral("Tallowick"));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    paint_chart_page(painter, writer.pageLayout().fullRectPixels(writer.resolution()),
                     writer.resolution(), page_chart());
    return painter.end();
}

ChartFileWriter ChartWindow::writer() const {
    // Captures the window itself, so the writer must not be kept beyond the window's life.
    return [this](const QString& path, ChartFileType type) { return write_file(path, type); };
}

Result ChartWindow::save_to(const QString& path) const { return write_chart_file(path, writer()); }

void ChartWindow::print_clicked() {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(chart_print_dialog_title(windowTitle()));
    // Cancelling returns before the printer is painted on.
    if (dialog.exec() != QDialog::Accepted) return;
    (void)print_chart([&] { return print_page(printer); });  // a failure was shown
}

void ChartWindow::save_clicked() {
    // Goes in as the preselected filter and comes back as the user's choice, which chart_save_path
    // needs when the typed name has no known suffix.
    QString filter = kChartPngFilter;
    const QString start = chart_save_start(
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation), windowTitle());
    const QString chosen = QFileDialog::getSaveFileName(this, kChartSaveDialogTitle, start,
                                                        chart_save_filters(), &filter);
    if (chosen.isEmpty()) return;
    (void)save_chart(chart_save_path(chosen, filter), writer());  // a failure was shown
}

}  // namespace tw

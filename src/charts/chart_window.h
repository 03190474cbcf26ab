#pragma once
// What the three chart windows share: the chart area (scrolling when many bars need room),
// the Qt Charts drawing of the core's chart data, printing through the print dialog and
// saving as PNG or PDF.
#include <QDialog>
#include <QString>

#include "charts/chart_data.h"
#include "charts/chart_file.h"
#include "store/result.h"

class QChart;
class QChartView;
class QDateEdit;
class QPainter;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace tw {

/// The drawings handed to Qt Charts; the caller owns the chart.
QChart* make_pie_chart(const PieChartData& data);
/// `width` and `height` are what the chart will have on screen or page; long labels turn when
/// bars are narrow, and the value axis keeps room above the bars for their values.
QChart* make_bar_chart(const BarChartData& data, bool three_d, int width, int height);
/// Units of the page the printed chart is drawn in (750 square).
inline constexpr int kPageUnits = 750;

/// Draws `chart` (taken over and deleted) onto a page of `page` device pixels at `dpi`, 750
/// units square where chart_page_rect places it.
void paint_chart_page(QPainter& painter, const QRectF& page, double dpi, QChart* chart);

class ChartWindow : public QDialog {
    Q_OBJECT
  public:
    QChartView* chart_view() const { return view_; }
    /// The chart onto the printer's first page, as the print button does after its dialog.
    Result print_to(QPrinter& printer) const;
    /// A picture of the chart: PNG (as the window shows it) or PDF (as it is printed), by the
    /// file's suffix.
    Result save_to(const QString& path) const;

  public slots:
    void print_clicked();
    void save_clicked();

  protected:
    ChartWindow(QWidget* parent, const QString& title, int width, int height);
    /// A new chart of the window's current data.
    virtual QChart* build_chart(int width, int height) const = 0;
    /// The chart's labels and values in words, for screen readers.
    virtual QString chart_summary() const = 0;
    /// The title a printed or saved chart carries (the window says it on screen).
    virtual QString print_title() const { return {}; }
    /// Shows a fresh chart; `bars` (bar count × series) widens it past the window when the
    /// bars would be thinner than a label needs, and the area scrolls.
    void show_chart(int bars = 0);
    void resizeEvent(QResizeEvent* event) override;
    /// Small buttons keep the top row within the window's width.
    static void fit_to_text(QPushButton* button);
    /// A date box with its calendar, dates shown as the lists show them.
    static QDateEdit* date_box(QWidget* parent, const QString& name);
    QPushButton* print_button() const { return print_; }
    QPushButton* save_button() const { return save_; }
    QScrollArea* chart_area() const { return area_; }

  private:
    QChart* page_chart() const;
    ChartPrint print_page(QPrinter& printer) const;
    bool write_file(const QString& path, ChartFileType type) const;
    ChartFileWriter writer() const;
    QChartView* view_ = nullptr;
    QScrollArea* area_ = nullptr;
    QPushButton* print_ = nullptr;
    QPushButton* save_ = nullptr;
    int bars_ = 0;

  protected:
    /// Set once the window has its first data: from then on a resize redraws the chart.
    bool built_ = false;
};

}  // namespace tw

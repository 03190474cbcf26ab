/*
 * Shows the pie chart window with its two date boxes, the two query buttons and the ratio box.
 * Each action goes through run to a function of pie_chart.h that works on form_ and store_.
 * copy_out brings the chosen dates into form_, and copy_in shows the dates, tick, label and chart
 * that form_ holds afterwards.
 */
#include "charts/pie_chart_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/controls.h"

namespace tw {

PieChartWindow::PieChartWindow(QWidget* parent, QDate today)
    : ChartWindow(parent, kPieWindowTitle, 500, 457) {
    from_ = date_box(this, QStringLiteral("from"));
    to_ = date_box(this, QStringLiteral("to"));
    auto* by_date = ui::push_button(this, QStringLiteral("查询"), QStringLiteral("query"));
    fit_to_text(by_date);
    auto* all = ui::push_button(this, QStringLiteral("所有收支图表"), QStringLiteral("all"));
    ratio_ = new QCheckBox(kRatioBoxText, this);
    ratio_->setObjectName(QStringLiteral("ratio"));
    ratio_->setAccessibleName(kRatioBoxText);
    query_label_ = ui::live_label(QStringLiteral("query_label"), this);

    auto* dates = new QHBoxLayout;
    dates->addWidget(ui::caption(QStringLiteral("从："), from_, this));
    dates->addWidget(from_);
    dates->addWidget(ui::caption(QStringLiteral("到"), to_, this));
    dates->addWidget(to_);
    dates->addWidget(by_date);
    dates->addWidget(all);
    dates->addStretch();
    auto* options = new QHBoxLayout;
    options->addWidget(ratio_);
    options->addSpacing(12);
    options->addWidget(query_label_);
    options->addStretch();
    options->addWidget(print_button());
    options->addWidget(save_button());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->setSpacing(4);
    layout->addLayout(dates);
    layout->addLayout(options);
    layout->addWidget(chart_area(), 1);

    // The two buttons differ in the query kind they set; both leave the ratio mode as it is.
    connect(by_date, &QPushButton::clicked, this,
            [this] { run([&] { return query_pie_by_date(form_, store_); }); });
    connect(all, &QPushButton::clicked, this,
            [this] { run([&] { return query_pie_all(form_, store_); }); });
    // The new tick is passed as an argument and not written to form_ here, because refresh_with
    // needs the old value there to restore it after a failure.
    connect(ratio_, &QCheckBox::clicked, this,
            [this](bool checked) { run([&] { return set_pie_ratio(form_, store_, checked); }); });

    built_ = true;
    load([&] { return load_pie_chart(form_, store_, today); });
}

void PieChartWindow::copy_out() {
    // Takes over the dates alone. The ratio tick is left out, since its click handler passes it
    // on.
    form_.from = from_->date();
    form_.to = to_->date();
}

void PieChartWindow::copy_in() {
    // After an all-time query these are the dates the entries cover, so the boxes can change
    // without the user touching them.
    from_->setDate(form_.from);
    to_->setDate(form_.to);
    // setChecked does not emit clicked, so showing the form's value starts no further query.
    ratio_->setChecked(form_.ratio);
    ui::set_live_text(query_label_, form_.query_label);
    show_chart();
}

// The pie is made without regard to the offered size, unlike the bar chart, whose layout depends
// on it.
QChart* PieChartWindow::build_chart(int, int) const { return make_pie_chart(form_.chart); }

QString PieChartWindow::chart_summary() const { return form_.chart.summary(); }

}  // namespace tw

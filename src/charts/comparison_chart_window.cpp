/*
 * Shows a comparison chart of income against expense for one PeriodKind, with boxes for the
 * period, the scale and a 3D look. form_ holds the state: choosing a period or a scale passes
 * through run to a function that updates it. copy_in then writes form_ back to the controls and
 * asks for the chart, which build_chart makes from the same form_.
 */
#include "charts/comparison_chart_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/controls.h"

namespace tw {

// The controls and their connections are made before the load, since copy_in writes to them.
ComparisonChartWindow::ComparisonChartWindow(PeriodKind kind, QWidget* parent, QDate today)
    : ChartWindow(parent, period_kind_text(kind) + QStringLiteral("收支对比图"), 752, 487) {
    period_ = ui::combo_box(this, QStringLiteral("查看"), QStringLiteral("period"));
    three_d_ = new QCheckBox(QStringLiteral("三维图表"), this);
    three_d_->setObjectName(QStringLiteral("three_d"));
    three_d_->setAccessibleName(QStringLiteral("三维图表"));
    scale_ = ui::combo_box(this, QStringLiteral("刻度"), QStringLiteral("scale"));
    scale_->addItems(kScaleItems);

    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(ui::caption(QStringLiteral("查看："), period_, this));
    top->addWidget(period_);
    top->addWidget(new QLabel(QStringLiteral("年"), this));
    top->addSpacing(12);
    top->addWidget(three_d_);
    top->addStretch();
    top->addWidget(ui::caption(QStringLiteral("刻度："), scale_, this));
    top->addWidget(scale_);
    top->addWidget(print_button());
    top->addWidget(save_button());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(chart_area(), 1);

    connect(period_, &QComboBox::activated, this,
            [this](int index) { run([&] { return choose_period(form_, store_, index); }); });
    // The 3D look needs no new figures, so the handler skips the store and redraws from the data
    // already in form_.
    connect(three_d_, &QCheckBox::clicked, this, [this](bool checked) {
        form_.three_d = checked;
        copy_in();
    });
    connect(scale_, &QComboBox::activated, this, [this](int index) {
        run([&] {
            // The settings key depends on the kind, so month, quarter and year charts each
            // remember their own scale.
            return choose_chart_scale(form_.chart, form_.scale_index, period_scale_key(form_.kind),
                                      index);
        });
    });

    built_ = true;
    load([&] { return load_comparison_chart(form_, store_, kind, today); });
}

void ComparisonChartWindow::copy_in() {
    // value() gives an empty text when period_index lies outside the list, where operator[] would
    // not be allowed.
    ui::set_items(period_, form_.period_items, form_.period_items.value(form_.period_index));
    three_d_->setChecked(form_.three_d);
    scale_->setCurrentIndex(form_.scale_index);
    // Passes the number of single bars: twelve months with two series make 24, four quarters make
    // 8.
    show_chart(form_.chart.bar_count() * int(form_.chart.series.size()));
}

QChart* ComparisonChartWindow::build_chart(int width, int height) const {
    return make_bar_chart(form_.chart, form_.three_d, width, height);
}

QString ComparisonChartWindow::chart_summary() const { return form_.chart.summary(); }

}  // namespace tw

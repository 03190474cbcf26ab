/*
 * Builds a modal chart window for one kind of entry and ties its controls to the category form.
 * Each control hands run() a lambda that works on form_ and store_, and the first chart comes
 * through load() once all widgets exist. form_ holds the state between them: copy_out takes the
 * two dates from the widgets into it, copy_in writes it back to the widgets and redraws, and
 * build_chart and chart_summary take their data from it.
 */
#include "charts/category_chart_window.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/controls.h"

namespace tw {

CategoryChartWindow::CategoryChartWindow(const QString& kind, QWidget* parent, QDate today)
    : ChartWindow(parent, kind + QStringLiteral("项目图表"), 752, 487) {
    from_ = date_box(this, QStringLiteral("from"));
    to_ = date_box(this, QStringLiteral("to"));
    auto* by_date = ui::push_button(this, QStringLiteral("查询"), QStringLiteral("query"));
    fit_to_text(by_date);
    // Made without a caption because copy_in sets it from the form; fit_to_text here would fix the
    // width to an empty text.
    all_ = ui::push_button(this, QString(), QStringLiteral("all"));
    query_label_ = ui::live_label(QStringLiteral("query_label"), this);
    scale_ = ui::combo_box(this, QStringLiteral("刻度"), QStringLiteral("scale"));
    scale_->addItems(kScaleItems);
    scale_->setToolTip(QStringLiteral("刻度"));  // no room for a caption beside the dates

    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    top->addWidget(ui::caption(QStringLiteral("从："), from_, this));
    top->addWidget(from_);
    top->addWidget(ui::caption(QStringLiteral("到"), to_, this));
    top->addWidget(to_);
    top->addWidget(by_date);
    top->addWidget(all_);
    top->addWidget(query_label_);
    top->addStretch();
    top->addWidget(scale_);
    top->addWidget(print_button());
    top->addWidget(save_button());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 0);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(chart_area(), 1);

    connect(by_date, &QPushButton::clicked, this,
            [this] { run([&] { return query_categories_by_date(form_, store_); }); });
    connect(all_, &QPushButton::clicked, this,
            [this] { run([&] { return query_all_categories(form_, store_); }); });
    // activated fires for a user's choice only, so the setCurrentIndex in copy_in does not start
    // another run.
    connect(scale_, &QComboBox::activated, this, [this](int index) {
        run([&] {
            return choose_chart_scale(form_.chart, form_.scale_index,
                                      QChar::fromLatin1(kCategoryScaleKey), index);
        });
    });

    // resizeEvent leaves the chart alone until this is set.
    built_ = true;
    load([&] { return load_category_chart(form_, store_, kind, today); });
}

void CategoryChartWindow::copy_out() {
    form_.from = from_->date();
    form_.to = to_->date();
}

void CategoryChartWindow::copy_in() {
    all_->setText(form_.all_button_text());
    from_->setDate(form_.from);
    to_->setDate(form_.to);
    ui::set_live_text(query_label_, form_.query_label);
    scale_->setCurrentIndex(form_.scale_index);
    // One bar per category, so the bar count needs no multiplying by series.
    show_chart(form_.chart.bar_count());
}

QChart* CategoryChartWindow::build_chart(int width, int height) const {
    return make_bar_chart(form_.chart, false, width, height);
}

QString CategoryChartWindow::chart_summary() const { return form_.chart.summary(); }

}  // namespace tw

#include "overview/overview_pane.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "books/ledger_refresh.h"
#include "charts/chart_window.h"
#include "charts/comparison_chart_window.h"
#include "gifts/gift_balance_window.h"
#include "ledger/budget_window.h"
#include "payment/payment_account_window.h"
#include "pending/pending_window.h"
#include "store/clock.h"
#include "ui/controls.h"

namespace tw {
namespace {

constexpr int kChartHeight = 250;

// A line reads as text, not as a button, and shows where the focus is.
const QString kLineStyle = QStringLiteral(
    "QPushButton{border:none;background:transparent;text-align:left;padding:3px 6px;%1}"
    "QPushButton:hover{text-decoration:underline}"
    "QPushButton:focus{background:palette(highlight);color:palette(highlighted-text)}");

}  // namespace

OverviewPane::OverviewPane(QWidget* parent) : QWidget(parent), today_(clock_today()) {
    setObjectName(QStringLiteral("overview"));
    setAccessibleName(QStringLiteral("概览"));
    auto* refresh =
        ui::push_button(this, QStringLiteral("刷新"), QStringLiteral("overview_refresh"));
    at_login_ = ui::check_box(this, QStringLiteral("登录后显示概览"), QStringLiteral("at_login"));
    at_login_->setChecked(overview_at_login());
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(at_login_);
    top->addWidget(refresh);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addLayout(top);
    layout->addWidget(scroll_, 1);

    connect(refresh, &QPushButton::clicked, this, [this] {
        today_ = clock_today();
        reload();
    });
    connect(at_login_, &QCheckBox::clicked, this, [this](bool on) {
        if (!set_overview_at_login(on)) at_login_->setChecked(!on);  // the failure was shown
    });
}

void OverviewPane::reload() {
    OverviewFigures figures;
    // A failure was shown; what was read before it shows.
    (void)load_overview(store_, today_, figures);
    figures_ = std::move(figures);
    show_figures();
}

void OverviewPane::show_figures() {
    items_ = figures_.items();
    buttons_.clear();
    chart_ = nullptr;
    // The board is made again, as the number of lines follows the book; the old one goes
    // later, as the line that was pressed may be the one whose signal runs this.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    auto* board = new QWidget;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    auto* columns = new QHBoxLayout(board);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    std::vector<std::pair<QString, QGroupBox*>> groups;
    auto group_of = [&](const QString& title) {
        for (const auto& [name, box] : groups)
            if (name == title) return box;
        auto* box = new QGroupBox(title, board);
        auto* lines = new QVBoxLayout(box);
        lines->setSpacing(0);
        lines->setContentsMargins(4, 2, 4, 4);
        groups.emplace_back(title, box);
        // The month, its budget and its chart on the left; what is kept and owed on the right.
        const bool on_left = groups.size() == 1 || title == QStringLiteral("预算") ||
                             title.startsWith(QStringLiteral("近"));
        (on_left ? left : right)->addWidget(box);
        return box;
    };
    for (size_t i = 0; i < items_.size(); ++i) {
        const OverviewItem& item = items_[i];
        QGroupBox* box = group_of(item.group);
        const bool chart = item.target == OverviewTarget::MonthChart;
        auto* line = ui::push_button(box, chart ? item.caption : item.text(),
                                     QStringLiteral("overview_item_%1").arg(i));
        // What a screen reader says: the caption and the value, also where the line shows less.
        line->setAccessibleName(item.text());
        line->setToolTip(item.text());
        line->setStyleSheet(
            kLineStyle.arg(item.warning ? QStringLiteral("color:#c0392b;") : QString()));
        // A long line is cut at the column's edge rather than widen the page.
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        connect(line, &QPushButton::clicked, this, [this, i] { open_item(int(i)); });
        box->layout()->addWidget(line);
        buttons_.push_back(line);
        if (chart) {
            chart_ = new QChartView(
                make_bar_chart(figures_.months, false, width() / 2, kChartHeight), box);
            chart_->installEventFilter(this);
            chart_->setRenderHint(QPainter::Antialiasing);
            chart_->setMinimumHeight(kChartHeight);
            chart_->setAccessibleName(item.caption);
            chart_->setAccessibleDescription(item.value);
            box->layout()->addWidget(chart_);
        }
    }
    left->addStretch(1);
    right->addStretch(1);
    scroll_->setWidget(board);
}

// The bars' labels are laid out for the chart's size: a new size, a chart drawn for it.
bool OverviewPane::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chart_ && event->type() == QEvent::Resize) {
        QChart* old = chart_->chart();
        chart_->setChart(make_bar_chart(figures_.months, false, chart_->width(), chart_->height()));
        delete old;
    }
    return QWidget::eventFilter(watched, event);
}

void OverviewPane::open_item(int index) {
    if (index < 0 || size_t(index) >= items_.size()) return;
    const OverviewItem item = items_[size_t(index)];
    switch (item.target) {
        case OverviewTarget::Ledger:
            apply_ledger_opening(item.ledger);
            emit ledger_requested();
            return;
        case OverviewTarget::Budgets:
            BudgetWindow(this, today_).exec();
            break;
        case OverviewTarget::Accounts:
            PaymentAccountWindow(this).exec();
            refresh_ledger_list();
            break;
        case OverviewTarget::Pending: {
            PendingWindow pending(this);
            pending.set_today(today_);
            pending.show_due(item.pending_id);
            pending.exec();
            break;
        }
        case OverviewTarget::GiftsOwed: {
            GiftBalanceWindow balance(this, today_);
            for (int t = 0; t < balance.tabs()->count(); ++t)
                if (balance.tabs()->widget(t)->isAncestorOf(balance.owed_list()))
                    balance.tabs()->setCurrentIndex(t);
            balance.exec();
            break;
        }
        case OverviewTarget::MonthChart:
            ComparisonChartWindow(PeriodKind::Month, this, today_).exec();
            break;
    }
    reload();
    if (size_t(index) < buttons_.size()) buttons_[size_t(index)]->setFocus();
}

}  // namespace tw

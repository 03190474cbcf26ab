#include "overview/overview_pane.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QGridLayout>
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

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    board_ = new QWidget;
    grid_ = new QGridLayout(board_);
    scroll->setWidget(board_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addLayout(top);
    layout->addWidget(scroll, 1);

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
    // The board is made again: the number of lines follows the book. Later, as the line that
    // was pressed may be the one whose signal runs this.
    while (QLayoutItem* item = grid_->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    chart_ = nullptr;
    std::vector<std::pair<QString, QGroupBox*>> groups;
    auto group_of = [&](const QString& title) {
        for (const auto& [name, box] : groups)
            if (name == title) return box;
        auto* box = new QGroupBox(title, board_);
        auto* lines = new QVBoxLayout(box);
        lines->setSpacing(0);
        lines->setContentsMargins(4, 2, 4, 4);
        groups.emplace_back(title, box);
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
        line->setFlat(true);
        line->setStyleSheet(item.warning ? QStringLiteral("text-align:left;color:#c0392b")
                                         : QStringLiteral("text-align:left"));
        connect(line, &QPushButton::clicked, this, [this, i] { open_item(int(i)); });
        box->layout()->addWidget(line);
        buttons_.push_back(line);
        if (chart) {
            chart_ =
                new QChartView(make_bar_chart(figures_.months, false, width(), kChartHeight), box);
            chart_->setRenderHint(QPainter::Antialiasing);
            chart_->setMinimumHeight(kChartHeight);
            chart_->setAccessibleName(item.caption);
            chart_->setAccessibleDescription(item.value);
            box->layout()->addWidget(chart_);
        }
    }
    // Two columns: the month and the budget on the left, the rest on the right, the chart
    // across both.
    int left = 0, right = 0;
    for (const auto& [title, box] : groups) {
        const bool wide = box->findChild<QChartView*>() != nullptr;
        const bool on_left = title.startsWith(QStringLiteral("本月")) ||
                             title == QStringLiteral("预算") || title == QStringLiteral("帐户余额");
        if (wide) {
            grid_->addWidget(box, std::max(left, right), 0, 1, 2);
        } else if (on_left) {
            grid_->addWidget(box, left++, 0);
        } else {
            grid_->addWidget(box, right++, 1);
        }
    }
    grid_->setColumnStretch(0, 1);
    grid_->setColumnStretch(1, 1);
    grid_->setRowStretch(std::max(left, right) + 1, 1);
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

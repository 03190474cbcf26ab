/*
 * Keeps a table's columns as wide as their contents and gives the last shown one the room left
 * over. A fitter object attached to the view measures the columns, listens to the model for
 * changes and to the viewport for new sizes. Model changes lead to a full, postponed fit; a resize
 * only adjusts the last column from a remembered content width. Columns resized by hand are
 * remembered by model column and left alone.
 */
#include "ui/list_columns.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <algorithm>

namespace tw::ui {
namespace {

class ColumnFitter : public QObject {
  public:
    explicit ColumnFitter(QTableView* view) : QObject(view), view_(view) {
        QHeaderView* header = view->horizontalHeader();
        // Qt's own stretching would hold the last column to the viewport's width; stretch_last may
        // make it wider, which brings up the scroll bar.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::Interactive);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->viewport()->installEventFilter(this);
        // The signal comes for the fitter's own changes too. Only those made while fitting_ is
        // false count as made by hand.
        connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int) {
            if (!fitting_) by_hand_.insert(column);
        });
        // Fitted once the event loop runs again: rows come one at a time while a list fills,
        // and a list widget's model resets itself while the view is being destroyed.
        if (QAbstractItemModel* model = view->model()) {
            connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::fit_soon);
            connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFitter::fit_soon);
            connect(model, &QAbstractItemModel::rowsInserted, this, &ColumnFitter::fit_soon);
            connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFitter::fit_soon);
        }
        fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) stretch_last();
        return QObject::eventFilter(watched, event);
    }

    void fit() {
        pending_ = false;
        const int last = last_shown();
        fitting_ = true;
        for (int c = 0; c < view_->horizontalHeader()->count(); ++c)
            if (c != last && !view_->isColumnHidden(c) && !by_hand_.contains(c))
                view_->setColumnWidth(c, content_width(view_, c));
        fitting_ = false;
        // Remembered so that a resize need not measure the rows again.
        if (last >= 0) last_content_ = content_width(view_, last);
        stretch_last();
    }

    void fit_soon() {
        if (pending_) return;
        pending_ = true;
        // A burst of signals, say 500 inserted rows, queues one fit, because pending_ stays set
        // until it runs. With `this` as context, the call is dropped if the fitter is destroyed
        // first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                pending_ = false;
                fit();
            },
            Qt::QueuedConnection);
    }

  private:
    // In the order shown: a list may show its columns in another order than its model's.
    int last_shown() const {
        const QHeaderView* header = view_->horizontalHeader();
        for (int v = header->count() - 1; v >= 0; --v) {
            const int c = header->logicalIndex(v);
            if (!view_->isColumnHidden(c)) return c;
        }
        return -1;
    }

    // The last column is as wide as its contents, or as the room the others leave.
    void stretch_last() {
        const int last = last_shown();
        if (last < 0 || by_hand_.contains(last)) return;
        int used = 0;
        for (int c = 0; c < view_->horizontalHeader()->count(); ++c)
            if (c != last && !view_->isColumnHidden(c)) used += view_->columnWidth(c);
        fitting_ = true;
        // With a viewport of 800, others using 650 and contents of 120, the column gets 150. If
        // the others use 720, it keeps 120 and the list scrolls.
        view_->setColumnWidth(last, std::max(last_content_, view_->viewport()->width() - used));
        fitting_ = false;
    }

    QTableView* view_;
    QSet<int> by_hand_;
    int last_content_ = 0;
    bool fitting_ = false;
    bool pending_ = false;
};

}  // namespace

int content_width(const QTableView* view, int column) {
    const QAbstractItemModel* model = view->model();
    int width = view->horizontalHeader()->sectionSizeHint(column);
    if (!model) return width;
    // rowAt gives -1 when no row is at the top, as in an empty list; sampling then starts at row
    // 0. Scrolled to row 250 of 300, it covers rows 250 to 299.
    const int first = std::max(0, view->rowAt(0));
    const int end = std::min(model->rowCount(view->rootIndex()), first + kColumnSampleRows);
    const int grid = view->showGrid() ? 1 : 0;
    for (int r = first; r < end; ++r) {
        if (view->isRowHidden(r)) continue;
        const QModelIndex index = model->index(r, column, view->rootIndex());
        width = std::max(width, view->sizeHintForIndex(index).width() + grid);
    }
    return width;
}

// The view is the fitter's parent and deletes it.
void fit_columns(QTableView* view) { new ColumnFitter(view); }

}  // namespace tw::ui

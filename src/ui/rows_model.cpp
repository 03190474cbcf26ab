/*
 * Serves a table from two callbacks without storing any cell text. refill takes the titles and the
 * row count inside a model reset, and rowCount repeats that count until the next refill, whatever
 * the list does meanwhile. Before the first refill there are no rows and no columns.
 */
#include "ui/rows_model.h"

namespace tw::ui {

RowsModel::RowsModel(QObject* parent, std::function<int()> count,
                     std::function<QString(int, int)> cell)
    : QAbstractTableModel(parent), count_(std::move(count)), cell_(std::move(cell)) {}

void RowsModel::set_alignments(std::vector<Qt::Alignment> alignments) {
    alignments_ = std::move(alignments);
}

void RowsModel::refill(const QStringList& titles) {
    beginResetModel();
    titles_ = titles;
    // The count is taken here: the view must see the list's length change only with a reset.
    rows_ = count_();
    endResetModel();
}

// A valid parent is a cell, and cells of a table have no children.
int RowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int RowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(titles_.size());
}

QVariant RowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_) return {};
    if (role == Qt::DisplayRole) return cell_(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const auto column = size_t(index.column());
        // The vector may be shorter than the row of titles; columns past its end fall back to the
        // left.
        const Qt::Alignment h = column < alignments_.size() ? alignments_[column] : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    return {};
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < titles_.size())
        return titles_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace tw::ui

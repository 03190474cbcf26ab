/*
 * Presents a list reached only through callbacks as a Qt table model. The setters just store their
 * callbacks and columns without notifying the view; refill() then takes titles and row count and
 * resets the view. Between refills rows_ is the fixed bound for reads and edits, whatever the
 * list's length has become. Edits go out through a callback, and dataChanged makes the view ask
 * for the cell again.
 */
#include "ui/rows_model.h"

namespace tw::ui {

RowsModel::RowsModel(QObject* parent, std::function<int()> count,
                     std::function<QString(int, int)> cell)
    : QAbstractTableModel(parent), count_(std::move(count)), cell_(std::move(cell)) {}

void RowsModel::set_alignments(std::vector<Qt::Alignment> alignments) {
    alignments_ = std::move(alignments);
}

void RowsModel::set_editable(std::vector<int> columns,
                             std::function<void(int, int, const QString&)> set_cell) {
    editable_ = std::move(columns);
    set_cell_ = std::move(set_cell);
}

void RowsModel::set_checkable(int column, std::function<bool(int)> checked,
                              std::function<void(int, bool)> set_checked) {
    checkable_ = column;
    checked_ = std::move(checked);
    set_checked_ = std::move(set_checked);
}

void RowsModel::cells_changed() {
    // Without rows or titles there is no corner cell to name. With 20 rows and 3 titles the range
    // runs from (0, 0) to (19, 2).
    if (rows_ > 0 && !titles_.isEmpty())
        emit dataChanged(index(0, 0), index(rows_ - 1, int(titles_.size()) - 1));
}

void RowsModel::set_role_data(std::function<QVariant(int, int, int)> role_data) {
    role_data_ = std::move(role_data);
}

void RowsModel::refill(const QStringList& titles) {
    beginResetModel();
    titles_ = titles;
    // The count is taken here: the view must see the list's length change only with a reset.
    rows_ = count_();
    endResetModel();
}

// Cells have no children, so a valid parent has no rows.
int RowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int RowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(titles_.size());
}

QVariant RowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return cell_(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        const auto column = size_t(index.column());
        // The list may be shorter than the columns: with two entries, column 3 is left-aligned.
        // Entries need only the horizontal part, as vertical centring is added.
        const Qt::Alignment h = column < alignments_.size() ? alignments_[column] : Qt::AlignLeft;
        return QVariant::fromValue(h | Qt::AlignVCenter);
    }
    // checkable_ is -1 until set_checkable, which matches no valid index, so checked_ is not
    // called before it is set.
    if (role == Qt::CheckStateRole && index.column() == checkable_)
        return int(checked_(index.row()) ? Qt::Checked : Qt::Unchecked);
    return role_data_ ? role_data_(index.row(), index.column(), role) : QVariant();
}

Qt::ItemFlags RowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && std::ranges::find(editable_, index.column()) != editable_.end())
        f |= Qt::ItemIsEditable;
    if (index.isValid() && index.column() == checkable_) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool RowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role == Qt::CheckStateRole && index.isValid() && index.column() == checkable_ &&
        index.row() < rows_) {
        // The list is changed before the signal, so a view that reads the cell in response gets
        // the new state.
        set_checked_(index.row(), value.toInt() == Qt::Checked);
        emit dataChanged(index, index);
        return true;
    }
    // The flag is added only for columns given to set_editable, which also stores set_cell_.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable) || index.row() >= rows_)
        return false;
    set_cell_(index.row(), index.column(), value.toString());
    emit dataChanged(index, index);
    return true;
}

// Row headers and other roles keep Qt's defaults, such as row numbers from 1.
QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < titles_.size())
        return titles_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace tw::ui

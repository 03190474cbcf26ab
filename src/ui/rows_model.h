#pragma once
// The table model of a report list over a core list: it asks the list for the cells of the
// rows on screen only, so a list of any length costs what a screen shows.
#include <QAbstractTableModel>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

namespace tw::ui {

class RowsModel : public QAbstractTableModel {
  public:
    /// `count`: the rows of the list now; `cell`: the text of a cell of it.
    RowsModel(QObject* parent, std::function<int()> count,
              std::function<QString(int row, int column)> cell);

    /// The alignment of each column's cells (left where none is given).
    void set_alignments(std::vector<Qt::Alignment> alignments);
    /// Cells of `columns` can be edited in place; a text typed there goes to `set_cell`.
    void set_editable(std::vector<int> columns,
                      std::function<void(int row, int column, const QString& text)> set_cell);
    /// Cells of `column` carry a tick box: `checked` tells its state, a click or Space on it
    /// goes to `set_checked`.
    void set_checkable(int column, std::function<bool(int row)> checked,
                       std::function<void(int row, bool on)> set_checked);
    /// After cells changed in place (the rows are the same): the view reads them again.
    void cells_changed();
    /// Roles beyond the text and alignment (a colour, a value a delegate draws): `role_data`
    /// gives them, an invalid QVariant where a cell has none.
    void set_role_data(std::function<QVariant(int row, int column, int role)> role_data);
    /// After the list changed: the new titles, and the view reads the rows again.
    void refill(const QStringList& titles);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  private:
    std::function<int()> count_;
    std::function<QString(int, int)> cell_;
    std::vector<Qt::Alignment> alignments_;
    std::vector<int> editable_;
    std::function<void(int, int, const QString&)> set_cell_;
    std::function<QVariant(int, int, int)> role_data_;
    int checkable_ = -1;
    std::function<bool(int)> checked_;
    std::function<void(int, bool)> set_checked_;
    QStringList titles_;
    int rows_ = 0;
};

}  // namespace tw::ui

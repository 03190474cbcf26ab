#pragma once
// The table model of a report list over a core list: it asks the list for the cells of the
// rows on screen only, so a list of any length costs what a screen shows.
#include <QAbstractTableModel>
#include <QStringList>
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
    /// After the list changed: the new titles, and the view reads the rows again.
    void refill(const QStringList& titles);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::function<int()> count_;
    std::function<QString(int, int)> cell_;
    std::vector<Qt::Alignment> alignments_;
    QStringList titles_;
    int rows_ = 0;
};

}  // namespace tw::ui

#pragma once
// The ledger list on screen: a table model over LedgerList (texts and colours made for the
// painted rows only) and the table view with 22-pixel rows and the hidden id column.
#include <QAbstractTableModel>
#include <QDate>
#include <QTableView>

#include "ledger/ledger_list.h"
#include "store/result.h"

namespace tw {

class RecordStore;

class LedgerTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit LedgerTableModel(QObject* parent = nullptr);

    const LedgerList& list() const { return list_; }
    /// The whole refresh of the list state; the view keeps its rows when the store fails.
    Result refresh(RecordStore& store, QDate today);
    Result show_category(RecordStore& store, const QString& category, QDate today);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    LedgerList list_;
    QStringList titles_;
};

class LedgerTableView : public QTableView {
    Q_OBJECT
  public:
    explicit LedgerTableView(QWidget* parent = nullptr);
    /// The rows of the selection in list order.
    std::vector<int> selected_list_rows() const;
};

}  // namespace tw

#pragma once
// The pending window's list: which items (query mode, settled filter, shared sort state),
// their source, the rows with their cell texts read a page at a time, and the totals line.
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include "books/app_state.h"
#include "store/paged_rows.h"
#include "store/result.h"

namespace tw {

class RecordStore;

/// Due: the open items that remind on a day before a week from today (overdue ones included).
enum class PendingQuery {
    All,
    Receivable,
    Payable,
    RecentDays,
    DateRange,
    SplitCode,
    Category,
    Due
};
/// How many days ahead the due query looks, today included.
inline constexpr int kPendingDueDays = 7;

enum PendingColumn : int {
    kPendingRegistered = 0,
    kPendingSettled = 1,
    kPendingReminder = 2,
    kPendingCategory = 3,
    kPendingInvoice = 4,
    kPendingReceivable = 5,
    kPendingPayable = 6,
    kPendingStatus = 7,
    kPendingNote = 8,
    kPendingId = 9,
    kPendingColumnCount = 10
};

/// What the query controls hold when a refresh runs.
struct PendingQueryState {
    PendingQuery mode = PendingQuery::All;
    bool show_settled = false;  // "已结算"
    double days = 1;            // the days box, read when it was used
    QString days_text = QStringLiteral("1");
    QDate from, to;      // the top bar's date boxes
    QString split_code;  // the split-code box
    QString category;    // "分类搜索"
};

/// "<pending table> where …" for the query state, without an order.
SqlCondition pending_source(const PendingQueryState& query, QDate today);
/// The order clause of a sort column (0 to 8) and direction; empty for other columns.
QString pending_order_clause(int sort_column, bool ascending);
/// The ten column titles, the sorted one (0 to 8) followed by " ↑" or " ↓".
QStringList pending_column_titles(int sort_column, bool ascending);
/// The text that opens the totals line ("所有", "7天内的帐目", …).
QString pending_query_description(const PendingQueryState& query);

/// The index the list's default order and its totals are read from; repeatable.
Result step_pending_sort_indexes();

/// The listed items with their totals.
class PendingList {
  public:
    /// Lists the ids of `source` in `order` and sums its items on `store`; the rows are read
    /// by id when shown. The list is emptied when a query fails.
    Result fill(RecordStore& store, const SqlCondition& source, const QString& order,
                const QString& description);
    void clear();

    int row_count() const { return int(rows_.size()); }
    QString cell_text(int row, int column) const;
    qint64 id(int row) const { return rows_.id(size_t(row)); }
    bool settled(int row) const { return rows_[size_t(row)].settled; }
    /// Whether the row is the current book's own (not one of a book it only views).
    bool own(int row) const { return rows_[size_t(row)].own; }
    QString note(int row) const { return rows_[size_t(row)].note; }
    QString status_text(int row) const;
    bool receivable(int row) const { return rows_[size_t(row)].receivable; }
    double amount(int row) const;
    /// The day it reminds on; invalid when it does not remind (or is settled).
    QDate reminder(int row) const;

    /// description + "-总应收：" + … + "元，总应付：" + … + "元"
    QString totals_text() const { return totals_text_; }
    double receivable_sum() const;
    double payable_sum() const;

  private:
    struct Row {
        qint64 id = 0;
        qint64 amount = 0;  // in 1/10000 yuan, so the totals are exact
        qint32 registered = 0, settled_on = 0, reminder = 0;  // Julian days; 0: no date
        QString category, invoice, note;
        bool receivable = false;
        bool settled = false;
        bool reminds = false;
        bool own = false;
    };
    static Row read_row(const RecordSet& rs);
    QString day_text(qint32 day) const;
    PagedRows<Row> rows_;
    // Items share few days: each day's text is made once.
    mutable QHash<qint32, QString> day_texts_;
    qint64 receivable_ = 0;
    qint64 payable_ = 0;
    QString totals_text_;
};

}  // namespace tw

#pragma once
// The recycle bin (回收站): a deletion keeps what it removed — every row as stored and the
// account balances it moved — so 还原 can put it all back in one transaction. The same
// snapshots carry the ledger's undo and redo.
#include <QDateTime>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <initializer_list>
#include <vector>

#include "store/clock.h"
#include "store/paged_rows.h"
#include "store/result.h"

namespace tw {

class RecordStore;

/// Rows of one table exactly as stored (Query::stored_value), every column.
struct StoredRows {
    QString table;
    QStringList columns;
    std::vector<QVariantList> rows;
    bool empty() const { return rows.empty(); }
};

/// A cell of row `row` (null when the column is not there), and a money cell's value.
QVariant stored_cell(const StoredRows& t, size_t row, QLatin1StringView column);
double stored_money(const StoredRows& t, size_t row, QLatin1StringView column);
/// The text cells named, joined by blanks, money cells as amounts, for a bin row's summary.
QString stored_summary(const StoredRows& t, size_t row,
                       std::initializer_list<QLatin1StringView> columns,
                       std::initializer_list<QLatin1StringView> money = {});

/// A change a write made to an account's balance.
struct BalanceChange {
    qint64 account = 0;
    QString name;  // for the message when the account is gone
    double delta = 0;
};

/// What one deletion removed, or what one change of entries wrote.
struct RemovedRows {
    std::vector<StoredRows> tables;
    std::vector<BalanceChange> balances;
    bool empty() const;
};

inline const QString kBinEntry = QStringLiteral("条目");
inline const QString kBinPending = QStringLiteral("预结算");
inline const QString kBinGift = QStringLiteral("礼金");
inline const QString kBinContact = QStringLiteral("联系人");
inline const QString kBinDiary = QStringLiteral("日记");
inline const QString kBinAccount = QStringLiteral("支付帐户");
inline const QString kBinImport = QStringLiteral("帐单导入");
/// Bin rows older than this many days go at login.
inline constexpr int kBinDays = 30;

/// Adds to `out` the rows of `table` matching `where` (SQL after "where", with `params`).
Result capture_rows(RecordStore& store, const QString& table, const QString& where,
                    const QVariantList& params, RemovedRows& out);
/// The same for the rows with these ids.
Result capture_rows_by_id(RecordStore& store, const QString& table, const std::vector<qint64>& ids,
                          RemovedRows& out);

/// The rows a bin row holds (its `rows` column), and the text that holds them.
Result decode_bin_rows(const QString& json, RemovedRows& out);
QString encode_bin_rows(const RemovedRows& removed);

/// Writes the bin row of a deletion, inside the deletion's own transaction; sets `bin_id`
/// when given. `deleted` is now unless a test gives another time.
Result move_to_bin(RecordStore& store, const QString& book, const QString& kind,
                   const QString& summary, const RemovedRows& removed, qint64* bin_id = nullptr,
                   const QDateTime& deleted = clock_now());

/// Inside a transaction: what an update of the live rows does to the rows the book's bin
/// holds, so a restore brings them back as they would be now (a renamed category). Every
/// held row of `table` whose `match` columns hold the given texts (any case, as the columns
/// compare) takes the `set` values.
using ColumnValues = std::vector<std::pair<QLatin1StringView, QVariant>>;
Result update_bin_rows(RecordStore& store, const QString& book, QLatin1StringView table,
                       const ColumnValues& match, const ColumnValues& set);

/// Why a snapshot cannot be put back; empty when it can.
struct RestoreRefusal {
    QString text;
    bool refused() const { return !text.isEmpty(); }
};

/// Inside a transaction: replaces the rows `now` (which must still be as stored there) with
/// `wanted` (whose ids must be free unless `now` holds them), then moves every balance of
/// `balances` by `sign` × its delta (each account must still exist). A refusal fails the
/// write and says why in `refusal`; nothing is shown.
Result swap_rows(RecordStore& store, const QString& book, const RemovedRows& now,
                 const RemovedRows& wanted, const std::vector<BalanceChange>& balances, int sign,
                 RestoreRefusal& refusal);

/// One row of the window "回收站".
struct BinRow {
    qint64 id = 0;
    QString kind;
    QDateTime deleted;
    QString summary;
};

struct RecycleBinForm {
    PagedRows<BinRow> rows;  // the current book's, newest first, read a page at a time
    /// The cells of row `row`: 类型, 删除时间, 内容.
    QStringList row_cells(size_t row) const;
    static inline const QStringList kTitles = {QStringLiteral("类型"), QStringLiteral("删除时间"),
                                               QStringLiteral("内容")};
};

/// The window opens, and after every change. A failure is shown.
Result load_recycle_bin(RecycleBinForm& form);
/// "还原" of the given rows: each item whole in one transaction, or nothing and the user is
/// told what cannot be restored. Ok when every item was restored.
Result restore_from_bin(RecycleBinForm& form, const std::vector<int>& rows);
/// "彻底删除" of the given rows, after asking.
Result erase_from_bin(RecycleBinForm& form, const std::vector<int>& rows);
/// "清空回收站", after asking.
Result empty_recycle_bin(RecycleBinForm& form);
/// Erases the current book's bin rows deleted before `today` minus kBinDays. Nothing is shown.
Result purge_recycle_bin(RecordStore& store, const QDate& today);

/// Restores bin row `id` of `book` in one transaction (what "还原" does for one item);
/// `refusal` says why when it cannot. Nothing is shown.
Result restore_bin_item(RecordStore& store, const QString& book, qint64 id,
                        RestoreRefusal& refusal);

/// The step that makes the bin's table.
Result step_recycle_bin();

}  // namespace tw

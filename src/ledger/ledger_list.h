#pragma once
// The ledger list of the main window: which entries (list mode, date condition, sort state
// in AppState), their source, the rows with their cell texts and colours, and the totals line.
// The list keeps only the ids in list order, sorted by the data file over its indexes; the
// totals are sums the data file makes. Rows are read a page at a time when they are asked
// for, and a few pages are kept.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "books/app_state.h"
#include "books/book_categories.h"
#include "store/paged_rows.h"
#include "store/result.h"

namespace tw {

class Query;
class RecordStore;

enum LedgerColumn : int {
    kColumnId = 0,
    kColumnDate = 1,
    kColumnCategory = 2,
    kColumnIncome = 3,
    kColumnExpense = 4,
    kColumnNote = 5,
    kColumnMethod = 6,  // read from the note's payment marker; shown before 备注
    kLedgerColumnCount = 7
};
/// The columns the printed list and the workbook export carry: the note holds the method.
inline constexpr int kLedgerSheetColumnCount = kColumnNote + 1;

/// book_name + " 的小帐本 -- 《TallowickV3.1》"
QString main_window_title();

/// The list order as " order by …": by the sorted column (2 to 6), equal keys newest first;
/// by date otherwise (column 1 in its direction, none newest first). Text columns follow the
/// data file's own text order; the amount columns list their side first.
QString list_order_clause(int sort_column, bool ascending);
/// Indexes that let the data file read the list in each order and total it without reading
/// the rows. Repeating it is harmless.
Result step_ledger_sort_indexes();
/// The column titles, the sorted one (1 to 6) followed by " ↑" or " ↓".
QStringList ledger_column_titles(int sort_column, bool ascending);
/// The status label of a list mode; `category` is the "查询" box text (mode 4).
QString list_mode_label(ListMode mode, const QString& category = {});

/// "<entries table> where …", with its bound values, for the list state of AppState.
SqlCondition ledger_source(QDate today);
/// The same for the list state of `state` (its list mode, date condition, category and 查找),
/// over the books AppState views: what the list would show in that state.
SqlCondition ledger_source(const AppState& state, QDate today);

/// The days the date boxes show: every listed row lies within them, both days included, and
/// the same days as a date range list the same rows. An open start shows the first entry's
/// day of the visible books (today when there is none), an open end the last one's or today,
/// whichever is later.
struct ListPeriod {
    QDate from;
    QDate to;
    bool operator==(const ListPeriod&) const = default;
};
Result list_period(RecordStore& store, QDate today, ListPeriod& period);

/// The "查询" box: each category name of the visible books once, the last by px first.
/// `names` is left as it was on a failure.
Result category_query_items(RecordStore& store, QStringList& names);

/// The date boxes changed: from `from` to the end of `to` (midnight after it included).
void set_date_range(QDate from, QDate to);
/// The days box ("7" = from the start of the day six days ago); refused, with a message, when
/// it holds no number.
Result set_days_condition(const QString& days_text, QDate today);

/// The same text as number_text, made quickly for values that are exact in four decimals.
QString amount_text(double value);

/// Colours as 0x00BBGGRR, as color.ini holds them.
struct CellColours {
    quint32 text = 0;
    quint32 back = 0xFFFFFF;
    bool operator==(const CellColours&) const = default;
};

struct LedgerColours {
    CellColours expense;
    CellColours income;
};

/// color.ini of the run directory; black on white when the file is missing.
LedgerColours read_ledger_colours();
/// Parses the color.ini text ("aa" n "aabb" n "bbcc" n "ccdd" n "dd"); a missing key gives 0.
LedgerColours parse_ledger_colours(const QString& text);

inline constexpr quint32 kTodayColour = 0x0000FF;      // red
inline constexpr quint32 kYesterdayColour = 0xFF0000;  // blue
inline constexpr quint32 kWhite = 0xFFFFFF;

/// The listed entries with their totals. A page of rows that cannot be read shows empty cells
/// and the failure is shown to the user.
class LedgerList {
  public:
    /// Lists the entries of `source` in the order of list_order_clause and totals them. The
    /// rows are read from `store` when asked for, so it must outlive the list's use. When a
    /// query fails, at its start or after some rows, the list keeps its rows and totals;
    /// nothing is shown.
    Result fill(RecordStore& store, const SqlCondition& source, const QString& label, QDate today,
                const LedgerColours& colours, int sort_column = 0, bool ascending = false);
    /// The whole refresh of the AppState list state: the "查询" items, the titles, the rows
    /// and the totals. A failure of the store is shown; the list keeps its rows.
    Result refresh(RecordStore& store, QDate today);
    /// The category mode for `category`, over the days the date boxes show now; a failure is
    /// shown and the list keeps its rows.
    Result show_category(RecordStore& store, const QString& category, QDate today);

    int row_count() const { return int(rows_.size()); }
    /// A row the data file no longer holds (or cannot read) shows empty cells.
    QString cell_text(int row, int column) const;
    CellColours cell_colours(int row, int column) const;
    qint64 id(int r) const { return rows_.id(size_t(r)); }
    bool is_income(int r) const { return row(r).income; }
    double amount(int r) const { return row(r).amount; }
    QDate date(int row) const;
    /// The entry's date with its time of day (the list shows only the date); invalid when the
    /// stored text is not a date.
    QDateTime date_time(int row) const;

    /// Visits every row in list order, read by one forward query rather than page by page (a
    /// print, an export, the statistics of many rows): inside `visit(row)` the cells and
    /// values of `row` come from that query. A failure stops the visit and is returned.
    Result read_in_order(const std::function<void(int row)>& visit) const;

    QString totals_text() const { return totals_text_; }
    double income_sum() const { return income_sum_; }
    double expense_sum() const { return expense_sum_; }
    QStringList column_titles() const { return titles_; }
    QStringList query_items() const { return query_items_; }
    /// What the boxes show after a refresh: the days and the "查询" box's category (empty
    /// outside the category mode).
    ListPeriod period() const { return period_; }
    QString query_category() const { return query_category_; }

    /// What the data file has been through: equal stamps, nothing was written in between.
    struct DataStamp {
        qint64 changes = -1;
        qint64 version = -1;
        bool operator==(const DataStamp&) const = default;
    };

  private:
    // What the sums (income_sum_, expense_sum_) were made from, and when.
    struct Sums {
        DataStamp stamp;
        QString sql;
        QVariantList params;
    };
    struct Row {
        qint64 id = 0;
        double amount = 0;
        qint32 day = 0;     // Julian day of the entry's date; 0 when it is not a date
        qint32 second = 0;  // of the day, for the workbook export
        bool income = false;
        bool found = false;  // the data file still holds it
        QString category;
        QString note;
    };
    class RowReader;
    // The row read_in_order visits now. Its texts stay in the query until a cell asks for them.
    struct Visit {
        int row = -1;
        const Row* values = nullptr;
        const Query* texts = nullptr;  // null: the texts are in `values`
        RowReader* reader = nullptr;
    };
    static Result read_rows(RecordStore& store, const QVariantList& ids, std::vector<Row>& rows);
    const Row& row(int r) const { return r == visit_.row ? *visit_.values : rows_[size_t(r)]; }
    QString category(int list_row, const Row& r) const;
    QString note(int list_row, const Row& r) const;

    PagedRows<Row> rows_;  // the ids in list order, the rows read a page at a time
    RecordStore* store_ = nullptr;
    SqlCondition source_;  // what was listed, in the order order_by_ gives
    QString order_by_;
    mutable Visit visit_;
    QString totals_text_;
    double income_sum_ = 0;
    double expense_sum_ = 0;
    QStringList titles_;
    QStringList query_items_;
    ListPeriod period_;
    QString query_category_;
    Sums summed_;
    LedgerColours colours_;
    qint32 today_ = 0;
    qint32 yesterday_ = 0;
    // Neighbouring rows mostly share their day.
    mutable qint32 text_day_ = 0;
    mutable QString day_text_;
};

}  // namespace tw

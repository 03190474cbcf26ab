/*
 * Carries out what the user does in the pending window: choosing a query, sorting, adding,
 * deleting, settling, cancelling and opening the edit or split window. The boxes' values live in a
 * PendingRegister, while the sort order sits in the shared application state. Nearly everything
 * that alters the query, the order or the items ends in refresh_pending_list, which rebuilds
 * titles, rows, totals and the add row's categories. Settle, cancel and delete share change_items,
 * which turns row numbers into ids, runs the change, tells its outcome and then refreshes.
 */
#include "pending/pending_register.h"

#include <functional>

#include "books/ledger_refresh.h"
#include "books/own_rows.h"
#include "ledger/ledger_list.h"
#include "pending/settlement.h"
#include "store/amount_text.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

const QString kNoRecordText = QStringLiteral("未选择记录！");
const QString kSharedModifyText =
    QStringLiteral("这是其他帐本共享给本帐本查看的预结算帐目，只能查看，不能修改、结算或删除！");

// Row numbers outside the list are skipped, so the result can be shorter than the selection, or
// empty.
std::vector<qint64> ids_of(const PendingRegister& form, const std::vector<int>& rows) {
    std::vector<qint64> ids;
    for (int row : rows)
        if (row >= 0 && row < form.list.row_count()) ids.push_back(form.list.id(row));
    return ids;
}

// The outcome of a settle, cancel or delete, told after its transaction ended.
Result tell(const PendingChange& change, const QString& failed, const QString& done,
            const QString& done_title) {
    // The shared-item refusal is tested first and has a message of its own, whatever result comes
    // with it.
    if (change.refused_shared) return refuse(kSharedPendingText, kErrorTitle);
    if (!change.result) {
        show_failure(failed, change.result);
        return change.result;
    }
    // An empty text means success is not announced; delete uses that.
    if (!done.isEmpty()) messenger().show(done, done_title);
    return {};
}

// What a settle, cancel or delete says and does to the selected items.
struct ItemChange {
    QString none_text;  // nothing selected
    std::function<PendingChange(RecordStore&, const std::vector<qint64>&)> run;
    QString failed, done, done_title;
};

// Runs `change` on the selected items and tells its outcome; the list is refilled after it.
Result change_items(PendingRegister& form, const std::vector<int>& rows, QDate today,
                    const ItemChange& change) {
    // The ids are taken before the change, because the refresh below refills the list and a row
    // number may then stand for another item.
    const std::vector<qint64> ids = ids_of(form, rows);
    Result done;
    if (ids.empty()) {
        done = refuse(change.none_text);
    } else {
        // Scoped to this branch, so the store is gone before the refresh connects with one of its
        // own.
        RecordStore store;
        done = connect_or_tell(store);
        if (done)
            done = tell(change.run(store, ids), change.failed, change.done, change.done_title);
    }
    (void)refresh_pending_list(form, today);  // a failure is shown; the change stands
    return done;
}

}  // namespace

Result load_pending_window(PendingRegister& form, QDate today) {
    app_state().pending_sort = {};
    form.search_categories.clear();
    RecordStore store;
    Result categories = connect_or_tell(store);
    if (categories) {
        Query q(store,
                QStringLiteral("select %1 from %2 where %3=? order by %4 asc")
                    .arg(db::categories::category, db::categories::table, db::categories::book,
                         db::categories::position),
                {app_state().book_name});
        while (q.next()) form.search_categories << q.text(0);
        categories = q.status();
        if (!categories) show_store_failure(categories);
    }
    form.query.mode = PendingQuery::All;
    // The list is read even without the categories.
    const Result listed = refresh_pending_list(form, today);
    // A failure to read the categories takes precedence; otherwise the list's own result is
    // returned.
    return categories ? listed : categories;
}

Result refresh_pending_list(PendingRegister& form, QDate today) {
    const AppState& s = app_state();
    form.titles = pending_column_titles(s.pending_sort.column, s.pending_sort.ascending);
    // Emptied before connecting, so a failed connection leaves no rows from the former query under
    // the new titles.
    form.list.clear();
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) {
        form.totals_text.clear();
        return r;
    }
    const Result filled =
        form.list.fill(store, pending_source(form.query, today),
                       pending_order_clause(s.pending_sort.column, s.pending_sort.ascending),
                       pending_query_description(form.query));
    // Taken whether or not fill succeeded, as it leaves a line with zero sums after a failure.
    form.totals_text = form.list.totals_text();
    refresh_ledger_list();
    Result read = filled;
    // Skipped when the list could not be read, so the first failure is the one told.
    if (read) read = read_pending_categories(store, form.add_kind, form.add_categories);
    // A refresh that gets this far puts the add row back on the first category of its list, or on
    // none when the list is empty.
    form.add_category = form.add_categories.isEmpty() ? QString() : form.add_categories.first();
    if (!read) {
        show_store_failure(read);
        return read;
    }
    return {};
}

// Copies the boxes the chosen mode needs into form.query. Later refreshes and sorts work from that
// copy, so editing a box has no effect on the list until its query is chosen again.
Result choose_pending_query(PendingRegister& form, PendingQuery mode, QDate today) {
    PendingQueryState& q = form.query;
    switch (mode) {
        case PendingQuery::RecentDays: {
            bool found = false;
            const double days = read_number_text(form.days_text, &found);
            // Refused before form.query is touched: the former query and its rows remain.
            if (!found) {
                return refuse(QStringLiteral("天数必须是数字！"));
            }
            q.days = days;
            q.days_text = form.days_text;
            break;
        }
        case PendingQuery::DateRange:
            q.from = form.from;
            q.to = form.to;
            break;
        case PendingQuery::SplitCode:
            q.split_code = form.split_code_text;
            break;
        case PendingQuery::Category:
            q.category = form.search_category;
            break;
        default:
            break;
    }
    q.mode = mode;
    return refresh_pending_list(form, today);
}

// The order is applied by the database, so a click on a title reads the list again with the
// current query.
Result sort_pending_by(PendingRegister& form, int column, QDate today) {
    app_state().pending_sort.click(column);
    return refresh_pending_list(form, today);
}

// The kind is mapped to a ledger side by settlement_side, and the current book's categories of
// that side are listed by position. On a failure `names` may hold just the part read so far.
Result read_pending_categories(RecordStore& store, const QString& kind, QStringList& names) {
    names.clear();
    Query q(store,
            QStringLiteral("select %1 from %2 where %3=? and %4=? order by %5 asc")
                .arg(db::categories::category, db::categories::table, db::categories::book,
                     db::categories::side, db::categories::position),
            {app_state().book_name, settlement_side(kind)});
    while (q.next()) names << q.text(0);
    return q.status();
}

Result choose_add_kind(PendingRegister& form, const QString& kind) {
    form.add_kind = kind;
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) return r;
    const Result read = read_pending_categories(store, kind, form.add_categories);
    if (!read) show_store_failure(read);
    // The former choice may not exist for the new kind, so the selection moves to the first
    // category, or to none.
    form.add_category = form.add_categories.isEmpty() ? QString() : form.add_categories.first();
    return read;
}

// The amount is checked before a connection is made, so a refusal costs no store access. The item
// is stored as open, under the current book and with the add row's values.
Result add_pending_item(PendingRegister& form, QDate today) {
    if (form.add_amount_text.trimmed().isEmpty()) {
        return refuse(QStringLiteral("金额不能为空！"));
    }
    const AmountReading reading = read_amount(form.add_amount_text);
    if (!reading.ok())
        return refuse(amount_refusal_text(kAmountCaption, form.add_amount_text, reading));
    const double amount = reading.value;
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) return r;
    RecordSet rs;
    rs.bind(store);
    // The condition is false for every row: the record set opens empty and serves just to append
    // one.
    Result stored = rs.open(db::pending::table + QStringLiteral(" where 1=0"));
    if (stored) {
        rs.add_new();
        rs.write_text(db::pending::registered, stored_date_text(form.add_date));
        rs.write_text(db::pending::kind, form.add_kind);
        rs.write_number(db::pending::amount, amount);
        rs.write_text(db::pending::settled, db::pending::no);
        rs.write_text(db::pending::note, form.add_note);
        rs.write_text(db::pending::book, app_state().book_name);
        rs.write_text(db::pending::reminder_due,
                      form.add_remind ? db::pending::yes : db::pending::no);
        // The day is written even when no reminder is wanted. The reminder_due mark decides, and
        // both the due query and the list's rows test it before using the day.
        rs.write_text(db::pending::remind_on, stored_date_text(form.add_remind_date));
        rs.write_text(db::pending::invoice, form.add_invoice);
        rs.write_text(db::pending::category, form.add_category);
        stored = rs.update();
    }
    if (!stored) {
        show_failure(QStringLiteral("添加失败！"), stored);
        return stored;
    }
    messenger().show(QStringLiteral("添加成功！"), QStringLiteral("恭喜"));
    (void)refresh_pending_list(form, today);  // a failure was told
    return {};
}

// Gives the edit window its target, or nothing after telling why. The row must exist with a
// non-zero id and belong to the current book, since the list can also hold items of books that are
// merely viewed.
std::optional<PendingEditTarget> modify_pending(const PendingRegister& form, int row) {
    if (row < 0 || row >= form.list.row_count() || form.list.id(row) == 0) {
        messenger().show(kNoRecordText);
        return std::nullopt;
    }
    if (!form.list.own(row)) {
        messenger().show(kSharedModifyText, kErrorTitle);
        return std::nullopt;
    }
    return PendingEditTarget{form.list.id(row), form.list.status_text(row)};
}

Result delete_pending_items(PendingRegister& form, const std::vector<int>& rows, QDate today) {
    // Answering no returns here, before any store access and without a refresh.
    if (!messenger().ask(bin_delete_question(rows.size(), QStringLiteral("条预结算帐目")),
                         QStringLiteral("提示")))
        return Result::failure(kCancelledText);
    return change_items(form, rows, today,
                        {QStringLiteral("最少要选择1个记录才能删除！"),
                         [](RecordStore& store, const std::vector<qint64>& ids) {
                             return delete_pending(store, ids);
                         },
                         QStringLiteral("删除失败！"),
                         {},
                         {}});
}

// `now` is handed to settle_pending, while `today` serves the refresh afterwards. Capturing `now`
// by reference holds, because change_items calls the function before it returns.
Result settle_items(PendingRegister& form, const std::vector<int>& rows, const QDateTime& now,
                    QDate today) {
    return change_items(
        form, rows, today,
        {QStringLiteral("最少要选择1个记录才能结算！"),
         [&now](RecordStore& store, const std::vector<qint64>& ids) {
             return settle_pending(store, ids, now);
         },
         QStringLiteral("结算失败！"), QStringLiteral("结算成功！"), QStringLiteral("恭喜")});
}

Result cancel_settlement(PendingRegister& form, const std::vector<int>& rows, QDate today) {
    return change_items(form, rows, today,
                        {QStringLiteral("最少要选择1个记录才能取消结算！"),
                         [](RecordStore& store, const std::vector<qint64>& ids) {
                             return cancel_pending(store, ids);
                         },
                         QStringLiteral("取消结算失败！"),
                         QStringLiteral("取消成功！"),
                         {}});
}

// The checks run from general to specific: a row must be selected, then be the book's own, then be
// unsettled. The caller gets the item's id and opens the window itself.
std::optional<qint64> open_split_window(const PendingRegister& form, int row) {
    if (row < 0 || row >= form.list.row_count()) {
        messenger().show(kNoRecordText);
        return std::nullopt;
    }
    if (!form.list.own(row)) {
        messenger().show(kSharedModifyText, kErrorTitle);
        return std::nullopt;
    }
    if (form.list.status_text(row) != kUnsettledText) {
        messenger().show(QStringLiteral("该记录已结算过，不能再分摊结算"), kErrorTitle);
        return std::nullopt;
    }
    return form.list.id(row);
}

// Takes the split code out of the row's note and lists the items whose notes carry its marker.
// That query ignores the settled filter, so settled and open parts appear together.
Result show_related_splits(PendingRegister& form, int row, QDate today) {
    if (row < 0 || row >= form.list.row_count()) {
        return refuse(kNoRecordText);
    }
    const QString note = form.list.note(row);
    const int at = note.indexOf(kSplitMarkerStart);
    if (at < 0) {
        return refuse(QStringLiteral("该记录未有分摊结算信息！"));
    }
    const QString rest = note.mid(at + kSplitMarkerStart.size());
    const int end = rest.indexOf(kSplitMarkerEnd);
    // With a note made of some text, the start marker, "A12" and the end marker, the code is
    // "A12". Without an end marker the remainder of the note is taken. It goes into the box's text
    // because choose_pending_query reads the code from there.
    form.split_code_text = end < 0 ? rest : rest.left(end);
    return choose_pending_query(form, PendingQuery::SplitCode, today);
}

}  // namespace tw

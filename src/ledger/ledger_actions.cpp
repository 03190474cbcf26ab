#include "ledger/ledger_actions.h"

#include <algorithm>

#include "books/app_state.h"
#include "books/entry_history.h"
#include "books/own_rows.h"
#include "entries/entry_writer.h"
#include "ledger/ledger_list.h"
#include "payment/payment_marker.h"
#include "store/clock.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

const QString kSharedModifyText = QStringLiteral("这是其他帐本共享给本帐本查看的帐目，不能修改！");
const QString kSharedDeleteText =
    QStringLiteral("所选帐目中有其他帐本共享给本帐本查看的帐目，不能删除！");
const QString kDeleteFailedText = QStringLiteral("删除失败！");
const QString kSharedDuplicateText =
    QStringLiteral("这是其他帐本共享给本帐本查看的帐目，不能复制！");

}  // namespace

void prepare_ledger_store() {
    RecordStore store;
    if (!store.connect()) return;
    set_page_cache(store, kLedgerCacheKiB);
}

Result modify_entry(RecordStore& store, qint64 id) {
    if (id == 0) {
        const QString text = QStringLiteral("未选择记录！");
        messenger().show(text);
        return Result::failure(text);
    }
    if (Result r = store.connect(); !r) {
        show_store_failure(r);
        return r;
    }
    // The comparison is selected, not filtered on: 1 means the entry belongs to the current book,
    // 0 that another book shares it. An id without a row yields nothing and is not refused here.
    Query q(store,
            QStringLiteral("select %1=? from %2 where %3=?")
                .arg(db::entries::book, db::entries::table, db::entries::id),
            {app_state().book_name, id});
    if (q.next() && q.integer(0) == 0) {
        messenger().show(kSharedModifyText, kErrorTitle);
        return Result::failure(kSharedModifyText);
    }
    // next() returning false can mean no row or a failed read; the status tells them apart.
    if (Result r = q.status(); !r) {
        show_store_failure(r);
        return r;
    }
    return {};
}

DuplicateOutcome duplicate_entry(RecordStore& store, qint64 id) {
    auto refuse = [](const QString& text, const QString& title = {}) -> DuplicateOutcome {
        messenger().show(text, title);
        return {Result::failure(text), {}};
    };
    if (id == 0) return refuse(QStringLiteral("未选择记录！"));
    if (Result r = connect_or_tell(store); !r) return {r, {}};
    namespace e = db::entries;
    const QString book = app_state().book_name;
    NewEntry entry;
    {
        Query q(store,
                QStringLiteral("select %1,%2,%3,%4,%5 from %6 where %7=?")
                    .arg(e::book, e::side, e::amount, e::category, e::note, e::table, e::id),
                {id});
        if (!q.next()) {
            if (Result r = q.status(); !r) {
                show_store_failure(r);
                return {r, {}};
            }
            return refuse(QStringLiteral("该帐目已经不存在！"));
        }
        if (q.text(0).compare(book, Qt::CaseInsensitive) != 0)
            return refuse(kSharedDuplicateText, kErrorTitle);
        entry.side = q.text(1);
        entry.amount = q.real(2);
        entry.category = q.text(3);
        entry.note = q.text(4);  // its marker, if any, names the method as before
        entry.method = payment_method_of(entry.note);
    }
    entry.date = clock_now();
    EntryWriter writer(store, book, EntryWriter::Undo::Keep);
    qint64 added = 0;
    const Result done = in_transaction(store, [&]() { return writer.add(entry, &added); });
    if (!done) {
        if (!writer.refusal().isEmpty()) return refuse(writer.refusal(), kErrorTitle);
        show_failure(QStringLiteral("复制失败！"), done);
        return {done, {}};
    }
    EntryStep step = std::move(writer.step());
    step.what = QStringLiteral("复制帐目");
    const QString summary =
        step.after.tables.empty() ? QString() : entry_summary(step.after.tables.front(), 0);
    entry_history().record(std::move(step));
    return {{}, QStringLiteral("已复制到今天：") + summary, added};
}

DeleteOutcome delete_entries(RecordStore& store, const std::vector<qint64>& ids) {
    if (!messenger().ask(bin_delete_question(ids.size(), QStringLiteral("条帐目")),
                         QStringLiteral("提示")))
        return DeleteOutcome::Cancelled;
    if (ids.empty()) {
        messenger().show(QStringLiteral("最少要选择1个记录才能删除！"));
        return DeleteOutcome::NotDeleted;
    }
    if (!connect_or_tell(store)) {
        return DeleteOutcome::NotDeleted;
    }
    const QString book = app_state().book_name;
    bool shared_row = false;
    EntryWriter writer(store, book, EntryWriter::Undo::Keep);
    const Result done = in_transaction(store, [&]() -> Result {
        if (Result r = for_each_chunk(
                ids,
                [&](const QString& terms, const QVariantList& chunk) -> Result {
                    Query q(store,
                            QStringLiteral("select count(*) from %1 where %2<>? and (%3)")
                                .arg(db::entries::table, db::entries::book, terms),
                            QVariantList{book} + chunk);
                    if (!q.next()) return q.status();
                    if (q.integer(0) > 0) {
                        shared_row = true;
                        return Result::failure(kSharedDeleteText);
                    }
                    return {};
                });
            !r)
            return r;
        // Each entry goes to the bin on its own and gives its account its amount back.
        return writer.remove_to_bin(ids);
    });
    if (shared_row) {
        messenger().show(kSharedDeleteText, kErrorTitle);
        return DeleteOutcome::NotDeleted;
    }
    if (!done) {
        show_failure(kDeleteFailedText, done);
        return DeleteOutcome::NotDeleted;
    }
    EntryStep step = std::move(writer.step());
    step.what = QStringLiteral("删除帐目");
    entry_history().record(std::move(step));
    return DeleteOutcome::Deleted;
}

namespace {
// Up to this many selected rows are read by the page; more in one pass over the list.
constexpr size_t kPagedSelection = 2048;
}  // namespace

std::optional<QString> selection_totals(const LedgerList& list, const std::vector<int>& rows) {
    if (rows.size() < 2) {
        messenger().show(QStringLiteral("最少要选择2个款项才可以统计！"));
        return std::nullopt;
    }
    double income = 0, expense = 0;
    auto add = [&](int row) { (list.is_income(row) ? income : expense) += list.amount(row); };
    if (rows.size() <= kPagedSelection) {
        for (int row : rows) add(row);
    } else {
        // Many rows: one pass over the list reads them faster than page by page.
        std::vector<char> selected(size_t(list.row_count()), 0);
        for (int row : rows)
            if (row >= 0 && row < list.row_count()) selected[size_t(row)] = 1;
        if (Result r = list.read_in_order([&](int row) {
                if (selected[size_t(row)]) add(row);
            });
            !r) {
            show_store_failure(r);
            return std::nullopt;
        }
    }
    return QStringLiteral("所选择的款项统计结果-总收入：") + number_text(income) +
           QStringLiteral("元 总支出：") + number_text(expense) + QStringLiteral("元，余额：") +
           number_text(income - expense) + QStringLiteral("元");
}

DuePending due_pending_count(RecordStore& store, QDate today) {
    if (Result r = store.connect(); !r) return {r};
    bool has_pending = false;
    if (Result r = table_exists(store, db::pending::table, has_pending); !r) return {r};
    if (!has_pending) return {};  // a data file from before the pending items
    SqlCondition v = visible_books_condition();
    Query q(store,
            QStringLiteral("select count(*) from %1 where %2 and %3>=? and %3<? and %4='%5'")
                .arg(db::pending::table, v.sql, db::pending::remind_on, db::pending::reminder_due,
                     db::pending::yes),
            v.params + QVariantList{stored_date_text(today), stored_date_text(today.addDays(1))});
    if (!q.next()) return {q.status()};
    return {{}, int(q.integer(0))};
}

QString pending_reminder_text(int count) {
    return QStringLiteral("您今天有 ") + QString::number(count) + QStringLiteral(" 条预结算帐目!");
}

Result next_skin() {
    int n = skin_number() + 1;
    if (n < 1 || n > 33) n = 1;
    return use_skin(n);
}

}  // namespace tw

/*
 * Turns the search form into a condition on the ledger entries and puts the main list into search
 * mode. load_search_form fills the account choices; run_search checks the form through
 * search_condition, collects the hits of the other registered sources, and then stores condition,
 * label and dates in AppState. It does not read the ledger rows itself: the list does that from
 * the stored state. The remaining functions word the hit counts and a single ledger row for
 * display.
 */
#include "ledger/ledger_search.h"

#include <cmath>

#include "ledger/ledger_list.h"
#include "payment/payment_marker.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {

namespace {

// Empty text is no bound; anything else must be a number, whole (not "12元"), that is not
// negative. Full-width digits count.
Result read_bound(const QString& text, const QString& name, bool& set, double& value) {
    const QString t = text.trimmed().normalized(QString::NormalizationForm_KC);
    // An empty box leaves `value` untouched, so callers go by `set`, which keeps an entered 0
    // distinct from no bound.
    set = !t.isEmpty();
    if (!set) return {};
    bool found = false;
    value = t.toDouble(&found);
    if (!found || !std::isfinite(value) || value > kMaxCurrency)
        return refuse(name + QStringLiteral("必须是数字！"));
    if (value < 0) return refuse(name + QStringLiteral("不能是负数！"));
    return {};
}

}  // namespace

Result load_search_form(RecordStore& store, SearchForm& form) {
    if (Result r = store.is_open() ? Result() : store.connect(); !r) {
        show_store_failure(r);
        return r;
    }
    Query q(
        store,
        QStringLiteral("select %1 from %2 where %3=? order by %4 asc")
            .arg(db::accounts::account, db::accounts::table, db::accounts::book, db::accounts::id),
        {app_state().book_name});
    QStringList items{kSearchAll};
    while (q.next())
        if (!items.contains(q.text(0))) items << q.text(0);
    // next() ends the loop on a failure as well as after the last row; only the status tells them
    // apart. The form is written after this check, so a failure keeps its old choices.
    if (Result r = q.status(); !r) {
        show_store_failure(r);
        return r;
    }
    form.account_items = items;
    // A chosen account that this book does not have falls back to kSearchAll, which adds no
    // account condition.
    if (!items.contains(form.account)) form.account = kSearchAll;
    return {};
}

Result search_condition(const SearchForm& form, SqlCondition& condition, QString& label) {
    bool has_from = false, has_to = false;
    double from = 0, to = 0;
    if (Result r = read_bound(form.amount_from, QStringLiteral("最小金额"), has_from, from); !r)
        return r;
    if (Result r = read_bound(form.amount_to, QStringLiteral("最大金额"), has_to, to); !r) return r;
    if (has_from && has_to && from > to)
        return refuse(QStringLiteral("最小金额不能大于最大金额！"));
    if (form.by_date && (!form.date_from.isValid() || !form.date_to.isValid()))
        return refuse(QStringLiteral("请选择日期！"));
    if (form.by_date && form.date_from > form.date_to)
        return refuse(QStringLiteral("开始日期不能晚于结束日期！"));

    // Every piece starts with " and ", so the text can only follow an existing where condition.
    // Each ? needs its value appended in the same order. An untouched form yields empty text.
    SqlCondition c;
    QStringList parts;
    const QString text = form.text.trimmed();
    if (!text.isEmpty()) {
        c.sql += QStringLiteral(" and (%1 like ? escape '\\' or %2 like ? escape '\\')")
                     .arg(db::entries::note, db::entries::category);
        // The pattern is bound twice because note and category each have their own placeholder.
        c.params << contains_pattern(text) << contains_pattern(text);
        parts << QStringLiteral("“") + text + QStringLiteral("”");
    }
    // Money is stored × 10000: the bounds are compared the same way.
    if (has_from) {
        c.sql += QStringLiteral(" and %1>=?").arg(db::entries::amount);
        c.params << to_currency(from);
    }
    if (has_to) {
        c.sql += QStringLiteral(" and %1<=?").arg(db::entries::amount);
        c.params << to_currency(to);
    }
    if (has_from || has_to)
        parts << QStringLiteral("金额") + (has_from ? number_text(from) : QString()) +
                     QStringLiteral("～") + (has_to ? number_text(to) : QString());
    if (form.by_date) {
        c.sql += QStringLiteral(" and %1>=? and %1<?").arg(db::entries::date);
        // The end is the day after the last one, excluded: 1 to 3 March becomes >= 1 March and < 4
        // March, so entries timed during 3 March are still found.
        c.params << stored_date_text(form.date_from) << stored_date_text(form.date_to.addDays(1));
        parts << date_text(form.date_from) + QStringLiteral("到") + date_text(form.date_to);
    }
    // Every side other than income counts as expense, as in the totals.
    if (form.side == QStringLiteral("收入")) {
        c.sql += QStringLiteral(" and %1=?").arg(db::entries::side);
        c.params << db::entries::income;
        parts << form.side;
    } else if (form.side == QStringLiteral("支出")) {
        c.sql += QStringLiteral(" and %1<>?").arg(db::entries::side);
        c.params << db::entries::income;
        parts << form.side;
    }
    if (!form.category.isEmpty()) {
        c.sql += QStringLiteral(" and %1=?").arg(db::entries::category);
        c.params << form.category;
        parts << form.category;
    }
    if (!form.book.isEmpty()) {
        c.sql += QStringLiteral(" and %1=?").arg(db::entries::book);
        c.params << form.book;
        parts << QStringLiteral("帐本") + form.book;
    }
    if (!form.account.isEmpty() && form.account != kSearchAll) {
        // The marker ends the note; the account's name is taken literally.
        c.sql += QStringLiteral(" and %1 like ? escape '\\'").arg(db::entries::note);
        // Dropping the closing wildcard ties the match to the end of the note: account 银行 does not
        // find a note ending in 银行卡.
        c.params << contains_pattern(kPaymentLabel + form.account).chopped(1);
        parts << kPaymentLabel + form.account;
    }
    // Outputs are set only here, so a refused form leaves the caller's condition and label as they
    // were.
    condition = c;
    label = QStringLiteral("查找结果：") +
            (parts.isEmpty() ? QStringLiteral("所有") : parts.join(QStringLiteral("，")));
    return {};
}

QString search_hits_text(const SearchForm& form) {
    QStringList parts;
    // A negative count leaves the ledger out of the text, while 0 is shown.
    if (form.ledger_hits >= 0)
        parts << kLedgerSearchPlace + QStringLiteral(" %1 条").arg(form.ledger_hits);
    if (!form.text.trimmed().isEmpty())
        for (const QString& where : search_source_names()) {
            int n = 0;
            for (const SearchHit& h : form.hits) n += h.where == where;
            parts << where + QStringLiteral(" %1 条").arg(n);
        }
    return parts.join(QStringLiteral("，"));
}

QString ledger_hit_summary(const LedgerList& list, int row) {
    const QDate day = list.date(row);
    QStringList words{day.isValid() ? day.toString(Qt::ISODate) : QString(),
                      list.is_income(row) ? kIncome : kExpense,
                      list.cell_text(row, kColumnCategory), amount_text(list.amount(row)),
                      list.cell_text(row, kColumnNote).simplified()};
    // An invalid date or an empty category or note is dropped here, so the join leaves no doubled
    // spaces.
    words.removeAll(QString());
    return words.join(u' ');
}

Result run_search(RecordStore& store, SearchForm& form) {
    SqlCondition condition;
    QString label;
    if (Result r = search_condition(form, condition, label); !r) return r;
    Result r = store.is_open() ? Result() : store.connect();
    if (r) r = find_registered_hits(store, form.text, form.hits);
    if (!r) {
        show_store_failure(r);
        return r;
    }
    // AppState changes only once the form is accepted and the hits are read; a failed search
    // leaves the list state as it was.
    AppState& s = app_state();
    s.search_condition = condition;
    s.search_label = label;
    s.search_dates =
        form.by_date ? DateCondition{form.date_from, form.date_to.addDays(1)} : DateCondition{};
    s.list_mode = kModeSearch;
    return {};
}

}  // namespace tw

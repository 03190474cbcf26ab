/*
 * Keeps a book's monthly budgets and holds them against what its ledger says was spent. The reads
 * meet in a list of rows keyed by category: row_of finds or adds the row, and budget and spending
 * are put into it in turn; a budget under the empty category is the overall one. load_budgets
 * fills the window's form, and save_budgets writes it back whole after comparing a text of the
 * stored budgets with the one taken at loading. The notes on a single budget use the same reads
 * through category_use.
 */
#include "ledger/budget.h"

#include <algorithm>
#include <cmath>

#include "books/app_state.h"
#include "books/book_categories.h"
#include "store/amount_text.h"
#include "store/clock.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/row_version.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace b = db::budgets;
namespace e = db::entries;

namespace {

const QString kLoadFailedText = QStringLiteral("读取预算失败！");

QDate first_of(const QDate& month) { return QDate(month.year(), month.month(), 1); }

// The amounts are kept in hundredths, so a share exactly at the budget is exactly 100%.
qint64 cents(double value) { return std::llround(value * 100.0); }

// Finds the category's row or appends an empty one, so several reads can fill the same list in
// turn. The reference points into the vector and is good only until the next call that appends.
BudgetRow& row_of(std::vector<BudgetRow>& rows, const QString& category) {
    for (BudgetRow& r : rows)
        if (r.category == category) return r;
    rows.push_back({category, 0, 0});
    return rows.back();
}

Result read_budgets(RecordStore& store, const QString& book, std::vector<BudgetRow>& rows,
                    double& overall) {
    overall = 0;
    Query q(store,
            QStringLiteral("select %1,%2 from %3 where %4=?")
                .arg(b::category, b::amount, b::table, b::book),
            {book});
    while (q.next()) {
        const QString category = q.text(0);
        if (category.isEmpty()) {
            overall = q.real(1);
            continue;
        }
        row_of(rows, category).budget = q.real(1);
    }
    return q.status();
}

// The book's budgets as one text ("总预算 2000，餐饮 500"), in a fixed order: two reads of it
// are equal when nobody saved budgets in between. Budgets are replaced whole at each save, so
// their rows carry no version of their own.
Result read_budget_snapshot(RecordStore& store, const QString& book, QString& out) {
    QStringList parts;
    Query q(store,
            QStringLiteral("select %1,%2 from %3 where %4=? order by %1, %2")
                .arg(b::category, b::amount, b::table, b::book),
            {book});
    while (q.next())
        parts << (q.text(0).isEmpty() ? QStringLiteral("总预算") : q.text(0)) + u' ' +
                     number_text(q.real(1));
    // Never an empty text, so a form that was not loaded, whose own text is empty, matches no
    // snapshot.
    out = parts.isEmpty() ? QStringLiteral("没有预算") : parts.join(QStringLiteral("，"));
    return q.status();
}

// Sets the order of the rows, so it runs before the reads that append what they do not find. A
// name listed twice still makes one row.
Result read_categories(RecordStore& store, const QString& book, std::vector<BudgetRow>& rows) {
    namespace c = db::categories;
    Query q(store,
            QStringLiteral("select %1 from %2 where %3=? and %4=? order by %5, %6")
                .arg(c::category, c::table, c::book, c::side, c::position, c::id),
            {book, kExpense});
    while (q.next()) (void)row_of(rows, q.text(0));
    return q.status();
}

// The row of `category` with its budget and that month's spending; budget 0 when none is set.
Result category_use(RecordStore& store, const QString& book, const QString& category,
                    const QDate& day, BudgetRow& use) {
    std::vector<BudgetRow> rows;
    double overall_budget = 0, overall_spent = 0;
    if (Result r = read_budgets(store, book, rows, overall_budget); !r) return r;
    if (Result r = month_spending(store, book, day, rows, overall_spent); !r) return r;
    use =
        category.isEmpty() ? BudgetRow{{}, overall_budget, overall_spent} : row_of(rows, category);
    return {};
}

}  // namespace

// Rounded to a whole percent, so it cannot answer whether the budget is exceeded: 2000.01 spent of
// 2000 is 200001 over 200000 hundredths, which gives 100, while over() compares the hundredths and
// says yes.
int BudgetRow::percent_used() const {
    if (!has_budget()) return 0;
    return int(std::llround(100.0 * double(cents(spent)) / double(cents(budget))));
}

bool BudgetRow::over() const { return has_budget() && cents(spent) > cents(budget); }

// Adds to the rows' `spent` rather than setting it, so the caller hands over rows whose spending
// is still 0. Categories without a row are appended with budget 0.
Result month_spending(RecordStore& store, const QString& book, const QDate& month,
                      std::vector<BudgetRow>& rows, double& overall) {
    overall = 0;
    // The range ends before the first of the next month, so it needs no month length and takes in
    // the whole last day: any day of December 2024 gives 1 December 2024 up to 1 January 2025.
    const QDate first = first_of(month);
    // By the ledger's (book, date) index: only the month's rows of the book are read.
    Query q(store,
            QStringLiteral("select %1, sum(%2) from %3 where %4=? and %5>=? and %5<? and %6=? "
                           "group by %1")
                .arg(e::category, e::amount, e::table, e::book, e::date, e::side),
            {book, stored_date_text(first), stored_date_text(first.addMonths(1)), kExpense});
    while (q.next()) {
        // sum() loses the column's money type: the stored value is in ten-thousandths.
        const double spent = q.real(1) / 10000.0;
        row_of(rows, q.text(0)).spent += spent;
        overall += spent;
    }
    // Drops what lies below a hundredth, binary residue included: a stored sum of 123456 is
    // 12.3456 here and becomes 12.35.
    for (BudgetRow& r : rows) r.spent = double(cents(r.spent)) / 100.0;
    overall = double(cents(overall)) / 100.0;
    return q.status();
}

namespace {

// The five cells in column order, for category rows and the overall row alike. Without a budget
// its amount, remainder and share stay blank; a 0 would read as a limit.
QStringList cells_of(const BudgetRow& r, const QString& name) {
    if (!r.has_budget()) return {name, QString(), number_text(r.spent), QString(), QString()};
    return {name, number_text(r.budget), number_text(r.spent), number_text(r.remaining()),
            // Said in words too: the colour alone tells no screen reader.
            QString::number(r.percent_used()) + u'%' +
                (r.over() ? QStringLiteral("（超支）") : QString())};
}

}  // namespace

QStringList BudgetForm::row_cells(size_t row) const {
    return row < rows.size() ? cells_of(rows[row], rows[row].category) : QStringList();
}

QStringList BudgetForm::overall_cells() const {
    return cells_of(overall, QStringLiteral("总预算"));
}

// Only the budget cell follows the typing. With 500 stored and 600 typed the list shows 600, while
// the remainder and share still count from 500 until the budgets are saved and read again.
QStringList BudgetForm::list_cells(size_t row) const {
    QStringList cells = row_cells(row);
    if (!cells.isEmpty()) cells[1] = budget_texts.value(qsizetype(row));
    return cells;
}

void BudgetForm::set_budget_text(size_t row, const QString& text) {
    if (qsizetype(row) < budget_texts.size()) budget_texts[qsizetype(row)] = text;
}

QString BudgetForm::overall_line() const {
    const QStringList cells = overall_cells();
    QString line = QStringLiteral("本月总计：已用 %1").arg(cells.value(2));
    if (overall.has_budget())
        line += QStringLiteral("，预算 %1，剩余 %2，已用 %3")
                    .arg(cells.value(1), cells.value(3), cells.value(4));
    return line;
}

// Empties the rows before connecting and fills them only after every read succeeded, so a failed
// load never leaves the new month beside the old month's figures.
Result load_budgets(BudgetForm& form) {
    if (!form.month.isValid()) form.month = clock_today();
    form.month = first_of(form.month);
    form.rows.clear();
    form.overall = {};
    form.budget_texts.clear();
    form.overall_text.clear();
    RecordStore store;
    if (Result r = store.connect(); !r) {
        show_store_failure(r);
        return r;
    }
    const QString& book = app_state().book_name;
    std::vector<BudgetRow> rows;
    double overall_budget = 0, overall_spent = 0;
    // The order of the reads is the order of the rows: the book's categories, then budgets without
    // one, then spending without either. Each read needs the one before to succeed, so `res` keeps
    // the first failure.
    Result res = read_categories(store, book, rows);
    // Budgets of categories since deleted elsewhere still show, so they can be cleared.
    if (res) res = read_budgets(store, book, rows, overall_budget);
    if (res) res = read_budget_snapshot(store, book, form.loaded_budgets);
    if (res) res = month_spending(store, book, form.month, rows, overall_spent);
    if (!res) {
        show_failure(kLoadFailedText, res);
        return res;
    }
    form.rows = std::move(rows);
    form.overall = {{}, overall_budget, overall_spent};
    for (const BudgetRow& r : form.rows)
        form.budget_texts << (r.has_budget() ? number_text(r.budget) : QString());
    form.overall_text = form.overall.has_budget() ? number_text(overall_budget) : QString();
    return {};
}

// Replaces the book's budgets as a whole: its rows are deleted and the typed ones inserted, so an
// emptied box needs no delete of its own.
Result save_budgets(BudgetForm& form) {
    // Read every box first: one wrong amount stores nothing.
    std::vector<std::pair<QString, double>> amounts;
    // Collects one box. Blank, 0 and what rounds to zero hundredths, such as 0.004, mean no budget
    // and are left out; a negative amount or a text that is no amount ends the save.
    auto take = [&](const QString& category, const QString& text) -> Result {
        if (text.trimmed().isEmpty()) return {};
        const QString caption =
            category.isEmpty() ? QStringLiteral("总预算") : category + QStringLiteral("的预算");
        const AmountReading reading = read_amount(text);
        if (!reading.ok()) return refuse(amount_refusal_text(caption, text, reading), kErrorTitle);
        const double value = reading.value;
        if (value < 0)
            return refuse(caption + QStringLiteral("必须是不小于0的数字！"), kErrorTitle);
        if (cents(value) > 0) amounts.emplace_back(category, value);
        return {};
    };
    for (size_t i = 0; i < form.rows.size(); ++i)
        if (Result r = take(form.rows[i].category, form.budget_texts.value(int(i))); !r) return r;
    if (Result r = take(QString(), form.overall_text); !r) return r;

    RecordStore store;
    if (Result r = store.connect(); !r) {
        show_store_failure(r);
        return r;
    }
    const QString& book = app_state().book_name;
    QString now;
    bool changed = false;
    const Result saved = in_transaction(store, [&]() -> Result {
        // Read again inside the transaction, so that the comparison and the replacement belong to
        // the same unit of work.
        if (Result r = read_budget_snapshot(store, book, now); !r) return r;
        if (now != form.loaded_budgets) {
            // The flag, not the failure's text, tells the code below why the save stopped; the
            // failure itself ends the work before the delete.
            changed = true;
            return Result::failure(QStringLiteral("changed"));
        }
        if (Result r = store.execute(
                QStringLiteral("delete from %1 where %2=?").arg(b::table, b::book), {book});
            !r)
            return r;
        for (const auto& [category, value] : amounts)
            if (Result r = store.execute(QStringLiteral("insert into %1 (%2,%3,%4) values (?,?,?)")
                                             .arg(b::table, b::book, b::category, b::amount),
                                         {book, category, to_currency(value)});
                !r)
                return r;
        return {};
    });
    if (changed) {
        // Taking the found budgets as the new basis lets a second save go through, unless they
        // have changed once more by then.
        form.loaded_budgets = now;
        return refuse(row_changed_text(QStringLiteral("预算"), now), kErrorTitle);
    }
    if (!saved) {
        show_failure(QStringLiteral("保存预算失败！"), saved);
        return saved;
    }
    messenger().show(QStringLiteral("预算已保存！"), QStringLiteral("恭喜"));
    (void)load_budgets(form);  // a failure is shown; the budgets are stored
    return {};
}

// Reads the month anew, so the expense counts only if `store` already sees it. With 500 set and
// 620 spent the remainder is -120 and the note says 120.
Result over_budget_note(RecordStore& store, const QString& book, const QString& category,
                        const QDate& day, QString& note) {
    note.clear();
    if (category.isEmpty()) return {};
    BudgetRow use;
    if (Result r = category_use(store, book, category, day, use); !r) return r;
    if (use.over())
        note = category + QStringLiteral(" 本月已超预算 ") + number_text(-use.remaining());
    return {};
}

Result budget_status_text(RecordStore& store, const QString& book, const QDate& today,
                          QString& text) {
    text.clear();
    BudgetRow use;
    if (Result r = category_use(store, book, QString(), today, use); !r) return r;
    if (!use.has_budget()) return {};
    text = QStringLiteral("本月预算已用 %1%（%2 / %3）")
               .arg(use.percent_used())
               .arg(number_text(use.spent), number_text(use.budget));
    if (use.over()) text += QStringLiteral("，已超 ") + number_text(-use.remaining());
    return {};
}

Result rename_category_budget(RecordStore& store, const QString& book, const QString& old_side,
                              const QString& old_name, const QString& new_side,
                              const QString& new_name) {
    if (old_side != kExpense) return {};
    if (new_side != kExpense)
        return store.execute(QStringLiteral("delete from %1 where %2=? and %3=?")
                                 .arg(b::table, b::book, b::category),
                             {book, old_name});
    // Must return before the delete below, which with an unchanged name would remove the
    // category's own budget.
    if (new_name == old_name) return {};
    // A stale budget under the new name would make the category count twice.
    if (Result r = store.execute(QStringLiteral("delete from %1 where %2=? and %3=?")
                                     .arg(b::table, b::book, b::category),
                                 {book, new_name});
        !r)
        return r;
    return store.execute(QStringLiteral("update %1 set %2=? where %3=? and %2=?")
                             .arg(b::table, b::category, b::book),
                         {new_name, book, old_name});
}

// The overall budget's empty category is left out by name, or it would go too, being in no
// category list. A category of the same name on another side does not keep a budget alive.
Result drop_stale_budgets(RecordStore& store, const QString& book) {
    namespace c = db::categories;
    return store.execute(
        QStringLiteral("delete from %1 where %2=? and %3<>'' and %3 not in "
                       "(select %4 from %5 where %6=? and %7=?)")
            .arg(b::table, b::book, b::category, c::category, c::table, c::book, c::side),
        {book, book, kExpense});
}

Result step_budgets() { return ensure_store_table(b::table); }

}  // namespace tw

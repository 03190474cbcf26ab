#pragma once
// Monthly budgets (预算): one amount per expense category of the book, and an optional overall
// amount, each applying to every month alike. Spending is the book's own expense entries of
// the month; entries of books it only views never count.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "store/result.h"

namespace tw {

class RecordStore;

struct BudgetRow {
    QString category;   // empty: the overall row
    double budget = 0;  // 0: none set
    double spent = 0;

    bool has_budget() const { return budget > 0; }
    double remaining() const { return budget - spent; }
    /// Spent over budget, in percent (0 without a budget).
    int percent_used() const;
    bool over() const;
};

/// The month's spending per category of the book's own expense entries, one grouped query
/// over the month's dates. `overall` gets the sum of every category.
Result month_spending(RecordStore& store, const QString& book, const QDate& month,
                      std::vector<BudgetRow>& rows, double& overall);

/// The window "预算": the month shown, a row per expense category of the book (list order,
/// then categories with spending but no category row), the overall row, and the texts of the
/// amount boxes.
struct BudgetForm {
    QDate month;  // any day of it; the window shows its first
    std::vector<BudgetRow> rows;
    BudgetRow overall;
    QStringList budget_texts;  // one per row, as typed; empty: no budget
    QString overall_text;
    // The book's budgets as the boxes were filled from them (or as a refused save last found
    // them), so that a save tells whether someone else saved budgets in between.
    QString loaded_budgets;

    /// Cells of row `row`: 类别, 预算, 已用, 剩余, 已用比例.
    QStringList row_cells(size_t row) const;
    /// The same of the overall row.
    QStringList overall_cells() const;
    /// The cells the list shows: row_cells with the 预算 text as typed.
    QStringList list_cells(size_t row) const;
    /// A budget typed into the list's 预算 column of row `row`.
    void set_budget_text(size_t row, const QString& text);
    /// The line under the list: "本月总计：已用 170，预算 2000，剩余 1830，已用 9%"; without an
    /// overall budget only what was spent.
    QString overall_line() const;
};

/// The window opens or the month changed. A failure is shown; the rows stay empty.
Result load_budgets(BudgetForm& form);
/// "保存": every budget of the book in one transaction, then the rows read again. A text
/// that is not an amount is refused and nothing is stored. Budgets another copy saved since
/// the boxes were filled are not overwritten: the user is shown them, and the boxes, keeping
/// what was typed, are saved over them when confirmed again.
Result save_budgets(BudgetForm& form);

/// After an expense of `category` dated `day` was stored: "餐饮 本月已超预算 120" when the
/// category's spending that month is over its budget; empty otherwise. Nothing is shown.
Result over_budget_note(RecordStore& store, const QString& book, const QString& category,
                        const QDate& day, QString& note);
/// "本月预算已用 63%（1260 / 2000）" for the month of `today` when the book has an
/// overall budget; empty otherwise. Nothing is shown.
Result budget_status_text(RecordStore& store, const QString& book, const QDate& today,
                          QString& text);

/// Renaming a category inside the caller's transaction: its budget follows it, or goes when
/// it leaves the expense side.
Result rename_category_budget(RecordStore& store, const QString& book, const QString& old_side,
                              const QString& old_name, const QString& new_side,
                              const QString& new_name);

/// After categories were deleted, inside the caller's transaction: budgets of expense
/// categories the book no longer has go.
Result drop_stale_budgets(RecordStore& store, const QString& book);

/// The step that makes the budget table.
Result step_budgets();

}  // namespace tw

#pragma once
// The category window's behaviour: the current book's income and expense categories, ordered
// by px; saving a changed category renames it in the book's entries and pending items.
#include <QString>
#include <QStringList>
#include <vector>

#include "store/result.h"

namespace tw {

struct CategoryRow {
    qint64 id = 0;
    QString name;   // flname
    QString side;   // fllc
    int order = 0;  // px; empty reads 0
    qint64 row_version = 0;
};

/// Which categories the window lists: 1 all, 2 income, 3 expense. Kept in AppState, so later
/// openings show the same view.
int& category_view();

/// The category window's controls and edit state.
struct CategoryForm {
    std::vector<CategoryRow> rows;
    bool modify = false;
    qint64 id = 0;
    qint64 row_version = 0;  // the version of the category the boxes show
    QString old_name;
    QString old_side;
    QString name_text;
    QString side_text = QStringLiteral("收入");
    QString order_text;

    QString button_caption() const;
};

inline const QStringList kCategorySides = {QStringLiteral("收入"), QStringLiteral("支出")};

/// Back to the add state and the list of the current view. A failure is shown and the list
/// keeps its rows.
Result refresh_category_list(CategoryForm& form);
/// "新建"
void new_category(CategoryForm& form);
/// "修改" on list row `row` (-1: no current row).
void modify_category(CategoryForm& form, int row);
/// The button "添加" / "修改". Ok when the category was stored; otherwise the user was told why
/// and nothing changed.
Result save_category(CategoryForm& form);
/// "删除" of the given list rows, all or none; a refusal or failure is shown.
Result delete_categories(CategoryForm& form, const std::vector<int>& rows);

}  // namespace tw

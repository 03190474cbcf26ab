#pragma once
// The categories a book starts with: the two the gift register books under, and the common
// ones a new book may be given so that a first entry needs no detour to 分类管理.
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "store/record_store.h"
#include "store/tables.h"

namespace tw {

/// The two sides of an entry or a category.
inline const QString& kIncome = db::entries::income;
inline const QString& kExpense = db::entries::expense;
/// The gift register books received gifts as income under 收礼 and given ones under 送礼.
inline const QString kGiftIncomeCategory = QStringLiteral("收礼");
inline const QString kGiftExpenseCategory = QStringLiteral("送礼");

/// (side, category) pairs.
using CategoryList = std::vector<std::pair<QString, QString>>;

bool is_gift_category(const QString& category);
/// Both gift categories.
const CategoryList& gift_categories();
/// "添加常用分类": income then expense, the gift ones last, in the order a new book lists them.
const CategoryList& common_categories();

/// Adds those of `categories` the book lacks, after its own in list order. Run it inside the
/// caller's transaction when it goes with other writes.
Result add_missing_categories(RecordStore& store, const QString& book,
                              const CategoryList& categories);

}  // namespace tw

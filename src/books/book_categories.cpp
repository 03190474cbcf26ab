/*
 * Supplies the fixed category lists and adds to a book those it lacks. Both lists are built once,
 * on first use, and the common list ends with the gift one, so either can be passed to
 * add_missing_categories. That function looks up and inserts one pair at a time, so running it
 * again adds nothing twice.
 */
#include "books/book_categories.h"

#include "store/tables.h"

namespace tw {

bool is_gift_category(const QString& category) {
    return category == kGiftIncomeCategory || category == kGiftExpenseCategory;
}

const CategoryList& gift_categories() {
    static const CategoryList list = {{kIncome, kGiftIncomeCategory},
                                      {kExpense, kGiftExpenseCategory}};
    return list;
}

const CategoryList& common_categories() {
    static const CategoryList list = [] {
        CategoryList l;
        for (const char* c : {"工资", "奖金", "理财收益", "其他收入"})
            l.emplace_back(kIncome, QString::fromUtf8(c));
        for (const char* c : {"餐饮", "交通", "购物", "住房", "水电燃气", "通讯", "医疗", "教育",
                              "娱乐", "其他支出"})
            l.emplace_back(kExpense, QString::fromUtf8(c));
        l.insert(l.end(), gift_categories().begin(), gift_categories().end());
        return l;
    }();
    return list;
}

Result add_missing_categories(RecordStore& store, const QString& book,
                              const CategoryList& categories) {
    namespace c = db::categories;
    for (const auto& [side, category] : categories) {
        Query same(store,
                   QStringLiteral("select count(*) from %1 where %2=? and %3=? and %4=?")
                       .arg(c::table, c::book, c::side, c::category),
                   {book, side, category});
        // A count always yields a row, so no row means the query failed.
        if (!same.next()) return same.status();
        // Side and name are compared together, so one name may stand under both sides.
        if (same.integer(0) > 0) continue;
        Query last(store,
                   QStringLiteral("select coalesce(max(%1), 0) from %2 where %3=?")
                       .arg(c::position, c::table, c::book),
                   {book});
        if (!last.next()) return last.status();
        // The highest position is read anew for each insert: a book whose last is 7 gets 8, then
        // 9, and an empty one starts at 1.
        const qint64 next_position = last.integer(0) + 1;
        if (Result r = store.execute(QStringLiteral("insert into %1 (%2,%3,%4,%5) values (?,?,?,?)")
                                         .arg(c::table, c::book, c::side, c::category, c::position),
                                     {book, side, category, next_position});
            !r)
            return r;
    }
    return {};
}

}  // namespace tw

/*
 * Reads, edits and writes the categories of the book named in app_state(), with CategoryForm
 * carrying the listed rows and the edit state from call to call. refresh_category_list() fills the
 * rows, new_category() or modify_category() decides what the next save does, and save_category()
 * checks the input, looks for a duplicate and hands over to store_category(). Modifying needs that
 * order: the old name, old side and row version taken from the list decide which filed rows are
 * renamed and whether someone else's write is noticed. Saving and deleting each write in one
 * transaction and reload the list after success.
 */
#include "ledger/categories.h"

#include <cmath>

#include "books/app_state.h"
#include "books/changed_row.h"
#include "books/ledger_refresh.h"
#include "books/recycle_bin.h"
#include "ledger/budget.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/row_version.h"
#include "store/schema.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

const QString kError = QStringLiteral("错误");
const QString kSaveFailedText = QStringLiteral("分类保存失败！");
constexpr int kMaxNameLength = 255;

}  // namespace

QString CategoryForm::button_caption() const {
    return modify ? QStringLiteral("修改") : QStringLiteral("添加");
}

int& category_view() { return app_state().category_view; }

// The edit state is cleared before the query runs, so even a failed load leaves the form adding
// instead of modifying. The typed texts are not touched and survive a reload.
Result refresh_category_list(CategoryForm& form) {
    form.modify = false;
    form.id = 0;
    form.old_name.clear();
    form.old_side.clear();
    const int view = app_state().category_view;
    QString source =
        QStringLiteral("%1 where %2=?").arg(db::categories::table, db::categories::book);
    QVariantList params{app_state().book_name};
    // View 2 takes kCategorySides[0], 收入, and view 3 takes kCategorySides[1], 支出; another value
    // adds no condition and lists both sides.
    if (view == 2 || view == 3) {
        source += QStringLiteral(" and %1=?").arg(db::categories::side);
        params << kCategorySides[view - 2];
    }
    source += QStringLiteral(" order by %1 asc").arg(db::categories::position);
    RecordStore store;
    RecordSet rs;
    rs.bind(store);
    Result loaded = store.connect();
    if (loaded) loaded = rs.open(source, params);
    // Rows gather in a local vector and replace form.rows only after the loop and rs.status() both
    // came out well, so a read that breaks off midway leaves the old list whole.
    std::vector<CategoryRow> rows;
    for (; loaded && !rs.eof(); rs.move_next()) {
        rows.push_back({rs.integer(db::categories::id), rs.text(db::categories::category),
                        rs.text(db::categories::side), int(rs.integer(db::categories::position)),
                        rs.integer(db::categories::row_version)});
    }
    if (loaded) loaded = rs.status();
    if (!loaded) {
        show_store_failure(loaded);
        return loaded;
    }
    form.rows = std::move(rows);
    return {};
}

// Side and order keep their values for the next entry. old_name and old_side may stay as they are,
// since store_category() reads them only while `modify` is set.
void new_category(CategoryForm& form) {
    form.modify = false;
    form.id = 0;
    form.name_text.clear();
}

void modify_category(CategoryForm& form, int row) {
    form.modify = true;
    // Without a valid row the form is in modify mode with id 0. A save that reaches the store then
    // looks for id 0 and, finding no such category, ends with kNotFoundText; it does not add one.
    if (row < 0 || row >= int(form.rows.size())) {
        form.id = 0;
        form.old_name.clear();
        form.old_side.clear();
        form.name_text.clear();
        form.order_text.clear();
        return;
    }
    const CategoryRow& r = form.rows[size_t(row)];
    form.id = r.id;
    // The version belongs to the name copied below; store_category() hands it to
    // check_saved_over() to learn whether the row was written since.
    form.row_version = r.row_version;
    form.old_name = r.name;
    form.old_side = r.side;
    form.name_text = r.name;
    // A side outside kCategorySides has no entry in the window's box, so the present choice stays,
    // while old_side still holds the stored value.
    if (kCategorySides.contains(r.side)) form.side_text = r.side;
    form.order_text = QString::number(r.order);
}

namespace {

const QString kNotFoundText = QStringLiteral("分类修改失败：没有找到要修改的分类！");

// The category and the renaming of what is filed under it, together or not at all. `found`
// tells when the category to modify is not there or was written since it was listed; nothing
// is shown here.
Result store_category(RecordStore& store, const CategoryForm& form, int px, LoadedRow& found) {
    const QString& book = app_state().book_name;
    return in_transaction(store, [&]() -> Result {
        RecordSet rs;
        rs.bind(store);
        if (form.modify) {
            // The book is part of the condition, so an id that belongs to another book finds
            // nothing.
            if (Result r = rs.open(
                    QStringLiteral("%1 where %2=? and %3=?")
                        .arg(db::categories::table, db::categories::id, db::categories::book),
                    {form.id, book});
                !r)
                return r;
            if (rs.eof()) {
                found = LoadedRow::Deleted;
                return Result::failure(kNotFoundText);
            }
        } else {
            // The condition matches no row: the set is opened only so that add_new() has a table
            // to append to.
            if (Result r = rs.open(db::categories::table + QStringLiteral(" where 1=0")); !r)
                return r;
            rs.add_new();
        }
        rs.write_text(db::categories::category, form.name_text);
        rs.write_text(db::categories::side, form.side_text);
        rs.write_text(db::categories::book, book);
        rs.write_int(db::categories::position, px);
        if (Result r = rs.update(); !r) return r;
        // A new category has no former name, so none of the renaming below applies to it.
        if (!form.modify) return {};
        // What is filed under it is renamed from the name it had when listed: only while no one
        // has written it since.
        if (Result r =
                check_saved_over(store, db::categories::table, form.id, form.row_version, found);
            !r)
            return r;
        // Returning a failure is what makes in_transaction() take back the update above; `found`
        // tells save_category() which message fits.
        if (found != LoadedRow::Unchanged) return Result::failure(kNotFoundText);
        // The parameters follow the placeholders: new side, new name, book, old side, old name.
        // Renaming 支出/餐饮 to 支出/饮食 changes this book's entries filed as 支出/餐饮 and leaves those
        // under 收入/餐饮 alone.
        if (Result r = store.execute(
                QStringLiteral("update %1 set %2=?, %3=? where %4=? and %2=? and %3=?")
                    .arg(db::entries::table, db::entries::side, db::entries::category,
                         db::entries::book),
                {form.side_text, form.name_text, book, form.old_side, form.old_name});
            !r)
            return r;
        if (Result r = store.execute(
                QStringLiteral("update %1 set %2=?, %3=? where %4=? and %2=? and %3=?")
                    .arg(db::recurring::table, db::recurring::side, db::recurring::category,
                         db::recurring::book),
                {form.side_text, form.name_text, book, form.old_side, form.old_name});
            !r)
            return r;
        if (Result r = rename_category_budget(store, book, form.old_side, form.old_name,
                                              form.side_text, form.name_text);
            !r)
            return r;
        // What waits in the bin comes back under the new name.
        if (Result r = update_bin_rows(
                store, book, db::entries::table,
                {{db::entries::side, form.old_side}, {db::entries::category, form.old_name}},
                {{db::entries::side, form.side_text}, {db::entries::category, form.name_text}});
            !r)
            return r;
        if (Result r = update_bin_rows(store, book, db::pending::table,
                                       {{db::pending::category, form.old_name}},
                                       {{db::pending::category, form.name_text}});
            !r)
            return r;
        return store.execute(QStringLiteral("update %1 set %2=? where %3=? and %2=?")
                                 .arg(db::pending::table, db::pending::category, db::pending::book),
                             {form.name_text, book, form.old_name});
    });
}

// Deletes the book's rows with these ids, all or none.
Result delete_ids(RecordStore& store, const std::vector<qint64>& ids) {
    // One transaction spans all chunks, so a failure in a later chunk also brings back what
    // earlier ones deleted.
    return in_transaction(store, [&]() -> Result {
        const Result deleted =
            for_each_chunk(ids, [&](const QString& terms, const QVariantList& chunk) {
                // The book's name leads the parameters because its placeholder stands before those
                // in `terms`.
                return store.execute(QStringLiteral("delete from %1 where %2=? and (%3)")
                                         .arg(db::categories::table, db::categories::book, terms),
                                     QVariantList{app_state().book_name} + chunk);
            });
        if (!deleted) return deleted;
        // This runs inside the transaction too: if it fails, the deleted categories come back.
        return drop_stale_budgets(store, app_state().book_name);
    });
}

// The category was written by someone else after it was listed, and the save rolled back: the
// user sees it as it is now, and the form takes it as the one it renames, keeping what was typed.
Result tell_category_changed(RecordStore& store, CategoryForm& form) {
    namespace c = db::categories;
    // Example: 餐饮 was listed, 饮食 is typed, and meanwhile someone renamed it 伙食. old_name becomes
    // 伙食, so the next save renames from 伙食 to 饮食.
    return tell_row_changed(
        store, {c::table, form.id, QStringLiteral("分类"), kNotFoundText, kSaveFailedText},
        [&form](const StoredRows& row) {
            // A rename on top renames what is filed under the name it has now.
            form.old_name = stored_cell(row, 0, c::category).toString();
            form.old_side = stored_cell(row, 0, c::side).toString();
            return QStringLiteral("%1（%2，排序 %3）")
                .arg(form.old_name, form.old_side,
                     QString::number(stored_cell(row, 0, c::position).toInt()));
        },
        form.row_version);
}

}  // namespace

Result save_category(CategoryForm& form) {
    const AppState& s = app_state();
    if (form.name_text.isEmpty()) {
        // The reload after this refusal also ends modify mode, as refresh_category_list() resets
        // the edit state.
        Result refused = refuse(QStringLiteral("分类名称不能为空！"));
        (void)refresh_category_list(form);  // told; the outcome above is the answer
        return refused;
    }
    // size() counts UTF-16 units, so a character outside the basic plane counts as two.
    if (form.name_text.size() > kMaxNameLength)
        return refuse(QStringLiteral("分类名称不能超过255个字符！"), kError);
    bool is_number = false;
    // Rounding comes before the range check: 32767.4 becomes 32767 and passes, 32767.5 becomes
    // 32768 and is refused. The check in turn must precede the conversion to int, which is
    // undefined for a value int cannot hold.
    const double order = std::round(read_number_text(form.order_text, &is_number));
    if (is_number && (order < -32768 || order > 32767))
        return refuse(QStringLiteral("排序必须在-32768到32767之间！"), kError);
    // Text that is not a number, such as an empty box, is stored as 0 and not refused.
    const int px = is_number ? int(order) : 0;

    RecordStore store;
    if (Result r = store.connect(); !r) {
        show_store_failure(r);
        (void)refresh_category_list(form);  // told; the outcome above is the answer
        return r;
    }
    {
        // The block ends this record set before store_category() opens its own on the same store.
        RecordSet rs;
        rs.bind(store);
        QString duplicate = QStringLiteral("%1 where %2=? and %3=? and %4=?")
                                .arg(db::categories::table, db::categories::category,
                                     db::categories::side, db::categories::book);
        QVariantList params{form.name_text, form.side_text, s.book_name};
        // A category being modified must not count as its own duplicate, or changing only its
        // order would be refused.
        if (form.modify && form.id > 0) {
            duplicate += QStringLiteral(" and %1<>?").arg(db::categories::id);
            params << form.id;
        }
        if (Result r = rs.open(duplicate, params); !r) {
            show_failure(kSaveFailedText, r);
            return r;
        }
        // Name, side and book together must be unique, so 其他 may exist once under 收入 and once
        // under 支出.
        if (!rs.eof()) return refuse(QStringLiteral("该分类已经存在！"), kError);
    }

    LoadedRow found = LoadedRow::Unchanged;
    // A failed save has three endings: changed by someone else keeps the form modifying with the
    // fresh name, deleted reloads the list, and other failures are shown with the form left as it
    // was.
    if (Result stored = store_category(store, form, px, found); !stored) {
        if (found == LoadedRow::Changed) return tell_category_changed(store, form);
        // The reload puts the form back to adding but keeps the typed text, so pressing the button
        // again stores it as a new category.
        if (found == LoadedRow::Deleted) {
            messenger().show(kNotFoundText, kError);
            (void)refresh_category_list(form);  // told; the outcome above is the answer
        } else {
            show_failure(kSaveFailedText, stored);
        }
        return stored;
    }
    messenger().show(QStringLiteral("分类修改成功!"), QStringLiteral("恭喜"));
    app_state().list_mode = kModeThisMonth;
    refresh_ledger_list();
    (void)refresh_category_list(form);  // a failure is shown; the category is stored
    return {};
}

Result delete_categories(CategoryForm& form, const std::vector<int>& rows) {
    std::vector<qint64> ids;
    // Row numbers outside the list are skipped; if none remains, the request is refused before the
    // store is opened.
    for (int row : rows)
        if (row >= 0 && row < int(form.rows.size())) ids.push_back(form.rows[size_t(row)].id);
    if (ids.empty()) return refuse(QStringLiteral("最少要选择1个记录才能删除！"));
    RecordStore store;
    if (Result r = store.connect(); !r) {
        show_store_failure(r);
        return r;
    }
    // The ids were collected beforehand because the reload below replaces form.rows, after which
    // the caller's row numbers no longer fit.
    const Result deleted = delete_ids(store, ids);
    if (!deleted) show_failure(QStringLiteral("删除失败！"), deleted);
    (void)refresh_category_list(form);  // told; the outcome above is the answer
    // The main window's "查询" box lists the categories.
    if (deleted) refresh_ledger_list();
    return deleted;
}

}  // namespace tw

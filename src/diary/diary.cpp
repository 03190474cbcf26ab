/*
 * Reads, stores and deletes diary pages for the list window and the page window, which pass in
 * form structs and get a Result back. The list functions end in refresh_diary, which builds its
 * query from the visible books and the form's search flag. Changing a page is stricter than
 * reading it: the page's book must be the current one. load_diary_page puts the row version into
 * the page and save_diary_page compares it within its transaction, so a page must be loaded before
 * an edit of it is saved.
 */
#include "diary/diary.h"

#include "books/app_state.h"
#include "books/changed_row.h"
#include "books/name_list.h"
#include "books/own_rows.h"
#include "books/recycle_bin.h"
#include "books/search_sources.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/row_version.h"
#include "store/schema.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

const QString kSharedModifyText =
    QStringLiteral("这是其他帐本共享给本帐本查看的日记，只能查看，不能修改！");
const QString kSharedDeleteText =
    QStringLiteral("所选日记中有其他帐本共享给本帐本查看的日记，不能删除！");

// The stored time is cut down to its date. The page's text isn't read, since DiaryRow has no field
// for it; load_diary_page fetches it by id.
DiaryRow read_row(const RecordSet& rs) {
    DiaryRow row;
    row.id = rs.integer(db::diary::id);
    row.title = rs.text(db::diary::title);
    row.date = parse_stored_time(rs.text(db::diary::date)).date();
    row.book = rs.text(db::diary::book);
    return row;
}

}  // namespace

Result load_diary(DiaryListForm& form) {
    form.search = false;
    return refresh_diary(form);
}

Result refresh_diary(DiaryListForm& form) {
    // Cleared before connecting, so a failed connection leaves an empty list rather than rows that
    // may be out of date.
    form.rows.clear();
    RecordStore store;
    if (Result r = store.connect(); !r) {
        show_store_failure(r);
        return r;
    }
    const SqlCondition books = visible_books_condition();
    QString source = QStringLiteral("%1 where %2").arg(db::diary::table, books.sql);
    QVariantList params = books.params;
    if (form.search) {
        // The brackets keep the "or" inside the book condition; without them a match in the
        // content would also list pages of books that aren't visible. The pattern is bound twice,
        // after the book parameters, because the placeholders appear in that order.
        source += QStringLiteral(" and (%1 like ? escape '\\' or %2 like ? escape '\\')")
                      .arg(db::diary::title, db::diary::content);
        params << contains_pattern(form.search_text) << contains_pattern(form.search_text);
    }
    // Newest first goes by id, not by the date column.
    source += QStringLiteral(" order by %1 desc").arg(db::diary::id);
    if (Result r = form.rows.fill(db::diary::table, source, params, read_row); !r) {
        show_store_failure(r);
        return r;
    }
    return {};
}

Result search_diary(DiaryListForm& form) {
    form.search = true;
    return refresh_diary(form);
}

Result list_all_diary(DiaryListForm& form) {
    form.search = false;
    return refresh_diary(form);
}

Result choose_diary_page(const DiaryListForm& form, int row, DiaryPageMode mode, DiaryPage& page) {
    // An id of 0 is the default of an unfilled DiaryRow, so such a row counts as nothing chosen,
    // just like -1 or a row past the end.
    if (row < 0 || row >= int(form.rows.size()) || form.rows[size_t(row)].id == 0) {
        return refuse(QStringLiteral("未选择记录！"));
    }
    const DiaryRow& r = form.rows[size_t(row)];
    // Viewing a shared page passes. This check uses the book as listed; save_diary_page checks the
    // stored row again.
    if (mode == DiaryPageMode::Edit && !same_book_name(r.book, app_state().book_name)) {
        return refuse(kSharedModifyText, kErrorTitle);
    }
    // The caller's page is replaced only once the checks have passed. Title and content stay empty
    // until load_diary_page reads them by id.
    page = DiaryPage{};
    page.mode = mode;
    page.id = r.id;
    return {};
}

Result delete_diary_pages(DiaryListForm& form, const std::vector<int>& rows) {
    // delete_own_rows gets the selected rows, the refusal text for shared pages, the step that
    // removes one page and the refresh of the list. The step copies the page to the recycle bin
    // before deleting it, and an error in either part is returned at once.
    return delete_own_rows(
        selected_rows(form.rows, rows),
        {kSharedDeleteText,
         {},
         [](RecordStore& store, qint64 id, const QString& book) -> Result {
             namespace d = db::diary;
             // The book is part of the condition, so an id that belongs to another book is neither
             // captured nor deleted.
             const QString where = QStringLiteral("%1=? and %2=?").arg(d::id, d::book);
             RemovedRows removed;
             if (Result r = capture_rows(store, d::table, where, {id, book}, removed); !r) return r;
             // Nothing captured means the page is already gone; the bin gets no entry and the
             // delete below matches no row.
             if (!removed.tables.empty()) {
                 const StoredRows& page = removed.tables.front();
                 // The bin entry is labelled with the first ten characters of the stored date and
                 // then the title; a time stored as 2024-05-01 08:30:00 would give 2024-05-01.
                 const QString summary = stored_cell(page, 0, d::date).toString().left(10) + u' ' +
                                         stored_summary(page, 0, {d::title});
                 if (Result r = move_to_bin(store, book, kBinDiary, summary, removed); !r) return r;
             }
             return store.execute(QStringLiteral("delete from %1 where %2").arg(d::table, where),
                                  {id, book});
         },
         [&form] { (void)refresh_diary(form); },  // a failure was told
         QStringLiteral("篇日记")});
}

namespace {

const QString kDiaryGoneText = QStringLiteral("该日记已经不存在！");

// The page was written by someone else after the window loaded it, and the save rolled back:
// the user sees it as it is now, and the page takes its version, keeping what was typed.
Result tell_page_changed(RecordStore& store, DiaryPage& page) {
    namespace d = db::diary;
    return tell_row_changed(
        store,
        {d::table, page.id, QStringLiteral("日记"), kDiaryGoneText, QStringLiteral("保存失败！")},
        [](const StoredRows& row) {
            // Line breaks and runs of blanks become single blanks and the text stops at 60
            // characters, so a long page still fits in the message.
            return stored_summary(row, 0, {d::title}) + QStringLiteral("：") +
                   stored_cell(row, 0, d::content).toString().simplified().left(60);
        },
        page.row_version);
}

}  // namespace

Result load_diary_page(DiaryPage& page) {
    // A new page needs no store: the boxes are emptied and the function returns before connecting.
    if (page.mode == DiaryPageMode::New) {
        page.window_title = QStringLiteral("写日记");
        page.save_enabled = true;
        page.title.clear();
        page.content.clear();
        return {};
    }
    page.window_title =
        page.mode == DiaryPageMode::View ? QStringLiteral("查看日记") : QStringLiteral("修改日记");
    page.save_enabled = page.mode == DiaryPageMode::Edit;
    RecordStore store;
    if (Result r = store.connect(); !r) {
        show_store_failure(r);
        return r;
    }
    // Only pages of the visible books can be read from here.
    const SqlCondition books = visible_books_condition();
    RecordSet rs;
    rs.bind(store);
    if (Result r = rs.open(
            QStringLiteral("%1 where %2 and %3=?").arg(db::diary::table, books.sql, db::diary::id),
            books.params + QVariantList{page.id});
        !r) {
        show_store_failure(r);
        return r;
    }
    if (rs.eof()) {
        // The page was deleted, or its book is no longer visible. With saving off, the window also
        // makes both boxes read-only.
        page.save_enabled = false;
        return refuse(kDiaryGoneText, kErrorTitle);
    }
    page.title = rs.text(db::diary::title);
    page.content = rs.text(db::diary::content);
    // Kept for save_diary_page, which compares it with the stored version to notice a change made
    // in between.
    page.row_version = rs.integer(db::diary::row_version);
    return {};
}

Result save_diary_page(DiaryPage& page, const QDateTime& now) {
    if (page.mode == DiaryPageMode::View)
        return Result::failure(QStringLiteral("查看日记时不能保存"));
    // A title or text of blanks alone says nothing either.
    if (page.title.trimmed().isEmpty() || page.content.trimmed().isEmpty()) {
        return refuse(QStringLiteral("标题或内容不能为空！"));
    }
    RecordStore store;
    if (Result r = store.connect(); !r) {
        show_store_failure(r);
        return r;
    }
    const QString book = app_state().book_name;
    bool shared = false;
    LoadedRow found = LoadedRow::Unchanged;
    // The lambda only records in `shared` and `found` why it refuses. The messages come after
    // in_transaction has returned, so no dialog waits for the user while the transaction is open.
    Result stored = in_transaction(store, [&]() -> Result {
        RecordSet rs;
        rs.bind(store);
        if (page.mode == DiaryPageMode::New) {
            // The condition matches no row, so the record set opens empty, just to add one to it.
            if (Result r = rs.open(db::diary::table + QStringLiteral(" where 1=0")); !r) return r;
            rs.add_new();
            // Date and book are written for a new page only; an edit leaves both as they were.
            rs.write_time(db::diary::date, now);
            rs.write_text(db::diary::book, book);
        } else {
            if (Result r =
                    rs.open(QStringLiteral("%1 where %2=?").arg(db::diary::table, db::diary::id),
                            {page.id});
                !r)
                return r;
            if (rs.eof()) {
                found = LoadedRow::Deleted;
                return Result::failure(kDiaryGoneText);
            }
            // Tested on the stored row within the transaction, not on what the list showed when
            // the page was opened.
            if (!same_book_name(rs.text(db::diary::book), book)) {
                shared = true;
                return Result::failure(kSharedModifyText);
            }
        }
        rs.write_text(db::diary::title, page.title);
        rs.write_text(db::diary::content, page.content);
        // A new page has no earlier version to compare, so it is done here.
        if (Result r = rs.update(); !r || page.mode == DiaryPageMode::New) return r;
        if (Result r = check_saved_over(store, db::diary::table, page.id, page.row_version, found);
            !r)
            return r;
        // The version is checked after the write, so anything but Unchanged must return a failure
        // to have the write rolled back. For a changed page `found` is tested before `stored`
        // below, so the word "changed" isn't what the user reads.
        return found == LoadedRow::Unchanged ? Result()
                                             : Result::failure(QStringLiteral("changed"));
    });
    if (shared) {
        return refuse(kSharedModifyText, kErrorTitle);
    }
    if (found == LoadedRow::Deleted) return refuse(kDiaryGoneText, kErrorTitle);
    if (found == LoadedRow::Changed) return tell_page_changed(store, page);
    if (!stored) {
        show_failure(QStringLiteral("保存失败！"), stored);
        return stored;
    }
    return {};
}

Result find_diary_hits(RecordStore& store, const QString& pattern, std::vector<SearchHit>& hits) {
    namespace d = db::diary;
    // Looks in title and content, the same two columns that refresh_diary searches.
    return search_table(
        store, {kDiarySearchPlace, d::table, {d::title, d::content}, {d::date, d::title}, d::date},
        pattern, hits);
}

}  // namespace tw

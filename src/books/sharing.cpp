/*
 * Reads and writes who may view whose rows. A grant is held in the viewer's row: its gx lists the
 * books that granted it, and its wk those it chose to view. load_sharing turns these lists into
 * ticks, save_sharing writes back the ticks that differ, and rebuild_visible_books derives
 * app_state().visible_books from the current book's row. Where the server keeps the grants, the
 * first list is read and changed through it instead of through other books' gx.
 */
#include "books/sharing.h"

#include "books/app_state.h"
#include "books/ledger_refresh.h"
#include "books/name_list.h"
#include "store/messenger.h"
#include "store/server_books.h"
#include "store/tables.h"

namespace tw {
namespace {

struct BookRow {
    qint64 id = 0;
    QString name;
    QString gx;
    QString wk;
};

Result read_books(RecordStore& store, std::vector<BookRow>& rows) {
    rows.clear();
    // Ordered by id, so find_book settles on the lowest id if two names compare equal.
    Query q(store, QStringLiteral("select %1, %2, %3, %4 from %5 order by %1")
                       .arg(db::books::id, db::books::book, db::books::granted_by,
                            db::books::viewing, db::books::table));
    while (q.next()) rows.push_back({q.integer(0), q.text(1), q.text(2), q.text(3)});
    return q.status();
}

bool has_book(const QStringList& names, const QString& name) {
    for (const QString& n : names)
        if (same_book_name(n, name)) return true;
    return false;
}

// The pointer leads into `rows` and holds only while that vector is alive and unchanged.
const BookRow* find_book(const std::vector<BookRow>& rows, const QString& name) {
    for (const BookRow& r : rows)
        if (same_book_name(r.name, name)) return &r;
    return nullptr;
}

Result write_names(RecordStore& store, qint64 id, QLatin1StringView column, const QString& list) {
    // A column name cannot be a bound parameter, so it goes into the statement's text; the list
    // and the id are bound.
    return store.execute(QStringLiteral("update %1 set %2=? where %3=?")
                             .arg(db::books::table, column, db::books::id),
                         {list, id});
}

}  // namespace

QStringList visible_books_from(const QString& gx, const QString& wk) {
    QStringList books;
    // A name needs both the grant and the choice to view. Prepending reverses the order: with A,
    // B, C in wk and A, C in gx the result is C, A.
    for (const QString& name : split_name_list(wk))
        if (name_list_contains(gx, name) && !books.contains(name)) books.prepend(name);
    return books;
}

Result rebuild_visible_books(RecordStore& store) {
    AppState& state = app_state();
    Query q(store,
            QStringLiteral("select %1, %2 from %3 where %4=? order by %5")
                .arg(db::books::granted_by, db::books::viewing, db::books::table, db::books::book,
                     db::books::id),
            {state.book_name});
    // No row and a failed read both end here. A failure keeps the old list, while a book without a
    // row views no others.
    if (!q.next()) {
        if (Result r = q.status(); !r) return r;
        state.visible_books.clear();
        return {};
    }
    state.visible_books = visible_books_from(q.text(0), q.text(1));
    return {};
}

Result load_sharing(SharingForm& form, RecordStore& store) {
    form = SharingForm{};
    AppState& state = app_state();
    Result connected = store.connect();
    // save_sharing checks this flag, so it is set for a failed connection too.
    state.store_open = connected.ok();
    if (!connected) return show_if_failed(connected, kDbErrorText);
    std::vector<BookRow> rows;
    if (Result r = read_books(store, rows); !r) return show_if_failed(r, kDbErrorText);
    const QString& me = state.book_name;
    // Where the server keeps the grants, this book reads no other book's row.
    ViewGrants kept;
    if (Result r = read_view_grants(store, kept); !r) return show_if_failed(r, kDbErrorText);
    if (kept.kept_by_server) {
        QStringList names;
        if (Result r = read_book_names(store, names); !r) return show_if_failed(r, kDbErrorText);
        for (const QString& name : names)
            if (!same_book_name(name, me))
                form.grants.push_back({name, has_book(kept.viewers, name)});
    }
    for (const BookRow& row : rows) {
        if (kept.kept_by_server || same_book_name(row.name, me)) continue;
        form.grants.push_back({row.name, name_list_contains(row.gx, me)});
    }
    if (const BookRow* own = find_book(rows, me)) {
        // Only books that granted this one are offered. A name in wk without a grant gets no item
        // here.
        for (const QString& name : split_name_list(own->gx))
            form.views.push_back({name, name_list_contains(own->wk, name)});
    }
    // Set last, so any failure above leaves the form marked as unread and save_sharing refuses it.
    form.loaded = true;
    return {};
}

Result save_sharing(const SharingForm& form, RecordStore& store) {
    if (!form.loaded || !app_state().store_open)
        return Result::failure(QStringLiteral("没有连接到数据库，共享设置没有保存。"));
    if (Result r = store.connect(); !r) return r;
    const QString me = app_state().book_name;
    Result saved = in_transaction(store, [&]() -> Result {
        // The rows are read again inside the transaction, so ticks are compared with what is
        // stored now, not with what the window loaded.
        std::vector<BookRow> rows;
        if (Result r = read_books(store, rows); !r) return r;
        ViewGrants kept;
        if (Result r = read_view_grants(store, kept); !r) return r;
        for (const SharingItem& item : form.grants) {
            if (!kept.kept_by_server) continue;
            // The server writes the viewer's list itself.
            const bool granted = has_book(kept.viewers, item.name);
            // Only a tick that differs from the stored grant is sent.
            if (item.checked != granted)
                if (Result r = set_view_grant(store, item.name, item.checked); !r) return r;
        }
        // Without server-kept grants, this book's name is added to or removed from the gx of the
        // other book's row. That book's wk is not touched: visible_books_from ignores a name there
        // once its grant is gone.
        for (const SharingItem& item : form.grants) {
            if (kept.kept_by_server) break;
            const BookRow* row = find_book(rows, item.name);
            if (!row) continue;  // deleted meanwhile
            const bool granted = name_list_contains(row->gx, me);
            if (item.checked && !granted) {
                if (Result r = write_names(store, row->id, db::books::granted_by,
                                           me + kNameSeparator + row->gx);
                    !r)
                    return r;
            } else if (!item.checked && granted) {
                if (Result r = write_names(store, row->id, db::books::granted_by,
                                           remove_from_name_list(row->gx, me));
                    !r)
                    return r;
            }
        }
        const BookRow* own = find_book(rows, me);
        // Returned as a failure from inside the transaction, so the grants changed above are not
        // kept without the rest.
        if (!own) return Result::failure(QStringLiteral("帐本“%1”已不存在。").arg(me));
        QString wk = own->wk;
        for (const SharingItem& item : form.views) {
            const bool viewed = name_list_contains(wk, item.name);
            if (item.checked && !viewed)
                wk = item.name + kNameSeparator + wk;
            else if (!item.checked && viewed)
                wk = remove_from_name_list(wk, item.name);
        }
        // All ticks of the second list end in a single write, skipped when nothing changed.
        if (wk != own->wk)
            if (Result r = write_names(store, own->id, db::books::viewing, wk); !r) return r;
        return {};
    });
    if (!saved) return saved;
    // The visible books follow from the stored row, so they are rebuilt after the transaction has
    // succeeded.
    return rebuild_visible_books(store);
}

Result confirm_sharing(const SharingForm& form, RecordStore& store) {
    if (Result r = save_sharing(form, store); !r) {
        show_failure(QStringLiteral("共享设置没有保存。"), r);
        return r;
    }
    messenger().show(kSharingSavedText, kSharingSavedTitle);
    // Comes after save_sharing has rebuilt the visible books, so the ledger list is refreshed with
    // the new choice in place.
    refresh_ledger_list();
    return {};
}

}  // namespace tw

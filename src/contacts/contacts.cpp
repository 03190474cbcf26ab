/*
 * Holds the work behind the address book: listing, searching, sorting, editing, saving and
 * deleting contacts. ContactForm carries the state between calls: editing_id above 0 means a save
 * modifies that contact, and `search` makes each refresh apply the boxes as a filter. Contacts of
 * other books can be visible but not changed, which is checked when an edit starts and again when
 * it is saved. A save runs in a transaction and compares row versions, so it does not overwrite
 * what someone else wrote meanwhile.
 */
#include "contacts/contacts.h"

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
#include "store/settings.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

const QString kCongratsTitle = QStringLiteral("恭喜：");
// Stands for an empty optional box in the table; blank_if_empty and empty_if_blank convert between
// the two.
const QString kBlank = QStringLiteral(" ");
const QString kSharedModifyText =
    QStringLiteral("这是其他帐本共享给本帐本查看的好友资料，只能查看，不能修改！");
const QString kSharedDeleteText =
    QStringLiteral("所选记录中有其他帐本共享给本帐本查看的好友资料，不能删除！");

namespace contact = db::contacts;

// The keys stand in the order of ContactRow::cells(), with address before tel, and have to be
// changed together with it. The column names come from this fixed table, so no outside text gets
// into the clause.
QString order_clause(int column, bool ascending) {
    // By list column; the first (the id) is never sorted by.
    static const QLatin1StringView keys[] = {
        {},           contact::person, contact::sex,  contact::relationship, contact::address,
        contact::tel, contact::qq,     contact::note,
    };
    // Keeps the index within the eight keys. Column 0 or one beyond the list gives an empty
    // clause, and the rows come unsorted.
    if (column < 1 || column > 7) return {};
    return QStringLiteral(" order by ") + keys[column] +
           (ascending ? QStringLiteral(" asc") : QStringLiteral(" desc"));
}

QStringList headers_for(const QStringList& headers, int column, bool ascending) {
    if (column < 1 || column > 7) return headers;
    // Starts from the plain titles, not from the headers passed in, or each sort would add another
    // arrow to those already there.
    QStringList out = kContactColumnTitles;
    out[column] += ascending ? QStringLiteral(" ↑") : QStringLiteral(" ↓");
    return out;
}

// Optional fields are stored as one blank when left empty, so every contact matches the
// search's "like" conditions for empty boxes.
void blank_if_empty(QString& box) {
    if (box.isEmpty()) box = kBlank;
}
// Clears a box holding exactly one blank; two blanks or a text with blanks around it stay as
// typed.
void empty_if_blank(QString& box) {
    if (box == kBlank) box.clear();
}

// Why a save was turned down. The transaction can return just a Result, so the reason is left in a
// variable beside it and told to the user once the transaction has ended.
enum class Refusal { None, Duplicate, Shared, Gone, Changed };

const QString kContactGoneText = QStringLiteral("该好友资料已经不存在！");

// The contact was written by someone else after the boxes were filled, and the save rolled
// back: the user sees it as it is now, and the form takes its version, keeping what was typed.
Result tell_contact_changed(RecordStore& store, ContactForm& form) {
    return tell_row_changed(
        store,
        {contact::table, form.editing_id, QStringLiteral("好友资料"), kContactGoneText,
         QStringLiteral("修改失败！")},
        [](const StoredRows& row) {
            return stored_summary(row, 0,
                                  {contact::person, contact::sex, contact::relationship,
                                   contact::tel, contact::qq, contact::address, contact::note});
        },
        form.editing_version);
}

}  // namespace

// The order here is the column order of the list, on which the sort keys in order_clause and the
// arrow in headers_for rely.
QStringList ContactRow::cells() const {
    return {QString::number(id), name, sex, relationship, address, tel, qq, note};
}

QString ContactForm::button_caption() const {
    return editing_id > 0 ? QStringLiteral("修改") : QStringLiteral("添加好友");
}

Result load_address_book(ContactForm& form) {
    // Opening starts with adding, not modifying, and with no filter. The sort is left alone, as it
    // belongs to app_state.
    form.editing_id = 0;
    form.search_enabled = true;
    form.search = false;
    return refresh_contact_list(form);
}

namespace {

ContactRow read_row(const RecordSet& rs) {
    ContactRow c;
    c.id = rs.integer(contact::id);
    // The version read with the row lets a later save notice that someone else has written the
    // contact since.
    c.row_version = rs.integer(contact::row_version);
    c.name = rs.text(contact::person);
    c.sex = rs.text(contact::sex);
    c.relationship = rs.text(contact::relationship);
    c.address = rs.text(contact::address);
    c.tel = rs.text(contact::tel);
    c.qq = rs.text(contact::qq);
    c.note = rs.text(contact::note);
    c.book = rs.text(contact::book);
    return c;
}

}  // namespace

// Reads the list again with the sort of app_state and, if a search is on, the boxes as conditions.
// The rows are cleared at the start, so after a failure the list is empty instead of showing old
// contacts under a new heading.
Result refresh_contact_list(ContactForm& form) {
    const AppState& s = app_state();
    form.rows.clear();
    form.headers = headers_for(form.headers, s.contact_sort.column, s.contact_sort.ascending);
    RecordStore store;
    if (Result r = store.connect(); !r) {
        form.status_text.clear();
        show_store_failure(r);
        return r;
    }
    const SqlCondition books = visible_books_condition();
    QString source = QStringLiteral("%1 where %2").arg(contact::table, books.sql);
    QVariantList params = books.params;
    QString prefix = QStringLiteral("所有");
    if (form.search) {
        prefix = QStringLiteral("按条件搜索");
        // After a save the boxes hold the stored blanks. Searching with them would find just the
        // contacts with a blank in that field, so they are emptied first.
        for (QString* box : {&form.relationship, &form.tel, &form.qq, &form.address, &form.note})
            empty_if_blank(*box);
        // Each condition is added along with its parameter, because the question marks are matched
        // by position: first the books, then name, sex and the other boxes. All conditions must
        // hold together.
        const QString like = QStringLiteral(" and %1 like ? escape '\\'");
        source += like.arg(contact::person);
        params << contains_pattern(form.name);
        // The sex is compared exactly, not as a part of the text, and an empty choice adds no
        // condition.
        if (!form.sex.isEmpty()) {
            source += QStringLiteral(" and %1=?").arg(contact::sex);
            params << form.sex;
        }
        const std::pair<QLatin1StringView, const QString*> likes[] = {
            {contact::relationship, &form.relationship},
            {contact::tel, &form.tel},
            {contact::qq, &form.qq},
            {contact::address, &form.address},
            {contact::note, &form.note}};
        for (const auto& [column, box] : likes) {
            source += like.arg(column);
            params << contains_pattern(*box);
        }
    }
    // Has to come last, after the final condition.
    source += order_clause(s.contact_sort.column, s.contact_sort.ascending);
    if (Result r = form.rows.fill(contact::table, source, params, read_row); !r) {
        form.status_text.clear();
        show_store_failure(r);
        return r;
    }
    // A search with three matches reads "按条件搜索-共有：3 个记录。".
    form.status_text = prefix + QStringLiteral("-共有：") + QString::number(form.rows.size()) +
                       QStringLiteral(" 个记录。");
    return {};
}

Result search_contacts(ContactForm& form) {
    // The flag stays set, so sorting or a live refresh repeats the search until a save or a new
    // opening ends it.
    form.search = true;
    return refresh_contact_list(form);
}

Result sort_contacts_by(ContactForm& form, int column) {
    // The sort is kept in app_state and not in the form, so it outlives the window.
    app_state().contact_sort.click(column);
    return refresh_contact_list(form);
}

Result load_contact_for_edit(ContactForm& form, int row) {
    // The row comes from the view and may be -1 or beyond the list. The test for size has to
    // precede the access to the id.
    if (row < 0 || row >= int(form.rows.size()) || form.rows[size_t(row)].id <= 0) {
        return refuse(QStringLiteral("未选择要修改的记录!"), kErrorTitle);
    }
    const ContactRow& c = form.rows[size_t(row)];
    // Contacts of other books are listed too, so being visible is not enough to be edited.
    if (!same_book_name(c.book, app_state().book_name)) {
        return refuse(kSharedModifyText, kErrorTitle);
    }
    // From here the form is in modify mode: the id picks the row to write, the version detects a
    // change by others, and searching is off so that the boxes keep serving the edit.
    form.editing_id = c.id;
    form.editing_version = c.row_version;
    form.search_enabled = false;
    form.name = c.name;
    // A stored sex that the box does not offer becomes no choice, and the user has to pick one
    // before saving.
    form.sex = kContactSexes.contains(c.sex) ? c.sex : QString();
    form.relationship = c.relationship;
    form.tel = c.tel;
    form.qq = c.qq;
    form.address = c.address;
    form.note = c.note;
    return {};
}

void new_contact(ContactForm& form) {
    // With the id at 0 the next save adds a contact, even if an edit was under way.
    form.editing_id = 0;
    form.search_enabled = true;
    for (QString* box : {&form.name, &form.sex, &form.relationship, &form.tel, &form.qq,
                         &form.address, &form.note})
        box->clear();
}

// Adds a contact, or modifies the one in editing_id. Missing entries are refused before the store
// is opened; duplicates, ownership and changes by others are checked inside the transaction, so
// that check and write belong together.
Result save_contact(ContactForm& form) {
    // Ends a search, so the refresh after the save lists all contacts and an old filter cannot
    // hide the saved one.
    form.search = false;
    if (form.name.isEmpty()) {
        return refuse(QStringLiteral("姓名不能为空"), kErrorTitle);
    }
    if (form.sex.isEmpty()) {
        return refuse(QStringLiteral("性别还没选择。"), kErrorTitle);
    }
    if (form.relationship.isEmpty()) {
        return refuse(QStringLiteral("往来关系还未输入呢!"), kErrorTitle);
    }
    RecordStore store;
    if (Result r = store.connect(); !r) {
        show_store_failure(r);
        return r;
    }
    const QString book = app_state().book_name;
    const bool modifying = form.editing_id > 0;
    // The blanks go into a copy, so a failed save leaves the user's boxes as they were.
    ContactForm stored_form = form;
    for (QString* box :
         {&stored_form.tel, &stored_form.qq, &stored_form.address, &stored_form.note})
        blank_if_empty(*box);

    Refusal refusal = Refusal::None;
    Result stored = in_transaction(store, [&]() -> Result {
        RecordSet rs;
        rs.bind(store);
        Result r;
        if (modifying) {
            // A modified contact is compared with the other contacts of the visible books and
            // leaves out itself, or saving without a new name would count as a duplicate. A new
            // one is compared within the current book. The parameters follow the question marks:
            // name, books, id.
            const SqlCondition books = visible_books_condition();
            r = rs.open(QStringLiteral("%1 where %2=? and %3 and %4<>?")
                            .arg(contact::table, contact::person, books.sql, contact::id),
                        QVariantList{form.name} + books.params + QVariantList{form.editing_id});
        } else {
            r = rs.open(QStringLiteral("%1 where %2=? and %3=?")
                            .arg(contact::table, contact::person, contact::book),
                        {form.name, book});
        }
        if (!r) return r;
        if (!rs.eof()) {
            refusal = Refusal::Duplicate;
            // The text is a marker that makes the transaction fail; the user gets the message
            // chosen by `refusal`.
            return Result::failure(QStringLiteral("duplicate"));
        }
        if (modifying) {
            if (r = rs.open(QStringLiteral("%1 where %2=?").arg(contact::table, contact::id),
                            {form.editing_id});
                !r)
                return r;
            if (rs.eof()) {
                refusal = Refusal::Gone;
                return Result::failure(QStringLiteral("gone"));
            }
            // Checked again on the row as it is now, since the test in load_contact_for_edit used
            // the row as listed.
            if (!same_book_name(rs.text(contact::book), book)) {
                refusal = Refusal::Shared;
                return Result::failure(QStringLiteral("shared"));
            }
        } else {
            // The condition is never true, so the set opens without rows and serves to add one.
            if (r = rs.open(contact::table + QStringLiteral(" where 1=0")); !r) return r;
            rs.add_new();
        }
        rs.write_text(contact::person, stored_form.name);
        rs.write_text(contact::book, book);
        rs.write_text(contact::sex, stored_form.sex);
        rs.write_text(contact::relationship, stored_form.relationship);
        rs.write_text(contact::address, stored_form.address);
        rs.write_text(contact::tel, stored_form.tel);
        rs.write_text(contact::qq, stored_form.qq);
        rs.write_text(contact::note, stored_form.note);
        // An addition is complete here, as there is no earlier version to compare.
        if (r = rs.update(); !r || !modifying) return r;
        LoadedRow found = LoadedRow::Unchanged;
        // Compares with the version loaded into the boxes. The row is already written at this
        // point, so any difference has to return a failure, which takes the write back.
        if (r = check_saved_over(store, contact::table, form.editing_id, form.editing_version,
                                 found);
            !r)
            return r;
        if (found == LoadedRow::Unchanged) return {};
        refusal = found == LoadedRow::Deleted ? Refusal::Gone : Refusal::Changed;
        return Result::failure(QStringLiteral("changed"));
    });
    // Comes before the test of `stored`, because these cases also arrive as failures, with marker
    // texts not meant for the user.
    switch (refusal) {
        case Refusal::Duplicate:
            return refuse(QStringLiteral("该好友资料已存在!添加不成功!"), kErrorTitle);
        case Refusal::Shared:
            return refuse(kSharedModifyText, kErrorTitle);
        case Refusal::Gone:
            return refuse(kContactGoneText, kErrorTitle);
        case Refusal::Changed:
            return tell_contact_changed(store, form);
        case Refusal::None:
            break;
    }
    // What remains are failures of the store itself, shown with their own text.
    if (!stored) {
        show_failure(modifying ? QStringLiteral("修改失败！") : QStringLiteral("添加失败！"),
                     stored);
        return stored;
    }
    // The boxes show what was stored, blanks included.
    form.tel = stored_form.tel;
    form.qq = stored_form.qq;
    form.address = stored_form.address;
    form.note = stored_form.note;
    (void)refresh_contact_list(form);  // a failure was told
    if (modifying) {
        messenger().show(QStringLiteral("修改成功!"), kCongratsTitle);
        // The edit is over although the boxes keep their text, so the button reads 添加好友 again and
        // searching is possible.
        form.editing_id = 0;
        form.editing_version = 0;
        form.search_enabled = true;
    } else {
        messenger().show(QStringLiteral("添加成功!"), kCongratsTitle);
    }
    return {};
}

// Leaves the checks and the loop over the chosen rows to delete_own_rows and supplies what is
// special to contacts: the texts, how one contact is removed, and the refresh afterwards.
Result delete_contacts(ContactForm& form, const std::vector<int>& rows) {
    return delete_own_rows(
        selected_rows(form.rows, rows),
        {kSharedDeleteText,
         {},
         [](RecordStore& store, qint64 id, const QString& book) -> Result {
             // Naming the book as well as the id keeps a contact of another book from matching.
             // Capture and delete share this condition, so what goes to the bin is what gets
             // deleted.
             const QString where = QStringLiteral("%1=? and %2=?").arg(contact::id, contact::book);
             RemovedRows removed;
             // The row has to be captured and put in the bin before the delete, as its contents
             // cannot be read afterwards. A failure in either step returns before anything is
             // deleted.
             if (Result r = capture_rows(store, contact::table, where, {id, book}, removed); !r)
                 return r;
             // No captured table means the contact is already gone; nothing goes to the bin and
             // the delete finds no row.
             if (!removed.tables.empty())
                 if (Result r = move_to_bin(
                         store, book, kBinContact,
                         stored_summary(removed.tables.front(), 0,
                                        {contact::person, contact::relationship, contact::tel}),
                         removed);
                     !r)
                     return r;
             return store.execute(
                 QStringLiteral("delete from %1 where %2").arg(contact::table, where), {id, book});
         },
         [&form] { (void)refresh_contact_list(form); },  // a failure was told
         QStringLiteral("位联系人")});
}

// Describes the contacts table and its columns to search_table, which does the search. Failures
// are returned without a message here, so telling the user is up to the caller.
Result find_contact_hits(RecordStore& store, const QString& pattern, std::vector<SearchHit>& hits) {
    return search_table(
        store,
        {kContactSearchPlace,
         contact::table,
         {contact::person, contact::relationship, contact::address, contact::tel, contact::qq,
          contact::note},
         {contact::person, contact::relationship, contact::tel, contact::address, contact::note},
         {}},
        pattern, hits);
}

}  // namespace tw

#pragma once
// The address book's behaviour over its window's controls: the contacts of the visible books,
// searched by any combination of fields; adding and modifying with the single-blank rule and
// the duplicate checks; deleting. Contacts of books the current book only views are listed
// but never changed from it.
#include <QString>
#include <QStringList>
#include <vector>

#include "books/search_sources.h"
#include "store/paged_rows.h"
#include "store/result.h"

namespace tw {

inline const QStringList kContactColumnTitles = {
    QStringLiteral("编号"),     QStringLiteral("姓名"),     QStringLiteral("性别"),
    QStringLiteral("往来关系"), QStringLiteral("联系地址"), QStringLiteral("联系电话"),
    QStringLiteral("QQ"),       QStringLiteral("备注")};
inline const QStringList kContactSexes = {QStringLiteral("男"), QStringLiteral("女")};

struct ContactRow {
    qint64 id = 0;
    QString name;          // xm
    QString sex;           // xb
    QString relationship;  // gj
    QString address;       // dz
    QString tel;
    QString qq;
    QString note;  // bs
    QString book;  // name
    qint64 row_version = 0;

    /// The cells of the list, column 0 (the id) to 7.
    QStringList cells() const;
};

struct ContactForm {
    bool search = false;         // query mode: all or search
    PagedRows<ContactRow> rows;  // read a page at a time
    QStringList headers = kContactColumnTitles;
    QString status_text;
    // the group "添加/修改/查询"
    QString name;
    QString sex;  // empty: nothing chosen
    QString relationship;
    QString tel;
    QString qq;
    QString address;
    QString note;
    // modifying the contact `editing_id` (0: adding)
    qint64 editing_id = 0;
    qint64 editing_version = 0;  // its version as the boxes show it
    bool search_enabled = true;  // "查找好友"

    QString button_caption() const;
};

/// The window opens: query mode all, the list.
Result load_address_book(ContactForm& form);
Result refresh_contact_list(ContactForm& form);
/// "查找好友"
Result search_contacts(ContactForm& form);
/// A header click: the shared sort state of the lists.
Result sort_contacts_by(ContactForm& form, int column);
/// "修改" or a double click on list row `row` (-1: none).
Result load_contact_for_edit(ContactForm& form, int row);
/// "新建"
void new_contact(ContactForm& form);
/// "添加好友" / "修改". Ok when stored.
Result save_contact(ContactForm& form);
/// "删除" of the given list rows: asks, then deletes them in one transaction.
Result delete_contacts(ContactForm& form, const std::vector<int>& rows);

/// 查找 in the address book: the list's name and its search (books/search_sources.h).
inline const QString kContactSearchPlace = QStringLiteral("通讯录");
Result find_contact_hits(RecordStore& store, const QString& pattern, std::vector<SearchHit>& hits);

}  // namespace tw

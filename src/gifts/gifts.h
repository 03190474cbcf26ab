#pragma once
// The gift register's behaviour over the values of its windows' controls: the list with its
// queries, sort and totals line, adding, modifying and deleting gifts, each gift keeping its
// ledger entry (lpid = the gift's id) in step within the same transaction.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "books/book_categories.h"
#include "books/search_sources.h"
#include "store/paged_rows.h"
#include "store/result.h"

namespace tw {

// A gift's direction is also the category its ledger entry is booked under.
inline const QString& kGiftReceived = kGiftIncomeCategory;
inline const QString& kGiftGiven = kGiftExpenseCategory;
inline const QStringList kGiftDirections = {kGiftReceived, kGiftGiven};
/// The two amount boxes, as their refusals name them.
inline const QString kGiftCashCaption = QStringLiteral("礼金");
inline const QString kGiftValueCaption = QStringLiteral("礼品价值");
/// The edit window's type box holds these, whatever lb.txt says.
inline const QStringList kGiftEditTypes = {QStringLiteral("结婚"), QStringLiteral("生日"),
                                           QStringLiteral("升职"), QStringLiteral("升官"),
                                           QStringLiteral("升学"), QStringLiteral("乔迁")};
inline const QStringList kGiftColumnTitles = {QStringLiteral("编号"),     QStringLiteral("类别"),
                                              QStringLiteral("姓名"),     QStringLiteral("类型"),
                                              QStringLiteral("往来关系"), QStringLiteral("日期"),
                                              QStringLiteral("礼金"),     QStringLiteral("礼品"),
                                              QStringLiteral("礼品价值"), QStringLiteral("说明")};

struct GiftRow {
    qint64 id = 0;
    QString direction;     // lb
    QString person;        // xm
    QString type;          // lc
    QString relationship;  // gj
    QDateTime date;
    double cash = 0;
    QString present;  // lp
    double present_value = 0;
    QString note;
    QString book;  // name

    /// The cells of the list, column 0 (the id) to 9.
    QStringList cells() const;
};

/// The fields of the add group and of the edit window.
struct GiftFields {
    QString direction = kGiftReceived;
    QString type;
    QDateTime date;
    QString person;
    QString relationship;
    QStringList relationship_items;  // the add group's 往来关系 box
    QString cash_text;
    QString present;
    QString value_text;
    QString note;
};

enum class GiftQuery { None, All, Received, Given, DateRange, NameSearch };

/// The gift window: list, query controls and the add group.
struct GiftListForm {
    GiftQuery query = GiftQuery::None;
    /// The date boxes: the range of the date query, else the days of every gift (so they
    /// always show what is listed).
    QDate from;
    QDate to;
    QDate today;
    QString search_text;
    bool search_enabled = false;  // the "查找" button
    QStringList types;            // the add group's 类型 box, from lb.txt
    QStringList names;            // the 姓名 box: contacts of the visible books
    PagedRows<GiftRow> rows;      // read a page at a time
    QStringList headers = kGiftColumnTitles;
    QString totals_line;
    GiftFields add;
};

/// The gift edit window.
struct GiftEditForm {
    qint64 id = 0;
    QStringList names;  // the current book's own contacts
    QStringList types = kGiftEditTypes;
    GiftFields fields;
    qint64 row_version = 0;  // the gift's version as loaded (or as a refused save last found it)
};

/// The window opens: sort state reset to column 0 descending, then all gifts.
Result load_gift_list(GiftListForm& form, QDate today);
/// The days the date boxes show for a list of every gift of the visible books: the first
/// gift's day and the last one's, or `today` when that is later or there is none.
Result gift_day_span(RecordStore& store, QDate today, QDate& from, QDate& to);
/// Types, names and the rows of the current query with the current sort; a failure (shown)
/// when the data file cannot be read.
Result refresh_gift_list(GiftListForm& form);
/// A header click: the same column flips the direction, another starts descending.
Result sort_gifts_by(GiftListForm& form, int column);
/// The column titles with " ↓" or " ↑" on the sorted one; `headers` unchanged for column 0.
QStringList gift_headers(const QStringList& headers, int column, bool ascending);
/// The four sums of the totals line, in stored money units (value × 10000), so they are exact.
struct GiftSums {
    qint64 received_cash = 0;
    qint64 received_value = 0;
    qint64 given_cash = 0;
    qint64 given_value = 0;
    /// What was received less what was given, cash and presents together.
    double balance() const;
    GiftSums& operator+=(const GiftSums& other);
};
/// "所有-总收礼：…元，总送礼：…元。总收礼品价值：…元，总送礼品价值：…元。品迭：…元。"
QString gift_totals_line(const QString& description, const GiftSums& sums);
/// The note of a gift's ledger entry; cash and value texts as typed.
QString gift_ledger_note(const GiftFields& fields);

/// The 往来关系 of the first visible contact with this name; empty when none.
Result lookup_relationship(const QString& name, QString& relationship);
/// A name chosen: its relationship becomes the box's only item. A failed read is shown and
/// leaves the fields as they were.
Result choose_gift_person(GiftFields& fields);

/// The button "添 加": the gift and its ledger entry, together. A refusal of what was typed
/// or a failure to store is shown and returned.
Result add_gift(GiftListForm& form);
/// "修改" on list row `row` (-1: none): the gift's id when the edit window may open for it;
/// 0 when the user was told why not.
qint64 modify_gift(const GiftListForm& form, int row);
/// The edit window opens on the gift `form.id` (and again when the address book it opened
/// closes).
Result load_gift_for_edit(GiftEditForm& form);
/// "修 改": the gift and its ledger entry, together. Ok when stored (the window closes). A gift
/// changed since it was loaded is not overwritten: the user is shown it as it is now, and the
/// form, keeping what was typed, saves over that when confirmed again.
Result save_gift_changes(GiftEditForm& form);
/// "删除" of the given list rows: asks, then deletes the gifts and their ledger entries. A
/// failure when nothing was deleted (refused, cancelled or failed; the user was told).
Result delete_gifts(GiftListForm& form, const std::vector<int>& rows);

/// 查找 in the gift register: the list's name and its search (books/search_sources.h).
inline const QString kGiftSearchPlace = QStringLiteral("礼尚往来");
Result find_gift_hits(RecordStore& store, const QString& pattern, std::vector<SearchHit>& hits);

}  // namespace tw

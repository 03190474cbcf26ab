#include "gifts/gifts.h"

#include <algorithm>

#include "books/app_state.h"
#include "books/changed_row.h"
#include "books/ledger_refresh.h"
#include "books/name_list.h"
#include "books/own_rows.h"
#include "books/recycle_bin.h"
#include "books/search_sources.h"
#include "entries/entry_writer.h"
#include "gifts/gift_types.h"
#include "store/amount_text.h"
#include "store/clock.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/row_version.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

const QString kInfoTitle = QStringLiteral("信息：");
const QString kCongratsTitle = QStringLiteral("恭喜：");
const QString kSharedModifyText =
    QStringLiteral("这是其他帐本共享给本帐本查看的礼尚往来记录，只能查看，不能修改！");
const QString kSharedDeleteText =
    QStringLiteral("所选记录中有其他帐本共享给本帐本查看的记录，不能删除！");
// Told when a gift is no longer in the data file by the time it is loaded for editing or saved.
const QString kGoneText = QStringLiteral("该记录已经不存在！");

// The amounts of a GiftFields as numbers, filled by check_fields(). The fields keep the typed
// text, which the ledger note quotes.
struct Amounts {
    double cash = 0;
    double value = 0;
};

// What was typed is refused under the title "错误".
Result refuse_input(const QString& text) { return refuse(text, kErrorTitle); }

// An empty box is 0; anything else must read as an amount.
Result read_gift_amount(const QString& text, const QString& caption, double& out) {
    const AmountReading reading = read_amount(text);
    out = reading.value;
    if (reading.ok() || reading.empty()) return {};
    return refuse_input(amount_refusal_text(caption, text, reading));
}

// The checks that add and modify share; the amounts on success.
Result check_fields(const GiftFields& f, Amounts& amounts) {
    if (f.type.isEmpty()) return refuse_input(QStringLiteral("类型不能为空"));
    if (f.person.isEmpty()) return refuse_input(QStringLiteral("姓名还未输入呢!"));
    if (Result r = read_gift_amount(f.cash_text, kGiftCashCaption, amounts.cash); !r) return r;
    return read_gift_amount(f.value_text, kGiftValueCaption, amounts.value);
}

namespace gift = db::gifts;
namespace entry = db::entries;

// One gift, by the id bound to its "?", as a RecordSet source.
QString gift_source() { return QStringLiteral("%1 where %2=?").arg(gift::table, gift::id); }

void write_gift(RecordSet& rs, const GiftFields& f, const Amounts& a) {
    rs.write_text(gift::direction, f.direction);
    rs.write_text(gift::person, f.person);
    rs.write_text(gift::book, app_state().book_name);
    rs.write_text(gift::occasion, f.type);
    rs.write_text(gift::relationship, f.relationship);
    rs.write_time(gift::date, f.date.isValid() ? f.date : clock_now());
    rs.write_number(gift::cash, a.cash);
    rs.write_text(gift::present, f.present);
    rs.write_number(gift::present_value, a.value);
    rs.write_text(gift::note, f.note);
}

// The ledger entry that books the gift.
NewEntry gift_entry(const GiftFields& f, const Amounts& a, qint64 gift_id) {
    const bool given = f.direction == kGiftGiven;
    NewEntry e;
    e.date = f.date.isValid() ? f.date : clock_now();
    e.side = given ? entry::expense : entry::income;
    e.amount = given ? a.cash + a.value : a.cash;
    e.category = f.direction;
    e.note = gift_ledger_note(f);
    e.gift = QString::number(gift_id);
    return e;
}

// The book's entries that book gift `id`.
Result gift_entry_ids(RecordStore& store, qint64 id, const QString& book,
                      std::vector<qint64>& out) {
    Query q(store,
            QStringLiteral("select %1 from %2 where %3=? and %4=?")
                .arg(entry::id, entry::table, entry::gift, entry::book),
            {QString::number(id), book});
    while (q.next()) out.push_back(q.integer(0));
    return q.status();
}

// Names come as stored, without sorting or removing duplicates. An error can end the loop early,
// so `names` is complete only when the returned status is a success.
Result read_contact_names(RecordStore& store, const SqlCondition& books, QStringList& names) {
    names.clear();
    Query q(store,
            QStringLiteral("select %1 from %2 where %3")
                .arg(db::contacts::person, db::contacts::table, books.sql),
            books.params);
    while (q.next()) names << q.text(0);
    return q.status();
}

// Builds the clause from fixed column names, so nothing typed by the user enters the SQL here.
// Column 5 descending gives an order by the gift date with desc.
QString order_clause(int column, bool ascending) {
    // By list column; the first (the id) is never sorted by.
    static const QLatin1StringView keys[] = {
        {},         gift::direction, gift::person,  gift::occasion,      gift::relationship,
        gift::date, gift::cash,      gift::present, gift::present_value, gift::note,
    };
    // The empty first key keeps index and list column equal. Any number outside 1 to 9 gives no
    // clause, and the rows come in the order the data file delivers them.
    if (column < 1 || column > 9) return {};
    return QStringLiteral(" order by ") + keys[column] +
           (ascending ? QStringLiteral(" asc") : QStringLiteral(" desc"));
}

// The sums of the rows of `source` ("<table> where …"), made by the data file: money is
// stored × 10000, so the sums are exact. A direction other than 收礼 counts as given.
Result read_gift_totals(RecordStore& store, const QString& source, const QVariantList& params,
                        GiftSums& totals) {
    // A case without else, or with else null, yields null for the rows of the other direction, and
    // sum() skips nulls. The four results are received cash, received value, given cash and given
    // value, the order in which `totals` is filled.
    static const QString sums =
        QStringLiteral(
            "select sum(case when %1=? then %2 end),sum(case when %1=? then %3 end),"
            "sum(case when %1=? then null else %2 end),"
            "sum(case when %1=? then null else %3 end) from ")
            .arg(gift::direction, gift::cash, gift::present_value);
    // Each of the four case expressions has its own "?". They stand before the where part, so
    // their values must come before `params`.
    const QVariantList received(4, kGiftReceived);
    Query q(store, sums + source, received + params);
    if (q.next()) totals = {q.integer(0), q.integer(1), q.integer(2), q.integer(3)};
    return q.status();
}

// Serves both the list and the edit window, so a field added to GiftRow is read here once for the
// two.
GiftRow read_row(const RecordSet& rs) {
    GiftRow r;
    r.id = rs.integer(gift::id);
    r.direction = rs.text(gift::direction);
    r.person = rs.text(gift::person);
    r.type = rs.text(gift::occasion);
    r.relationship = rs.text(gift::relationship);
    (void)rs.read_time(gift::date, r.date);  // a field of every row
    r.cash = rs.number(gift::cash);
    r.present = rs.text(gift::present);
    r.present_value = rs.number(gift::present_value);
    r.note = rs.text(gift::note);
    r.book = rs.text(gift::book);
    return r;
}

// The first item beginning with `stored`, letter case aside; empty when none.
QString item_beginning_with(const QStringList& items, const QString& stored) {
    // The match is on the beginning only: a stored "生日" finds the item "生日宴". An empty stored text
    // begins every item and so gives the first one.
    for (const QString& item : items)
        if (item.startsWith(stored, Qt::CaseInsensitive)) return item;
    return {};
}

}  // namespace

// The position of a cell is its list column. The sort keys in order_clause(), the titles used by
// gift_headers() and the alignments in the gift window count the same way and must change together
// with it.
QStringList GiftRow::cells() const {
    return {QString::number(id),
            direction,
            person,
            type,
            relationship,
            date_text(date.date()),
            number_text(cash),
            present,
            number_text(present_value),
            note};
}

Result gift_day_span(RecordStore& store, QDate today, QDate& from, QDate& to) {
    const SqlCondition books = visible_books_condition();
    Query q(store,
            QStringLiteral("select min(%1),max(%1) from %2 where %3")
                .arg(gift::date, gift::table, books.sql),
            books.params);
    QDate first, last;
    if (q.next()) {
        first = parse_stored_time(q.text(0)).date();
        last = parse_stored_time(q.text(1)).date();
    }
    if (Result r = q.status(); !r) return r;
    const QDate now = today.isValid() ? today : clock_today();
    from = first.isValid() ? first : now;
    to = std::max({last.isValid() ? last : now, now, from});
    return {};
}

Result load_gift_list(GiftListForm& form, QDate today) {
    app_state().gift_sort = {};
    form.query = GiftQuery::None;
    form.today = today;
    form.from = form.to = today;
    form.search_enabled = false;
    return refresh_gift_list(form);
}

QStringList gift_headers(const QStringList& headers, int column, bool ascending) {
    if (column < 1 || column > 9) return headers;
    // Starts from the plain titles and not from `headers`, so the arrow of the previously sorted
    // column disappears. With no sorted column the headers are returned as they came.
    QStringList out = kGiftColumnTitles;
    out[column] += ascending ? QStringLiteral(" ↑") : QStringLiteral(" ↓");
    return out;
}

Result refresh_gift_list(GiftListForm& form) {
    const AppState& s = app_state();
    // The list fills without the types.
    if (Result r = read_gift_types(form.types); !r) show_failure(kGiftTypesUnreadText, r);
    const SqlCondition books = visible_books_condition();
    RecordStore store;
    form.rows.clear();
    if (form.query == GiftQuery::None) form.query = GiftQuery::All;
    form.headers = gift_headers(form.headers, s.gift_sort.column, s.gift_sort.ascending);

    Result opened = store.connect();
    if (opened) opened = read_contact_names(store, books, form.names);
    if (opened && form.query != GiftQuery::DateRange)
        opened = gift_day_span(store, form.today, form.from, form.to);
    if (!opened) {
        form.totals_line.clear();
        show_store_failure(opened);
        return opened;
    }
    QString source = QStringLiteral("%1 where %2").arg(gift::table, books.sql);
    QVariantList params = books.params;
    QString description;
    switch (form.query) {
        case GiftQuery::Received:
        case GiftQuery::Given:
            source += QStringLiteral(" and %1=?").arg(gift::direction);
            description = form.query == GiftQuery::Received ? kGiftReceived : kGiftGiven;
            params << description;
            break;
        case GiftQuery::DateRange:
            source += QStringLiteral(" and %1>=? and %1<=?").arg(gift::date);
            params << stored_date_text(form.from) << stored_date_text(form.to.addDays(1));
            description = date_text(form.from) + QStringLiteral("到") + date_text(form.to);
            break;
        case GiftQuery::NameSearch:
            source += QStringLiteral(" and %1 like ? escape '\\'").arg(gift::person);
            params << contains_pattern(form.search_text);
            description = QStringLiteral("查询姓名或姓名关键字为：") + form.search_text;
            break;
        default:
            description = QStringLiteral("所有");
            break;
    }
    GiftSums totals;
    Result r = read_gift_totals(store, source, params, totals);
    if (r)
        r = form.rows.fill(gift::table,
                           source + order_clause(s.gift_sort.column, s.gift_sort.ascending), params,
                           read_row);
    if (!r) {
        form.totals_line.clear();
        show_store_failure(r);
        return r;
    }
    form.totals_line = gift_totals_line(description, totals);
    return {};
}

Result sort_gifts_by(GiftListForm& form, int column) {
    app_state().gift_sort.click(column);
    return refresh_gift_list(form);
}

// What was received minus what was given, cash and presents together. Receiving 500 and a present
// worth 100 against giving 200 and one worth 300 leaves 100. The stored integers are added before
// the conversion, so those additions are exact.
double GiftSums::balance() const {
    return from_currency(received_cash + received_value) - from_currency(given_cash + given_value);
}

GiftSums& GiftSums::operator+=(const GiftSums& o) {
    received_cash += o.received_cash;
    received_value += o.received_value;
    given_cash += o.given_cash;
    given_value += o.given_value;
    return *this;
}

QString gift_totals_line(const QString& description, const GiftSums& s) {
    return description + QStringLiteral("-总收礼：") + number_text(from_currency(s.received_cash)) +
           QStringLiteral("元，总送礼：") + number_text(from_currency(s.given_cash)) +
           QStringLiteral("元。总收礼品价值：") + number_text(from_currency(s.received_value)) +
           QStringLiteral("元，总送礼品价值：") + number_text(from_currency(s.given_value)) +
           QStringLiteral("元。品迭：") + number_text(s.balance()) + QStringLiteral("元。");
}

// Only the note of a given gift names amounts, and it takes them as typed and not as the parsed
// numbers.
QString gift_ledger_note(const GiftFields& f) {
    if (f.direction == kGiftGiven)
        return QStringLiteral("送给") + f.person + QStringLiteral("的") + f.type +
               QStringLiteral("礼金") + f.cash_text + QStringLiteral("元及礼品") + f.value_text +
               QStringLiteral("元。");
    return QStringLiteral("收到") + f.person + QStringLiteral("送的") + f.type +
           QStringLiteral("礼金。");
}

// Shows no message; choose_gift_person() does that. Success with an empty relationship means that
// no contact of the visible books has this name.
Result lookup_relationship(const QString& name, QString& relationship) {
    relationship.clear();
    RecordStore store;
    if (Result r = store.connect(); !r) return r;
    const SqlCondition books = visible_books_condition();
    RecordSet rs;
    rs.bind(store);
    if (Result r = rs.open(
            QStringLiteral("%1 where %2 and %3=? order by %4")
                .arg(db::contacts::table, books.sql, db::contacts::person, db::contacts::id),
            books.params + QVariantList{name});
        !r)
        return r;
    // The rows are ordered by id, so with several contacts of the same name the one with the
    // lowest id decides.
    if (!rs.eof()) relationship = rs.text(db::contacts::relationship);
    return {};
}

Result choose_gift_person(GiftFields& fields) {
    QString found;
    if (Result r = lookup_relationship(fields.person, found); !r) {
        show_store_failure(r);
        return r;
    }
    // Reached only after a successful lookup, so a failure leaves the fields as typed. The items
    // shrink to the one relationship found, even when it is empty.
    fields.relationship_items = {found};
    fields.relationship = found;
    return {};
}

Result add_gift(GiftListForm& form) {
    Amounts amounts;
    if (Result r = check_fields(form.add, amounts); !r) return r;
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) return r;
    EntryWriter writer(store, app_state().book_name);
    Result stored = in_transaction(store, [&]() -> Result {
        RecordSet rs;
        rs.bind(store);
        if (Result r = rs.open(gift::table + QStringLiteral(" where 1=0")); !r) return r;
        rs.add_new();
        write_gift(rs, form.add, amounts);
        if (Result r = rs.update(); !r) return r;
        const qint64 gift_id = store.last_insert_id();
        return writer.add(gift_entry(form.add, amounts, gift_id));
    });
    if (!writer.refusal().isEmpty()) return refuse_input(writer.refusal());
    if (!stored) {
        show_failure(QStringLiteral("添加失败！"), stored);
        return stored;
    }
    (void)refresh_gift_list(form);  // a failure was shown; the gift is stored
    messenger().show(QStringLiteral("添加成功!"), kCongratsTitle);
    return {};
}

// Changes nothing: it decides whether the row may be edited and returns its id, or 0 after telling
// the user why not.
qint64 modify_gift(const GiftListForm& form, int row) {
    // The range is tested first, so the row is not indexed when it is -1 or beyond the list. An id
    // of 0 counts as no record, since 0 is also the refusal value.
    if (row < 0 || row >= int(form.rows.size()) || form.rows[size_t(row)].id == 0) {
        messenger().show(QStringLiteral("未选择记录!"), kErrorTitle);
        return 0;
    }
    const GiftRow& r = form.rows[size_t(row)];
    if (!same_book_name(r.book, app_state().book_name)) {
        messenger().show(kSharedModifyText, kErrorTitle);
        return 0;
    }
    return r.id;
}

Result load_gift_for_edit(GiftEditForm& form) {
    RecordStore store;
    Result opened = store.connect();
    if (opened) opened = read_contact_names(store, own_book_condition(), form.names);
    if (!opened) {
        show_store_failure(opened);
        return opened;
    }
    RecordSet rs;
    rs.bind(store);
    if (Result r = rs.open(gift_source(), {form.id}); !r) {
        show_store_failure(r);
        return r;
    }
    if (rs.eof()) return refuse_input(kGoneText);
    const GiftRow g = read_row(rs);
    GiftFields& f = form.fields;
    // A box whose items hold nothing like the stored text keeps its current choice.
    if (QString d = item_beginning_with(kGiftDirections, g.direction); !d.isEmpty())
        f.direction = d;
    if (QString t = item_beginning_with(form.types, g.type); !t.isEmpty()) f.type = t;
    // The stored name as it is, a contact or not (any more): only the user changes it.
    f.person = g.person;
    f.date = g.date;
    f.relationship = g.relationship;
    f.cash_text = number_text(g.cash);
    f.present = g.present;
    f.value_text = number_text(g.present_value);
    f.note = g.note;
    form.row_version = rs.integer(gift::row_version);
    return {};
}

namespace {

// The gift was written by someone else after the form loaded it, and the save rolled back:
// the user sees the gift as it is now, and the form takes its version, keeping what was typed.
Result tell_gift_changed(RecordStore& store, GiftEditForm& form) {
    return tell_row_changed(
        store,
        {gift::table, form.id, QStringLiteral("礼金记录"), kGoneText, QStringLiteral("修改失败！")},
        [](const StoredRows& row) {
            return stored_cell(row, 0, gift::date).toString().left(10) + u' ' +
                   stored_summary(row, 0,
                                  {gift::direction, gift::person, gift::occasion, gift::present},
                                  {gift::cash}) +
                   u' ' + stored_cell(row, 0, gift::note).toString().simplified();
        },
        form.row_version);
}

}  // namespace

Result save_gift_changes(GiftEditForm& form) {
    Amounts amounts;
    if (Result r = check_fields(form.fields, amounts); !r) return r;
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) return r;
    QString refusal;
    LoadedRow found = LoadedRow::Unchanged;
    EntryWriter writer(store, app_state().book_name);
    Result stored = in_transaction(store, [&]() -> Result {
        RecordSet rs;
        rs.bind(store);
        if (Result r = rs.open(gift_source(), {form.id}); !r) return r;
        if (rs.eof()) {
            refusal = kGoneText;
            return Result::failure(refusal);
        }
        if (!same_book_name(rs.text(gift::book), app_state().book_name)) {
            refusal = kSharedModifyText;
            return Result::failure(refusal);
        }
        write_gift(rs, form.fields, amounts);
        if (Result r = rs.update(); !r) return r;
        if (Result r = check_saved_over(store, gift::table, form.id, form.row_version, found); !r)
            return r;
        if (found != LoadedRow::Unchanged) {
            refusal = found == LoadedRow::Deleted ? kGoneText : QStringLiteral("changed");
            return Result::failure(refusal);
        }
        // The entry moves with the gift, between income and expense too. An entry deleted in
        // the ledger stays deleted.
        std::vector<qint64> entries;
        if (Result r = gift_entry_ids(store, form.id, app_state().book_name, entries); !r) return r;
        for (qint64 id : entries)
            if (Result r = writer.modify(id, gift_entry(form.fields, amounts, form.id)); !r)
                return r;
        return {};
    });
    if (found == LoadedRow::Changed) return tell_gift_changed(store, form);
    if (refusal.isEmpty()) refusal = writer.refusal();
    if (!refusal.isEmpty()) return refuse_input(refusal);
    if (!stored) {
        show_failure(QStringLiteral("修改失败！"), stored);
        return stored;
    }
    messenger().show(QStringLiteral("修改成功!"), kCongratsTitle);
    return {};
}

Result delete_gifts(GiftListForm& form, const std::vector<int>& rows) {
    return delete_own_rows(
        selected_rows(form.rows, rows),
        {kSharedDeleteText, kInfoTitle,
         [](RecordStore& store, qint64 id, const QString& book) -> Result {
             // The gift goes with its ledger entry, both into the bin.
             RemovedRows removed;
             if (Result r = capture_rows(store, gift::table,
                                         QStringLiteral("%1=? and %2=?").arg(gift::id, gift::book),
                                         {id, book}, removed);
                 !r)
                 return r;
             const bool found = !removed.tables.empty();
             // Its entries go too; the bin row holds them with the balances they gave back.
             std::vector<qint64> entries;
             if (Result r = gift_entry_ids(store, id, book, entries); !r) return r;
             if (Result r = EntryWriter(store, book).remove(entries, removed); !r) return r;
             // A gift already gone leaves nothing to keep.
             if (found)
                 if (Result r = move_to_bin(store, book, kBinGift,
                                            stored_summary(removed.tables.front(), 0,
                                                           {gift::direction, gift::person,
                                                            gift::occasion, gift::present},
                                                           {gift::cash}),
                                            removed);
                     !r)
                     return r;
             return store.execute(QStringLiteral("delete from %1 where %2=? and %3=?")
                                      .arg(gift::table, gift::id, gift::book),
                                  {id, book});
         },
         [&form] { (void)refresh_gift_list(form); },  // a failure was shown
         QStringLiteral("条礼金记录")});
}

Result find_gift_hits(RecordStore& store, const QString& pattern, std::vector<SearchHit>& hits) {
    return search_table(
        store,
        {kGiftSearchPlace,
         gift::table,
         {gift::person, gift::occasion, gift::relationship, gift::present, gift::note},
         {gift::date, gift::direction, gift::person, gift::occasion, gift::present, gift::note},
         gift::date},
        pattern, hits);
}

}  // namespace tw

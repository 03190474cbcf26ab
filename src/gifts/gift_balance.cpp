/*
 * Reads the gift register into a form: sums per person, the received gifts still without a return,
 * and one person's history. refresh_gift_balance is the centre: the functions that load, query or
 * sort set the period or order on the form and then call it, and it fills the lists anew from the
 * database. Persons are matched by a key, the name without blanks, built by person_key in C++ and
 * by key_sql in SQL. load_gift_history stands apart and reads one key over all dates.
 */
#include "gifts/gift_balance.h"

#include "store/messenger.h"
#include "store/record_store.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

namespace gift = db::gifts;

// person_key in SQL: the same two blanks taken out.
QString key_sql(const QString& table_prefix = {}) {
    // load_gift_history compares this expression with a person_key result, so both must strip the
    // same characters, or a name with blanks would find no history.
    return QStringLiteral("replace(replace(%1%2,' ',''),'　','')").arg(table_prefix, gift::person);
}

// What the gift register counts as given: every row that is not exactly 收礼, a null too.
QString given_sql() { return QStringLiteral("(%1 is null or %1<>?)").arg(gift::direction); }

// The register's date query: from midnight of `from` to midnight after `to`, both included.
void add_period(const GiftBalanceForm& form, QString& sql, QVariantList& params,
                const QString& table_prefix = {}) {
    if (form.all_time) return;
    sql += QStringLiteral(" and %1%2>=? and %1%2<=?").arg(table_prefix, gift::date);
    params << stored_date_text(form.from) << stored_date_text(form.to.addDays(1));
}

// Column 0, or one out of range, keeps the name order; column 6 descending gives "rc+rv-gc-gv
// desc, who, k". The closing who, k settles ties, so equal rows keep one order from read to read.
QString order_clause(const ListSort& sort) {
    // By list column + 1; the own order is by name.
    static const char* const keys[] = {"who", "rc", "rv", "gc", "gv", "rc+rv-gc-gv", "n", "last"};
    QString order = QStringLiteral(" order by ");
    if (sort.column >= 1 && sort.column <= 8)
        order += QLatin1StringView(keys[sort.column - 1]) +
                 (sort.ascending ? QStringLiteral(" asc, ") : QStringLiteral(" desc, "));
    return order + QStringLiteral("who, k");
}

QStringList balance_headers(const ListSort& sort) {
    QStringList out = kBalanceColumnTitles;
    if (sort.column >= 1 && sort.column <= int(out.size()))
        out[sort.column - 1] += sort.ascending ? QStringLiteral(" ↑") : QStringLiteral(" ↓");
    return out;
}

QDate day_of(const QString& stored) { return parse_stored_time(stored).date(); }

Result read_people(RecordStore& store, GiftBalanceForm& form) {
    const SqlCondition books = visible_books_condition();
    // One pass over the gifts for the sums per person and their latest gift: the greatest date
    // followed by the id at a fixed width (the last one written of that day). That gift's row,
    // found by its id, gives the name and occasion shown.
    QString sql = QStringLiteral(
                      "with g as (select %1 as k, %2 as d, %3 as c, %4 as v, %5 as t, %6 as i"
                      " from %7 where %8")
                      .arg(key_sql(), gift::direction, gift::cash, gift::present_value, gift::date,
                           gift::id, gift::table, books.sql);
    QVariantList params = books.params;
    add_period(form, sql, params);
    // Adding 1000000000000 gives the id 13 digits as text: 42 becomes 1000000000042. Without the
    // fixed width, 9 would sort after 10 for the same date. The join cuts off the last 13
    // characters and subtracts the offset, getting 42 back. coalesce is needed for a gift without
    // a date, since joining a null would make the whole text null.
    sql += QStringLiteral(
               "), s as (select k, sum(case when d=? then c else 0 end) as rc,"
               " sum(case when d=? then v else 0 end) as rv,"
               " sum(case when d=? then 0 else c end) as gc,"
               " sum(case when d=? then 0 else v end) as gv, count(*) as n, max(t) as last,"
               " max(coalesce(t,'') || cast(1000000000000+i as text)) as latest from g group by k)"
               " select k, trim(w.%1,' 　') as who, rc, rv, gc, gv, n, last, w.%2 from s"
               " join %3 w on w.%4=cast(substr(latest,length(latest)-12) as bigint)-1000000000000")
               .arg(gift::person, gift::occasion, gift::table, gift::id);
    // One for each of the four sums, bound after the books and the period that stand earlier in
    // the text. A null direction fails d=? and falls to the else branch, so it counts as given, as
    // in given_sql.
    params << kGiftReceived << kGiftReceived << kGiftReceived << kGiftReceived;
    sql += order_clause(form.sort);
    Query q(store, sql, params);
    while (q.next()) {
        PersonBalance p;
        p.key = q.text(0);
        p.person = q.text(1);
        p.sums = {q.integer(2), q.integer(3), q.integer(4), q.integer(5)};
        p.occasions = int(q.integer(6));
        p.last_date = day_of(q.text(7));
        p.last_occasion = q.text(8);
        form.totals += p.sums;
        form.people.push_back(std::move(p));
    }
    return q.status();
}

// If the latest gift given to a person was on the 5th, one received on the 5th counts as returned
// and one received on the 6th is still owed. A person who was given nothing has no `returned` row;
// the left join then yields a null, which also means owed.
Result read_owed(RecordStore& store, GiftBalanceForm& form) {
    const SqlCondition books = visible_books_condition();
    // A received gift is returned by any gift given to that person on its day or later, in
    // any period: the latest such day per person is enough to tell.
    QString sql =
        QStringLiteral(
            "with returned as (select %1 as k, max(%2) as last from %3"
            " where %4 and %5 group by k)"
            " select g.%6, g.%7, g.%2, g.%8, g.%9, g.%10, g.%11, g.%12 from %3 g"
            " left join returned r on r.k=%13"
            " where %4 and g.%14=?")
            .arg(key_sql(), gift::date, gift::table, books.sql, given_sql(), gift::id, gift::person,
                 gift::occasion, gift::cash, gift::present, gift::present_value, gift::relationship,
                 key_sql(QStringLiteral("g.")), gift::direction);
    // Values are bound in the order of their marks in the text. The condition on the visible books
    // stands both inside `returned` and outside it, so its parameters go in twice.
    QVariantList params = books.params;
    params << kGiftReceived;
    params += books.params;
    params << kGiftReceived;
    // The period bounds the received gifts only.
    add_period(form, sql, params, QStringLiteral("g."));
    // Only the first ten characters, the day, are compared, so a return made earlier on the same
    // day still counts. This piece comes last because it ends in the order by, after which no
    // period condition could follow.
    sql += QStringLiteral(
               " and (r.last is null or substr(r.last,1,10)<substr(g.%1,1,10))"
               " order by g.%1, g.%2")
               .arg(gift::date, gift::id);
    Query q(store, sql, params);
    double cash = 0, value = 0;
    while (q.next()) {
        OwedGift o;
        o.id = q.integer(0);
        o.person = q.text(1).trimmed();
        o.date = day_of(q.text(2));
        o.occasion = q.text(3);
        o.cash = q.real(4);
        o.present = q.text(5);
        o.present_value = q.real(6);
        o.relationship = q.text(7);
        cash += o.cash;
        value += o.present_value;
        form.owed.push_back(std::move(o));
    }
    form.owed_line = QStringLiteral("待回礼：%1笔，礼金%2元，礼品价值%3元。")
                         .arg(form.owed.size())
                         .arg(number_text(cash), number_text(value));
    return q.status();
}

// The history fields are left alone: load_gift_history fills them, and reread_gift_balance still
// needs history_key after a refresh.
void clear_lists(GiftBalanceForm& form) {
    form.people.clear();
    form.totals = {};
    form.totals_line.clear();
    form.owed.clear();
    form.owed_line.clear();
}

}  // namespace

// "A B" and "AB" both give "AB", so a person entered with and without blanks has one balance.
QString person_key(const QString& name) {
    QString key = name;
    key.remove(QChar(u' ')).remove(QChar(u'　'));
    return key;
}

// The cells follow the order of the sort keys in order_clause, so that a click on a column sorts
// by what it shows; a column moved here has to move there too.
QStringList PersonBalance::cells() const {
    return {person,
            number_text(from_currency(sums.received_cash)),
            number_text(from_currency(sums.received_value)),
            number_text(from_currency(sums.given_cash)),
            number_text(from_currency(sums.given_value)),
            number_text(sums.balance()),
            QString::number(occasions),
            date_text(last_date) + QLatin1Char(' ') + last_occasion};
}

QStringList OwedGift::cells() const {
    return {person,      date_text(date),
            occasion,    number_text(cash),
            present,     number_text(present_value),
            relationship};
}

QStringList GiftBalanceForm::history_cells(size_t row) const {
    const GiftRow& g = history[row];
    return {date_text(g.date.date()),     g.direction, g.type, number_text(g.cash), g.present,
            number_text(g.present_value), g.note};
}

Result load_gift_balance(GiftBalanceForm& form, QDate today) {
    form.today = today;
    form.all_time = true;
    form.from = form.to = today;
    form.sort = {};
    return refresh_gift_balance(form);
}

QString gift_period_description(const GiftBalanceForm& form) {
    if (form.all_time) return QStringLiteral("所有");
    return date_text(form.from) + QStringLiteral("到") + date_text(form.to);
}

// Each step runs only if the one before succeeded. A query that breaks off midway reports it
// through its status, and the lists are then cleared again so that partial sums do not stand as
// complete ones.
Result refresh_gift_balance(GiftBalanceForm& form) {
    clear_lists(form);
    form.headers = balance_headers(form.sort);
    RecordStore store;
    Result read = store.connect();
    // All time shows the gifts' days, so 查询 on the boxes lists the same gifts.
    if (read && form.all_time) read = gift_day_span(store, form.today, form.from, form.to);
    if (read) read = read_people(store, form);
    if (read) read = read_owed(store, form);
    if (!read) {
        clear_lists(form);
        show_store_failure(read);
        return read;
    }
    form.totals_line = gift_totals_line(gift_period_description(form), form.totals) +
                       QStringLiteral("往来%1人。").arg(form.people.size());
    return {};
}

Result reread_gift_balance(GiftBalanceForm& form) {
    if (Result r = refresh_gift_balance(form); !r) return r;
    if (form.history_key.isEmpty()) return {};
    return load_gift_history(form, form.history_key);  // a key is its own key
}

// A refused range returns before all_time or the lists change, so the form keeps its previous
// result. Equal dates are allowed and ask for a single day.
Result query_gift_balance(GiftBalanceForm& form) {
    if (form.from > form.to)
        return refuse(QStringLiteral("开始日期不能晚于结束日期！"), kErrorTitle);
    form.all_time = false;
    return refresh_gift_balance(form);
}

Result query_all_gifts(GiftBalanceForm& form) {
    form.all_time = true;
    return refresh_gift_balance(form);
}

// The shift by one leaves 0 free for the list's own order. The sort is part of the SQL, so a new
// order means a new read.
Result sort_gift_balance_by(GiftBalanceForm& form, int column) {
    form.sort.click(column + 1);
    return refresh_gift_balance(form);
}

Result load_gift_history(GiftBalanceForm& form, const QString& person) {
    // reread_gift_balance passes form.history_key itself as `person`; this works because the new
    // key is built in a separate string and equals the old one. Being set before the connection is
    // tried, the key outlasts a failure, and a later reread asks for the same person again.
    form.history_key = person_key(person);
    form.history.clear();
    form.history_line.clear();
    const SqlCondition books = visible_books_condition();
    RecordStore store;
    if (Result r = store.connect(); !r) {
        show_store_failure(r);
        return r;
    }
    Query q(store,
            QStringLiteral("select %1,%2,%3,%4,%5,%6,%7,%8,%9 from %10 where %11 and %12=?"
                           " order by %5, %1")
                .arg(gift::id, gift::direction, gift::person, gift::occasion, gift::date,
                     gift::cash, gift::present, gift::present_value, gift::note)
                .arg(gift::table, books.sql, key_sql()),
            books.params + QVariantList{form.history_key});
    GiftSums sums;
    while (q.next()) {
        GiftRow g;
        g.id = q.integer(0);
        g.direction = q.text(1);
        g.person = q.text(2);
        g.type = q.text(3);
        g.date = parse_stored_time(q.text(4));
        g.cash = q.real(5);
        g.present = q.text(6);
        g.present_value = q.real(7);
        g.note = q.text(8);
        // The four places are received cash, received value, given cash and given value. Whatever
        // is not exactly kGiftReceived goes to the given side, in line with the sums per person.
        const GiftSums one =
            g.direction == kGiftReceived
                ? GiftSums{to_currency(g.cash), to_currency(g.present_value), 0, 0}
                : GiftSums{0, 0, to_currency(g.cash), to_currency(g.present_value)};
        sums += one;
        form.history.push_back(std::move(g));
    }
    if (Result r = q.status(); !r) {
        form.history.clear();
        show_store_failure(r);
        return r;
    }
    form.history_line = gift_totals_line(person.trimmed() + QStringLiteral("往来明细"), sums);
    return {};
}

}  // namespace tw

#include "ledger/ledger_list.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>

#include "payment/payment_marker.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

// The date condition of AppState as SQL; dates are stored as sortable text.
void append_date_condition(SqlCondition& c, const DateCondition& dc) {
    static const QString from = QStringLiteral(" and %1>=?").arg(db::entries::date);
    static const QString to = QStringLiteral(" and %1<=?").arg(db::entries::date);
    if (dc.empty()) return;
    c.sql += from;
    c.params << stored_date_text(dc.from);
    if (dc.to.isValid()) {
        c.sql += to;
        c.params << stored_date_text(dc.to);
    }
}

// The range is half-open: for February 2024 the bounds are 1 February and 1 March, so a time late
// on the 29th still falls inside and no month length is needed.
void append_day_range(SqlCondition& c, QDate first, QDate end) {
    static const QString range = QStringLiteral(" and %1>=? and %1<?").arg(db::entries::date);
    c.sql += range;
    c.params << stored_date_text(first) << stored_date_text(end);
}

// The entries that meet `condition`: "<entries table> where " + condition.
QString entries_where(const QString& condition) {
    static const QString head = db::entries::table + QStringLiteral(" where ");
    return head + condition;
}

// "YYYY-MM-DD…" → Julian day; 0 when the text is not a date.
qint32 julian_day_of(QByteArrayView t) {
    // Checks the length up front because the digits are then read by position. The separators are
    // not looked at.
    if (t.size() < 10) return 0;
    auto digits = [&](int from, int n, int& out) {
        out = 0;
        for (int i = from; i < from + n; ++i) {
            const char c = t[i];
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    int y, m, d;
    if (!digits(0, 4, y) || !digits(5, 2, m) || !digits(8, 2, d)) return 0;
    // QDate rejects impossible days such as 30 February, which then count as no date.
    QDate date(y, m, d);
    return date.isValid() ? qint32(date.toJulianDay()) : 0;
}

// "YYYY-MM-DD HH:MM:SS" → seconds since midnight; 0 without a time.
qint32 second_of_day(QByteArrayView t) {
    // Nineteen characters reach to the last digit of the seconds; a text holding just a date is
    // shorter and counts as midnight.
    if (t.size() < 19) return 0;
    int value = 0;
    for (int i : {11, 12, 14, 15, 17, 18})
        if (t[i] < '0' || t[i] > '9') return 0;
    auto two = [&](int at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
    // For 08:30:15 this is 28800 + 1800 + 15 = 30615. A sum of a full day or more, as from
    // 24:00:00, becomes 0.
    value = two(11) * 3600 + two(14) * 60 + two(17);
    return value < 86400 ? value : 0;
}

// The side as stored, compared byte for byte.
constexpr std::string_view kIncomeBytes = "收入";

// Compares the raw column bytes, sparing a QString for each row read. Sizes are compared first, so
// memcmp stays within both texts.
bool bytes_equal(QByteArrayView bytes, std::string_view text) {
    return size_t(bytes.size()) == text.size() &&
           std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

}  // namespace

QString main_window_title() {
    return app_state().book_name + QStringLiteral(" 的小帐本 -- 《TallowickV3.1》");
}

// The amount columns list their own side first: each has an index on this key.
const QString& side_key(int sort_column) {
    static const QString not_income =
        QStringLiteral("%1<>'%2'").arg(db::entries::side, db::entries::income);
    static const QString not_expense =
        QStringLiteral("%1<>'%2'").arg(db::entries::side, db::entries::expense);
    return sort_column == kColumnIncome ? not_income : not_expense;
}

// The payment method as the list sorts by it, the same text as its index holds. This data
// file's engine reads an index on an expression only without a collation of its own; lower()
// folds the Latin letters as the text columns' collation does.
const QString& method_key() {
    static const QString key =
        QStringLiteral("lower(%1)").arg(payment_method_sql(db::entries::note));
    return key;
}

QString list_order_clause(int sort_column, bool ascending) {
    const QString direction = ascending ? QStringLiteral(" asc") : QStringLiteral(" desc");
    const QString newest_last = QStringLiteral(",%1 desc").arg(db::entries::date);
    switch (sort_column) {
        case kColumnCategory:
            return QStringLiteral(" order by ") + db::entries::category + direction + newest_last;
        case kColumnIncome:
        case kColumnExpense:
            return QStringLiteral(" order by ") + side_key(sort_column) + u',' +
                   db::entries::amount + direction + newest_last;
        case kColumnNote:
            return QStringLiteral(" order by ") + db::entries::note + direction + newest_last;
        case kColumnMethod:
            return QStringLiteral(" order by ") + method_key() + direction + newest_last;
        case kColumnDate:
            return QStringLiteral(" order by ") + db::entries::date + direction;
    }
    return QStringLiteral(" order by ") + db::entries::date + QStringLiteral(" desc");
}

namespace {

// The ids `q` lists in its order, with the rows of `others` (in the same order, `before`)
// merged in; the keys of `q`'s rows (`key_of`) are read only while any are left to merge.
template <class Key, class KeyOf, class Before>
Result merge_ids(Query& q, const std::vector<Key>& others, KeyOf key_of, Before before,
                 std::vector<qint64>& ids) {
    auto next = others.begin();
    while (q.next()) {
        if (next != others.end()) {
            const Key k = key_of(q);
            while (next != others.end() && before(*next, k)) ids.push_back((next++)->id);
        }
        ids.push_back(q.integer(0));
    }
    if (Result r = q.status(); !r) return r;
    for (; next != others.end(); ++next) ids.push_back(next->id);
    return {};
}

// The list sorted by an amount column, as list_order_clause orders it, read over the (book,
// side, amount, date) index: the column's side by amount, then the other rows by amount
// (mostly the other side, also read in order, with the rare rows of any other side merged
// in), equal amounts newest first. The rare rows are read first: without them (the usual
// case) the two sides give their ids alone, a third of the bytes a server sends.
Result amount_order_ids(RecordStore& store, const SqlCondition& source, int sort_column,
                        bool ascending, std::vector<qint64>& ids) {
    namespace e = db::entries;
    const QString order =
        QStringLiteral(" order by %1%2,%3 desc")
            .arg(e::amount, ascending ? QStringLiteral(" asc") : " desc", e::date);
    const QString select = QStringLiteral("select %1,%2,%3 from ").arg(e::id, e::amount, e::date);
    const QString select_ids = QStringLiteral("select %1 from ").arg(e::id);
    const QString of_side = QStringLiteral(" and %1=?").arg(e::side);
    const QString own = sort_column == kColumnIncome ? kIncome : kExpense;
    const QString other = sort_column == kColumnIncome ? kExpense : kIncome;

    // Any other side: below, between and above the two (their text order), or none.
    struct Key {
        bool null_amount;
        double amount;
        QByteArray date;
        qint64 id;
    };
    auto key_of = [](const Query& q) {
        return Key{q.is_null(1), q.real(1), q.utf8(2).toByteArray(), q.integer(0)};
    };
    // SQLite's order: null amounts first when ascending; equal amounts newest first.
    auto before = [ascending](const Key& a, const Key& b) {
        if (a.null_amount != b.null_amount) return ascending ? a.null_amount : b.null_amount;
        if (a.amount != b.amount) return ascending ? a.amount < b.amount : a.amount > b.amount;
        return a.date > b.date;
    };
    const QString low = std::min(kIncome, kExpense), high = std::max(kIncome, kExpense);
    const std::pair<QString, QVariantList> rare_sides[] = {
        {QStringLiteral(" and %1 is null").arg(e::side), {}},
        {QStringLiteral(" and %1<?").arg(e::side), {low}},
        {QStringLiteral(" and %1>? and %1<?").arg(e::side), {low, high}},
        {QStringLiteral(" and %1>?").arg(e::side), {high}},
    };
    std::vector<Key> rare;
    for (const auto& [condition, values] : rare_sides) {
        Query q(store, select + source.sql + condition + order, source.params + values);
        while (q.next()) rare.push_back(key_of(q));
        if (Result r = q.status(); !r) return r;
    }
    std::stable_sort(rare.begin(), rare.end(), before);

    {
        Query q(store, select_ids + source.sql + of_side + order,
                source.params + QVariantList{own});
        while (q.next()) ids.push_back(q.integer(0));
        if (Result r = q.status(); !r) return r;
    }
    Query q(store, (rare.empty() ? select_ids : select) + source.sql + of_side + order,
            source.params + QVariantList{other});
    return merge_ids(q, rare, key_of, before, ids);
}

// Text order of the server's case-blind text: Latin letters folded, then the bytes.
bool folded_less(QByteArrayView a, QByteArrayView b) {
    auto fold = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]);
    return a.size() < b.size();
}

// The list sorted by the note or the payment method, as list_order_clause orders it, `key`
// being what it sorts by. A server's index of it holds the rows of a short note only: those
// are read in its order, and the others (rare), read apart, are merged in by the same order:
// the key's text, then the newest first.
Result note_order_ids(RecordStore& store, const SqlCondition& source, const QString& key,
                      int sort_column, bool ascending, std::vector<qint64>& ids) {
    namespace e = db::entries;
    const QString order = list_order_clause(sort_column, ascending);
    const QString select_ids = QStringLiteral("select %1 from ").arg(e::id);
    const QString short_notes = indexed_length_condition(store, e::note, true);
    if (short_notes.isEmpty()) {
        Query q(store, select_ids + source.sql + order, source.params);
        while (q.next()) ids.push_back(q.integer(0));
        return q.status();
    }
    struct Key {
        bool no_key;
        QByteArray key;
        bool no_date;
        QByteArray date;
        qint64 id;
    };
    auto key_of = [](const Query& q) {
        return Key{q.is_null(1), q.utf8(1).toByteArray(), q.is_null(2), q.utf8(2).toByteArray(),
                   q.integer(0)};
    };
    // The server's order: nulls above every value, as in any descending order.
    auto before = [ascending](const Key& a, const Key& b) {
        if (a.no_key != b.no_key) return ascending ? b.no_key : a.no_key;
        if (folded_less(a.key, b.key)) return ascending;
        if (folded_less(b.key, a.key)) return !ascending;
        if (a.no_date != b.no_date) return a.no_date;
        return a.date > b.date;
    };
    const QString select = QStringLiteral("select %1,%2,%3 from ").arg(e::id, key, e::date);
    std::vector<Key> rest;
    {
        Query q(store,
                select + source.sql + QStringLiteral(" and ") +
                    indexed_length_condition(store, e::note, false) + order,
                source.params);
        while (q.next()) rest.push_back(key_of(q));
        if (Result r = q.status(); !r) return r;
    }
    Query q(store,
            (rest.empty() ? select_ids : select) + source.sql + QStringLiteral(" and ") +
                short_notes + order,
            source.params);
    return merge_ids(q, rest, key_of, before, ids);
}

}  // namespace

Result step_ledger_sort_indexes() {
    RecordStore store;
    if (Result r = store.connect(); !r) return r;
    namespace e = db::entries;
    // The note's indexes hold on a server only the rows of a short note (ensure_memo_index).
    struct Index {
        QLatin1StringView name;
        QString columns;
        bool of_note;
    };
    const Index indexes[] = {
        {e::by_date_side_amount, QStringList{e::date, e::side, e::amount}.join(u','), false},
        {e::by_category, e::category + u',' + e::date, false},
        {e::by_note, e::note + u',' + e::date, true},
        {e::by_side_amount, QStringList{e::side, e::amount, e::date}.join(u','), false},
        {e::by_method, method_key() + u',' + e::date, true},
    };
    for (const auto& [name, columns, of_note] : indexes) {
        const QString all = e::book + u',' + columns;
        if (Result r = of_note ? ensure_memo_index(store, name, e::table, all, e::note)
                               : ensure_index(store, name, e::table, all);
            !r)
            return r;
    }
    return {};
}

QStringList ledger_column_titles(int sort_column, bool ascending) {
    QStringList titles = {QStringLiteral("编号"),
                          QStringLiteral("日期"),
                          QStringLiteral("收支分类"),
                          kIncome,
                          kExpense,
                          QStringLiteral("备注"),
                          QStringLiteral("收支方式")};
    if (sort_column >= 1 && sort_column <= kColumnMethod)
        titles[sort_column] += ascending ? QStringLiteral(" ↑") : QStringLiteral(" ↓");
    return titles;
}

QString list_mode_label(ListMode mode, const QString& category) {
    switch (mode) {
        case kModeAll:
            return QStringLiteral("所有");
        case kModeThisMonth:
            return QStringLiteral("本月");
        case kModeIncome:
            return QStringLiteral("所有收入");
        case kModeExpense:
            return QStringLiteral("所有支出");
        case kModeCategory:
            return category;
        case kModeToday:
            return QStringLiteral("今天");
        case kModeYesterday:
            return QStringLiteral("昨天");
        case kModeDateRange:
            return QStringLiteral("时间段");
        case kModeSearch:
            return app_state().search_label;
    }
    return {};
}

SqlCondition ledger_source(QDate today) { return ledger_source(app_state(), today); }

SqlCondition ledger_source(const AppState& s, QDate today) {
    static const QString income =
        QStringLiteral(" and %1='%2'").arg(db::entries::side, db::entries::income);
    static const QString expense =
        QStringLiteral(" and %1='%2'").arg(db::entries::side, db::entries::expense);
    SqlCondition c = visible_books_condition();
    c.sql = entries_where(c.sql);
    switch (s.list_mode) {
        case kModeThisMonth: {
            QDate first(today.year(), today.month(), 1);
            append_day_range(c, first, first.addMonths(1));
            break;
        }
        case kModeToday:
            append_day_range(c, today, today.addDays(1));
            break;
        case kModeYesterday:
            append_day_range(c, today.addDays(-1), today);
            break;
        case kModeIncome:
            c.sql += income;
            append_date_condition(c, s.date_condition);
            break;
        case kModeExpense:
            c.sql += expense;
            append_date_condition(c, s.date_condition);
            break;
        case kModeSearch:  // its own dates; the books follow the ones viewed now
            c.sql += s.search_condition.sql;
            c.params += s.search_condition.params;
            break;
        case kModeCategory: {
            static const QString of_category =
                QStringLiteral(" and %1=?").arg(db::entries::category);
            c.sql += of_category;
            c.params << s.query_category;
            append_date_condition(c, s.date_condition);
            break;
        }
        default:  // all, date range
            append_date_condition(c, s.date_condition);
    }
    return c;
}

namespace {

// The days the list mode lists, as a date condition.
DateCondition mode_days(QDate today) {
    const AppState& s = app_state();
    switch (s.list_mode) {
        case kModeThisMonth: {
            const QDate first(today.year(), today.month(), 1);
            return {first, first.addMonths(1)};
        }
        case kModeToday:
            return {today, today.addDays(1)};
        case kModeYesterday:
            return {today.addDays(-1), today};
        case kModeSearch:
            return s.search_dates;
        default:
            return s.date_condition;
    }
}

// The first (or last) entry's day among the visible books; invalid when they have none. One
// step down the (book, date) index per book.
Result entry_day(RecordStore& store, bool last, QDate& day) {
    const QString sql = QStringLiteral(
                            "select %1 from %2 where %3=? and %1 is not null order by %1 %4 "
                            "limit 1")
                            .arg(db::entries::date, db::entries::table, db::entries::book,
                                 last ? QStringLiteral("desc") : QStringLiteral("asc"));
    const AppState& s = app_state();
    day = {};
    for (const QString& book : QStringList{s.book_name} + s.visible_books) {
        Query q(store, sql, {book});
        if (q.next()) {
            const qint32 julian = julian_day_of(q.utf8(0));
            const QDate d = julian ? QDate::fromJulianDay(julian) : QDate();
            if (d.isValid() && (!day.isValid() || (last ? d > day : d < day))) day = d;
        }
        if (Result r = q.status(); !r) return r;
    }
    return {};
}

}  // namespace

Result list_period(RecordStore& store, QDate today, ListPeriod& period) {
    const DateCondition days = mode_days(today);
    ListPeriod p{days.from, days.to.isValid() ? days.to.addDays(-1) : QDate()};
    if (!p.from.isValid()) {
        if (Result r = entry_day(store, false, p.from); !r) return r;
        if (!p.from.isValid()) p.from = today;
    }
    if (!p.to.isValid()) {
        if (Result r = entry_day(store, true, p.to); !r) return r;
        p.to = std::max({p.to.isValid() ? p.to : today, today, p.from});
    }
    period = p;
    return {};
}

Result category_query_items(RecordStore& store, QStringList& names) {
    SqlCondition v = visible_books_condition();
    Query q(
        store,
        QStringLiteral("select %1 from %2 where %3 order by %4 asc")
            .arg(db::categories::category, db::categories::table, v.sql, db::categories::position),
        v.params);
    QStringList found;
    while (q.next()) {
        // Rows arrive by rising position and are put in front, so the last position leads. A
        // repeated name keeps its first find: A, B, A gives B, A.
        QString name = q.text(0);
        if (!found.contains(name)) found.prepend(name);
    }
    // The caller's list is replaced only after a complete read.
    if (Result r = q.status(); !r) return r;
    names = found;
    return {};
}

namespace {
// Modes that ignore the date condition switch to the date-range view, so the boxes show.
void leave_fixed_period_mode() {
    // The modes for all entries, income and expenses apply the date condition themselves and stay
    // as they are.
    ListMode& mode = app_state().list_mode;
    if (mode == kModeThisMonth || mode == kModeToday || mode == kModeYesterday ||
        mode == kModeSearch)
        mode = kModeDateRange;
}
}  // namespace

void set_date_range(QDate from, QDate to) {
    // The day after is stored because the condition compares with the time included: a bound at
    // the start of `to` would lose entries made later that day.
    app_state().date_condition = {from, to.addDays(1)};
    leave_fixed_period_mode();
}

Result set_days_condition(const QString& days_text, QDate today) {
    bool found = false;
    double n = read_number_text(days_text, &found);
    if (!found) {
        const QString text = QStringLiteral("天数必须是数字！");
        messenger().show(text);
        return Result::failure(text);
    }
    // Far beyond any real ledger, yet always a valid date.
    qint64 days = qint64(std::clamp(n, -1.0e6, 1.0e6));
    // Today counts as one of the days: 7 days on the 10th start on the 4th, and 1 day starts
    // today. The end stays open, so entries dated later are listed too.
    app_state().date_condition = {today.addDays(-(days - 1)), {}};
    leave_fixed_period_mode();
    return {};
}

namespace {

// Writes the digits of `u` backwards, ending before `end`; returns the first.
char16_t* put_digits_before(char16_t* end, quint64 u) {
    do {
        *--end = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u);
    return end;
}

QString text_of(const char16_t* from, const char16_t* end) {
    return QString(reinterpret_cast<const QChar*>(from), end - from);
}

// The id column: one text per listed row, written straight into it.
QString id_text(qint64 id) {
    char16_t buf[24];
    char16_t* end = std::end(buf);
    char16_t* p = put_digits_before(end, id < 0 ? 0 - quint64(id) : quint64(id));
    if (id < 0) *--p = u'-';
    return text_of(p, end);
}

}  // namespace

QString amount_text(double value) {
    const double scaled = value * 10000.0;
    // Up to 13 digits a value exact in four decimals is written digit by digit.
    if (std::fabs(scaled) < 1e13) {
        const qint64 k = std::llround(scaled);
        if (double(k) / 10000.0 == value) {
            char16_t buf[32];
            char16_t* end = std::end(buf);
            char16_t* p = end;
            const quint64 u = quint64(k < 0 ? -k : k);
            int fraction = int(u % 10000);
            if (fraction) {
                int digits = 4;
                while (fraction % 10 == 0) fraction /= 10, --digits;
                for (int i = 0; i < digits; ++i, fraction /= 10)
                    *--p = char16_t(u'0' + fraction % 10);
                *--p = u'.';
            }
            p = put_digits_before(p, u / 10000);
            if (k < 0) *--p = u'-';
            return text_of(p, end);
        }
    }
    return number_text(value);
}

// Each value stands between the first two occurrences of its key, as in aa255aa; text without the
// key gives 0.
LedgerColours parse_ledger_colours(const QString& text) {
    auto value = [&](const QString& key) -> quint32 {
        QStringList pieces = text.split(key);
        if (pieces.size() < 2) return 0;
        const double n = read_number_text(pieces[1]);
        // No colour is that large, and casting such a number to a whole one is undefined.
        if (!(std::fabs(n) < 1e18)) return 0;
        // Only the low 24 bits count: 16777216 becomes 0 and -1 becomes 0xFFFFFF.
        return quint32(qint64(n)) & 0xFFFFFFu;
    };
    LedgerColours c;
    c.expense = {value(QStringLiteral("aa")), value(QStringLiteral("bb"))};
    c.income = {value(QStringLiteral("cc")), value(QStringLiteral("dd"))};
    return c;
}

LedgerColours read_ledger_colours() {
    const QString path = run_path(QStringLiteral("color.ini"));
    // Without the file the default colours apply; that is no failure.
    if (!QFileInfo::exists(path)) return {};
    return parse_ledger_colours(read_text_file(path));
}

// ---------------------------------------------------------------- LedgerList

namespace {

// Changes made through this program's connection, and the commits of other connections.
Result read_data_stamp(RecordStore& store, LedgerList::DataStamp& stamp) {
    ChangeStamp read;
    if (Result r = read_change_stamp(store, read); !r) return r;
    stamp.changes = read.own;
    stamp.version = read.others;
    return {};
}

}  // namespace

Result LedgerList::fill(RecordStore& store, const SqlCondition& source, const QString& label,
                        QDate today, const LedgerColours& colours, int sort_column,
                        bool ascending) {
    static const QString select_ids = QStringLiteral("select %1 from ").arg(db::entries::id);
    static const QString select_sides =
        QStringLiteral("select %1,%2,%3 from ")
            .arg(db::entries::id, db::entries::side, db::entries::amount);
    static const QString select_sums =
        QStringLiteral(
            "select total(case when %1='%3' then %2 else 0 end),"
            "total(case when %1='%3' then 0 else %2 end) from ")
            .arg(db::entries::side, db::entries::amount, db::entries::income);
    // A header click lists the same rows in another order: when nothing was written since
    // they were summed, the sums stand and only the ids are read again. In the same order the
    // ids stand too; the rows are read again when they are asked for.
    DataStamp stamp;
    if (Result r = read_data_stamp(store, stamp); !r) return r;
    const bool summed =
        stamp == summed_.stamp && source.sql == summed_.sql && source.params == summed_.params;
    const QString order_by = list_order_clause(sort_column, ascending);
    const bool listed = summed && store_ == &store && order_by == order_by_;
    // Both are read before anything changes: a read that fails half-way leaves the list as
    // it was.
    std::vector<qint64> ids;
    ids.reserve(rows_.size());
    double income = income_sum_, expense = expense_sum_;
    const bool by_date = sort_column < kColumnCategory || sort_column > kColumnMethod;
    if (listed) {
        for (size_t i = 0; i < rows_.size(); ++i) ids.push_back(rows_.id(i));
    } else if (by_date && !summed) {
        // The date index holds side and amount too: one pass gives the ids and the totals.
        Query q(store, select_sides + source.sql + order_by, source.params);
        qint64 income_sum = 0, expense_sum = 0;
        while (q.next()) {
            ids.push_back(q.integer(0));
            (bytes_equal(q.utf8(1), kIncomeBytes) ? income_sum : expense_sum) +=
                to_currency(q.real(2));
        }
        if (Result r = q.status(); !r) return r;
        income = from_currency(income_sum);
        expense = from_currency(expense_sum);
    } else if (sort_column == kColumnIncome || sort_column == kColumnExpense) {
        if (Result r = amount_order_ids(store, source, sort_column, ascending, ids); !r) return r;
    } else if (sort_column == kColumnNote || sort_column == kColumnMethod) {
        const QString& key = sort_column == kColumnNote ? QString(db::entries::note) : method_key();
        if (Result r = note_order_ids(store, source, key, sort_column, ascending, ids); !r)
            return r;
    } else {
        Query q(store, select_ids + source.sql + order_by, source.params);
        while (q.next()) ids.push_back(q.integer(0));
        if (Result r = q.status(); !r) return r;
    }
    if (!by_date && !summed) {
        Query q(store, select_sums + source.sql, source.params);
        if (!q.next())
            if (Result r = q.status(); !r) return r;
        // Money is stored × 10000; summed whole, the totals stay exact.
        income = q.real(0) / 10000.0;
        expense = q.real(1) / 10000.0;
    }
    summed_ = {stamp, source.sql, source.params};

    rows_.assign(store, std::move(ids), read_rows);
    store_ = &store;
    source_ = source;
    order_by_ = order_by;
    income_sum_ = income;
    expense_sum_ = expense;
    totals_text_ = label + QStringLiteral("-总收入：") + number_text(income) +
                   QStringLiteral("元，总支出：") + number_text(expense) +
                   QStringLiteral("元，余额：") + number_text(income - expense) +
                   QStringLiteral("元");
    colours_ = colours;
    text_day_ = 0;
    today_ = qint32(today.toJulianDay());
    yesterday_ = today_ - 1;
    return {};
}

Result LedgerList::refresh(RecordStore& store, QDate today) {
    AppState& s = app_state();
    Result r = store.connect();
    QStringList items;
    ListPeriod period;
    if (r) r = category_query_items(store, items);
    if (r) r = list_period(store, today, period);
    if (r)
        r = fill(store, ledger_source(today), list_mode_label(s.list_mode, s.query_category), today,
                 read_ledger_colours(), s.ledger_sort.column, s.ledger_sort.ascending);
    if (!r) {
        show_store_failure(r);
        return r;
    }
    query_items_ = items;
    titles_ = ledger_column_titles(s.ledger_sort.column, s.ledger_sort.ascending);
    period_ = period;
    query_category_ = s.list_mode == kModeCategory ? s.query_category : QString();
    return {};
}

Result LedgerList::show_category(RecordStore& store, const QString& category, QDate today) {
    AppState& s = app_state();
    const ListMode mode = s.list_mode;
    const QString kept_category = s.query_category;
    const DateCondition kept_days = s.date_condition;
    // The category is listed over the days the boxes show, so they go on telling the truth.
    s.date_condition = mode_days(today);
    s.query_category = category;
    s.list_mode = kModeCategory;
    Result r = refresh(store, today);
    if (!r) {
        s.list_mode = mode;
        s.query_category = kept_category;
        s.date_condition = kept_days;
    }
    return r;
}

namespace {

// The columns a row is read from, in their order.
enum RowColumn { kIdAt, kDateAt, kSideAt, kCategoryAt, kNoteAt, kAmountAt };
const QString& row_columns() {
    static const QString columns =
        QStringList{db::entries::id,       db::entries::date, db::entries::side,
                    db::entries::category, db::entries::note, db::entries::amount}
            .join(u',');
    return columns;
}

}  // namespace

// Reads rows of row_columns(). A list holds a few categories, and neighbouring rows mostly
// share their day: each is converted once, and the rows share the category's text.
class LedgerList::RowReader {
  public:
    Row read(const Query& q) {
        Row r;
        read_values(q, r);
        r.category = category(q);
        r.note = note(q);
        return r;
    }
    // All but the texts.
    void read_values(const Query& q, Row& r) {
        r.id = q.integer(kIdAt);
        r.found = true;
        const QByteArrayView time = q.utf8(kDateAt);
        r.day = day_of(time);
        r.second = second_of_day(time);
        r.income = bytes_equal(q.utf8(kSideAt), kIncomeBytes);
        r.amount = q.real(kAmountAt);
    }
    QString category(const Query& q) {
        const QByteArrayView bytes = q.utf8(kCategoryAt);
        if (bytes.isEmpty()) return q.text(kCategoryAt);
        const std::string_view key(bytes.data(), size_t(bytes.size()));
        if (const auto it = categories_.find(key); it != categories_.end()) return it->second;
        QString text = QString::fromUtf8(bytes);
        if (categories_.size() < kMostCategories) categories_.emplace(key, text);
        return text;
    }
    static QString note(const Query& q) { return q.text(kNoteAt); }

  private:
    static constexpr int kDateBytes = 10;  // "YYYY-MM-DD"
    // Far more than a book has; a file of odd rows does not grow the table beyond it.
    static constexpr size_t kMostCategories = 1024;

    qint32 day_of(QByteArrayView time) {
        if (time.size() < kDateBytes) return 0;
        if (!has_day_ || std::memcmp(time.data(), day_bytes_, kDateBytes) != 0) {
            std::memcpy(day_bytes_, time.data(), kDateBytes);
            day_ = julian_day_of(time);
            has_day_ = true;
        }
        return day_;
    }

    // Looked up by the query's bytes without copying them.
    struct BytesHash {
        using is_transparent = void;
        size_t operator()(std::string_view bytes) const {
            return std::hash<std::string_view>{}(bytes);
        }
    };
    std::unordered_map<std::string, QString, BytesHash, std::equal_to<>> categories_;
    char day_bytes_[kDateBytes] = {};
    bool has_day_ = false;
    qint32 day_ = 0;
};

Result LedgerList::read_rows(RecordStore& store, const QVariantList& ids, std::vector<Row>& rows) {
    Query q(store,
            QStringLiteral("select %1 from %2 where %3 in (%4)")
                .arg(row_columns(), db::entries::table, db::entries::id, placeholders(ids.size())),
            ids);
    RowReader reader;
    while (q.next()) rows.push_back(reader.read(q));
    return q.status();
}

Result LedgerList::read_in_order(const std::function<void(int row)>& visit) const {
    const int count = row_count();
    if (!store_ || count == 0) return {};
    int next = 0;
    RowReader reader;
    auto visit_row = [&](const Row& r, const Query* texts) {
        visit_ = {next, &r, texts, &reader};
        visit(next++);
        visit_ = {};
    };
    // The query lists the rows in the list's order, but rows of equal keys may come in
    // another order than the ids were read in: those wait here, texts and all, for their place.
    std::unordered_map<qint64, Row> waiting;
    auto visit_waiting = [&] {
        while (!waiting.empty() && next < count) {
            const auto it = waiting.find(id(next));
            if (it == waiting.end()) return;
            const Row r = std::move(it->second);
            waiting.erase(it);
            visit_row(r, nullptr);
        }
    };
    Query q(*store_, QStringLiteral("select %1 from ").arg(row_columns()) + source_.sql + order_by_,
            source_.params);
    Row current;
    while (next < count && q.next()) {
        reader.read_values(q, current);
        if (current.id == id(next)) {
            visit_row(current, &q);
            visit_waiting();
        } else {
            waiting.emplace(current.id, reader.read(q));
        }
    }
    if (Result r = q.status(); !r) return r;
    // Rows the data file no longer holds show empty cells, as on screen.
    while (next < count) {
        Row gone;
        gone.id = id(next);
        visit_row(gone, nullptr);
        visit_waiting();
    }
    return {};
}

QString LedgerList::category(int list_row, const Row& r) const {
    return list_row == visit_.row && visit_.texts ? visit_.reader->category(*visit_.texts)
                                                  : r.category;
}

QString LedgerList::note(int list_row, const Row& r) const {
    return list_row == visit_.row && visit_.texts ? RowReader::note(*visit_.texts) : r.note;
}

QDate LedgerList::date(int r) const {
    qint32 day = row(r).day;
    return day ? QDate::fromJulianDay(day) : QDate();
}

QDateTime LedgerList::date_time(int r) const {
    const Row& x = row(r);
    if (!x.day) return {};
    // UTC carries the stored clock time unchanged; in local time an hour skipped by daylight
    // saving could shift it.
    return QDateTime(QDate::fromJulianDay(x.day), QTime(0, 0).addSecs(x.second), Qt::UTC);
}

QString LedgerList::cell_text(int list_row, int column) const {
    if (column == kColumnId) return id_text(id(list_row));
    const Row& r = row(list_row);
    if (!r.found) return {};
    switch (column) {
        case kColumnDate:
            if (!r.day) return {};
            if (r.day != text_day_) {
                day_text_ = date_weekday_text(QDate::fromJulianDay(r.day));
                text_day_ = r.day;
            }
            return day_text_;
        case kColumnCategory:
            return category(list_row, r);
        case kColumnIncome:
            return r.income ? amount_text(r.amount) : QString();
        case kColumnExpense:
            return r.income ? QString() : amount_text(r.amount);
        case kColumnNote:
            return note(list_row, r);
        case kColumnMethod:
            return payment_method_of(note(list_row, r));
    }
    return {};
}

CellColours LedgerList::cell_colours(int list_row, int column) const {
    // The id column, and numbers outside the table, keep the default colours and cause no read.
    if (column <= kColumnId || column >= kLedgerColumnCount) return {};
    const Row& r = row(list_row);
    // Today's and yesterday's date cells stand out whatever the row colours.
    if (column == kColumnDate && r.day) {
        if (r.day == today_) return {kTodayColour, kWhite};
        if (r.day == yesterday_) return {kYesterdayColour, kWhite};
    }
    // A row that could not be read is not marked as income and so takes the expense colours.
    return r.income ? colours_.income : colours_.expense;
}

}  // namespace tw

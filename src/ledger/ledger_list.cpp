#include "ledger/ledger_list.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "store/messenger.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/tables.h"
#include "store/text.h"

namespace tw {
namespace {

// The date condition of AppState as SQL; dates are stored as sortable text.
void append_date_condition(SqlCondition& c) {
    static const QString from = QStringLiteral(" and %1>=?").arg(db::entries::date);
    static const QString to = QStringLiteral(" and %1<=?").arg(db::entries::date);
    const DateCondition& dc = app_state().date_condition;
    if (dc.empty()) return;
    c.sql += from;
    c.params << stored_date_text(dc.from);
    if (dc.to.isValid()) {
        c.sql += to;
        c.params << stored_date_text(dc.to);
    }
}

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
    QDate date(y, m, d);
    return date.isValid() ? qint32(date.toJulianDay()) : 0;
}

// "YYYY-MM-DD HH:MM:SS" → seconds since midnight; 0 without a time.
qint32 second_of_day(QByteArrayView t) {
    if (t.size() < 19) return 0;
    int value = 0;
    for (int i : {11, 12, 14, 15, 17, 18})
        if (t[i] < '0' || t[i] > '9') return 0;
    auto two = [&](int at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
    value = two(11) * 3600 + two(14) * 60 + two(17);
    return value < 86400 ? value : 0;
}

// Text order of the text columns (NOCASE over UTF-8): code point order with Latin letters
// folded. UTF-16 units order like code points once surrogates move above U+FFFF's units.
int compare_nocase(QStringView a, QStringView b) {
    auto key = [](char16_t c) -> char32_t {
        if (c >= u'A' && c <= u'Z') return c + 32;
        if (c >= 0xD800 && c <= 0xDFFF) return char32_t(c) + 0x2000;
        if (c >= 0xE000) return char32_t(c) - 0x800;
        return c;
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t x = key(a[i].unicode()), y = key(b[i].unicode());
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The same order over UTF-8 bytes, whose order is already code point order: SQLite's own
// NOCASE comparison.
int compare_nocase(QByteArrayView a, QByteArrayView b) {
    auto key = [](char c) -> unsigned char {
        return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char x = key(a[i]), y = key(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The sides as stored, compared byte for byte.
constexpr std::string_view kIncomeBytes = "收入";
constexpr std::string_view kExpenseBytes = "支出";

bool bytes_equal(QByteArrayView bytes, std::string_view text) {
    return size_t(bytes.size()) == text.size() &&
           std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

}  // namespace

QString main_window_title() {
    return app_state().book_name + QStringLiteral(" 的小帐本 -- 《TallowickV3.1》");
}

QString fetch_order_clause(int sort_column, bool ascending) {
    static const QString oldest_first = QStringLiteral(" order by %1 asc").arg(db::entries::date);
    static const QString newest_first = QStringLiteral(" order by %1 desc").arg(db::entries::date);
    const bool by_date = sort_column < kColumnCategory || sort_column > kColumnNote;
    return by_date && ascending ? oldest_first : newest_first;
}

QStringList ledger_column_titles(int sort_column, bool ascending) {
    QStringList titles = {QStringLiteral("编号"),
                          QStringLiteral("日期"),
                          QStringLiteral("收支分类"),
                          kIncome,
                          kExpense,
                          QStringLiteral("备注")};
    if (sort_column >= 1 && sort_column <= 5)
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
    }
    return {};
}

SqlCondition ledger_source(QDate today) {
    const AppState& s = app_state();
    static const QString income = QStringLiteral(" and %1='收入'").arg(db::entries::side);
    static const QString expense = QStringLiteral(" and %1='支出'").arg(db::entries::side);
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
            append_date_condition(c);
            break;
        case kModeExpense:
            c.sql += expense;
            append_date_condition(c);
            break;
        default:  // all, category (left for all by a refresh), date range
            append_date_condition(c);
    }
    c.sql += fetch_order_clause(s.ledger_sort.column, s.ledger_sort.ascending);
    return c;
}

SqlCondition category_query_source(const QString& category) {
    static const QString of_category = QStringLiteral(" and %1=?").arg(db::entries::category);
    SqlCondition c = visible_books_condition();
    c.sql = entries_where(c.sql) + of_category;
    c.params << category;
    append_date_condition(c);
    c.sql += fetch_order_clause(kColumnDate, false);
    return c;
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
        QString name = q.text(0);
        if (!found.contains(name)) found.prepend(name);
    }
    if (Result r = q.status(); !r) return r;
    names = found;
    return {};
}

namespace {
// Modes that ignore the date condition switch to the date-range view, so the boxes show.
void leave_fixed_period_mode() {
    ListMode& mode = app_state().list_mode;
    if (mode == kModeThisMonth || mode == kModeToday || mode == kModeYesterday)
        mode = kModeDateRange;
}
}  // namespace

void set_date_range(QDate from, QDate to) {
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
    app_state().date_condition = {today.addDays(-(days - 1)), {}};
    leave_fixed_period_mode();
    return {};
}

QString amount_text(double value) {
    const double scaled = value * 10000.0;
    // Up to 13 digits a value exact in four decimals is written digit by digit.
    if (std::fabs(scaled) < 1e13) {
        const qint64 k = std::llround(scaled);
        if (double(k) / 10000.0 == value) {
            char buf[32];
            char* end = buf + sizeof buf;
            char* p = end;
            quint64 u = quint64(k < 0 ? -k : k);
            int fraction = int(u % 10000);
            quint64 whole = u / 10000;
            if (fraction) {
                int digits = 4;
                while (fraction % 10 == 0) fraction /= 10, --digits;
                for (int i = 0; i < digits; ++i, fraction /= 10) *--p = char('0' + fraction % 10);
                *--p = '.';
            }
            do {
                *--p = char('0' + whole % 10);
                whole /= 10;
            } while (whole);
            if (k < 0) *--p = '-';
            return QString::fromLatin1(p, int(end - p));
        }
    }
    return number_text(value);
}

LedgerColours parse_ledger_colours(const QString& text) {
    auto value = [&](const QString& key) -> quint32 {
        QStringList pieces = text.split(key);
        if (pieces.size() < 2) return 0;
        const double n = read_number_text(pieces[1]);
        // No colour is that large, and casting such a number to a whole one is undefined.
        if (!(std::fabs(n) < 1e18)) return 0;
        return quint32(qint64(n)) & 0xFFFFFFu;
    };
    LedgerColours c;
    c.expense = {value(QStringLiteral("aa")), value(QStringLiteral("bb"))};
    c.income = {value(QStringLiteral("cc")), value(QStringLiteral("dd"))};
    return c;
}

LedgerColours read_ledger_colours() {
    const QString path = run_path(QStringLiteral("color.ini"));
    if (!QFileInfo::exists(path)) return {};
    return parse_ledger_colours(read_text_file(path));
}

// ---------------------------------------------------------------- LedgerList

Result LedgerList::fill(RecordStore& store, const SqlCondition& source, const QString& label,
                        QDate today, const LedgerColours& colours, int sort_column,
                        bool ascending) {
    static const QString select =
        QStringLiteral("select %1,%2,%3,%4,%5,%6 from ")
            .arg(db::entries::id, db::entries::date, db::entries::side, db::entries::category,
                 db::entries::note, db::entries::amount);
    Query q(store, select + source.sql, source.params);
    if (Result r = q.status(); !r) return r;

    // The new rows are built beside the old ones, which stay until the query has run to its
    // end: a read that fails half-way leaves the list as it was.
    std::vector<Row> rows;
    rows.reserve(rows_.size());
    std::string notes;
    notes.reserve(notes_.size());
    std::vector<QString> categories;
    // Rows are read from SQLite's own UTF-8 bytes: no text object is made per row.
    struct ViewHash {
        using is_transparent = void;
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
    };
    std::unordered_map<std::string, quint32, ViewHash, std::equal_to<>> category_index;
    std::string last_lc;
    double income = 0, expense = 0;
    quint32 last_category = 0;
    char last_date[10] = {};
    qint32 last_day = 0;
    while (q.next()) {
        Row r;
        r.id = q.integer(0);
        // Rows come in date order, so most share the day of the row before.
        const QByteArrayView time = q.utf8(1);
        if (time.size() < 10 || time.first(10) != QByteArrayView(last_date, 10)) {
            last_day = julian_day_of(time);
            std::memcpy(last_date, time.size() >= 10 ? time.data() : "          ", 10);
        }
        r.day = last_day;
        r.second = second_of_day(time);
        const QByteArrayView fl = q.utf8(2);
        r.income = bytes_equal(fl, kIncomeBytes);
        r.expense = bytes_equal(fl, kExpenseBytes);
        const QByteArrayView lc_bytes = q.utf8(3);
        const std::string_view lc(lc_bytes.data(), size_t(lc_bytes.size()));
        if (categories.empty() || lc != last_lc) {
            auto it = category_index.find(lc);
            if (it == category_index.end()) {
                it = category_index.emplace(std::string(lc), quint32(categories.size())).first;
                categories.push_back(QString::fromUtf8(lc_bytes));
            }
            last_lc = it->first;
            last_category = it->second;
        }
        r.category = last_category;
        // Notes stay UTF-8 until a cell shows one.
        const QByteArrayView bs = q.utf8(4);
        r.note = quint32(notes.size());
        notes.append(bs.data(), size_t(bs.size()));
        r.amount = q.real(5);
        (r.income ? income : expense) += r.amount;
        rows.push_back(r);
    }
    if (Result r = q.status(); !r) return r;

    rows_ = std::move(rows);
    notes_ = std::move(notes);
    categories_ = std::move(categories);
    order_.clear();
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
    sort_rows(sort_column, ascending);
    return {};
}

void LedgerList::sort_rows(int sort_column, bool ascending) {
    if (sort_column < kColumnCategory || sort_column > kColumnNote) return;
    order_.resize(rows_.size());
    for (size_t i = 0; i < order_.size(); ++i) order_[i] = quint32(i);
    // Rows of equal keys keep the fetch order, newest first. The direction applies to the
    // last key only; earlier keys always ascend.
    auto sort_by = [&](auto less) {
        std::stable_sort(order_.begin(), order_.end(), [&](quint32 a, quint32 b) {
            return ascending ? less(rows_[a], rows_[b]) : less(rows_[b], rows_[a]);
        });
    };
    switch (sort_column) {
        case kColumnCategory: {
            std::vector<quint32> rank(categories_.size());
            std::vector<quint32> by_name(categories_.size());
            for (size_t i = 0; i < by_name.size(); ++i) by_name[i] = quint32(i);
            std::sort(by_name.begin(), by_name.end(), [&](quint32 a, quint32 b) {
                return compare_nocase(categories_[a], categories_[b]) < 0;
            });
            // Names equal but for Latin case share a rank.
            for (size_t i = 0; i < by_name.size(); ++i) {
                const bool same = i > 0 && compare_nocase(categories_[by_name[i - 1]],
                                                          categories_[by_name[i]]) == 0;
                rank[by_name[i]] = same ? rank[by_name[i - 1]] : quint32(i);
            }
            sort_by(
                [&](const Row& a, const Row& b) { return rank[a.category] < rank[b.category]; });
            break;
        }
        case kColumnIncome:
        case kColumnExpense: {
            const bool income_first = sort_column == kColumnIncome;
            auto side = [&](const Row& r) { return income_first ? r.income : r.expense; };
            std::stable_sort(order_.begin(), order_.end(), [&](quint32 a, quint32 b) {
                const Row &x = rows_[a], &y = rows_[b];
                if (side(x) != side(y)) return side(x);
                return ascending ? x.amount < y.amount : y.amount < x.amount;
            });
            break;
        }
        case kColumnNote: {
            sort_by([&](const Row& a, const Row& b) {
                return compare_nocase(note_at(size_t(&a - rows_.data())),
                                      note_at(size_t(&b - rows_.data()))) < 0;
            });
            break;
        }
    }
}

Result LedgerList::refresh(RecordStore& store, QDate today) {
    AppState& s = app_state();
    Result r = store.connect();
    QStringList items;
    if (r) r = category_query_items(store, items);
    // A refresh leaves the category view for all entries (the source lists those already).
    const ListMode mode = s.list_mode == kModeCategory ? kModeAll : s.list_mode;
    if (r)
        r = fill(store, ledger_source(today), list_mode_label(mode), today, read_ledger_colours(),
                 s.ledger_sort.column, s.ledger_sort.ascending);
    if (!r) {
        show_store_failure(r);
        return r;
    }
    s.list_mode = mode;
    query_items_ = items;
    titles_ = ledger_column_titles(s.ledger_sort.column, s.ledger_sort.ascending);
    return {};
}

Result LedgerList::show_category(RecordStore& store, const QString& category, QDate today) {
    Result r = store.is_open() ? Result() : store.connect();
    if (r) r = fill(store, category_query_source(category), category, today, read_ledger_colours());
    if (!r) {
        show_store_failure(r);
        return r;
    }
    app_state().list_mode = kModeCategory;
    return {};
}

QByteArrayView LedgerList::note_at(size_t index) const {
    const size_t begin = rows_[index].note;
    const size_t end = index + 1 < rows_.size() ? rows_[index + 1].note : notes_.size();
    return QByteArrayView(notes_.data() + begin, qsizetype(end - begin));
}

QDate LedgerList::date(int r) const {
    qint32 day = row(r).day;
    return day ? QDate::fromJulianDay(day) : QDate();
}

QDateTime LedgerList::date_time(int r) const {
    const Row& x = row(r);
    if (!x.day) return {};
    return QDateTime(QDate::fromJulianDay(x.day), QTime(0, 0).addSecs(x.second), Qt::UTC);
}

QString LedgerList::cell_text(int list_row, int column) const {
    const Row& r = row(list_row);
    switch (column) {
        case kColumnId:
            return QString::number(r.id);
        case kColumnDate:
            if (!r.day) return {};
            if (r.day != text_day_) {
                day_text_ = date_weekday_text(QDate::fromJulianDay(r.day));
                text_day_ = r.day;
            }
            return day_text_;
        case kColumnCategory:
            return categories_[r.category];
        case kColumnIncome:
            return r.income ? amount_text(r.amount) : QString();
        case kColumnExpense:
            return r.income ? QString() : amount_text(r.amount);
        case kColumnNote:
            return QString::fromUtf8(note_at(size_t(&r - rows_.data())));
    }
    return {};
}

CellColours LedgerList::cell_colours(int list_row, int column) const {
    if (column <= kColumnId || column >= kLedgerColumnCount) return {};
    const Row& r = row(list_row);
    // Today's and yesterday's date cells stand out whatever the row colours.
    if (column == kColumnDate && r.day) {
        if (r.day == today_) return {kTodayColour, kWhite};
        if (r.day == yesterday_) return {kYesterdayColour, kWhite};
    }
    return r.income ? colours_.income : colours_.expense;
}

}  // namespace tw

// The recurring entries' catch-up after ten years away: 10 rules (a daily one, two weekly, six
// monthly, a yearly one) booked occurrence by occurrence, each booking in its own transaction,
// next to the bare SQLite work that writes the same rows the same way (one transaction per
// booking: read the rule, move the balance, insert the entry, set the last booked date).
// Counters: bookings, bare_ms, ratio = ours / bare.
#include <benchmark/benchmark.h>

#include <chrono>

#include "books/app_state.h"
#include "ledger_data.h"
#include "recurring/recurring.h"
#include "store/startup.h"
#include "store/text.h"

using namespace tw;
using bench::ms_since;

namespace {

// A fixed date, not the clock's, keeps the number of due occurrences the same from run to run.
// kStart works out to 2016-12-14.
const QDate kToday(2026, 12, 14);
const QDate kStart = kToday.addYears(-10);

// Filled by recurring_home and read by bare_catch_up_ms, which needs the ids and schedules of the
// very rules that the catch-up will book.
std::vector<RecurringRule>& rules() {
    static std::vector<RecurringRule> all;
    return all;
}

// Held by the benchmark itself: a static run directory would outlive the session it resets.
std::unique_ptr<test::TempHome> recurring_home() {
    auto home = std::make_unique<test::TempHome>();
    // The list is static, so a repeated call would otherwise keep the rules of an earlier run
    // directory, and the bare pass would book more than the catch-up.
    rules().clear();
    RecordStore store;
    if (!run_startup(store).store_open) qFatal("no data file");
    if (!store.connect()) qFatal("no data file");
    app_state().book_name = QStringLiteral("家");
    // The account names must match the rule.method values set below: the bare pass finds the
    // account to move by its kname.
    if (!store.execute(QStringLiteral("insert into xyk_quorvindel (kname,qqqq,name) values "
                                      "('工资卡',0,'家'),('信用卡',0,'家')")))
        qFatal("no accounts");
    struct Kind {
        RepeatKind kind;
        int rules;
    };
    const Kind kinds[] = {{RepeatKind::Days, 1},
                          {RepeatKind::Weeks, 2},
                          {RepeatKind::Months, 6},
                          {RepeatKind::Years, 1}};
    // n runs on across the kinds, so 0 is the daily rule, 1 and 2 the weekly ones, 3 to 8 the
    // monthly ones and 9 the yearly one. For example n = 3 is monthly, 收入, amount 13, paid through
    // 工资卡 and starts on 2016-12-17.
    int n = 0;
    for (const Kind& k : kinds)
        for (int i = 0; i < k.rules; ++i, ++n) {
            RecurringRule rule;
            rule.side = n % 3 == 0 ? QStringLiteral("收入") : QStringLiteral("支出");
            rule.category = QStringLiteral("分类%1").arg(n);
            rule.amount = 10 + n;
            rule.note = QStringLiteral("周期%1").arg(n);
            rule.method = n % 2 ? QStringLiteral("工资卡") : QStringLiteral("信用卡");
            rule.when.kind = k.kind;
            rule.when.start = kStart.addDays(n);
            // Stays within 1 to 31 and reaches the end of the month too: n = 6 gives 1 + 30 % 31 =
            // 31, and n = 7 wraps round to 1 + 35 % 31 = 5.
            rule.when.day = 1 + (n * 5) % 31;
            if (!store_rule(store, QStringLiteral("家"), rule)) qFatal("no rule");
            // Copied only after store_rule, because the bare pass binds rule.id.
            rules().push_back(rule);
        }
    return home;
}

// Puts the data back to the state before any booking but keeps the rules and accounts. It runs
// before each of the two passes, so that both start from zero balances and no last booked date.
void reset(sqlite3* db) {
    sqlite3_exec(db,
                 "delete from aa_quorvindel; update zq_quorvindel set zh=null; "
                 "update xyk_quorvindel set qqqq=0",
                 nullptr, nullptr, nullptr);
}

// Preparing and finalizing the four statements counts towards the returned time. The dates come
// from due_occurrences, so only the database work is written by hand.
double bare_catch_up_ms(sqlite3* db, size_t* bookings) {
    const auto start = std::chrono::steady_clock::now();
    sqlite3_stmt *read = nullptr, *balance = nullptr, *insert = nullptr, *last = nullptr;
    sqlite3_prepare_v2(db, "select fl,lc,qqqq,bs,fs,zh from zq_quorvindel where id=? and name='家'",
                       -1, &read, nullptr);
    // The inner select narrows the update to the account with the highest id, so a second account
    // of the same name in the book would keep its balance.
    sqlite3_prepare_v2(db,
                       "update xyk_quorvindel set qqqq=qqqq+? where id=(select id from "
                       "xyk_quorvindel where name='家' and kname=? order by id desc limit 1)",
                       -1, &balance, nullptr);
    sqlite3_prepare_v2(db,
                       "insert into aa_quorvindel (ttime,fl,qqqq,lc,bs,name,zqid) values "
                       "(?,?,?,?,?,'家',?)",
                       -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "update zq_quorvindel set zh=? where id=?", -1, &last, nullptr);
    size_t n = 0;
    for (const RecurringRule& rule : rules()) {
        const QByteArray note = (rule.note + QStringLiteral("  收支方式：") + rule.method).toUtf8();
        const QByteArray method = rule.method.toUtf8();
        for (const QDate& d : due_occurrences(rule.when, {}, kToday)) {
            const QByteArray day = stored_date_text(d).toUtf8();
            // Takes the write lock at once, so the rule is read and the three writes are made
            // under the same lock.
            sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
            sqlite3_bind_int64(read, 1, rule.id);
            sqlite3_step(read);
            // The text belongs to the statement and is gone after its reset, so both strings are
            // copied first.
            const QByteArray side(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)));
            const QByteArray category(reinterpret_cast<const char*>(sqlite3_column_text(read, 1)));
            const qint64 amount = sqlite3_column_int64(read, 2);
            sqlite3_reset(read);
            sqlite3_bind_double(balance, 1, side == "收入" ? rule.amount : -rule.amount);
            // SQLITE_STATIC makes SQLite keep the pointer without copying the text. The byte
            // arrays bound here and below must therefore outlive the step that uses them.
            sqlite3_bind_text(balance, 2, method.constData(), method.size(), SQLITE_STATIC);
            sqlite3_step(balance);
            sqlite3_reset(balance);
            sqlite3_bind_text(insert, 1, day.constData(), day.size(), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, side.constData(), side.size(), SQLITE_STATIC);
            sqlite3_bind_int64(insert, 3, amount);
            sqlite3_bind_text(insert, 4, category.constData(), category.size(), SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, note.constData(), note.size(), SQLITE_STATIC);
            sqlite3_bind_int64(insert, 6, rule.id);
            sqlite3_step(insert);
            sqlite3_reset(insert);
            sqlite3_bind_text(last, 1, day.constData(), day.size(), SQLITE_STATIC);
            sqlite3_bind_int64(last, 2, rule.id);
            sqlite3_step(last);
            sqlite3_reset(last);
            sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
            ++n;
        }
    }
    for (sqlite3_stmt* st : {read, balance, insert, last}) sqlite3_finalize(st);
    *bookings = n;
    return ms_since(start);
}

// Each iteration runs the bare pass and then the program's catch-up on the same data file. Only
// the catch-up is reported as the iteration's time; the bare total goes into the counters.
void BM_TenYearCatchUp(benchmark::State& state) {
    const std::unique_ptr<test::TempHome> home = recurring_home();
    sqlite3* db = bench::open_raw();
    double bare_total = 0, ours_total = 0;
    size_t bookings = 0;
    for (auto _ : state) {
        reset(db);
        size_t bare_bookings = 0;
        bare_total += bare_catch_up_ms(db, &bare_bookings);
        // Without a second reset the catch-up would start from the last booked dates that the bare
        // pass has just written.
        reset(db);
        const auto start = std::chrono::steady_clock::now();
        CatchUp done;
        const bool ok = catch_up_recurring(kToday, done).ok();
        const double ms = ms_since(start);
        ours_total += ms;
        state.SetIterationTime(ms / 1000.0);
        bookings = size_t(done.booked);
        // The ratio means something only if both sides booked the same number of entries.
        if (!ok || bookings != bare_bookings) state.SkipWithError("catch-up and bare work differ");
    }
    sqlite3_close(db);
    state.counters["bookings"] = double(bookings);
    state.counters["bare_ms"] = bare_total / double(state.iterations());
    state.counters["ratio"] = ours_total / bare_total;
}

}  // namespace

// Manual time keeps the resets and the bare pass out of the reported figure.
BENCHMARK(BM_TenYearCatchUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();

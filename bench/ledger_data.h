#pragma once
// Generated ledgers for the benchmarks: one data file in a temporary run directory holding
// books of 100,000 and 1,000,000 entries over ten years (generated_rows.h).
#include <QDate>
#include <QDir>
#include <QString>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <set>

#include "books/app_state.h"
#include "generated_rows.h"
#include "ledger/ledger_actions.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"
#include "store/tables.h"
#include "temp_home.h"

namespace tw::bench {

/// Seconds and milliseconds from `start` to now.
inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
inline double ms_since(std::chrono::steady_clock::time_point start) {
    return 1000 * seconds_since(start);
}

/// The run directory of this benchmark program, made on first use.
inline std::unique_ptr<test::TempHome>& home_slot() {
    static std::unique_ptr<test::TempHome> home;
    return home;
}

/// The run directory with the books of the given sizes, each made the first time it is asked
/// for (a run of one size need not generate the others); dropped by release_ledger_home.
inline test::TempHome& ledger_home(QDate today,
                                   std::initializer_list<int> sizes = {100000, 1000000}) {
    static std::set<int> made;
    std::unique_ptr<test::TempHome>& home = home_slot();
    if (!home) {
        made.clear();
        home = std::make_unique<test::TempHome>();
        QDir(home->path()).mkpath("dorvik");
        RecordStore store;
        run_startup(store);
        prepare_ledger_store();
    }
    sqlite3* db = nullptr;
    for (int n : sizes) {
        if (!made.insert(n).second) continue;
        if (!db) db = open_raw();
        generate_book(db, n, today);
    }
    if (db) sqlite3_close(db);
    return *home;
}

/// Gives `book` the first `count` of kCategories in their order, the first `expense` of them on
/// the expense side; with `budgets`, each expense category a monthly budget (100, 150, 200, …)
/// and the book an overall one of 5000. Stops the program when a write fails.
inline void add_categories(const QString& book, int count, int expense, bool budgets) {
    namespace c = db::categories;
    namespace b = db::budgets;
    RecordStore store;
    if (!store.connect()) qFatal("no data file");
    const QString category_sql = QStringLiteral("insert into %1 (%2,%3,%4,%5) values (?,?,?,?)")
                                     .arg(c::table, c::category, c::side, c::book, c::position);
    const QString budget_sql = QStringLiteral("insert into %1 (%2,%3,%4) values (?,?,?)")
                                   .arg(b::table, b::book, b::category, b::amount);
    for (int i = 0; i < count; ++i) {
        const QString category = QString::fromUtf8(kCategories[i]);
        const bool spent = i < expense;
        if (!store.execute(category_sql, {category, spent ? c::expense : c::income, book, i}))
            qFatal("no categories: %s", qPrintable(store.last_error()));
        if (budgets && spent &&
            !store.execute(budget_sql, {book, category, to_currency(100 + 50 * i)}))
            qFatal("no budgets: %s", qPrintable(store.last_error()));
    }
    if (budgets && !store.execute(budget_sql, {book, QStringLiteral(""), to_currency(5000)}))
        qFatal("no budgets: %s", qPrintable(store.last_error()));
}

/// A write somewhere else in the ledger (one entry's note set to itself), as another copy or
/// window makes: a list refreshed after it reads its rows again instead of keeping the ones it
/// has (nothing written would let it). Stops the program when the write fails.
inline void write_meanwhile() {
    namespace e = db::entries;
    RecordStore store;
    if (!store.connect() ||
        !store.execute(QStringLiteral("update %1 set %2=%2 where %3=(select min(%3) from %1)")
                           .arg(e::table, e::note, db::id)))
        qFatal("no write: %s", qPrintable(store.last_error()));
}

/// Before the process ends, while the store's shared handles still exist.
inline void release_ledger_home() { home_slot().reset(); }

}  // namespace tw::bench

#pragma once
// Generated ledgers for the benchmarks: one data file in a temporary run directory holding
// books of 100,000 and 1,000,000 entries over ten years.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QString>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <set>

#include "books/app_state.h"
#include "ledger/ledger_actions.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"
#include "temp_home.h"

namespace tw::bench {

inline const char* const kCategories[] = {"餐饮", "交通", "房租", "水电", "通讯", "衣服", "医疗",
                                          "娱乐", "教育", "日用", "礼金", "旅游", "工资", "奖金",
                                          "理财", "兼职", "早餐", "午餐", "晚餐", "零食"};

inline QString book_of(int entries) { return QStringLiteral("帐本%1").arg(entries); }

/// A raw handle on the run directory's data file, for generating rows and for the bare query.
inline sqlite3* open_raw() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(data_file_path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    QByteArray pw = database_password().toUtf8();
    if (!apply_key(db, pw)) qFatal("the data file does not take its key");
    // The same page cache as the program's own connection (prepare_ledger_store).
    const QByteArray cache = "PRAGMA cache_size=-" + QByteArray::number(kLedgerCacheKiB);
    sqlite3_exec(db, cache.constData(), nullptr, nullptr, nullptr);
    return db;
}

/// `entries` rows of the book book_of(entries), one every few minutes back from `last`.
inline void generate_book(sqlite3* db, int entries, QDate last) {
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "insert into aa_quorvindel(fl,qqqq,ttime,bs,name,lc) values(?,?,?,?,?,?)",
                       -1, &st, nullptr);
    const QByteArray book = book_of(entries).toUtf8();
    const QDateTime end(last, QTime(23, 0), Qt::UTC);  // UTC: no time-zone lookups
    const qint64 span = 3650LL * 24 * 3600;            // ten years
    for (int i = 0; i < entries; ++i) {
        const bool income = i % 7 == 0;
        const QDateTime when = end.addSecs(-span * (entries - 1 - i) / entries);
        const QByteArray time = when.toString("yyyy-MM-dd HH:mm:ss").toUtf8();
        const QByteArray note = QStringLiteral("第%1笔  收支方式：%2")
                                    .arg(i)
                                    .arg(i % 3 ? QStringLiteral("现金") : QStringLiteral("工资卡"))
                                    .toUtf8();
        const char* lc = kCategories[income ? 12 + i % 4 : (i * 7919) % 12];
        sqlite3_bind_text(st, 1, income ? "收入" : "支出", -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 2, income ? 50000000 + i % 1000 * 10000 : (i % 9973) * 500 + 15);
        sqlite3_bind_text(st, 3, time.constData(), time.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, note.constData(), note.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, book.constData(), book.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 6, lc, -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
}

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

/// Before the process ends, while the store's shared handles still exist.
inline void release_ledger_home() { home_slot().reset(); }

}  // namespace tw::bench

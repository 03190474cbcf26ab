#pragma once
// Rows generated straight into the run directory's data file for the benchmarks, through
// SQLite itself so that a million rows take seconds. Every call is checked: a generator that
// fails stops the benchmark with SQLite's message, so no figure is measured over missing rows.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <QByteArray>
#include <QDate>
#include <QLatin1StringView>
#include <QString>
#include <initializer_list>

namespace tw::bench {

/// A raw handle on the run directory's data file with the program's key and page cache, for
/// generating rows and for the bare queries the benchmarks compare with.
sqlite3* open_raw();

/// Runs `sql`; a failure stops the benchmark.
void exec_checked(sqlite3* db, const char* sql);

/// Inserts rows into `table`, one value per column in the order given, all in one transaction
/// that the destructor commits.
class RowInserter {
  public:
    RowInserter(sqlite3* db, QLatin1StringView table,
                std::initializer_list<QLatin1StringView> columns);
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    /// The next column's value.
    RowInserter& text(const QByteArray& value);
    RowInserter& text(const QString& value) { return text(value.toUtf8()); }
    RowInserter& text(const char* value) { return text(QByteArray(value)); }
    RowInserter& number(qint64 value);
    RowInserter& real(double value);
    RowInserter& null();
    /// Writes the row of the values given since the last one.
    void insert();

  private:
    void check(int rc, const char* what);
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    QString sql_;
    int next_ = 1;
};

/// The categories the ledger generators book under.
extern const char* const kCategories[20];

/// The name of the book generate_book fills with `entries` entries.
QString book_of(int entries);

/// `entries` entries of the book book_of(entries), one every few minutes back from `last`
/// over ten years.
void generate_book(sqlite3* db, int entries, QDate last);

/// A book of `income` income and `expense` expense categories and `entries` entries over ten
/// years back from `last`, each entry under one of them (chart_category_name).
void generate_chart_book(sqlite3* db, const QString& book, int income, int expense, int entries,
                         QDate last);
QByteArray chart_category_name(bool income, int i);

/// `count` gifts of `book` between `persons` persons over ten years back from `today`, each
/// person both receiving and giving; some names carry a blank, as typed.
void generate_gift_balance(sqlite3* db, const char* book, int count, int persons, QDate today);

/// `count` pending items of `book` over three years back from `today`: a third payable, a
/// quarter settled, every 50th a piece of a split chain (ten pieces a code).
void generate_pending(sqlite3* db, int count, QDate today, const char* book = "家");

/// `count` rows of each list window's table for the book 家 (gifts, contacts, diary pages,
/// open pending items, payment accounts), dated over ten years back from `today`.
void generate_list_tables(sqlite3* db, int count, QDate today);

}  // namespace tw::bench

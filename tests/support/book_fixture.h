#pragma once
// Test support for core and window tests: a run directory with a started data file, one book
// logged in, and helpers that write and read rows directly. A set-up write that fails stops
// the test program with its cause, so no test runs on rows it does not have.
#include <QString>

#include "store/record_store.h"
#include "temp_home.h"

namespace tw::test {

/// Stops the test program with the cause when `r` failed.
void must(const Result& r, const char* what = "set-up write");

/// Failure injection. Every insert, update or delete on `table` fails with `cause`.
void fail_writes(RecordStore& store, const QString& table,
                 const QString& cause = QStringLiteral("disk full"));
/// Reading `table` fails once a row with an id above `after_id` is reached (0: at the first
/// row), the way a damaged page does: an error while stepping, not at the start. Its rows
/// stay, renamed; restore_reads puts the table back.
void fail_reads(RecordStore& store, const QString& table, qint64 after_id = 0);
void restore_reads(RecordStore& store, const QString& table);
/// Writes to `table` succeed again: the failures of fail_writes and fail_writes_when go.
void stop_failing_writes(RecordStore& store, const QString& table);
/// The names of the store's tables (and views), in order.
QStringList table_names(RecordStore& store);
/// The store's words for such a failed read: SQLite's and the server's differ.
QString read_failure_words(const RecordStore& store);
/// `event` ("insert", "delete", "update of gx") on a row of `table` for which `when` holds (an
/// expression of new. or old. columns; empty: every row) fails with `cause`, on either kind of
/// store.
void fail_writes_when(RecordStore& store, const QString& table, const QString& event,
                      const QString& when, const QString& cause);

/// Connects `other` as a second copy of the program would: on a server a connection of its
/// own, on the data file the same file (a write through it is another copy's write).
void connect_other_copy(RecordStore& other);

class BookFixture {
  public:
    /// Runs the start-up sequence and logs `book` in as a login leaves AppState (its book row
    /// exists; the gift categories a login seeds are not added, so lists hold only what a test
    /// adds). refresh_ledger_list() counts into `refreshes`.
    explicit BookFixture(const QString& book = QStringLiteral("家"));
    ~BookFixture();
    BookFixture(const BookFixture&) = delete;
    BookFixture& operator=(const BookFixture&) = delete;

    TempHome home;
    RecordingMessenger messages;
    RecordStore store;
    QString book;
    int refreshes = 0;

    static inline const QString kEntryTime = QStringLiteral("2024-03-05 10:00:00");

    /// Each returns the new row's id; an empty `owner` is the fixture's book.
    qint64 add_book(const QString& name, const QString& password_hash = {});
    qint64 add_account(const QString& kname, double balance, const QString& owner = {});
    qint64 add_category(const QString& name, const QString& side, int px = 0,
                        const QString& owner = {});
    qint64 add_entry(const QString& side, double amount, const QString& category,
                     const QString& note = {}, const QString& owner = {},
                     const QString& when = kEntryTime);
    /// The same with the date first, for tests about dates and order.
    qint64 add_entry_at(const QString& side, double amount, const QString& when,
                        const QString& category = QStringLiteral("餐饮"), const QString& note = {},
                        const QString& owner = {}) {
        return add_entry(side, amount, category, note, owner, when);
    }
    qint64 add_pending(const QString& kind, const QString& category, const QString& owner = {});

    /// The balance of the account `id`, or of the first account named `kname`.
    double balance(qint64 id);
    double balance(const QString& kname);
    /// A column of one row as text; "<none>" when the row is not there.
    QString field(const QString& table, qint64 id, const QString& column);
    int count(const QString& table);

  private:
    QString owner_or_book(const QString& owner) const { return owner.isEmpty() ? book : owner; }
};

}  // namespace tw::test

#pragma once
// The program's multi-row writes, each run through the same core operation its window calls,
// for the crash test's worker and the I/O-fault test. Every operation picks its rows from the
// data file as it stands, so it can follow a process that died at any point. Adding one is
// one row in operations().
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "store/record_store.h"
#include "temp_home.h"

namespace tw::crash {

inline const QString kBook = QStringLiteral("家");
/// The book made to be deleted.
inline const QString kSpareBook = QStringLiteral("旁账");
inline const QString kSparePassword = QStringLiteral("pw123");

struct OpeningAccount {
    QString name;
    double balance;
};
/// Transfers move money between the first two only; the third moves through entries alone.
inline const std::vector<OpeningAccount> kAccounts = {
    {QStringLiteral("甲卡"), 1000}, {QStringLiteral("乙卡"), 2000}, {QStringLiteral("丙卡"), 3000}};
inline const QString kIncomeCategory = QStringLiteral("工资");
/// The expense category is renamed back and forth between these two.
inline const QStringList kRenamePair = {QStringLiteral("餐饮"), QStringLiteral("餐饮甲")};
/// Every workbook import adds this many entries, each with this note and its row number.
inline constexpr int kImportRows = 1000;
inline const QString kImportNote = QStringLiteral("导入|");
/// Every pending item starts at this amount, so the pieces of one split add up to it.
inline constexpr double kPendingAmount = 100;

/// The recurring rule books this much every day from its start; each catch-up books the next
/// kCatchUpDays days.
inline constexpr double kRecurringAmount = 7;
inline const QDate kRecurringStart(2020, 1, 1);
inline constexpr int kCatchUpDays = 4;

/// Every bill import adds this many entries, each counterparty this prefix and its row.
inline constexpr int kBillRows = 50;
inline const QString kBillCounterparty = QStringLiteral("账单|");

/// Makes the data file in the run directory: the book, its accounts and categories.
void make_data_file();
/// Opens the data file (the start-up sequence) and logs the book in; false when it does not open.
bool open_book(RecordStore& store);

struct Operation {
    QString name;
    /// Makes sure what the operation needs exists (through the core where it can).
    std::function<void()> prepare;
    /// The one user action; true when it reported success.
    std::function<bool()> run;
    /// Stored in steps, each whole: a failure keeps the steps stored before it (the data file
    /// then differs from before, but every invariant holds).
    bool in_steps = false;
};
const std::vector<Operation>& operations();
/// The name of operations()[index] as a test's name ("_" for blanks).
std::string operation_test_name(size_t index);

/// A crash worker's pass: every operation once, in an order drawn from `seed`, each named on
/// stderr before it is prepared and before it runs. 0 when all succeeded, else the worker's exit
/// code (4: an operation failed, 5: a message was shown inside a transaction).
int run_every_operation(std::uint32_t seed, const test::RecordingMessenger& messages);

/// Every row of every table, as text, in table and id order.
QStringList snapshot(RecordStore& store);

}  // namespace tw::crash

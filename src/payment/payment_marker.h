#pragma once
// Which payment account an entry used is written at the end of its note:
// two blanks, "收支方式：" and the method ("现金" or an account's kname).
#include <QString>

#include "books/recycle_bin.h"
#include "store/result.h"

namespace tw {

class RecordStore;

inline const QString kPaymentLabel = QStringLiteral("收支方式：");
inline const QString kCash = QStringLiteral("现金");

/// Whether an account name would read as the built-in cash method (blanks around it ignored).
bool is_cash_name(const QString& name);
/// What an account that an older file named "现金" is called from now on.
inline const QString kCashAccountName = QStringLiteral("现金（帐户）");

/// "  收支方式：" + method
QString payment_marker(const QString& method);
/// The method named by a stored note; "现金" when the note has no marker.
QString payment_method_of(const QString& note);
/// payment_method_of in SQL, over the note column `note` (the ledger list sorts by it).
QString payment_method_sql(QLatin1StringView note);
/// The note before its first marker label (not trimmed).
QString note_without_marker(const QString& note);

/// Moves the balance of the book's newest account named `method` by `delta`
/// (nothing for cash or an account that no longer exists). Fails when the account cannot be
/// read or written: a balance is never silently left unmoved. The change is added to `moved`
/// when given, so it can be undone.
Result change_account_balance(RecordStore& store, const QString& book, const QString& method,
                              double delta, std::vector<BalanceChange>* moved = nullptr);

/// Whether `method` can be paid with: cash always, an account while the book holds one of
/// that name.
Result payment_method_exists(RecordStore& store, const QString& book, const QString& method,
                             bool& exists);

/// The balance effect of an entry of side `side` and amount `amount`: income adds, every
/// other side subtracts.
double account_effect(const QString& side, double amount);

}  // namespace tw

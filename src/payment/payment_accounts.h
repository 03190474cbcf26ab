#pragma once
// The payment-account window's behaviour: the current book's accounts with their total,
// adding, modifying and deleting them, and transfers between two accounts or an account and
// cash. Balances otherwise move only through the entry form.
#include <QString>
#include <QStringList>
#include <vector>

#include "books/recycle_bin.h"
#include "store/paged_rows.h"
#include "store/result.h"

namespace tw {

class RecordStore;

/// The transfer amount box, as its refusals name it.
inline const QString kTransferCaption = QStringLiteral("转帐金额");

struct AccountRow {
    qint64 id = 0;
    QString name;  // kname
    double balance = 0;
    QString note;
    qint64 row_version = 0;  // as read with the other columns

    /// The list's cells: the id, `number` (编号), the name, the balance and the note.
    QStringList cells(int number) const;
};

/// The window's controls and its own add or modify state.
struct AccountForm {
    PagedRows<AccountRow> rows;  // newest first, read a page at a time; numbered from 1
    QString total_text = QStringLiteral("0.0");
    double total = 0;  // what total_text says
    bool modify = false;
    qint64 modify_id = 0;
    qint64 modify_version = 0;  // the version of the account the boxes show
    QString name_text;
    QString amount_text;
    QString note_text;
    bool amount_enabled = true;

    // "转帐管理"
    QStringList from_items;
    QString from;
    QStringList to_items;
    QString to;
    QString transfer_text;

    /// "添  加", or "修  改" while an account is being modified.
    QString button_caption() const;
};

/// Back to add mode (the boxes keep their text), the list, the total and both transfer boxes.
Result refresh_accounts(AccountForm& form);
/// The list, the total and the transfer boxes read again (another copy changed them): an
/// account being modified stays so, and the chosen transfer accounts stay while listed.
Result reread_accounts(AccountForm& form);
/// "新建": add mode with empty boxes.
void new_account(AccountForm& form);
/// "修改" or a double click on list row `row` (-1: none).
Result modify_account(AccountForm& form, int row);
/// "添  加" / "修  改". Ok when something was stored. An account written by anyone since its
/// values were read (a booking moving its balance included) is not overwritten: the user is
/// shown it as it is now, and the form, keeping what was typed, saves over that when
/// confirmed again.
Result save_account(AccountForm& form);
/// "删除" of the given list rows (no question asked).
Result delete_accounts(AccountForm& form, const std::vector<int>& rows);
/// An item chosen in "从：": "到：" offers cash (unless the source is cash) and every other
/// account, never the source itself.
Result fill_transfer_targets(AccountForm& form);
/// "确定转帐": moves the amount from the source to the target in one transaction.
Result transfer(AccountForm& form);
/// The transfer itself, inside the caller's transaction: `amount` leaves `from` and reaches
/// `to` (cash, or an account that is gone, moves nothing); the changes are added to `moved`.
Result move_between_accounts(RecordStore& store, const QString& book, const QString& from,
                             const QString& to, double amount,
                             std::vector<BalanceChange>* moved = nullptr);

/// An older file may hold an account named "现金", which every box showed beside the built-in
/// cash method: it is renamed kCashAccountName (with a number when that is taken).
Result step_cash_account_name();

}  // namespace tw

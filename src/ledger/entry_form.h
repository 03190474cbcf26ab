#pragma once
// The entry form's behaviour over the values of its controls: adding and modifying one ledger
// entry and moving the balance of the payment account named by its payment marker.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tw {

class RecordStore;

enum class EntrySide { Income = 1, Expense = 2 };

/// The controls of the entry form and the entry's own category (modify mode).
struct EntryForm {
    QString title = QStringLiteral("添加收支");
    QDateTime date;
    EntrySide side = EntrySide::Expense;
    QString amount_text;
    QStringList categories;  // the category box's items
    QString category;        // the category box's text
    QStringList payment_methods;
    QString payment_method;
    QString note;
    bool continuous = false;
    bool continuous_enabled = true;
    QString entry_category;  // as stored, preselected while edit_mode is true

    QString side_text() const;
};

/// The category of the last entry added by the form in this process.
QString& remembered_category();

/// Window opens: payment box, then the entry in modify mode (selected_record_id > 0), then
/// the categories.
void load_entry_form(EntryForm& form);
/// "现金" followed by the book's accounts, newest first; selects "现金".
bool load_payment_methods(EntryForm& form);
/// Categories of the chosen side of the visible books by px; preselects the entry's own
/// category (edit_mode) or the remembered one.
bool load_entry_categories(EntryForm& form);
/// A radio button was clicked: the entry's own category is no longer preselected.
void choose_side(EntryForm& form, EntrySide side);
/// Back from a window opened by a "+" button: both boxes refilled, their choices kept when
/// still listed; date, side, amount, note and mode untouched.
void refill_entry_choices(EntryForm& form);

/// Takes the old balance effect of an entry off its account (nothing for cash).
bool revert_account_effect(RecordStore& store, const QString& method, const QString& side,
                           double amount);
/// Puts the balance effect of an entry on its account (nothing for cash).
bool apply_account_effect(RecordStore& store, const QString& method, const QString& side,
                          double amount);

enum class ConfirmOutcome {
    Refused,        // bad input or a refused entry; nothing stored
    Failed,         // the write failed and was rolled back; nothing stored
    AddedStayOpen,  // continuous mode: the form was cleared for the next entry
    Added,
    Modified,
};
/// The confirm button. Added and Modified close the form.
ConfirmOutcome confirm_entry(EntryForm& form);

}  // namespace tw

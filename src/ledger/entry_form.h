#pragma once
// The entry form's behaviour over the values of its controls: adding and modifying one ledger
// entry and moving the balance of the payment account named by its payment marker.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "books/recycle_bin.h"
#include "ledger/note_history.h"
#include "store/result.h"

namespace tw {

class RecordStore;

enum class EntrySide { Income = 1, Expense = 2 };

/// What the entry form is opened for: a new entry, or modifying the entry `id`.
struct EntryRequest {
    qint64 id = 0;  // 0: a new entry

    static EntryRequest add() { return {}; }
    static EntryRequest modify(qint64 id) { return {id}; }
    bool modifies() const { return id > 0; }
};

/// The controls of the entry form, the entry it modifies and that entry's own category.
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

    // After an add: "餐饮 本月已超预算 120" when the expense took its category over its
    // monthly budget; the form then stays open to show it.
    QString budget_note;

    // The book's earlier notes and the categories used last, read as the form opens.
    NoteHistory history;

    qint64 record_id = 0;    // the entry being modified; 0 while adding
    qint64 row_version = 0;  // its version as loaded (or as a refused save last found it)
    QString entry_category;  // as stored, preselected until the side is changed
    bool preselect_entry_category = false;

    bool modifies() const { return record_id > 0; }
    QString side_text() const;
};

/// Window opens: payment box, then the entry of a modify request, then the categories.
/// A failure is shown; the form then opens with what could be read.
Result load_entry_form(EntryForm& form, EntryRequest request);
/// "现金" followed by the book's accounts, newest first; selects "现金". Nothing is shown; the
/// box keeps "现金" alone on a failure.
Result load_payment_methods(EntryForm& form);
/// Categories of the chosen side of the visible books: the kRecentCategories used last first,
/// then the others by px; preselects the entry's own category or the remembered one. Nothing
/// is shown; the box keeps its items on a failure.
Result load_entry_categories(EntryForm& form);
inline constexpr int kRecentCategories = 5;
/// A radio button was clicked: the entry's own category is no longer preselected. A failure
/// is shown.
Result choose_side(EntryForm& form, EntrySide side);
/// Back from a window opened by a "+" button: both boxes refilled, their choices kept when
/// still listed; date, side, amount, note and mode untouched. A failure is shown.
Result refill_entry_choices(EntryForm& form);

/// 备注 typed: the earlier notes of the chosen side that start with its text, best first.
std::vector<NoteCompletion> note_completions(const EntryForm& form);
/// A completion accepted: its note, and the category and payment method it was last booked
/// under where the boxes still list them (the user may change them again).
void accept_note_completion(EntryForm& form, const NoteCompletion& completion);
/// The category box typed: the listed categories that `typed` finds (category_search.h), in
/// the box's order.
QStringList matching_categories(const EntryForm& form, const QString& typed);
/// The category box left with `typed` in it: the category it names, else the first one it
/// finds, else the category chosen before.
QString settle_typed_category(const EntryForm& form, const QString& typed);

/// What the form says of the item chosen in a list that pops up as the user types, for a
/// screen reader (the pop-up itself is not on the accessibility bus): "以前的备注 1/4：午饭 —
/// 餐饮 · 工资卡".
QString typing_choice_text(const QString& list, int row, int count, const QString& item);

enum class ConfirmOutcome {
    Refused,        // bad input or a refused entry; nothing stored
    Failed,         // the write failed and was rolled back; nothing stored
    AddedStayOpen,  // continuous mode: the form was cleared for the next entry
    Added,
    Modified,
};
/// The confirm button. Added and Modified close the form; an add that leaves a budget note
/// stays open like continuous mode. Every refusal and failure is shown
/// and never followed by a success message.
ConfirmOutcome confirm_entry(EntryForm& form);

}  // namespace tw

#include "ledger/entry_form.h"

#include "books/app_state.h"
#include "ledger/ledger_refresh.h"
#include "ledger/payment_marker.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/text.h"

namespace tw {
namespace {

const QString kIncome = QStringLiteral("收入");
const QString kExpense = QStringLiteral("支出");

void show_db_error() { messenger().show(kDbErrorText); }

}  // namespace

QString EntryForm::side_text() const { return side == EntrySide::Income ? kIncome : kExpense; }

QString& remembered_category() {
    static QString category;
    return category;
}

bool load_payment_methods(EntryForm& form) {
    form.payment_methods = QStringList{kCash};
    form.payment_method = kCash;
    RecordStore store;
    if (!store.connect()) {
        show_db_error();
        return false;
    }
    RecordSet rs;
    rs.bind(store);
    if (rs.open(QStringLiteral("xyk_quorvindel where name=? order by id desc"),
                {app_state().book_name})) {
        for (; !rs.eof(); rs.move_next()) form.payment_methods << rs.text(QStringLiteral("kname"));
    }
    return true;
}

void load_entry_form(EntryForm& form) {
    const AppState& s = app_state();
    load_payment_methods(form);
    form.date = QDateTime::currentDateTime();
    QString side;
    if (s.selected_record_id > 0) {
        form.title = QStringLiteral("修改收支");
        form.continuous = false;
        form.continuous_enabled = false;
        RecordStore store;
        if (!store.connect()) {
            show_db_error();
        } else {
            RecordSet rs;
            rs.bind(store);
            if (rs.open(QStringLiteral("aa_quorvindel where id=?"), {s.selected_record_id}) &&
                !rs.eof()) {
                QDateTime time;
                if (rs.read_time(QStringLiteral("ttime"), time) && time.isValid()) form.date = time;
                side = rs.text(QStringLiteral("fl"));
                form.amount_text = number_text(rs.number(QStringLiteral("qqqq")));
                form.entry_category = rs.text(QStringLiteral("lc"));
                form.note = rs.text(QStringLiteral("bs"));
                if (form.note.contains(kPaymentLabel)) {
                    const QString method = payment_method_of(form.note);
                    if (form.payment_methods.contains(method)) form.payment_method = method;
                }
            }
        }
    }
    form.side = side == kIncome ? EntrySide::Income : EntrySide::Expense;
    load_entry_categories(form);
}

bool load_entry_categories(EntryForm& form) {
    RecordStore store;
    if (!store.connect()) {
        show_db_error();
        return false;
    }
    const SqlCondition books = visible_books_condition();
    QVariantList params = books.params;
    params << form.side_text();
    RecordSet rs;
    rs.bind(store);
    form.categories.clear();
    if (rs.open(QStringLiteral("bb_quorvindel where ") + books.sql +
                    QStringLiteral(" and fllc=? order by px asc"),
                params)) {
        for (; !rs.eof(); rs.move_next()) form.categories << rs.text(QStringLiteral("flname"));
    }
    form.category = form.categories.isEmpty() ? QString() : form.categories.first();
    const QString wanted = app_state().edit_mode ? form.entry_category : remembered_category();
    if (!wanted.isEmpty() && form.categories.contains(wanted)) form.category = wanted;
    return true;
}

void choose_side(EntryForm& form, EntrySide side) {
    form.side = side;
    app_state().edit_mode = false;
    load_entry_categories(form);
}

void refill_entry_choices(EntryForm& form) {
    const QString method = form.payment_method;
    const QString category = form.category;
    load_payment_methods(form);
    if (form.payment_methods.contains(method)) form.payment_method = method;
    load_entry_categories(form);
    if (form.categories.contains(category)) form.category = category;
}

bool revert_account_effect(RecordStore& store, const QString& method, const QString& side,
                           double amount) {
    return change_account_balance(store, app_state().book_name, method,
                                  -account_effect(side, amount));
}

bool apply_account_effect(RecordStore& store, const QString& method, const QString& side,
                          double amount) {
    return change_account_balance(store, app_state().book_name, method,
                                  account_effect(side, amount));
}

namespace {

struct StoreResult {
    ConfirmOutcome outcome = ConfirmOutcome::Failed;
    QString text;  // the message for a refusal or failure
};

// The entry and the balances it moves, stored whole or not at all. Returns before any
// message is shown, so no box waits on an open transaction.
StoreResult store_entry(RecordStore& store, const EntryForm& form, double amount) {
    const AppState& s = app_state();
    const QString side = form.side_text();
    const QString method = form.payment_method.isEmpty() ? kCash : form.payment_method;
    const bool modify = s.selected_record_id > 0;
    Transaction tx(store);
    if (!tx.ok()) return {ConfirmOutcome::Failed, store.last_error()};
    RecordSet rs;
    rs.bind(store);
    QString old_note;
    QString old_side;
    double old_amount = 0;
    if (modify) {
        if (!rs.open(QStringLiteral("aa_quorvindel where id=?"), {s.selected_record_id}))
            return {ConfirmOutcome::Failed, rs.last_error()};
        if (rs.eof())
            return {ConfirmOutcome::Refused, QStringLiteral("该帐目已经不存在，无法修改！")};
        if (rs.text(QStringLiteral("name")).compare(s.book_name, Qt::CaseInsensitive) != 0)
            return {ConfirmOutcome::Refused,
                    QStringLiteral("这是其他帐本共享的帐目，只能查看，不能修改！")};
        old_amount = rs.number(QStringLiteral("qqqq"));
        old_note = rs.text(QStringLiteral("bs"));
        old_side = rs.text(QStringLiteral("fl"));
    }

    // The old effect goes back whenever the entry had an account, whatever the note box says.
    bool ok = true;
    if (modify)
        ok = revert_account_effect(store, payment_method_of(old_note), old_side, old_amount);
    if (ok && method != kCash) ok = apply_account_effect(store, method, side, amount);
    if (!ok) return {ConfirmOutcome::Failed, store.last_error()};

    QString note;
    if (!modify) {
        note = form.note.trimmed() + payment_marker(method);
    } else if (method == kCash) {
        note = form.note.contains(kPaymentLabel) ? note_without_marker(form.note).trimmed()
                                                 : form.note.trimmed();
    } else if (old_note.contains(kPaymentLabel)) {
        note = (note_without_marker(form.note).trimmed() + payment_marker(method)).trimmed();
    } else {
        note = form.note + payment_marker(method);
    }

    if (!modify) {
        if (!rs.open(QStringLiteral("aa_quorvindel where 1=0")))
            return {ConfirmOutcome::Failed, rs.last_error()};
        rs.add_new();
        rs.write_text(QStringLiteral("name"), s.book_name);
    }
    const QDateTime date = form.date.isValid() ? form.date : QDateTime::currentDateTime();
    rs.write_time(QStringLiteral("ttime"), date);
    rs.write_text(QStringLiteral("fl"), side);
    rs.write_number(QStringLiteral("qqqq"), amount);
    rs.write_text(QStringLiteral("lc"), form.category);
    rs.write_text(QStringLiteral("bs"), note);
    if (!rs.update()) return {ConfirmOutcome::Failed, rs.last_error()};
    if (!tx.commit()) return {ConfirmOutcome::Failed, store.last_error()};
    return {modify ? ConfirmOutcome::Modified : ConfirmOutcome::Added, {}};
}

}  // namespace

ConfirmOutcome confirm_entry(EntryForm& form) {
    if (form.amount_text.trimmed().isEmpty()) {
        messenger().show(QStringLiteral("金额不能为空！"));
        return ConfirmOutcome::Refused;
    }
    bool is_number = false;
    const double amount = read_number_text(form.amount_text, &is_number);
    if (!is_number) {
        messenger().show(QStringLiteral("金额必须是数字！"));
        return ConfirmOutcome::Refused;
    }
    RecordStore store;
    if (!store.connect()) {
        show_db_error();
        return ConfirmOutcome::Refused;
    }
    const StoreResult result = store_entry(store, form, amount);
    switch (result.outcome) {
        case ConfirmOutcome::Refused:
            messenger().show(result.text, QStringLiteral("错误"));
            return result.outcome;
        case ConfirmOutcome::Failed:
            messenger().show((app_state().selected_record_id > 0 ? QStringLiteral("修改失败！")
                                                                 : QStringLiteral("记帐失败！")) +
                                 result.text,
                             QStringLiteral("错误"));
            return result.outcome;
        case ConfirmOutcome::Modified:
            messenger().show(QStringLiteral("修改成功！"), QStringLiteral("恭喜"));
            return result.outcome;
        default:
            break;
    }
    remembered_category() = form.category;
    form.amount_text.clear();
    form.note.clear();
    messenger().show(QStringLiteral("记帐成功！"), QStringLiteral("恭喜"));
    refresh_ledger_list();
    if (form.continuous) {
        load_entry_categories(form);
        return ConfirmOutcome::AddedStayOpen;
    }
    return ConfirmOutcome::Added;
}

}  // namespace tw

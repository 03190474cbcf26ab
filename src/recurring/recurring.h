#pragma once
// Recurring entries (周期帐目): rules that book ledger entries by themselves or after asking,
// the catch-up that books what fell due, and the window's behaviour over its controls.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "recurring/recurrence.h"
#include "store/result.h"
#include "store/tables.h"

namespace tw {

class RecordStore;

struct RecurringRule {
    qint64 id = 0;
    QString side;  // 收入 or 支出
    QString category;
    double amount = 0;
    QString note;    // without the payment marker
    QString method;  // 现金 or an account's name
    Recurrence when;
    bool automatic = true;  // false: each occurrence waits for 确认记帐 or 跳过
    bool paused = false;
    QDate last_booked;  // the latest occurrence booked or skipped; invalid before the first
    qint64 row_version = 0;

    /// The next occurrence not yet booked or skipped; invalid when the rule has ended.
    QDate next_date() const { return next_occurrence(when, last_booked); }
};

/// The book's rules, oldest first.
Result load_rules(RecordStore& store, const QString& book, std::vector<RecurringRule>& out);
/// Stores a new rule (id 0; the id is set) or changes one, keeping its last booked date.
Result store_rule(RecordStore& store, const QString& book, RecurringRule& rule);

/// Books occurrence `date` of rule `id` in one transaction: the ledger entry, its account's
/// balance and the rule's last booked date. Refused unless `date` is the rule's next
/// occurrence, so an occurrence is never booked twice nor one passed over.
Result book_occurrence(RecordStore& store, const QString& book, qint64 id, const QDate& date);
/// Marks occurrence `date` as handled without booking it (the same order rule).
Result skip_occurrence(RecordStore& store, const QString& book, qint64 id, const QDate& date);

struct CatchUp {
    int booked = 0;       // occurrences booked by this run
    int waiting = 0;      // due occurrences of rules that ask first
    QStringList stopped;  // rules paused because their account is gone (rule_name)
};
/// Books every due occurrence of the current book's automatic, running rules up to `today`,
/// rule by rule in date order, each in its own transaction; stops at the first failure,
/// which is shown (what was booked before it stays booked). A rule whose payment account is
/// gone is paused instead of booked, and the user is told. Nothing is shown otherwise.
Result catch_up_recurring(const QDate& today, CatchUp& done);
/// "支出 房租 1500元 每月房租（零钱卡）": a rule as a message names it.
QString rule_name(const RecurringRule& rule);
/// The status-bar note after a catch-up; empty when there is nothing to say.
QString catch_up_text(const CatchUp& done);

/// "每3天", "每月15日", "每年3月5日" …
QString rule_text(const Recurrence& when);

inline const QStringList kRepeatKindTexts = {QStringLiteral("天"), QStringLiteral("周"),
                                             QStringLiteral("月"), QStringLiteral("年")};

/// One due occurrence of a rule that asks first.
struct DueOccurrence {
    qint64 rule_id = 0;
    QDate date;
    QString text;  // what its list row shows
};

/// The window "周期帐目": its rule list, the due occurrences of rules that ask first, and the
/// boxes of the rule being added or modified.
struct RecurringForm {
    QDate today;
    std::vector<RecurringRule> rules;
    std::vector<DueOccurrence> due;

    qint64 modify_id = 0;       // the rule being modified; 0 while adding
    qint64 modify_version = 0;  // its version as the boxes show it
    QString side = db::entries::expense;
    QStringList categories;  // of the side, the book's own
    QString category;
    QString amount_text;
    QString note;
    QStringList methods;  // 现金 and the book's accounts
    QString method;
    int kind = 2;  // index into kRepeatKindTexts
    QString every_text = QStringLiteral("1");
    QString day_text = QStringLiteral("1");
    QDate start;
    bool has_end = false;
    QDate end;
    QString count_text = QStringLiteral("0");
    bool automatic = true;

    QString button_caption() const;
    /// The list's cells of rule `row`: 收支, 分类, 金额, 收支方式, 周期, 下次日期, 方式, 备注.
    QStringList row_cells(size_t row) const;
    /// The cells of due row `row`: 日期, 待确认的帐目.
    QStringList due_cells(size_t row) const;
};

/// The window opens, and after every change: rules, due occurrences, category and payment
/// boxes. A failure is shown.
Result load_recurring(RecurringForm& form);
/// The side changed: its categories. A failure is shown.
Result choose_recurring_side(RecurringForm& form, const QString& side);
/// "新建": add mode, boxes back to their defaults.
void new_recurring(RecurringForm& form);
/// "修改" of list row `row` (-1: none): the boxes take the rule.
Result modify_recurring(RecurringForm& form, int row);
/// "添  加" / "修  改". Ok when the rule was stored.
Result save_recurring(RecurringForm& form);
/// "暂停" / "继续" of list row `row`: a resumed rule passes over what fell due while paused.
Result toggle_pause(RecurringForm& form, int row);
/// "删除" of the given rows, after asking. Entries already booked stay.
Result delete_recurring(RecurringForm& form, const std::vector<int>& rows);
/// 确认记帐 / 跳过 of due row `row`; refused unless it is the earliest due one of its rule.
Result confirm_due(RecurringForm& form, int row);
Result skip_due(RecurringForm& form, int row);

/// The step that makes the table and the entries' link to the rule that booked them.
Result step_recurring_entries();
/// The rules' row version, which the window saves against.
Result step_recurring_row_version();

}  // namespace tw

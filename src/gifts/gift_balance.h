#pragma once
// 人情往来: the gifts of the gift register added up per person, a person's history, and the
// received gifts not yet returned (待回礼). The rows are the gift register's: the same books
// (the current one and those it views), the same period bounds, the same split between
// received (类别 exactly 收礼) and given (anything else).
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "books/app_state.h"
#include "gifts/gifts.h"
#include "store/result.h"

namespace tw {

/// How a name is matched to a person: blanks (half and full width) anywhere do not count, so
/// "张三", " 张三" and "张 三" are one person.
QString person_key(const QString& name);

inline const QStringList kBalanceColumnTitles = {
    QStringLiteral("姓名"),     QStringLiteral("收礼金"),     QStringLiteral("收礼品价值"),
    QStringLiteral("送礼金"),   QStringLiteral("送礼品价值"), QStringLiteral("差额"),
    QStringLiteral("往来次数"), QStringLiteral("最近往来")};
inline const QStringList kOwedColumnTitles = {QStringLiteral("姓名"),    QStringLiteral("收礼日期"),
                                              QStringLiteral("类型"),    QStringLiteral("礼金"),
                                              QStringLiteral("礼品"),    QStringLiteral("礼品价值"),
                                              QStringLiteral("往来关系")};
inline const QStringList kHistoryColumnTitles = {QStringLiteral("日期"), QStringLiteral("类别"),
                                                 QStringLiteral("类型"), QStringLiteral("礼金"),
                                                 QStringLiteral("礼品"), QStringLiteral("礼品价值"),
                                                 QStringLiteral("说明")};

/// One person's line of 人情往来.
struct PersonBalance {
    QString person;  // as last written, without blanks at the ends
    QString key;     // person_key
    GiftSums sums;
    int occasions = 0;  // gifts both ways
    QDate last_date;
    QString last_occasion;  // the type (类型) of the latest gift
    QStringList cells() const;
};

/// A received gift with nothing given to that person on the same day or later.
struct OwedGift {
    qint64 id = 0;
    QString person;
    QDate date;
    QString occasion;
    double cash = 0;
    QString present;
    double present_value = 0;
    QString relationship;
    QStringList cells() const;
};

struct GiftBalanceForm {
    /// The period: all time, or the days from..to, both included (as the gift register's
    /// date query, up to midnight after `to`). All time sets from..to to the days of the
    /// first and the last gift, so the date boxes always show what is listed.
    bool all_time = true;
    QDate from;
    QDate to;
    QDate today;
    /// By list column + 1; 0 is the list's own order, by name.
    ListSort sort;
    QStringList headers = kBalanceColumnTitles;
    std::vector<PersonBalance> people;
    GiftSums totals;      // over every person
    QString totals_line;  // the gift register's line for the period, and the number of persons
    std::vector<OwedGift> owed;  // oldest first
    QString owed_line;
    /// The history shown: every gift with one person, both ways, over all time, by date.
    QString history_key;
    std::vector<GiftRow> history;
    QString history_line;

    /// Cells of history row `row`, as kHistoryColumnTitles.
    QStringList history_cells(size_t row) const;
};

/// The window opens: all time.
Result load_gift_balance(GiftBalanceForm& form, QDate today);
/// Both lists for the period, with the current sort; a failure is shown and leaves them empty.
Result refresh_gift_balance(GiftBalanceForm& form);
/// Both lists and the history shown read again (another copy changed the gifts): the period,
/// the sort and the person whose history is shown stay.
Result reread_gift_balance(GiftBalanceForm& form);
/// "查询": the period from..to; a refusal when from is after to.
Result query_gift_balance(GiftBalanceForm& form);
/// "全部": all time.
Result query_all_gifts(GiftBalanceForm& form);
/// A header click on list column `column`: the same column flips, another starts descending.
/// The period stays the listed one.
Result sort_gift_balance_by(GiftBalanceForm& form, int column);
/// "查看往来明细" on `person` (a name as listed): the history of that person.
Result load_gift_history(GiftBalanceForm& form, const QString& person);
/// The description that opens the totals line: "所有" or "2024年3月1日到2024年3月31日", as
/// the gift register writes it.
QString gift_period_description(const GiftBalanceForm& form);

}  // namespace tw

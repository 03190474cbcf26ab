/*
 * Links an entry's note to the account it was paid with: the method is written into the note
 * behind a label, read back from it, and used as the name by which the account is found and its
 * balance moved. The C++ and SQL readers must agree, so a change to one belongs in the other. Cash
 * has no account row and is answered before any query.
 */
#include "payment/payment_marker.h"

#include "store/record_store.h"
#include "store/tables.h"

namespace tw {

bool is_cash_name(const QString& name) { return name.trimmed() == kCash; }

QString payment_marker(const QString& method) {
    return QStringLiteral("  ") + kPaymentLabel + method;
}

QString payment_method_of(const QString& note) {
    int at = note.indexOf(kPaymentLabel);
    if (at < 0) return kCash;
    QString rest = note.mid(at + kPaymentLabel.size());
    // A second label ends the method. "x  收支方式：A  收支方式：B" gives "A" with its two trailing blanks,
    // as nothing is trimmed.
    int next = rest.indexOf(kPaymentLabel);
    return next < 0 ? rest : rest.left(next);
}

QString payment_method_sql(QLatin1StringView note) {
    // Our own constants only: nothing a user typed goes into this text.
    const QString n = QStringLiteral("coalesce(%1,'')").arg(note);
    const QString label = QStringLiteral("'") + kPaymentLabel + u'\'';
    // SQL positions count from 1. In "x  收支方式：A" the label starts at 4 and is 5 long, so the
    // method starts at 9.
    const QString rest =
        QStringLiteral("substr(%1,instr(%1,%2)+%3)").arg(n, label).arg(kPaymentLabel.size());
    return QStringLiteral(
               "(case when instr(%1,%2)=0 then '%3' when instr(%4,%2)=0 then %4 "
               "else substr(%4,1,instr(%4,%2)-1) end)")
        .arg(n, label, kCash, rest);
}

// The two blanks that payment_marker puts before the label stay at the end.
QString note_without_marker(const QString& note) {
    int at = note.indexOf(kPaymentLabel);
    return at < 0 ? note : note.left(at);
}

double account_effect(const QString& side, double amount) {
    return side == db::entries::income ? amount : -amount;
}

Result payment_method_exists(RecordStore& store, const QString& book, const QString& method,
                             bool& exists) {
    exists = method == kCash;
    if (exists) return {};
    Query q(store,
            QStringLiteral("select count(*) from %1 where %2=? and %3=?")
                .arg(db::accounts::table, db::accounts::book, db::accounts::account),
            {book, method});
    exists = q.next() && q.integer(0) > 0;
    return q.status();
}

Result change_account_balance(RecordStore& store, const QString& book, const QString& method,
                              double delta, std::vector<BalanceChange>* moved) {
    if (method == kCash) return {};
    namespace a = db::accounts;
    qint64 id = 0;
    {
        Query q(store,
                QStringLiteral("select %1 from %2 where %3=? and %4=? order by %1 desc limit 1")
                    .arg(a::id, a::table, a::book, a::account),
                {book, method});
        // No row and no error means the account is gone: the status is then a success and nothing
        // is added to `moved`.
        if (!q.next()) return q.status();
        id = q.integer(0);
    }
    // One statement: a change another copy of the program commits meanwhile is added to,
    // never overwritten by a balance read before it.
    if (Result r = store.execute(QStringLiteral("update %1 set %2=coalesce(%2,0)+? where %3=?")
                                     .arg(a::table, a::balance, a::id),
                                 {delta, id});
        !r)
        return r;
    if (moved) moved->push_back({id, method, delta});
    return {};
}

}  // namespace tw

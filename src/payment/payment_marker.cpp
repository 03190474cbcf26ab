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
    int next = rest.indexOf(kPaymentLabel);
    return next < 0 ? rest : rest.left(next);
}

QString payment_method_sql(QLatin1StringView note) {
    // Our own constants only: nothing a user typed goes into this text.
    const QString n = QStringLiteral("coalesce(%1,'')").arg(note);
    const QString label = QStringLiteral("'") + kPaymentLabel + u'\'';
    const QString rest =
        QStringLiteral("substr(%1,instr(%1,%2)+%3)").arg(n, label).arg(kPaymentLabel.size());
    return QStringLiteral(
               "(case when instr(%1,%2)=0 then '%3' when instr(%4,%2)=0 then %4 "
               "else substr(%4,1,instr(%4,%2)-1) end)")
        .arg(n, label, kCash, rest);
}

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
    RecordSet rs;
    rs.bind(store);
    if (Result r = rs.open(QStringLiteral("%1 where %2=? and %3=? order by %4 desc")
                               .arg(db::accounts::table, db::accounts::book, db::accounts::account,
                                    db::accounts::id),
                           {book, method});
        !r)
        return r;
    if (rs.eof()) return {};
    rs.write_number(db::accounts::balance, rs.number(db::accounts::balance) + delta);
    if (Result r = rs.update(); !r) return r;
    if (moved) moved->push_back({rs.integer(db::accounts::id), method, delta});
    return {};
}

}  // namespace tw

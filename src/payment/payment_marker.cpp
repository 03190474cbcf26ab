#include "payment/payment_marker.h"

#include "store/record_store.h"
#include "store/tables.h"

namespace tw {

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

QString note_without_marker(const QString& note) {
    int at = note.indexOf(kPaymentLabel);
    return at < 0 ? note : note.left(at);
}

double account_effect(const QString& side, double amount) {
    return side == db::entries::income ? amount : -amount;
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

#include "invariants.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>

#include "books/recycle_bin.h"
#include "operations.h"
#include "payment/payment_marker.h"
#include "pending/settlement.h"
#include "recurring/recurring.h"
#include "store/schema.h"

namespace tw::crash {
namespace {

class Checker {
  public:
    explicit Checker(RecordStore& store) : store_(store) {}

    void expect(bool holds, const QString& what) {
        ++report.checks;
        if (!holds) report.violations << what;
    }
    // Runs a query; a failing read is itself a violation.
    template <typename Row>
    void rows(const QString& sql, const QVariantList& params, Row row) {
        Query q(store_, sql, params);
        while (q.next()) row(q);
        expect(q.status().ok(), QStringLiteral("reading failed: ") + q.status().error());
    }

    InvariantReport report;

  private:
    RecordStore& store_;
};

bool same_money(double a, double b) { return std::fabs(a - b) < 0.00005; }

void check_integrity(Checker& c) {
    QString result;
    c.rows(QStringLiteral("PRAGMA integrity_check"), {},
           [&](Query& q) { result += q.text(0) + u' '; });
    c.expect(result.trimmed() == QStringLiteral("ok"), QStringLiteral("integrity: ") + result);
}

// Balance = opening + the effects of the entries naming the account; transfers between the
// first two accounts move money without a row, so only their sum is known.
void check_balances(Checker& c) {
    QHash<QString, double> effects;
    c.rows(QStringLiteral("select fl, qqqq, bs from aa_quorvindel where name=?"), {kBook},
           [&](Query& q) {
               effects[payment_method_of(q.text(2))] += account_effect(q.text(0), q.real(1));
           });
    std::vector<double> drift;
    for (const OpeningAccount& a : kAccounts) {
        double balance = 0;
        int found = 0;
        c.rows(QStringLiteral("select qqqq from xyk_quorvindel where name=? and kname=?"),
               {kBook, a.name}, [&](Query& q) {
                   balance = q.real(0);
                   ++found;
               });
        c.expect(found == 1, QStringLiteral("account %1 found %2 times").arg(a.name).arg(found));
        drift.push_back(balance - a.balance - effects.value(a.name));
    }
    c.expect(same_money(drift[0] + drift[1], 0),
             QStringLiteral("transfers do not add up: %1 and %2").arg(drift[0]).arg(drift[1]));
    c.expect(same_money(drift[2], 0),
             QStringLiteral("%1 is off its entries by %2").arg(kAccounts[2].name).arg(drift[2]));
}

// A settled item has exactly one entry of its amount; every linked entry has a settled item.
void check_settlements(Checker& c) {
    QHash<qint64, std::pair<QString, double>> items;
    c.rows(QStringLiteral("select id, yn, qqqq from dd_quorvindel"), {}, [&](Query& q) {
        items.insert(q.integer(0), {q.text(1), q.real(2)});
    });
    QHash<qint64, std::vector<double>> entries;
    c.rows(QStringLiteral("select ddid, qqqq from aa_quorvindel where ddid is not null"), {},
           [&](Query& q) { entries[q.integer(0)].push_back(q.real(1)); });
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it->first != QStringLiteral("yes")) continue;
        const auto& linked = entries.value(it.key());
        c.expect(linked.size() == 1 && same_money(linked.front(), it->second),
                 QStringLiteral("settled item %1 has %2 entries").arg(it.key()).arg(linked.size()));
    }
    for (auto it = entries.begin(); it != entries.end(); ++it)
        c.expect(
            items.value(it.key()).first == QStringLiteral("yes"),
            QStringLiteral("settlement entry of item %1 without its settled item").arg(it.key()));
}

// The pieces of one split add up to the item's first amount.
void check_splits(Checker& c) {
    static const QRegularExpression code(kSplitMarkerStart + QStringLiteral("(\\d+)") +
                                         kSplitMarkerEnd);
    QHash<QString, double> sums;
    c.rows(QStringLiteral("select bs, qqqq from dd_quorvindel where name=?"), {kBook},
           [&](Query& q) {
               const auto m = code.match(q.text(0));
               if (m.hasMatch()) sums[m.captured(1)] += q.real(1);
           });
    for (auto it = sums.begin(); it != sums.end(); ++it)
        c.expect(same_money(*it, kPendingAmount),
                 QStringLiteral("split %1 adds up to %2").arg(it.key()).arg(*it));
}

// A gift's entry exists exactly when the gift does, and carries its money: the cash, and for
// a gift given the present's value too.
void check_gifts(Checker& c) {
    QHash<QString, int> entries;
    QHash<QString, double> entry_amounts;
    c.rows(QStringLiteral("select lpid, qqqq from aa_quorvindel where lpid is not null and "
                          "lpid<>''"),
           {}, [&](Query& q) {
               ++entries[q.text(0)];
               entry_amounts[q.text(0)] = q.real(1);
           });
    QHash<QString, double> gifts;
    c.rows(QStringLiteral("select id, qqqq, lpqq, lb from lp_quorvindel"), {}, [&](Query& q) {
        gifts[QString::number(q.integer(0))] =
            q.real(1) + (q.text(3) == QStringLiteral("送礼") ? q.real(2) : 0);
    });
    for (auto it = gifts.begin(); it != gifts.end(); ++it) {
        c.expect(
            entries.value(it.key()) == 1,
            QStringLiteral("gift %1 has %2 entries").arg(it.key()).arg(entries.value(it.key())));
        c.expect(same_money(entry_amounts.value(it.key()), *it),
                 QStringLiteral("gift %1 of %2 has an entry of %3")
                     .arg(it.key())
                     .arg(*it)
                     .arg(entry_amounts.value(it.key())));
    }
    for (auto it = entries.begin(); it != entries.end(); ++it)
        c.expect(gifts.contains(it.key()),
                 QStringLiteral("entry of gift %1 without the gift").arg(it.key()));
}

// An import is wholly there or wholly absent: each row of the workbook was imported as often
// as every other.
void check_imports(Checker& c) {
    QHash<QString, qint64> copies;
    c.rows(QStringLiteral("select bs, count(*) from aa_quorvindel where bs like ? group by bs"),
           {kImportNote + u'%'}, [&](Query& q) { copies[q.text(0)] = q.integer(1); });
    if (copies.isEmpty()) return;
    c.expect(copies.size() == kImportRows,
             QStringLiteral("%1 of %2 workbook rows imported").arg(copies.size()).arg(kImportRows));
    const qint64 first = *copies.begin();
    for (auto it = copies.begin(); it != copies.end(); ++it)
        c.expect(*it == first, QStringLiteral("%1 imported %2 times, another row %3 times")
                                   .arg(it.key())
                                   .arg(*it)
                                   .arg(first));
}

// A bill import is wholly there or wholly absent: as many of its entries as ids it kept.
void check_bill_imports(Checker& c) {
    qint64 entries = 0, kept = 0;
    c.rows(QStringLiteral("select count(*) from aa_quorvindel where bs like ?"),
           {kBillCounterparty + u'%'}, [&](Query& q) { entries = q.integer(0); });
    c.rows(QStringLiteral("select count(*) from zd_quorvindel where lb='单号'"), {},
           [&](Query& q) { kept = q.integer(0); });
    c.expect(entries == kept && (entries == 0 || entries == kBillRows),
             QStringLiteral("%1 bill entries, %2 bill ids kept").arg(entries).arg(kept));
}

// No row belongs to a book that is not there.
void check_books(Checker& c) {
    for (const TableInfo& table : tables()) {
        if (table.name == QStringLiteral("cc_quorvindel")) continue;
        c.rows(QStringLiteral("select count(*) from %1 where %2 is not null and %2<>'' and %2 not "
                              "in (select name from cc_quorvindel)")
                   .arg(table.name, table.book_column),
               {}, [&](Query& q) {
                   c.expect(q.integer(0) == 0, QStringLiteral("%1 rows of a deleted book in %2")
                                                   .arg(q.integer(0))
                                                   .arg(table.name));
               });
    }
}

// One name of the renamed category exists; no entry or item keeps the other.
void check_rename(Checker& c) {
    int present = 0;
    QString gone;
    for (const QString& name : kRenamePair) {
        qint64 n = 0;
        c.rows(QStringLiteral("select count(*) from bb_quorvindel where name=? and flname=?"),
               {kBook, name}, [&](Query& q) { n = q.integer(0); });
        if (n > 0)
            ++present;
        else
            gone = name;
    }
    c.expect(present == 1, QStringLiteral("%1 names of the renamed category").arg(present));
    if (present != 1) return;
    c.rows(QStringLiteral("select (select count(*) from aa_quorvindel where name=? and lc=? and "
                          "fl='支出'), (select count(*) from dd_quorvindel where name=? and lc=?), "
                          "(select count(*) from zq_quorvindel where name=? and lc=?)"),
           {kBook, gone, kBook, gone, kBook, gone}, [&](Query& q) {
               c.expect(q.integer(0) == 0 && q.integer(1) == 0 && q.integer(2) == 0,
                        QStringLiteral("%1 entries, %2 items and %3 recurring entries keep the "
                                       "old name %4")
                            .arg(q.integer(0))
                            .arg(q.integer(1))
                            .arg(q.integer(2))
                            .arg(gone));
           });
}

// A rule that books by itself has booked every occurrence up to its last booked date exactly
// once, each with the rule's amount, and nothing after it.
void check_recurring(Checker& c, RecordStore& store) {
    std::vector<RecurringRule> rules;
    const Result read = load_rules(store, kBook, rules);
    c.expect(read.ok(), QStringLiteral("reading rules failed: ") + read.error());
    for (const RecurringRule& rule : rules) {
        if (!rule.automatic) continue;
        QStringList booked;
        c.rows(QStringLiteral("select ttime, qqqq from aa_quorvindel where zqid=? order by ttime"),
               {rule.id}, [&](Query& q) {
                   booked << q.text(0).left(10);
                   c.expect(same_money(q.real(1), rule.amount),
                            QStringLiteral("rule %1 booked %2").arg(rule.id).arg(q.real(1)));
               });
        QStringList expected;
        if (rule.last_booked.isValid())
            for (const QDate& d : due_occurrences(rule.when, {}, rule.last_booked))
                expected << d.toString(Qt::ISODate);
        c.expect(booked == expected,
                 QStringLiteral("rule %1 booked %2 entries (%3 … %4) for %5 occurrences up to %6")
                     .arg(rule.id)
                     .arg(booked.size())
                     .arg(booked.value(0), booked.value(booked.size() - 1))
                     .arg(expected.size())
                     .arg(rule.last_booked.toString(Qt::ISODate)));
    }
}

// A bin item is either in the bin with none of its rows back, or restored whole and gone from
// the bin (the balance, gift and settlement checks see that its rows came back whole).
void check_bin(Checker& c) {
    std::vector<std::pair<qint64, QString>> items;
    c.rows(QStringLiteral("select id, nr from hs_quorvindel where name=?"), {kBook}, [&](Query& q) {
        items.push_back({q.integer(0), q.text(1)});
    });
    for (const auto& [id, json] : items) {
        RemovedRows removed;
        const Result read = decode_bin_rows(json, removed);
        c.expect(read.ok(), QStringLiteral("bin item %1 unreadable: %2").arg(id).arg(read.error()));
        for (const StoredRows& t : removed.tables) {
            const qsizetype at = t.columns.indexOf(QStringLiteral("id"));
            for (const QVariantList& row : t.rows)
                c.rows(QStringLiteral("select count(*) from %1 where id=?").arg(t.table), {row[at]},
                       [&](Query& q) {
                           c.expect(q.integer(0) == 0,
                                    QStringLiteral("bin item %1 is also back: %2 row %3")
                                        .arg(id)
                                        .arg(t.table)
                                        .arg(row[at].toLongLong()));
                       });
        }
    }
}

}  // namespace

InvariantReport check_invariants(RecordStore& store) {
    Checker c(store);
    // The data file's own pages; a server keeps its own.
    if (!store.is_server()) check_integrity(c);
    check_balances(c);
    check_settlements(c);
    check_splits(c);
    check_gifts(c);
    check_imports(c);
    check_books(c);
    check_rename(c);
    check_recurring(c, store);
    check_bill_imports(c);
    check_bin(c);
    return c.report;
}

}  // namespace tw::crash

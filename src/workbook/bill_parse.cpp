/*
 * Turns a bill's sheet into rows to import and a list of rows left out with the reason. A
 * BillColumns names the title under which each item stands; find_bill_layout picks the first
 * candidate whose titles are found together in one row, and guess_header collects titles from the
 * row most like a header. read_bill_lines reads the rows below the header into BillLine values,
 * and judge_bill_lines settles transfers, refunds, categories and duplicates to make BillRow
 * values. Both append to the left-out list they are given. What the books already hold comes in
 * through BillContext.
 */
#include "workbook/bill_parse.h"

#include <algorithm>
#include <cmath>

#include "books/book_categories.h"
#include "payment/payment_marker.h"
#include "store/amount_text.h"
#include "store/record_store.h"
#include "store/text.h"

namespace tw {

namespace {

const QString kOtherCategory = QStringLiteral("其他");
const QString kRefundCategory = QStringLiteral("退款");
// Limits guess_header only; find_bill_header looks through the whole sheet.
constexpr int kHeaderSearchRows = 30;

// Bills pad cells with tabs and spaces so a spreadsheet keeps long ids as text; "/" stands
// for an empty cell.
QString clean(const QString& cell) {
    // Only a cell that is "/" and nothing else becomes empty; a slash inside a longer text stays.
    const QString t = cell.trimmed();
    return t == u'/' ? QString() : t;
}

// Maps the short words bills use to kIncome and kExpense. Text it does not know is returned
// trimmed, not rejected: own_transfer still looks for 不计 in it, and judge_bill_lines leaves out
// what is neither side nor a transfer.
QString normal_side(const QString& text) {
    const QString t = text.trimmed();
    if (t.contains(QStringLiteral("不计"))) return t;
    if (t == kIncome || t == u'收' || t == u'入' || t == u'贷') return kIncome;
    if (t == kExpense || t == u'支' || t == u'出' || t == u'借') return kExpense;
    return t;
}

// Money that did not move, and why; empty when it moved.
QString status_reason(const BillLine& line) {
    const QString& s = line.status;
    if (s.contains(QStringLiteral("失败"))) return QStringLiteral("交易失败");
    if (s.contains(QStringLiteral("关闭"))) return QStringLiteral("交易关闭");
    if (s.contains(QStringLiteral("等待")) || s.contains(QStringLiteral("未支付")) ||
        s.contains(QStringLiteral("未付款")))
        return QStringLiteral("尚未付款");
    // A refund line may carry this status as well, but it is the money coming back, so only the
    // original payment is left out for it.
    if (!line.refund && s.contains(QStringLiteral("全额退款"))) return QStringLiteral("已全额退款");
    return {};
}

QString line_text(const BillLine& line) {
    QStringList parts{line.when.date().toString(QStringLiteral("yyyy-MM-dd"))};
    if (!line.counterparty.isEmpty()) parts << line.counterparty;
    parts << number_text(line.amount);
    return parts.join(u' ');
}

QString first_or(const QStringList& list, const QString& fallback) {
    return list.isEmpty() ? fallback : list.first();
}

const QString kWeChatWallet = QStringLiteral("零钱");
const QString kWeChatFund = QStringLiteral("零钱通");
const QString kAlipayWallet = QStringLiteral("余额");
const QString kAlipayFund = QStringLiteral("余额宝");

// The text after `marker` in `text` ("零钱通转出-到零钱", "到" → "零钱"); empty when absent.
QString after(const QString& text, const QString& marker) {
    const qsizetype at = text.indexOf(marker);
    return at < 0 ? QString() : text.mid(at + marker.size()).trimmed();
}

QString or_else(const QString& text, const QString& fallback) {
    return text.isEmpty() ? fallback : text;
}

// "(1234)", "（尾号1234）", "储蓄卡1234": the last run of three or more digits.
QString card_digits(const QString& text) {
    // digits holds the run being read and last the latest finished run of three or more. A run at
    // the very end is not followed by another character, so it is judged at the return. "卡1234尾56"
    // ends with digits "56", too short, and gives "1234".
    QString digits, last;
    for (const QChar c : text) {
        if (c.isDigit()) {
            digits += c;
            continue;
        }
        if (digits.size() >= 3) last = digits;
        digits.clear();
    }
    return digits.size() >= 3 ? digits : last;
}

}  // namespace

// The titles a row must have to count as this layout's header. method and note2 are not among
// them, so a bill without those columns is still recognised and the two items stay empty.
QStringList BillColumns::required() const {
    QStringList out;
    for (const QString* t : {&date, &amount, &income, &expense, &side, &counterparty, &note,
                             &category, &id, &status, &type})
        if (!t->isEmpty()) out << *t;
    return out;
}

// One key=title line for each field that is set. The name is not written, and from_text takes it
// as a separate argument. The keys must stay as they are, or texts saved earlier lose those fields
// on reading.
QString BillColumns::to_text() const {
    const std::pair<const char*, const QString*> fields[] = {
        {"date", &date},       {"amount", &amount},     {"income", &income},
        {"expense", &expense}, {"side", &side},         {"counterparty", &counterparty},
        {"note", &note},       {"category", &category}, {"id", &id},
        {"method", &method}};
    QStringList lines;
    for (const auto& [key, value] : fields)
        if (!value->isEmpty()) lines << QString::fromLatin1(key) + u'=' + *value;
    return lines.join(u'\n');
}

BillColumns BillColumns::from_text(const QString& name, const QString& text) {
    BillColumns c;
    c.name = name;
    QHash<QString, QString*> fields{{"date", &c.date},     {"amount", &c.amount},
                                    {"income", &c.income}, {"expense", &c.expense},
                                    {"side", &c.side},     {"counterparty", &c.counterparty},
                                    {"note", &c.note},     {"category", &c.category},
                                    {"id", &c.id},         {"method", &c.method}};
    for (const QString& line : text.split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        // Drops lines with no "=" or with nothing before it. The cut is at the first "=", so a
        // title may contain one: "id=a=b" gives the title "a=b".
        if (eq <= 0) continue;
        // An unknown key yields a null pointer from the hash, and the line is passed over.
        if (QString* field = fields.value(line.left(eq))) *field = line.mid(eq + 1);
    }
    return c;
}

// Returns the message for the user, or an empty string when the mapping can be used. A date is
// required, and either one amount column or both the income and the expense column.
QString BillColumns::missing() const {
    if (date.isEmpty()) return QStringLiteral("请选择日期所在的列。");
    if (amount.isEmpty() && (income.isEmpty() || expense.isEmpty()))
        return QStringLiteral("请选择金额所在的列，或者收入和支出各自所在的列。");
    return {};
}

// Built on the first call and kept for the life of the program, so callers may hold the reference.
const BillColumns& wechat_columns() {
    static const BillColumns c = [] {
        BillColumns w;
        w.name = kWeChatLayout;
        w.date = QStringLiteral("交易时间");
        w.type = QStringLiteral("交易类型");
        w.counterparty = QStringLiteral("交易对方");
        w.note = QStringLiteral("商品");
        w.side = QStringLiteral("收/支");
        w.amount = QStringLiteral("金额(元)");
        w.status = QStringLiteral("当前状态");
        w.id = QStringLiteral("交易单号");
        w.note2 = QStringLiteral("备注");
        w.method = QStringLiteral("支付方式");
        return w;
    }();
    return c;
}

const BillColumns& alipay_columns() {
    // No type is set here, unlike for WeChat; own_transfer takes the empty type as the sign to
    // look at the side and the note instead.
    static const BillColumns c = [] {
        BillColumns a;
        a.name = kAlipayLayout;
        a.date = QStringLiteral("交易时间");
        a.category = QStringLiteral("交易分类");
        a.counterparty = QStringLiteral("交易对方");
        a.note = QStringLiteral("商品说明");
        a.side = QStringLiteral("收/支");
        a.amount = QStringLiteral("金额");
        a.status = QStringLiteral("交易状态");
        a.id = QStringLiteral("交易订单号");
        a.note2 = QStringLiteral("备注");
        a.method = QStringLiteral("收/付款方式");
        return a;
    }();
    return c;
}

std::optional<double> read_bill_amount(const QString& text) {
    const AmountReading reading = read_amount(text);
    if (!reading.ok()) return std::nullopt;
    return reading.value;
}

int find_bill_header(const SheetRows& sheet, const BillColumns& columns) {
    const QStringList wanted = columns.required();
    // Without this test a layout with no titles would match row 0, since all_of is true for an
    // empty list.
    if (wanted.isEmpty()) return -1;
    for (size_t r = 0; r < sheet.size(); ++r) {
        // A set is enough because neither the order of the columns nor extra ones matter. The
        // first row that has all the titles wins.
        QSet<QString> titles;
        for (const QString& cell : sheet[r]) titles.insert(cell.trimmed());
        if (std::all_of(wanted.begin(), wanted.end(),
                        [&](const QString& t) { return titles.contains(t); }))
            return int(r);
    }
    return -1;
}

QStringList guess_header(const SheetRows& sheet) {
    auto filled = [](const QStringList& row) {
        return int(
            std::count_if(row.begin(), row.end(), [](const QString& c) { return !is_blank(c); }));
    };
    // widest starts at 1, so a row needs at least two filled cells. Only a wider row replaces the
    // best, so among rows with 1, 8 and 8 filled cells the second is taken.
    int best = -1, widest = 1;
    for (size_t r = 0; r < sheet.size() && r < size_t(kHeaderSearchRows); ++r)
        if (const int n = filled(sheet[r]); n > widest) {
            widest = n;
            best = int(r);
        }
    QStringList out;
    if (best < 0) return out;
    // Blank titles are dropped, so a position in this list is not a column number; read_bill_lines
    // finds columns by title.
    for (const QString& c : sheet[size_t(best)])
        if (!is_blank(c)) out << c.trimmed();
    return out;
}

// Reads the rows under the header. A row whose date or amount cannot be read goes to left with a
// reason; a header index outside the sheet gives no lines.
std::vector<BillLine> read_bill_lines(const SheetRows& sheet, int header,
                                      const BillColumns& columns, std::vector<LeftOutRow>& left) {
    std::vector<BillLine> out;
    if (header < 0 || size_t(header) >= sheet.size()) return out;
    QHash<QString, int> index;
    const QStringList& titles = sheet[size_t(header)];
    for (int i = 0; i < titles.size(); ++i) {
        const QString t = titles[i].trimmed();
        // When a title occurs twice, the first column with it is used.
        if (!index.contains(t)) index.insert(t, i);
    }
    auto column = [&](const QString& title) {
        // -1 stands for a field that has no title or whose title is not in the header; cell() then
        // gives an empty string.
        return title.isEmpty() ? -1 : index.value(title, -1);
    };
    const int date = column(columns.date), amount = column(columns.amount),
              income = column(columns.income), expense = column(columns.expense),
              side = column(columns.side), counterparty = column(columns.counterparty),
              note = column(columns.note), note2 = column(columns.note2),
              category = column(columns.category), id = column(columns.id),
              status = column(columns.status), type = column(columns.type),
              method = column(columns.method);
    for (size_t r = size_t(header) + 1; r < sheet.size(); ++r) {
        const QStringList& cells = sheet[r];
        // Also covers rows shorter than the header, where trailing cells are missing.
        auto cell = [&](int c) { return c < 0 || c >= cells.size() ? QString() : clean(cells[c]); };
        // Rows with fewer than two filled cells are skipped without an entry in left, as they are
        // no payments the user would look for.
        if (std::count_if(cells.begin(), cells.end(),
                          [](const QString& c) { return !is_blank(c); }) < 2)
            continue;  // a closing line or a line of dashes
        BillLine line;
        // Counts rows from 1 including the header and anything above it, so index 17 is reported
        // as row 18.
        line.line = int(r) + 1;
        line.counterparty = cell(counterparty);
        const QString date_text = cell(date);
        const std::optional<QDateTime> when = read_import_date(date_text);
        if (!when) {
            left.push_back({line.line, cells.join(u' ').simplified().left(40),
                            date_text.isEmpty()
                                ? QStringLiteral("没有日期")
                                : QStringLiteral("日期无法识别：%1").arg(date_text.left(24))});
            continue;
        }
        line.when = *when;
        std::optional<double> value;
        QString side_text = cell(side);
        if (amount >= 0) {
            value = read_bill_amount(cell(amount));
            // With no side column the sign decides: -12.5 becomes 支出 and 12.5 becomes 收入. When the
            // bill has a side column, its word is kept and the sign is ignored.
            if (value && side < 0) side_text = *value < 0 ? kExpense : kIncome;
        } else {
            const std::optional<double> in = read_bill_amount(cell(income)),
                                        out_value = read_bill_amount(cell(expense));
            // The expense column is looked at first, but a zero there does not count, because some
            // bills fill the unused one of the two with 0. Income 100 and expense 0 give 收入 100;
            // an empty income and expense 30 give 支出 30.
            if (out_value && *out_value != 0) {
                value = out_value;
                if (side < 0) side_text = kExpense;
            } else {
                value = in;
                if (side < 0) side_text = kIncome;
            }
        }
        if (!value) {
            left.push_back({line.line, line_text(line),
                            QStringLiteral("金额%1：%2")
                                .arg(read_amount(cell(amount >= 0 ? amount : income)).reason(),
                                     cell(amount >= 0 ? amount : income))});
            continue;
        }
        // From here on amounts are not negative, and the direction is held by side alone.
        line.amount = std::fabs(*value);
        line.side = normal_side(side_text);
        line.note = cell(note);
        if (const QString more = cell(note2); !more.isEmpty())
            line.note = line.note.isEmpty() ? more : line.note + u' ' + more;
        line.id = cell(id);
        line.category_hint = cell(category);
        line.status = cell(status);
        line.type = cell(type);
        line.method = cell(method);
        // Must stay clear of "已全额退款", which marks the refunded payment and not the refund; "退款成功"
        // does not occur in it.
        line.refund = line.type.contains(QStringLiteral("退款")) ||
                      line.status.contains(QStringLiteral("退款成功"));
        out.push_back(std::move(line));
    }
    return out;
}

// Finds the two ends of a move between the user's own accounts, or nullopt when the line is not
// one. A filled type decides alone; the note is read only when type is empty and the side says 不计.
// A kind that is not recognised leaves both ends empty and fails the last test.
std::optional<TransferEnds> own_transfer(const BillLine& l) {
    TransferEnds ends;
    const QString& type = l.type;
    const QString& note = l.note;
    if (!type.isEmpty()) {
        // WeChat names the kind in 交易类型, whatever 收/支 says.
        if (type == QStringLiteral("零钱提现"))
            ends = {or_else(l.method, kWeChatWallet), l.counterparty};
        else if (type == QStringLiteral("零钱充值"))
            ends = {l.method, kWeChatWallet};
        else if (type.startsWith(QStringLiteral("转入零钱通")))
            ends = {or_else(after(type, QStringLiteral("来自")), l.method), kWeChatFund};
        else if (type.startsWith(QStringLiteral("零钱通转出")))
            ends = {kWeChatFund, or_else(after(type, QStringLiteral("到")), l.method)};
        else if (type.contains(QStringLiteral("信用卡还款")))
            ends = {l.method, l.counterparty};
    } else if (l.side.contains(QStringLiteral("不计"))) {
        // Alipay calls them 不计收支 and tells them apart only by 商品说明. Spending and
        // interest are 不计收支 too, so only these words count.
        auto withdrawn_to = [&] {
            // For a withdrawal the method may name the wallet the money leaves, which cannot be
            // its destination too; the counterparty is used then.
            return l.method.isEmpty() || l.method.contains(kAlipayWallet) ? l.counterparty
                                                                          : l.method;
        };
        // The 余额宝 cases come before the plain wallet cases so that their words are not taken for a
        // wallet move. "余额宝-转出到余额" gives 余额宝 to 余额.
        if (note.contains(kAlipayFund) && note.contains(QStringLiteral("转入")))
            ends = {l.method, kAlipayFund};
        else if (note.contains(kAlipayFund) && note.contains(QStringLiteral("转出")))
            ends = {kAlipayFund, or_else(after(note, QStringLiteral("转出到")), l.method)};
        else if (note.contains(QStringLiteral("信用卡还款")))
            ends = {l.method, l.counterparty};
        else if (note.contains(QStringLiteral("提现")))
            ends = {kAlipayWallet, withdrawn_to()};
        else if (note.contains(QStringLiteral("充值")))
            ends = {l.method, kAlipayWallet};
    }
    ends.from = ends.from.trimmed();
    ends.to = ends.to.trimmed();
    // A transfer with a missing end, or with the same name at both ends, could not be booked as a
    // move, so the line is judged as an ordinary one.
    if (ends.from.isEmpty() || ends.to.isEmpty() || ends.from == ends.to) return std::nullopt;
    return ends;
}

// Goes from the surest sign to the weakest: what was learned for this text, an account of the same
// name, the same card digits, then a name contained in the other. It answers kCash when nothing
// fits, so the result is not empty for want of a match.
QString propose_account(const QString& text, const QStringList& accounts,
                        const QHash<QString, QString>& learned) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return kCash;
    auto named = [&](const QString& name) {
        for (const QString& a : accounts)
            if (a.compare(name, Qt::CaseInsensitive) == 0) return a;
        return QString();
    };
    // A learned name counts only if it is cash or an account still in the list; otherwise the
    // search goes on below.
    if (const auto it = learned.constFind(t); it != learned.constEnd()) {
        if (is_cash_name(*it)) return kCash;
        if (QString a = named(*it); !a.isEmpty()) return a;
    }
    if (QString a = named(t); !a.isEmpty()) return a;
    const QString digits = card_digits(t);
    // The guard is needed because accounts without digits also give an empty string and would all
    // be equal to it.
    if (!digits.isEmpty())
        for (const QString& a : accounts)
            if (card_digits(a) == digits) return a;
    QString best;
    for (const QString& a : accounts) {
        const QString n = a.trimmed();
        // Another card of the same bank is not this one.
        if (n.size() < 2 || (!digits.isEmpty() && !card_digits(n).isEmpty())) continue;
        // The longest account name wins: for "建设银行信用卡付款", 建设银行信用卡 (7 characters) beats 建设银行 (4) in
        // either order. A text of one character is not searched for inside names, as it would fit
        // too many.
        if ((t.contains(n, Qt::CaseInsensitive) ||
             (t.size() >= 2 && n.contains(t, Qt::CaseInsensitive))) &&
            n.size() > best.size())
            best = a;
    }
    return best.isEmpty() ? kCash : best;
}

// The longest matching rule text wins, as the more exact one: with rules for "咖啡" and "咖啡机", the
// note "咖啡机配件" takes the second. Returns an empty string when no rule fits. Rules with an empty
// text are skipped, since every string contains the empty one.
QString rule_category(const std::vector<CategoryRule>& rules, const QString& side,
                      const QString& counterparty, const QString& note) {
    const CategoryRule* best = nullptr;
    for (const CategoryRule& r : rules) {
        if (r.side != side || r.text.isEmpty()) continue;
        if (!counterparty.contains(r.text) && !note.contains(r.text)) continue;
        if (!best || r.text.size() >= best->text.size()) best = &r;  // later rules win ties
    }
    return best ? best->category : QString();
}

// Keys in BillContext::ledger must have exactly this form, or the duplicate search in
// judge_bill_lines finds nothing.
QString ledger_key(const QDate& day, const QString& side, double amount) {
    return day.toString(Qt::ISODate) + u'|' + side + u'|' + QString::number(to_currency(amount));
}

// Works in three passes over the lines: judge each alone, pair refunds with expenses, then collect
// the results in the bill's order. After each pass an index has either a row or a reason, and the
// later passes rely on that.
std::vector<BillRow> judge_bill_lines(const std::vector<BillLine>& lines,
                                      const BillContext& context, const BillJudging& judging,
                                      std::vector<LeftOutRow>& left) {
    // By line index: the row it became, or why it was left out.
    std::vector<std::optional<BillRow>> rows(lines.size());
    std::vector<QString> reasons(lines.size());
    // The user's rules come before everything else, even for refunds; then 退款 for a refund, the
    // bill's own category, and the side's first category.
    auto propose = [&](const BillLine& l, const QString& side) {
        if (QString c = rule_category(context.rules, side, l.counterparty, l.note); !c.isEmpty())
            return c;
        if (l.refund) return kRefundCategory;
        if (!l.category_hint.isEmpty()) return l.category_hint;
        return first_or(side == kIncome ? context.income_categories : context.expense_categories,
                        kOtherCategory);
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const BillLine& l = lines[i];
        QString reason = status_reason(l);
        const std::optional<TransferEnds> ends =
            judging.transfers && !l.refund ? own_transfer(l) : std::nullopt;
        // A refund is income whatever the bill calls it; some bills write 不计收支 there, and the
        // refund would otherwise be left out.
        const QString side = ends ? kTransferSide : l.refund ? kIncome : l.side;
        if (reason.isEmpty() && side != kIncome && side != kExpense && side != kTransferSide)
            reason = QStringLiteral("不计收支");
        // Less than half a hundredth would round to 0.00. Comparing with 0 itself would miss
        // remainders of floating-point arithmetic.
        if (reason.isEmpty() && l.amount < 0.005) reason = QStringLiteral("金额为0");
        if (!reason.isEmpty()) {
            reasons[i] = reason;
            continue;
        }
        BillRow row;
        row.line = l.line;
        row.when = l.when;
        row.side = side;
        row.amount = l.amount;
        row.counterparty = l.counterparty;
        row.note = l.note;
        row.id = l.id;
        row.refund = l.refund;
        // A transfer carries its two ends instead of a payment method, and it gets no category.
        if (ends)
            row.ends = *ends;
        else
            row.method = l.method;
        if (!ends) row.proposed = row.category = propose(l, side);
        rows[i] = std::move(row);
    }
    // A refund goes with the latest expense before it from the same counterparty.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!rows[i] || !rows[i]->refund) continue;
        const BillLine& refund = lines[i];
        std::optional<size_t> original;
        // All lines are searched and times compared, because a bill may list the newest first. Of
        // expenses at the same moment the first one found is kept.
        for (size_t k = 0; k < lines.size(); ++k) {
            const BillLine& o = lines[k];
            if (k == i || o.refund || o.side != kExpense || o.counterparty != refund.counterparty ||
                (rows[k] && rows[k]->side == kTransferSide) || o.when > refund.when)
                continue;
            if (!original || o.when > lines[*original].when) original = k;
        }
        if (!original) continue;
        // The expense is not being imported, so its refund alone would show as income that never
        // was. This holds whether or not refunds reduce expenses.
        if (!rows[*original]) {
            reasons[i] = QStringLiteral("原支出（第%1行）%2，退款也不导入")
                             .arg(lines[*original].line)
                             .arg(reasons[*original]);
            rows[i].reset();
            continue;
        }
        // With this choice off, the refund stays as an income row of its own and the expense keeps
        // its full amount.
        if (!judging.refunds_reduce) continue;
        BillRow& expense = *rows[*original];
        // An expense of 100 with a refund of 30 stays in the preview as 70, and the refund's line
        // moves to the rows left out. A later refund of the same expense starts from 70.
        expense.amount -= refund.amount;
        expense.refund_note = QStringLiteral("已冲减退款%1").arg(number_text(refund.amount));
        reasons[i] = QStringLiteral("已冲减第%1行的支出").arg(lines[*original].line);
        rows[i].reset();
        // Fully refunded, so the expense goes as well; a further refund paired with it is then
        // left out by the test above.
        if (expense.amount < 0.005) {
            reasons[*original] = QStringLiteral("退款后金额为0");
            rows[*original].reset();
        }
    }
    std::vector<BillRow> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!rows[i]) {
            // Uses the line, not the row, so the text shows the bill's own amount and not one
            // reduced by a refund.
            left.push_back({lines[i].line, line_text(lines[i]), reasons[i]});
            continue;
        }
        BillRow& row = *rows[i];
        // The transaction id is the stronger sign and is tried first; a transfer can be found as a
        // duplicate only this way.
        if (!row.id.isEmpty() && context.imported_ids.contains(row.id)) {
            row.duplicate = QStringLiteral("单号已导入");
        } else if (row.side != kTransferSide) {
            // The lookup uses the amount after refunds, so the 100 reduced by 30 is compared with
            // entries of 70.
            const QStringList notes =
                context.ledger.value(ledger_key(row.when.date(), row.side, row.amount));
            for (const QString& n : notes)
                if (row.counterparty.isEmpty() || n.contains(row.counterparty)) {
                    row.duplicate = QStringLiteral("同日同额同对方已有帐目");
                    break;
                }
        }
        // A suspected duplicate stays in the preview but starts unticked, leaving the decision to
        // the user.
        row.ticked = row.duplicate.isEmpty();
        out.push_back(std::move(row));
    }
    return out;
}

// The order of candidates is their priority. The returned pointer points into candidates, which
// must outlive it; when none fits the result is null and header is -1.
const BillColumns* find_bill_layout(const SheetRows& sheet,
                                    const std::vector<BillColumns>& candidates, int& header) {
    header = -1;
    for (const BillColumns& c : candidates)
        if ((header = find_bill_header(sheet, c)) >= 0) return &c;
    return nullptr;
}

}  // namespace tw

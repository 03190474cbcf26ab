#include "workbook/bill_import.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>

#include "books/app_state.h"
#include "books/book_categories.h"
#include "books/ledger_refresh.h"
#include "entries/entry_writer.h"
#include "store/amount_text.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/tables.h"
#include "store/text.h"
#include "workbook/workbook_exchange.h"
#include "workbook/workbook_file.h"

namespace tw {
namespace b = db::bills;

namespace {

const QString kIdKind = QStringLiteral("单号");
const QString kRuleKind = QStringLiteral("规则");
const QString kMappingKind = QStringLiteral("映射");
const QString kAutoLayout = QStringLiteral("自动识别");
const QString kOtherCategory = QStringLiteral("其他");
const QString kRefundCategory = QStringLiteral("退款");
constexpr int kShownLeftOut = 20;
constexpr int kHeaderSearchRows = 30;

// Bills pad cells with tabs and spaces so a spreadsheet keeps long ids as text; "/" stands
// for an empty cell.
QString clean(const QString& cell) {
    const QString t = cell.trimmed();
    return t == u'/' ? QString() : t;
}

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
    if (!line.refund && s.contains(QStringLiteral("全额退款"))) return QStringLiteral("已全额退款");
    return {};
}

QString line_text(const BillLine& line) {
    QStringList parts{line.when.date().toString(QStringLiteral("yyyy-MM-dd"))};
    if (!line.counterparty.isEmpty()) parts << line.counterparty;
    parts << number_text(line.amount);
    return parts.join(u' ');
}

QString entry_note(const BillRow& row) {
    if (row.counterparty.isEmpty()) return row.note;
    if (row.note.isEmpty()) return row.counterparty;
    return row.counterparty + u' ' + row.note;
}

QString first_or(const QStringList& list, const QString& fallback) {
    return list.isEmpty() ? fallback : list.first();
}

Result load_mappings(RecordStore& store, const QString& book, std::vector<BillColumns>& out) {
    out.clear();
    Query q(store,
            QStringLiteral("select %1,%2 from %3 where %4=? and %5=? order by %1")
                .arg(b::key, b::value, b::table, b::book, b::kind),
            {book, kMappingKind});
    while (q.next()) out.push_back(BillColumns::from_text(q.text(0), q.text(1)));
    return q.status();
}

void list_layouts(BillImportForm& form) {
    form.layouts = QStringList{kAutoLayout, kWeChatLayout, kAlipayLayout};
    for (const BillColumns& m : form.mappings) form.layouts << m.name;
    form.layouts << kNewMapping;
}

Result load_context(RecordStore& store, const QString& book, const std::vector<BillLine>& lines,
                    BillContext& context) {
    context = {};
    Query ids(store,
              QStringLiteral("select %1 from %2 where %3=? and %4=?")
                  .arg(b::key, b::table, b::book, b::kind),
              {book, kIdKind});
    while (ids.next()) context.imported_ids.insert(ids.text(0));
    if (Result r = ids.status(); !r) return r;
    Query rules(store,
                QStringLiteral("select %1,%2,%3 from %4 where %5=? and %6=? order by %7")
                    .arg(b::side, b::key, b::value, b::table, b::book, b::kind, b::id),
                {book, kRuleKind});
    while (rules.next()) context.rules.push_back({rules.text(0), rules.text(1), rules.text(2)});
    if (Result r = rules.status(); !r) return r;
    namespace c = db::categories;
    Query cats(store,
               QStringLiteral("select %1,%2 from %3 where %4=? order by %5")
                   .arg(c::category, c::side, c::table, c::book, c::position),
               {book});
    while (cats.next())
        (cats.text(1) == kIncome ? context.income_categories : context.expense_categories)
            << cats.text(0);
    if (Result r = cats.status(); !r) return r;
    if (lines.empty()) return {};
    QDate first = lines.front().when.date(), last = first;
    for (const BillLine& l : lines) {
        first = std::min(first, l.when.date());
        last = std::max(last, l.when.date());
    }
    namespace e = db::entries;
    Query entries(store,
                  QStringLiteral("select %1,%2,%3,%4 from %5 where %6=? and %1>=? and %1<?")
                      .arg(e::date, e::side, e::amount, e::note, e::table, e::book),
                  {book, stored_date_text(first), stored_date_text(last.addDays(1))});
    while (entries.next())
        context.ledger[ledger_key(parse_stored_time(entries.text(0)).date(), entries.text(1),
                                  entries.real(2))]
            << entries.text(3);
    return entries.status();
}

// The rows judged again from the lines read, with what the user changed kept by line.
void rejudge(BillImportForm& form) {
    std::map<int, std::pair<bool, QString>> kept;
    for (const BillRow& r : form.rows)
        kept[r.line] = {r.ticked, r.category == r.proposed ? QString() : r.category};
    std::vector<LeftOutRow> left = form.unreadable;
    form.rows = judge_bill_lines(form.lines, form.context, form.refunds_reduce, left);
    std::sort(left.begin(), left.end(),
              [](const LeftOutRow& x, const LeftOutRow& y) { return x.line < y.line; });
    form.left_out = std::move(left);
    for (BillRow& r : form.rows) {
        const auto it = kept.find(r.line);
        if (it == kept.end()) continue;
        r.ticked = it->second.first;
        if (!it->second.second.isEmpty()) r.category = it->second.second;
    }
    int duplicates = 0;
    for (const BillRow& r : form.rows) duplicates += !r.duplicate.isEmpty();
    form.status = QStringLiteral("%1帐单：%2行可导入，其中%3行像是已经记过；%4行不导入")
                      .arg(form.found)
                      .arg(form.rows.size())
                      .arg(duplicates)
                      .arg(form.left_out.size());
    form.can_import = !form.rows.empty();
}

}  // namespace

QStringList BillColumns::required() const {
    QStringList out;
    for (const QString* t : {&date, &amount, &income, &expense, &side, &counterparty, &note,
                             &category, &id, &status, &type})
        if (!t->isEmpty()) out << *t;
    return out;
}

QString BillColumns::to_text() const {
    const std::pair<const char*, const QString*> fields[] = {
        {"date", &date},       {"amount", &amount},     {"income", &income},
        {"expense", &expense}, {"side", &side},         {"counterparty", &counterparty},
        {"note", &note},       {"category", &category}, {"id", &id}};
    QStringList lines;
    for (const auto& [key, value] : fields)
        if (!value->isEmpty()) lines << QString::fromLatin1(key) + u'=' + *value;
    return lines.join(u'\n');
}

BillColumns BillColumns::from_text(const QString& name, const QString& text) {
    BillColumns c;
    c.name = name;
    QHash<QString, QString*> fields{
        {"date", &c.date},       {"amount", &c.amount},     {"income", &c.income},
        {"expense", &c.expense}, {"side", &c.side},         {"counterparty", &c.counterparty},
        {"note", &c.note},       {"category", &c.category}, {"id", &c.id}};
    for (const QString& line : text.split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0) continue;
        if (QString* field = fields.value(line.left(eq))) *field = line.mid(eq + 1);
    }
    return c;
}

QString BillColumns::missing() const {
    if (date.isEmpty()) return QStringLiteral("请选择日期所在的列。");
    if (amount.isEmpty() && (income.isEmpty() || expense.isEmpty()))
        return QStringLiteral("请选择金额所在的列，或者收入和支出各自所在的列。");
    return {};
}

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
        return w;
    }();
    return c;
}

const BillColumns& alipay_columns() {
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
    if (wanted.isEmpty()) return -1;
    for (size_t r = 0; r < sheet.size(); ++r) {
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
    int best = -1, widest = 1;
    for (size_t r = 0; r < sheet.size() && r < size_t(kHeaderSearchRows); ++r)
        if (const int n = filled(sheet[r]); n > widest) {
            widest = n;
            best = int(r);
        }
    QStringList out;
    if (best < 0) return out;
    for (const QString& c : sheet[size_t(best)])
        if (!is_blank(c)) out << c.trimmed();
    return out;
}

std::vector<BillLine> read_bill_lines(const SheetRows& sheet, int header,
                                      const BillColumns& columns, std::vector<LeftOutRow>& left) {
    std::vector<BillLine> out;
    if (header < 0 || size_t(header) >= sheet.size()) return out;
    QHash<QString, int> index;
    const QStringList& titles = sheet[size_t(header)];
    for (int i = 0; i < titles.size(); ++i) {
        const QString t = titles[i].trimmed();
        if (!index.contains(t)) index.insert(t, i);
    }
    auto column = [&](const QString& title) {
        return title.isEmpty() ? -1 : index.value(title, -1);
    };
    const int date = column(columns.date), amount = column(columns.amount),
              income = column(columns.income), expense = column(columns.expense),
              side = column(columns.side), counterparty = column(columns.counterparty),
              note = column(columns.note), note2 = column(columns.note2),
              category = column(columns.category), id = column(columns.id),
              status = column(columns.status), type = column(columns.type);
    for (size_t r = size_t(header) + 1; r < sheet.size(); ++r) {
        const QStringList& cells = sheet[r];
        auto cell = [&](int c) { return c < 0 || c >= cells.size() ? QString() : clean(cells[c]); };
        if (std::count_if(cells.begin(), cells.end(),
                          [](const QString& c) { return !is_blank(c); }) < 2)
            continue;  // a closing line or a line of dashes
        BillLine line;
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
            if (value && side < 0) side_text = *value < 0 ? kExpense : kIncome;
        } else {
            const std::optional<double> in = read_bill_amount(cell(income)),
                                        out_value = read_bill_amount(cell(expense));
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
        line.amount = std::fabs(*value);
        line.side = normal_side(side_text);
        line.note = cell(note);
        if (const QString more = cell(note2); !more.isEmpty())
            line.note = line.note.isEmpty() ? more : line.note + u' ' + more;
        line.id = cell(id);
        line.category_hint = cell(category);
        line.status = cell(status);
        line.type = cell(type);
        line.refund = line.type.contains(QStringLiteral("退款")) ||
                      line.status.contains(QStringLiteral("退款成功"));
        out.push_back(std::move(line));
    }
    return out;
}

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

QString ledger_key(const QDate& day, const QString& side, double amount) {
    return day.toString(Qt::ISODate) + u'|' + side + u'|' + QString::number(to_currency(amount));
}

std::vector<BillRow> judge_bill_lines(const std::vector<BillLine>& lines,
                                      const BillContext& context, bool refunds_reduce,
                                      std::vector<LeftOutRow>& left) {
    // By line index: the row it became, or why it was left out.
    std::vector<std::optional<BillRow>> rows(lines.size());
    std::vector<QString> reasons(lines.size());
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
        const QString side = l.refund ? kIncome : l.side;
        if (reason.isEmpty() && side != kIncome && side != kExpense)
            reason = QStringLiteral("不计收支");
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
        row.proposed = row.category = propose(l, side);
        rows[i] = std::move(row);
    }
    // A refund goes with the latest expense before it from the same counterparty.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!rows[i] || !rows[i]->refund) continue;
        const BillLine& refund = lines[i];
        std::optional<size_t> original;
        for (size_t k = 0; k < lines.size(); ++k) {
            const BillLine& o = lines[k];
            if (k == i || o.refund || o.side != kExpense || o.counterparty != refund.counterparty ||
                o.when > refund.when)
                continue;
            if (!original || o.when > lines[*original].when) original = k;
        }
        if (!original) continue;
        if (!rows[*original]) {
            reasons[i] = QStringLiteral("原支出（第%1行）%2，退款也不导入")
                             .arg(lines[*original].line)
                             .arg(reasons[*original]);
            rows[i].reset();
            continue;
        }
        if (!refunds_reduce) continue;
        BillRow& expense = *rows[*original];
        expense.amount -= refund.amount;
        expense.refund_note = QStringLiteral("已冲减退款%1").arg(number_text(refund.amount));
        reasons[i] = QStringLiteral("已冲减第%1行的支出").arg(lines[*original].line);
        rows[i].reset();
        if (expense.amount < 0.005) {
            reasons[*original] = QStringLiteral("退款后金额为0");
            rows[*original].reset();
        }
    }
    std::vector<BillRow> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!rows[i]) {
            left.push_back({lines[i].line, line_text(lines[i]), reasons[i]});
            continue;
        }
        BillRow& row = *rows[i];
        if (!row.id.isEmpty() && context.imported_ids.contains(row.id)) {
            row.duplicate = QStringLiteral("单号已导入");
        } else {
            const QStringList notes =
                context.ledger.value(ledger_key(row.when.date(), row.side, row.amount));
            for (const QString& n : notes)
                if (row.counterparty.isEmpty() || n.contains(row.counterparty)) {
                    row.duplicate = QStringLiteral("同日同额同对方已有帐目");
                    break;
                }
        }
        row.ticked = row.duplicate.isEmpty();
        out.push_back(std::move(row));
    }
    return out;
}

QStringList BillImportForm::categories_of(const QString& side) const {
    return side == kIncome ? context.income_categories : context.expense_categories;
}

Result open_bill_import(BillImportForm& form) {
    RecordStore store;
    Result r = store.connect();
    if (r) r = load_mappings(store, app_state().book_name, form.mappings);
    list_layouts(form);
    if (form.layout.isEmpty()) form.layout = kAutoLayout;
    form.status =
        QStringLiteral("请选择帐单文件（微信支付、支付宝导出的CSV，或其他CSV、工作簿）。");
    if (!r) show_store_failure(r);
    return r;
}

Result load_bill(BillImportForm& form) {
    form.rows.clear();
    form.left_out.clear();
    form.lines.clear();
    form.unreadable.clear();
    form.file_columns.clear();
    form.found.clear();
    form.can_import = false;
    if (form.path.trimmed().isEmpty()) {
        form.status = kNoFileChosen;
        return Result::failure(kNoFileChosen);
    }
    const QString name = QFileInfo(form.path).fileName();
    SheetRows sheet;
    if (Result r = read_workbook(form.path, sheet); !r) {
        form.status = QStringLiteral("无法读取文件");
        show_failure(QStringLiteral("无法读取文件“%1”。").arg(name), r);
        return r;
    }
    if (form.layout == kNewMapping) {
        form.file_columns = guess_header(sheet);
        if (form.file_columns.isEmpty()) {
            const Result none = Result::failure(QStringLiteral("文件里找不到列标题。"));
            form.status = none.error();
            show_failure(QStringLiteral("无法为文件“%1”建映射。").arg(name), none);
            return none;
        }
        form.found = kNewMapping;
        form.status = QStringLiteral("请为日期、金额等选好列，给映射起个名字，再按“保存映射”。");
        return {};
    }
    std::vector<BillColumns> candidates;
    if (form.layout.isEmpty() || form.layout == kAutoLayout) {
        candidates = {wechat_columns(), alipay_columns()};
        candidates.insert(candidates.end(), form.mappings.begin(), form.mappings.end());
    } else if (form.layout == kWeChatLayout) {
        candidates = {wechat_columns()};
    } else if (form.layout == kAlipayLayout) {
        candidates = {alipay_columns()};
    } else {
        for (const BillColumns& m : form.mappings)
            if (m.name == form.layout) candidates = {m};
    }
    int header = -1;
    const BillColumns* columns = nullptr;
    for (const BillColumns& c : candidates)
        if ((header = find_bill_header(sheet, c)) >= 0) {
            columns = &c;
            break;
        }
    if (!columns) {
        const Result none = Result::failure(
            candidates.size() == 1
                ? QStringLiteral("文件里找不到“%1”的列标题：%2。")
                      .arg(candidates.front().name, candidates.front().required().join(u'、'))
                : QStringLiteral("这不是微信支付或支付宝的帐单，也不合已保存的映射。"
                                 "请在“格式”里选“新建映射…”。"));
        form.status = QStringLiteral("没有可以导入的行");
        show_failure(QStringLiteral("文件“%1”里没有可以导入的行。").arg(name), none);
        return none;
    }
    form.found = columns->name;
    form.lines = read_bill_lines(sheet, header, *columns, form.unreadable);
    RecordStore store;
    Result r = store.connect();
    if (r) r = load_context(store, app_state().book_name, form.lines, form.context);
    if (!r) {
        form.status = QStringLiteral("数据提取失败");
        show_store_failure(r);
        return r;
    }
    rejudge(form);
    return {};
}

void set_refunds_reduce(BillImportForm& form, bool reduce) {
    if (form.refunds_reduce == reduce) return;
    form.refunds_reduce = reduce;
    if (!form.lines.empty()) rejudge(form);
}

QStringList BillImportForm::preview_cells(size_t row) const {
    const BillRow& r = rows[row];
    QString amount = number_text(r.amount);
    if (!r.refund_note.isEmpty()) amount += QStringLiteral("（%1）").arg(r.refund_note);
    return {QString(),      r.when.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
            r.side,         amount,
            r.counterparty, r.note,
            r.category,     r.duplicate};
}

QString BillImportForm::tick_text(size_t row) const {
    return rows[row].ticked ? QStringLiteral("导入") : QStringLiteral("不导入");
}

QStringList BillImportForm::left_out_cells(size_t row) const {
    const LeftOutRow& l = left_out[row];
    return {QString::number(l.line), l.text, l.reason};
}

void set_row_category(BillImportForm& form, int row, const QString& category) {
    if (row < 0 || size_t(row) >= form.rows.size() || category.trimmed().isEmpty()) return;
    BillRow& chosen = form.rows[size_t(row)];
    chosen.category = category.trimmed();
    if (chosen.counterparty.isEmpty()) return;
    for (BillRow& r : form.rows)
        if (r.side == chosen.side && r.counterparty == chosen.counterparty &&
            r.category == r.proposed)
            r.category = chosen.category;
}

Result save_bill_mapping(BillImportForm& form) {
    BillColumns& m = form.mapping;
    m.name = m.name.trimmed();
    QString refusal = m.missing();
    if (m.name.isEmpty())
        refusal = QStringLiteral("请给映射起个名字。");
    else if (m.name == kAutoLayout || m.name == kWeChatLayout || m.name == kAlipayLayout ||
             m.name == kNewMapping)
        refusal = QStringLiteral("“%1”这个名字已有他用，请换一个。").arg(m.name);
    else if (m.name.size() > 255)
        refusal = QStringLiteral("映射的名字太长。");
    if (!refusal.isEmpty()) {
        messenger().show(refusal, {}, MessageIcon::Warning);
        return Result::failure(refusal);
    }
    const QString book = app_state().book_name;
    RecordStore store;
    Result r = store.connect();
    if (r)
        r = in_transaction(store, [&]() -> Result {
            if (Result d =
                    store.execute(QStringLiteral("delete from %1 where %2=? and %3=? and %4=?")
                                      .arg(b::table, b::book, b::kind, b::key),
                                  {book, kMappingKind, m.name});
                !d)
                return d;
            return store.execute(
                QStringLiteral("insert into %1 (%2,%3,%4,%5,%6) values (?,?,?,?,?)")
                    .arg(b::table, b::book, b::kind, b::side, b::key, b::value),
                {book, kMappingKind, QString(), m.name, m.to_text()});
        });
    if (r) r = load_mappings(store, book, form.mappings);
    if (!r) {
        show_failure(QStringLiteral("映射没有保存。"), r);
        return r;
    }
    list_layouts(form);
    form.layout = m.name;
    if (Result loaded = load_bill(form); !loaded) return loaded;
    form.status = QStringLiteral("映射“%1”已保存。").arg(m.name) + form.status;
    return {};
}

Result import_bill(BillImportForm& form, BillOutcome& outcome) {
    outcome = {};
    if (!form.can_import) return Result::failure(QStringLiteral("没有可以导入的行。"));
    std::vector<const BillRow*> chosen;
    for (const BillRow& r : form.rows) {
        if (r.ticked)
            chosen.push_back(&r);
        else if (!r.duplicate.isEmpty())
            ++outcome.duplicates;
        else
            ++outcome.unticked;
    }
    if (chosen.empty()) {
        const QString none = QStringLiteral("没有勾选要导入的行。");
        messenger().show(none, {}, MessageIcon::Warning);
        return Result::failure(none);
    }
    CategoryList needed;
    for (const BillRow* r : chosen) {
        const std::pair<QString, QString> c{r->side, r->category};
        if (std::find(needed.begin(), needed.end(), c) != needed.end()) continue;
        needed.push_back(c);
        if (!form.categories_of(r->side).contains(r->category))
            outcome.new_categories << r->side + u'：' + r->category;
    }
    // Rules learned from corrected categories, one per side and text, the last correction.
    std::map<std::pair<QString, QString>, QString> learned;
    for (const BillRow* r : chosen)
        if (r->category != r->proposed) {
            const QString text = r->counterparty.isEmpty() ? r->note : r->counterparty;
            if (!text.isEmpty() && text.size() <= 255) learned[{r->side, text}] = r->category;
        }
    const QString book = app_state().book_name;
    RecordStore store;
    Result r = store.connect();
    if (r)
        r = in_transaction(store, [&]() -> Result {
            if (Result c = add_missing_categories(store, book, needed); !c) return c;
            std::vector<NewEntry> entries;
            entries.reserve(chosen.size());
            BatchInsert ids(store,
                            QStringLiteral("insert into %1 (%2,%3,%4,%5,%6) values ")
                                .arg(b::table, b::book, b::kind, b::side, b::key, b::value),
                            5);
            for (const BillRow* row : chosen) {
                NewEntry& entry = entries.emplace_back();
                entry.date = row->when;
                entry.side = row->side;
                entry.amount = row->amount;
                entry.category = row->category;
                entry.note = entry_note(*row);
                if (!row->id.isEmpty())
                    if (Result a =
                            ids.add(row->line, {book, kIdKind, QString(), row->id, QString()});
                        !a)
                        return a;
            }
            size_t failed = 0;
            if (Result a = EntryWriter(store, book).add_all(entries, &failed); !a)
                return Result::failure(
                    QStringLiteral("第%1行：%2").arg(chosen[failed]->line).arg(a.error()));
            if (Result f = ids.flush(); !f) return f;
            for (const auto& [key, category] : learned) {
                if (Result d = store.execute(
                        QStringLiteral("delete from %1 where %2=? and %3=? and %4=? and %5=?")
                            .arg(b::table, b::book, b::kind, b::side, b::key),
                        {book, kRuleKind, key.first, key.second});
                    !d)
                    return d;
                if (Result a = store.execute(
                        QStringLiteral("insert into %1 (%2,%3,%4,%5,%6) values (?,?,?,?,?)")
                            .arg(b::table, b::book, b::kind, b::side, b::key, b::value),
                        {book, kRuleKind, key.first, key.second, category});
                    !a)
                    return a;
            }
            return {};
        });
    if (!r) {
        outcome = {};
        form.status = QStringLiteral("帐单导入失败");
        show_failure(QStringLiteral("帐单导入失败，没有导入任何行。"), r);
        return r;
    }
    outcome.added = int(chosen.size());
    form.can_import = false;
    form.status = QStringLiteral("已导入%1行").arg(outcome.added);
    messenger().show(bill_report_text(outcome, form.left_out), {},
                     form.left_out.empty() ? MessageIcon::Information : MessageIcon::Warning);
    refresh_ledger_list();
    return {};
}

QString bill_report_text(const BillOutcome& outcome, const std::vector<LeftOutRow>& left) {
    QString text =
        QStringLiteral("帐单导入完成：新增%1条帐目，%2条重复已跳过，%3条没有实际收付，未导入。")
            .arg(outcome.added)
            .arg(outcome.duplicates)
            .arg(left.size());
    if (outcome.unticked > 0) text += QStringLiteral("\n另有%1条没有勾选。").arg(outcome.unticked);
    if (!outcome.new_categories.isEmpty())
        text += QStringLiteral("\n新建分类：%1").arg(outcome.new_categories.join(u'、'));
    int shown = 0;
    for (const LeftOutRow& l : left) {
        if (shown++ == kShownLeftOut) {
            text += QStringLiteral("\n……");
            break;
        }
        text += QStringLiteral("\n第%1行 %2：%3").arg(l.line).arg(l.text, l.reason);
    }
    return text;
}

Result step_bill_import() {
    return create_table(data_file_path(), database_password(), b::table, field_list(b::table));
}

}  // namespace tw

#include "workbook/bill_import.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <map>

#include "books/app_state.h"
#include "books/book_categories.h"
#include "books/ledger_refresh.h"
#include "entries/entry_writer.h"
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
constexpr int kShownLeftOut = 20;

QString entry_note(const BillRow& row) {
    if (row.counterparty.isEmpty()) return row.note;
    if (row.note.isEmpty()) return row.counterparty;
    return row.counterparty + u' ' + row.note;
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
    const BillColumns* columns = find_bill_layout(sheet, candidates, header);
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

Result step_bill_import() { return ensure_store_table(b::table); }

}  // namespace tw

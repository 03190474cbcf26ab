/*
 * Turns a payment bill into ledger entries by way of one BillImportForm, which carries all state
 * between calls. load_bill_import fills the layouts and the book's context; load_bill reads the
 * file into `lines`, loads the context again for their dates and has rejudge build the preview.
 * The refund, transfer and rule changes judge the same lines again instead of reading the file
 * anew, so the user's ticks and categories have to be carried over by line number. import_bill
 * then writes the ticked rows, and what the user corrected, in one transaction and records the
 * undo step only after it succeeds.
 */
#include "workbook/bill_import.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <functional>
#include <map>

#include "books/app_state.h"
#include "books/book_categories.h"
#include "books/entry_history.h"
#include "books/ledger_refresh.h"
#include "entries/entry_writer.h"
#include "payment/payment_accounts.h"
#include "payment/payment_marker.h"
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

// These four texts are stored in the kind column and tell apart the records that share the one
// bills table. Rows already kept are found by them, so a changed text would no longer match those
// rows.
const QString kIdKind = QStringLiteral("单号");
const QString kRuleKind = QStringLiteral("规则");
const QString kMappingKind = QStringLiteral("映射");
const QString kAccountKind = QStringLiteral("帐户");
const QString kArrow = QStringLiteral(" → ");
constexpr int kKeyLimit = 255;  // a text(255) column
// Shown in the layout list and also compared with `form.layout` in load_bill, which is why
// save_bill_mapping refuses it as a mapping's name.
const QString kAutoLayout = QStringLiteral("自动识别");
constexpr int kShownLeftOut = 20;

// Joins the two with a space only when both are there: "Cafe" and "latte" give "Cafe latte", while
// "Cafe" with an empty note gives "Cafe" with no trailing space.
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
    // The loop ends the same way at the last row and on a failed read; only the status tells them
    // apart. The queries in load_context are checked like this too.
    return q.status();
}

// Rebuilds the whole list, so it has to run again after `form.mappings` changes. The saved names
// stand between the built-in layouts and the entry that starts a new mapping.
void list_layouts(BillImportForm& form) {
    form.layouts = QStringList{kAutoLayout, kWeChatLayout, kAlipayLayout};
    for (const BillColumns& m : form.mappings) form.layouts << m.name;
    form.layouts << kNewMapping;
}

Result load_context(RecordStore& store, const QString& book, const std::vector<BillLine>& lines,
                    BillContext& context) {
    // Starts from nothing, so a second load can't mix two states of the book. After a failure the
    // context holds just what the queries before the failing one had read.
    context = {};
    Query ids(store,
              QStringLiteral("select %1 from %2 where %3=? and %4=?")
                  .arg(b::key, b::table, b::book, b::kind),
              {book, kIdKind});
    while (ids.next()) context.imported_ids.insert(ids.text(0));
    if (Result r = ids.status(); !r) return r;
    // Rules come in the order of their ids, and the id is carried along because the change and
    // delete functions find the stored row by it.
    Query rules(store,
                QStringLiteral("select %1,%2,%3,%4 from %5 where %6=? and %7=? order by %4")
                    .arg(b::side, b::key, b::value, b::id, b::table, b::book, b::kind),
                {book, kRuleKind});
    while (rules.next())
        context.rules.push_back({rules.text(0), rules.text(1), rules.text(2), rules.integer(3)});
    if (Result r = rules.status(); !r) return r;
    Query learned(store,
                  QStringLiteral("select %1,%2 from %3 where %4=? and %5=? order by %6")
                      .arg(b::key, b::value, b::table, b::book, b::kind, b::id),
                  {book, kAccountKind});
    while (learned.next()) context.learned_accounts.insert(learned.text(0), learned.text(1));
    if (Result r = learned.status(); !r) return r;
    namespace a = db::accounts;
    // Reads the latest rows first and keeps one spelling per name, ignoring case. With "card"
    // under id 3 and "Card" under id 7, only "Card" is listed.
    Query accounts(store,
                   QStringLiteral("select %1 from %2 where %3=? order by %4 desc")
                       .arg(a::account, a::table, a::book, a::id),
                   {book});
    while (accounts.next())
        if (!context.accounts.contains(accounts.text(0), Qt::CaseInsensitive))
            context.accounts << accounts.text(0);
    if (Result r = accounts.status(); !r) return r;
    namespace c = db::categories;
    Query cats(store,
               QStringLiteral("select %1,%2 from %3 where %4=? order by %5")
                   .arg(c::category, c::side, c::table, c::book, c::position),
               {book});
    // Whatever is not income lands in the expense list, the same split that categories_of makes
    // when it reads them back.
    while (cats.next())
        (cats.text(1) == kIncome ? context.income_categories : context.expense_categories)
            << cats.text(0);
    if (Result r = cats.status(); !r) return r;
    // Without lines there is no date range to look up, and `lines.front()` below needs at least
    // one. The ledger part stays empty, which is enough when the window opens.
    if (lines.empty()) return {};
    QDate first = lines.front().when.date(), last = first;
    // Looks at every line for both ends of the range, so the bill may run oldest first, newest
    // first or unsorted.
    for (const BillLine& l : lines) {
        first = std::min(first, l.when.date());
        last = std::max(last, l.when.date());
    }
    namespace e = db::entries;
    // The upper bound is the day after the last line and is excluded, so entries with a time late
    // on the last day still count. Lines from 2 March to 31 March ask for dates from 2 March up
    // to, but not including, 1 April.
    Query entries(store,
                  QStringLiteral("select %1,%2,%3,%4 from %5 where %6=? and %1>=? and %1<?")
                      .arg(e::date, e::side, e::amount, e::note, e::table, e::book),
                  {book, stored_date_text(first), stored_date_text(last.addDays(1))});
    // Groups the notes of the book's entries by day, side and amount. Several entries can share
    // one key, so each key holds a list of notes and not a single one.
    while (entries.next())
        context.ledger[ledger_key(parse_stored_time(entries.text(0)).date(), entries.text(1),
                                  entries.real(2))]
            << entries.text(3);
    return entries.status();
}

// One line per payment text the preview names, keeping the user's earlier choice of each.
void list_account_choices(BillImportForm& form) {
    std::vector<AccountChoice> choices;
    // Counts a text already listed, or adds it with its proposed account. Texts are compared
    // exactly, and an empty one gets no line, so account_of answers cash for it.
    auto note = [&](const QString& text) {
        if (text.isEmpty()) return;
        for (AccountChoice& c : choices)
            if (c.text == text) {
                ++c.rows;
                return;
            }
        AccountChoice c{text,
                        propose_account(text, form.context.accounts, form.context.learned_accounts),
                        {},
                        1};
        c.account = c.proposed;
        // An earlier choice survives only if it differs from its proposal and its account is still
        // offered. A text left at its proposal takes the new proposal instead.
        // `form.account_choices` is still the old list here, which is why the new one is built
        // aside and moved in at the end.
        for (const AccountChoice& old : form.account_choices)
            if (old.text == text && old.account != old.proposed &&
                form.account_items().contains(old.account))
                c.account = old.account;
        choices.push_back(c);
    };
    for (const BillRow& r : form.rows) {
        if (r.side == kTransferSide) {
            note(r.ends.from);
            note(r.ends.to);
        } else {
            note(r.method);
        }
    }
    form.account_choices = std::move(choices);
}

// A transfer booked on one place, cash included, would move nothing: it waits unticked until
// the user gives its ends two places.
bool one_place(const BillImportForm& form, const BillRow& r) {
    // Compares the accounts chosen for the ends, not the bill's texts. Two different texts both
    // booked on cash are one place, and so are two ends that have no choice listed, since
    // account_of gives cash for each.
    return r.side == kTransferSide &&
           form.account_of(r.ends.from).compare(form.account_of(r.ends.to), Qt::CaseInsensitive) ==
               0;
}

void tick_transfer(const BillImportForm& form, BillRow& r) {
    // Leaves ordinary rows and transfers flagged as duplicates alone; for other transfers the tick
    // follows from the two ends. It reads the account choices, so those must be listed first.
    if (r.side == kTransferSide && r.duplicate.isEmpty()) r.ticked = !one_place(form, r);
}

// The rows judged again from the lines read, with what the user changed kept by line.
void rejudge(BillImportForm& form) {
    // Keyed by the line in the file, as row positions shift when a row moves to the left-out list
    // or back. A category equal to its proposal is kept as empty, meaning the user didn't change
    // it, so that row can take a new proposal.
    std::map<int, std::pair<bool, QString>> kept;
    for (const BillRow& r : form.rows)
        kept[r.line] = {r.ticked, r.category == r.proposed ? QString() : r.category};
    // Works on a copy of the unreadable lines, to which the judging adds its own. Starting from
    // `form.left_out` would list the earlier reasons again at each call.
    std::vector<LeftOutRow> left = form.unreadable;
    form.rows = judge_bill_lines(
        form.lines, form.context,
        {.refunds_reduce = form.refunds_reduce, .transfers = form.transfers}, left);
    std::sort(left.begin(), left.end(),
              [](const LeftOutRow& x, const LeftOutRow& y) { return x.line < y.line; });
    form.left_out = std::move(left);
    // Must come before the loop below, because tick_transfer looks up the chosen account of both
    // ends.
    list_account_choices(form);
    for (BillRow& r : form.rows) {
        const auto it = kept.find(r.line);
        // A line that had no row before has no choice of the user to restore. After load_bill this
        // holds for all rows, since it empties `form.rows` first.
        if (it == kept.end()) {
            tick_transfer(form, r);
            continue;
        }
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

// Any side but income gets the expense categories.
QStringList BillImportForm::categories_of(const QString& side) const {
    return side == kIncome ? context.income_categories : context.expense_categories;
}

QStringList BillImportForm::account_items() const { return QStringList{kCash} + context.accounts; }

// Matches the text exactly, case included. Cash is the answer both for an empty text and for one
// that has no line in the choices.
QString BillImportForm::account_of(const QString& text) const {
    for (const AccountChoice& c : account_choices)
        if (c.text == text) return c.account;
    return kCash;
}

// `row` must be a valid index; like the other cell functions, this one doesn't check it.
QStringList BillImportForm::account_cells(size_t row) const {
    const AccountChoice& c = account_choices[row];
    return {c.text, c.account, QString::number(c.rows)};
}

// `row` counts in `context.rules`, the same index change_bill_rule and delete_bill_rule take.
QStringList BillImportForm::rule_cells(size_t row) const {
    const CategoryRule& r = context.rules[row];
    return {r.side, r.text, r.category};
}

Result load_bill_import(BillImportForm& form) {
    RecordStore store;
    Result r = store.connect();
    if (r) r = load_mappings(store, app_state().book_name, form.mappings);
    // Passes no lines, so rules, accounts and categories are ready before a file is chosen while
    // the ledger is not read yet.
    if (r) r = load_context(store, app_state().book_name, {}, form.context);
    // Runs after a failure too, so the built-in layouts can still be chosen.
    list_layouts(form);
    if (form.layout.isEmpty()) form.layout = kAutoLayout;
    form.status =
        QStringLiteral("请选择帐单文件（微信支付、支付宝导出的CSV，或其他CSV、工作簿）。");
    if (!r) show_store_failure(r);
    return r;
}

Result load_bill(BillImportForm& form) {
    // Clears what the last file left before anything can fail, so an early return leaves no old
    // rows to import. The account choices go as well: choices made for one file don't carry over
    // to the next unless an import has learned them.
    form.rows.clear();
    form.left_out.clear();
    form.lines.clear();
    form.unreadable.clear();
    form.file_columns.clear();
    form.account_choices.clear();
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
        // Succeeds without any preview: `can_import` stays false, and the rows come once
        // save_bill_mapping has stored the mapping and called this function again.
        form.found = kNewMapping;
        form.status = QStringLiteral("请为日期、金额等选好列，给映射起个名字，再按“保存映射”。");
        return {};
    }
    std::vector<BillColumns> candidates;
    // The built-in layouts are put first and the saved mappings follow in name order. A named
    // layout leaves just that one to try; a name that matches no mapping leaves none.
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
        // With one candidate the message can name the columns that layout requires; with several,
        // or none, it can only say that nothing fitted.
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
    // Loads the context a second time, now with the lines, because the ledger entries to compare
    // with depend on the bill's dates.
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
    // With no file read yet the flag is just kept, and load_bill uses it when it judges the rows.
    if (!form.lines.empty()) rejudge(form);
}

void set_book_transfers(BillImportForm& form, bool on) {
    if (form.transfers == on) return;
    form.transfers = on;
    if (!form.lines.empty()) rejudge(form);
}

void set_account_choice(BillImportForm& form, int row, const QString& account) {
    if (row < 0 || size_t(row) >= form.account_choices.size()) return;
    // Stores the list's own spelling, so "CARD " picks the offered "Card". An account that is not
    // offered leaves the choice as it was.
    for (const QString& item : form.account_items())
        if (item.compare(account.trimmed(), Qt::CaseInsensitive) == 0)
            form.account_choices[size_t(row)].account = item;
    // One text can be an end of many transfers, so all rows are looked at: a transfer whose ends
    // now differ is ticked, and one whose ends became the same is unticked.
    for (BillRow& r : form.rows) tick_transfer(form, r);
}

QStringList BillImportForm::preview_cells(size_t row) const {
    const BillRow& r = rows[row];
    QString amount = number_text(r.amount);
    if (!r.refund_note.isEmpty()) amount += QStringLiteral("（%1）").arg(r.refund_note);
    const QString account = r.side == kTransferSide
                                ? account_of(r.ends.from) + kArrow + account_of(r.ends.to)
                                : account_of(r.method);
    // The order must match the window's columns. The first cell is empty because a tick box stands
    // there, and in the last one the notice that both ends are one place takes precedence over the
    // duplicate text.
    return {QString(),
            r.when.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
            r.side,
            amount,
            r.counterparty,
            r.note,
            r.category,
            account,
            one_place(*this, r) ? QStringLiteral("两端是同一处") : r.duplicate};
}

QString BillImportForm::tick_text(size_t row) const {
    return rows[row].ticked ? QStringLiteral("导入") : QStringLiteral("不导入");
}

QStringList BillImportForm::left_out_cells(size_t row) const {
    const LeftOutRow& l = left_out[row];
    return {QString::number(l.line), l.text, l.reason};
}

void set_row_category(BillImportForm& form, int row, const QString& category) {
    // A blank category is ignored, so a row can't lose the one it has.
    if (row < 0 || size_t(row) >= form.rows.size() || category.trimmed().isEmpty()) return;
    BillRow& chosen = form.rows[size_t(row)];
    if (chosen.side == kTransferSide) return;  // it books no entry
    chosen.category = category.trimmed();
    if (chosen.counterparty.isEmpty()) return;
    // Rows of the same side and counterparty follow only while they show their proposal. If three
    // rows of one shop are proposed "A" and the second was already set to "B", setting the first
    // to "C" changes the third and leaves the second at "B".
    for (BillRow& r : form.rows)
        if (r.side == chosen.side && r.counterparty == chosen.counterparty &&
            r.category == r.proposed)
            r.category = chosen.category;
}

Result save_bill_mapping(BillImportForm& form) {
    BillColumns& m = form.mapping;
    m.name = m.name.trimmed();
    // Starts with what the mapping itself lacks; the checks on the name below replace that text,
    // so a missing name is told first. The built-in names are refused because load_bill tells
    // layouts apart by name alone.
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
            // Deletes and inserts in one transaction, so saving under an existing name replaces
            // that mapping instead of adding a second of the same name.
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
    // load_bill looks the chosen name up in `form.mappings`, so the list has to be read again
    // before the file is.
    if (r) r = load_mappings(store, book, form.mappings);
    if (!r) {
        show_failure(QStringLiteral("映射没有保存。"), r);
        return r;
    }
    list_layouts(form);
    form.layout = m.name;
    // If the file can't be read with the new mapping, that failure is returned although the
    // mapping stays saved. The saved message is put in front afterwards, because load_bill sets
    // the status itself.
    if (Result loaded = load_bill(form); !loaded) return loaded;
    form.status = QStringLiteral("映射“%1”已保存。").arg(m.name) + form.status;
    return {};
}

namespace {

// Keeps `value` for `key` of `kind` and `side`, in place of the one kept before.
Result put_kept(RecordStore& store, const QString& book, const QString& kind, const QString& side,
                const QString& key, const QString& value) {
    // The side is part of the key, so one text may have an income rule and an expense rule side by
    // side. Account choices have no side and pass an empty one. Callers run this inside a
    // transaction, so a failed insert doesn't lose the old row.
    if (Result d =
            store.execute(QStringLiteral("delete from %1 where %2=? and %3=? and %4=? and %5=?")
                              .arg(b::table, b::book, b::kind, b::side, b::key),
                          {book, kind, side, key});
        !d)
        return d;
    return store.execute(QStringLiteral("insert into %1 (%2,%3,%4,%5,%6) values (?,?,?,?,?)")
                             .arg(b::table, b::book, b::kind, b::side, b::key, b::value),
                         {book, kind, side, key, value});
}

// An empty answer means the rule may be stored. Only income and expense are accepted, so there are
// no rules for transfers.
QString rule_refusal(const CategoryRule& rule) {
    if (rule.side != kIncome && rule.side != kExpense)
        return QStringLiteral("请选择规则是收入还是支出。");
    if (rule.text.trimmed().isEmpty())
        return QStringLiteral("请填写规则要找的文字（交易对方或备注中的字）。");
    if (rule.category.trimmed().isEmpty()) return QStringLiteral("请填写规则的分类。");
    if (rule.text.trimmed().size() > kKeyLimit || rule.category.trimmed().size() > kKeyLimit)
        return QStringLiteral("规则的文字或分类太长：最多%1个字符。").arg(kKeyLimit);
    return {};
}

// A change of the rules in one transaction; then the rules are read again and the preview
// judged by them. `refusal` is told instead when not empty.
Result change_rules(BillImportForm& form, const QString& refusal, const QString& done,
                    const std::function<Result(RecordStore&, const QString&)>& work) {
    // Returns before the store is opened, so `work` never runs for a refused change and may rely
    // on what the caller checked.
    if (!refusal.isEmpty()) {
        messenger().show(refusal, {}, MessageIcon::Warning);
        return Result::failure(refusal);
    }
    const QString book = app_state().book_name;
    RecordStore store;
    Result r = store.connect();
    if (r) r = in_transaction(store, [&] { return work(store, book); });
    // Brings the new rules into the form, and the ids of rows just stored. The lines are passed so
    // that the ledger part is filled again and duplicates are still found.
    if (r) r = load_context(store, book, form.lines, form.context);
    if (!r) {
        show_failure(QStringLiteral("规则没有保存。"), r);
        return r;
    }
    if (!form.lines.empty()) rejudge(form);
    // Put in front after rejudge, which writes the status anew and would otherwise wipe it.
    form.status = done + form.status;
    return {};
}

// Trimming comes before the checks and the storing, so " 咖啡 " replaces the rule for "咖啡" instead
// of standing beside it. Side and id pass through unchanged.
CategoryRule trimmed_rule(const CategoryRule& rule) {
    return {rule.side, rule.text.trimmed(), rule.category.trimmed(), rule.id};
}

// Matches the kind besides the id, because ids, mappings and account choices live in the same
// table.
Result delete_rule_row(RecordStore& store, const QString& book, qint64 id) {
    return store.execute(QStringLiteral("delete from %1 where %2=? and %3=? and %4=?")
                             .arg(b::table, b::book, b::kind, b::id),
                         {book, kRuleKind, id});
}

const QString kPickRuleText = QStringLiteral("请先在规则列表里选一条规则。");

}  // namespace

Result add_bill_rule(BillImportForm& form, const CategoryRule& rule) {
    const CategoryRule r = trimmed_rule(rule);
    return change_rules(form, rule_refusal(r),
                        QStringLiteral("规则“%1 → %2”已添加。").arg(r.text, r.category),
                        [&](RecordStore& store, const QString& book) {
                            return put_kept(store, book, kRuleKind, r.side, r.text, r.category);
                        });
}

Result change_bill_rule(BillImportForm& form, int row, const CategoryRule& rule) {
    const CategoryRule r = trimmed_rule(rule);
    const bool picked = row >= 0 && size_t(row) < form.context.rules.size();
    // The 0 is never used for a delete: without a picked row the refusal text is set and
    // change_rules stops first.
    const qint64 id = picked ? form.context.rules[size_t(row)].id : 0;
    return change_rules(form, picked ? rule_refusal(r) : kPickRuleText,
                        QStringLiteral("规则已改为“%1 → %2”。").arg(r.text, r.category),
                        [&](RecordStore& store, const QString& book) -> Result {
                            // Deletes by id first, since put_kept searches by the new side and
                            // text and would leave the old row when either changed. Changing "咖啡"
                            // to "茶" while a rule for "茶" exists on that side removes both and
                            // stores one.
                            if (Result d = delete_rule_row(store, book, id); !d) return d;
                            return put_kept(store, book, kRuleKind, r.side, r.text, r.category);
                        });
}

Result delete_bill_rule(BillImportForm& form, int row) {
    const bool picked = row >= 0 && size_t(row) < form.context.rules.size();
    const CategoryRule r = picked ? form.context.rules[size_t(row)] : CategoryRule{};
    return change_rules(form, picked ? QString() : kPickRuleText,
                        QStringLiteral("规则“%1 → %2”已删除。").arg(r.text, r.category),
                        [&](RecordStore& store, const QString& book) {
                            return delete_rule_row(store, book, r.id);
                        });
}

Result import_bill(BillImportForm& form, BillOutcome& outcome) {
    outcome = {};
    if (!form.can_import) return Result::failure(QStringLiteral("没有可以导入的行。"));
    // These point into `form.rows`, so the rows must not be judged again or moved before the
    // import is done.
    std::vector<const BillRow*> chosen, transfers;
    for (const BillRow& r : form.rows) {
        // The tick decides, not the flag: a duplicate the user ticked is imported, and the
        // duplicates counted here are only those left unticked.
        if (r.ticked)
            (r.side == kTransferSide ? transfers : chosen).push_back(&r);
        else if (!r.duplicate.isEmpty())
            ++outcome.duplicates;
        else
            ++outcome.unticked;
    }
    if (chosen.empty() && transfers.empty()) {
        const QString none = QStringLiteral("没有勾选要导入的行。");
        messenger().show(none, {}, MessageIcon::Warning);
        return Result::failure(none);
    }
    // Checked again here because the ticks are plain values in the rows and may be set on a
    // transfer whose ends are still one place. It happens before the store is touched, and the
    // first such row stops the whole import.
    for (const BillRow* t : transfers) {
        const QString from = form.account_of(t->ends.from), to = form.account_of(t->ends.to);
        if (from.compare(to, Qt::CaseInsensitive) != 0) continue;
        const QString same =
            QStringLiteral(
                "第%1行的转帐从“%2”转到“%3”，两端都记在“%4”上。请在“帐户对应”里为它们"
                "选好帐户，或者不勾选这一行。")
                .arg(t->line)
                .arg(t->ends.from, t->ends.to, from);
        messenger().show(same, {}, MessageIcon::Warning);
        return Result::failure(same);
    }
    // Each pair of side and category is listed once, so a new category used by ten rows is created
    // and reported once. The same name under income and under expense counts as two.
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
    // Rows are taken in preview order and a later one overwrites, so if one shop was set to "A"
    // and further down to "B", "B" is learned. The note serves as the rule's text when there is no
    // counterparty, and a text too long for the key column is passed over.
    for (const BillRow* r : chosen)
        if (r->category != r->proposed) {
            const QString text = r->counterparty.isEmpty() ? r->note : r->counterparty;
            if (!text.isEmpty() && text.size() <= kKeyLimit) learned[{r->side, text}] = r->category;
        }
    const QString book = app_state().book_name;
    RecordStore store;
    EntryWriter writer(store, book, EntryWriter::Undo::Keep);
    Result r = store.connect();
    if (r)
        r = in_transaction(store, [&]() -> Result {
            // Done inside the transaction, so a failed import leaves no new categories behind.
            if (Result c = add_missing_categories(store, book, needed); !c) return c;
            std::vector<NewEntry> entries;
            entries.reserve(chosen.size());
            for (const BillRow* row : chosen) {
                NewEntry& entry = entries.emplace_back();
                entry.date = row->when;
                entry.side = row->side;
                entry.amount = row->amount;
                entry.category = row->category;
                entry.note = entry_note(*row);
                // An entry on cash gets no method and no marker; any other account is set as the
                // method and also marked in the note.
                if (const QString account = form.account_of(row->method); !is_cash_name(account)) {
                    entry.method = account;
                    entry.note = marked_note(entry.note, account);
                }
            }
            // `entries` was filled in the order of `chosen`, so the index of the failed entry
            // leads back to its line in the bill. Skipping a row in the loop above would break
            // that.
            size_t failed = 0;
            if (Result a = writer.add_all(entries, &failed); !a)
                return Result::failure(
                    QStringLiteral("第%1行：%2").arg(chosen[failed]->line).arg(a.error()));
            // The balance changes are gathered in the writer's step together with those of the
            // entries, so one undo covers both.
            for (const BillRow* t : transfers)
                if (Result m = move_between_accounts(store, book, form.account_of(t->ends.from),
                                                     form.account_of(t->ends.to), t->amount,
                                                     &writer.step().balances);
                    !m)
                    return Result::failure(
                        QStringLiteral("第%1行：%2").arg(t->line).arg(m.error()));
            // The ids go with the import's step, so undoing it lets the rows be imported again.
            qint64 last_id = 0;
            {
                // Remembers the highest id before the inserts, so that the capture below can pick
                // out just the rows added here. The inner block closes the query before writing
                // begins.
                Query q(store, QStringLiteral("select max(%1) from %2").arg(b::id, b::table), {});
                if (q.next()) last_id = q.integer(0);
                if (Result s = q.status(); !s) return s;
            }
            BatchInsert ids(store,
                            QStringLiteral("insert into %1 (%2,%3,%4,%5,%6) values ")
                                .arg(b::table, b::book, b::kind, b::side, b::key, b::value),
                            5);
            // Transfers book no entry, but their transaction ids are kept like those of the
            // entries, so a later bill can recognise them. A row without an id adds nothing here.
            for (const std::vector<const BillRow*>* list : {&chosen, &transfers})
                for (const BillRow* row : *list)
                    if (!row->id.isEmpty())
                        if (Result a =
                                ids.add(row->line, {book, kIdKind, QString(), row->id, QString()});
                            !a)
                            return a;
            // Rows still waiting in the batch must be written before capture_rows looks for them.
            if (Result f = ids.flush(); !f) return f;
            if (Result c = capture_rows(
                    store, b::table,
                    QStringLiteral("%1=? and %2=? and %3>?").arg(b::book, b::kind, b::id),
                    {book, kIdKind, last_id}, writer.step().after);
                !c)
                return c;
            // Rules and account choices are not captured in the step, so what was learned is not
            // part of what the undo takes back.
            for (const auto& [key, category] : learned)
                if (Result a = put_kept(store, book, kRuleKind, key.first, key.second, category);
                    !a)
                    return a;
            // Only choices that differ from their proposal are learned, whether or not a row
            // naming that text was ticked.
            for (const AccountChoice& c : form.account_choices)
                if (c.account != c.proposed && c.text.size() <= kKeyLimit)
                    if (Result a =
                            put_kept(store, book, kAccountKind, QString(), c.text, c.account);
                        !a)
                        return a;
            return {};
        });
    if (!r) {
        // The counts and new category names were filled in before the transaction, so they are
        // cleared again: nothing of them came about.
        outcome = {};
        form.status = QStringLiteral("帐单导入失败");
        show_failure(QStringLiteral("帐单导入失败，没有导入任何行。"), r);
        return r;
    }
    outcome.added = int(chosen.size());
    outcome.transfers = int(transfers.size());
    // Taken from the writer only after the transaction succeeded, so a failed import never enters
    // the history.
    EntryStep step = std::move(writer.step());
    step.what = kBinImport;
    step.undo_bin_summary = QStringLiteral("%1：%2条帐目，%3笔转帐")
                                .arg(QFileInfo(form.path).fileName())
                                .arg(outcome.added)
                                .arg(outcome.transfers);
    entry_history().record(std::move(step));
    // Calling again straight after the import is refused by the first check, so the same preview
    // is not added twice.
    form.can_import = false;
    form.status = QStringLiteral("已导入%1行").arg(outcome.added + outcome.transfers);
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
    if (outcome.transfers > 0)
        text += QStringLiteral("\n另记%1笔本人帐户间的转帐。").arg(outcome.transfers);
    if (outcome.unticked > 0) text += QStringLiteral("\n另有%1条没有勾选。").arg(outcome.unticked);
    if (!outcome.new_categories.isEmpty())
        text += QStringLiteral("\n新建分类：%1").arg(outcome.new_categories.join(u'、'));
    int shown = 0;
    for (const LeftOutRow& l : left) {
        // The counter is compared before it is raised, so twenty rows are listed and the dots
        // appear only if there is a twenty-first. With 25 left out, 20 are shown and then the
        // dots; with exactly 20 there are no dots. The count in the first sentence covers them
        // all.
        if (shown++ == kShownLeftOut) {
            text += QStringLiteral("\n……");
            break;
        }
        text += QStringLiteral("\n第%1行 %2：%3").arg(l.line).arg(l.text, l.reason);
    }
    return text;
}

// One table is enough, as ids, rules, mappings and account choices differ only in their kind.
Result step_bill_import() { return ensure_store_table(b::table); }

}  // namespace tw

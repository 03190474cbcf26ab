// Bytes → bill rows (CSV in UTF-8 or GBK, or a workbook) → lines read → rows judged, through
// both payment apps' layouts and two mappings. Checks that every line read comes from a row
// below its header, in order, with an amount within the money range; that judging accounts for
// each line once, as a row of one of the two sides or as a row left out with a reason; and
// that a judged row keeps an amount within range and a category, or is a transfer between two
// different places.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "books/book_categories.h"
#include "fuzz_support.h"
#include "store/record_store.h"
#include "workbook/bill_parse.h"
#include "workbook/workbook_file.h"

using namespace tw;

namespace {

std::vector<BillColumns> layouts() {
    BillColumns sides = BillColumns::from_text(
        QStringLiteral("银行"),
        QStringLiteral("date=记账日期\nincome=收入金额\nexpense=支出金额\ncounterparty="
                       "对方户名\nnote=摘要\nid=流水号"));
    BillColumns signed_amount = BillColumns::from_text(
        QStringLiteral("流水"), QStringLiteral("date=日期\namount=金额\nid=流水号\ncategory=类别"));
    return {wechat_columns(), alipay_columns(), sides, signed_amount};
}

BillContext context() {
    BillContext c;
    c.rules = {{kExpense, QStringLiteral("超市"), QStringLiteral("日用")},
               {kExpense, QStringLiteral("超"), QStringLiteral("杂项")},
               {kIncome, QStringLiteral("工资"), QStringLiteral("薪水")}};
    c.income_categories = {QStringLiteral("薪水")};
    c.imported_ids = {QStringLiteral("1001")};
    return c;
}

bool in_range(double amount) { return std::isfinite(amount) && std::fabs(amount) <= kMaxCurrency; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<BillColumns> candidates = layouts();
    static const BillContext judged_against = context();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    SheetRows sheet;
    if (!read_workbook_bytes(bytes, QStringLiteral("bill.csv"), sheet)) return 0;

    for (const QString& title : guess_header(sheet)) fuzz::check(!title.isEmpty());
    for (const BillColumns& columns : candidates) {
        const int header = find_bill_header(sheet, columns);
        fuzz::check(header >= -1 && header < int(sheet.size()));
        if (header < 0) continue;
        std::vector<LeftOutRow> unreadable;
        const std::vector<BillLine> lines = read_bill_lines(sheet, header, columns, unreadable);
        int previous = header + 1;
        for (const BillLine& l : lines) {
            fuzz::check(l.line > previous && l.line <= int(sheet.size()));
            previous = l.line;
            fuzz::check(l.when.isValid());
            fuzz::check(in_range(l.amount) && l.amount >= 0);
        }
        for (const LeftOutRow& l : unreadable) fuzz::check(!l.reason.isEmpty());
        for (const BillJudging judging :
             {BillJudging{false, false}, BillJudging{true, false}, BillJudging{true, true}}) {
            std::vector<LeftOutRow> left;
            const std::vector<BillRow> rows =
                judge_bill_lines(lines, judged_against, judging, left);
            fuzz::check(rows.size() + left.size() == lines.size());
            for (const BillRow& r : rows) {
                fuzz::check(in_range(r.amount) && r.amount >= 0.005);
                fuzz::check(r.ticked == r.duplicate.isEmpty());
                if (r.side == kTransferSide) {
                    fuzz::check(judging.transfers && r.category.isEmpty());
                    fuzz::check(!r.ends.from.isEmpty() && !r.ends.to.isEmpty() &&
                                r.ends.from != r.ends.to);
                    continue;
                }
                fuzz::check(r.side == kIncome || r.side == kExpense);
                fuzz::check(!r.category.isEmpty() && r.category == r.proposed);
            }
            for (const LeftOutRow& l : left) fuzz::check(!l.reason.isEmpty());
        }
    }
    return 0;
}

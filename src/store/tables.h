#pragma once
// The names of the data file's tables and columns, each written here once. Stored files rely
// on them, so they never change; the code uses these constants and never the bare names.
#include <QLatin1StringView>
#include <QString>
#include <span>

namespace tw::db {

// Every table numbers its rows in `id` and names the book that owns a row in `name`.
inline constexpr QLatin1StringView id{"id"};      // row number (Counter)
inline constexpr QLatin1StringView book{"name"};  // the owning book's name
// The tables a window edits also count each row's changes in `row_version`: 0 when the row is
// made, one more at every update of it, whatever statement makes it (a trigger moves it), so a
// window that loaded a row can tell at its save whether someone changed the row since.
inline constexpr QLatin1StringView row_version{"row_version"};

/// aa_: ledger entries (收支帐目).
namespace entries {
using db::row_version;
inline constexpr QLatin1StringView table{"aa_quorvindel"};
using db::book;
using db::id;
inline constexpr QLatin1StringView side{"fl"};  // income or expense (old: 付出)
// The two values of a side, here and in every other table's side column.
inline const QString income = QStringLiteral("收入");
inline const QString expense = QStringLiteral("支出");
inline constexpr QLatin1StringView amount{"qqqq"};        // money, positive
inline constexpr QLatin1StringView date{"ttime"};         // date of the entry
inline constexpr QLatin1StringView note{"bs"};            // may end with the payment marker
inline constexpr QLatin1StringView category{"lc"};        // a category's name of the same side
inline constexpr QLatin1StringView gift{"lpid"};          // id (as text) of the gift that made it
inline constexpr QLatin1StringView pending_item{"ddid"};  // id of the pending item it settles
inline constexpr QLatin1StringView recurring{"zqid"};  // id of the recurring entry that booked it
/// The index the ledger list reads by: (book, date).
inline constexpr QLatin1StringView by_book_and_date{"aa_quorvindel_name_ttime"};
/// The indexes the ledger list sorts and totals by, each led by the book: (date, side,
/// amount) covers the list by date and its totals; the others cover the list sorted by
/// category, by note, by amount within a side and by payment method.
inline constexpr QLatin1StringView by_date_side_amount{"aa_quorvindel_name_ttime_fl_qqqq"};
inline constexpr QLatin1StringView by_category{"aa_quorvindel_name_lc_ttime"};
inline constexpr QLatin1StringView by_note{"aa_quorvindel_name_bs_ttime"};
inline constexpr QLatin1StringView by_side_amount{"aa_quorvindel_name_fl_qqqq_ttime"};
// The list sorted by payment method: the method its note names, as an expression.
inline constexpr QLatin1StringView by_method{"aa_quorvindel_name_method_ttime"};
}  // namespace entries

/// bb_: categories (收支分类).
namespace categories {
using db::row_version;
inline constexpr QLatin1StringView table{"bb_quorvindel"};
using db::book;
using db::id;
inline constexpr QLatin1StringView category{"flname"};  // the category's name
inline constexpr QLatin1StringView side{"fllc"};        // income or expense (old: 付出)
using entries::expense;
using entries::income;
inline constexpr QLatin1StringView position{"px"};  // place in the book's list (Short)
}  // namespace categories

/// cc_: account books (帐本), one row per book; `book` is the book's own name.
namespace books {
inline constexpr QLatin1StringView table{"cc_quorvindel"};
using db::book;
using db::id;
// Argon2id string of the password; an older file's MD5 digest (hex) until the password is
// next typed at a login.
inline constexpr QLatin1StringView password{"pass"};
// Lists of book names, each followed by "|||", newest first.
inline constexpr QLatin1StringView granted_by{"gx"};  // books that let this one view theirs
inline constexpr QLatin1StringView viewing{"wk"};     // books whose entries this one views
// The hash of the token that logs the book in by itself ("记住密码"); empty: none.
inline constexpr QLatin1StringView remembered_login{"remembered_login"};
// Wrong recovery answers in a row, and the time (yyyy-MM-dd HH:mm:ss) before which no
// further answer is checked.
inline constexpr QLatin1StringView recovery_failures{"recovery_failures"};
inline constexpr QLatin1StringView recovery_wait_until{"recovery_wait_until"};
/// On a server: one book per name, Latin letters without case as everywhere, so two copies
/// that add or upload the same name at once cannot both commit.
inline constexpr QLatin1StringView unique_name{"cc_quorvindel_name_unique"};
}  // namespace books

/// dd_: receivables and payables (应收应付).
namespace pending {
using db::row_version;
inline constexpr QLatin1StringView table{"dd_quorvindel"};
using db::book;
using db::id;
inline constexpr QLatin1StringView kind{"lb"};            // 应收 receivable or 应付 payable
inline constexpr QLatin1StringView amount{"qqqq"};        // money
inline constexpr QLatin1StringView note{"bs"};            // may hold a split marker
inline constexpr QLatin1StringView registered{"ttime1"};  // date registered
inline constexpr QLatin1StringView settled_on{"ttime2"};  // date settled
inline constexpr QLatin1StringView settled{"yn"};         // yes settled, no open
inline constexpr QLatin1StringView category{"lc"};        // a category's name
inline constexpr QLatin1StringView invoice{"fp"};         // invoice number (发票)
inline constexpr QLatin1StringView remind_on{"ttime3"};   // reminder date
inline constexpr QLatin1StringView reminder_due{"ynbx"};  // yes while a reminder is due
// The two values of settled and reminder_due.
inline constexpr QLatin1StringView yes{"yes"};
inline constexpr QLatin1StringView no{"no"};
// A split settlement's group: its note ends with start + the first item's id + end.
inline const QString split_marker_start = QStringLiteral("（分摊结算代号：");
inline const QString split_marker_end = QStringLiteral("）");
/// The index of unsettled items the list's default order and totals read by: (book,
/// registered, id, kind, amount, settled).
inline constexpr QLatin1StringView by_book_settled_registered{"dd_quorvindel_name_yn_ttime1"};
}  // namespace pending

/// ee_: diary pages (日记).
namespace diary {
using db::row_version;
inline constexpr QLatin1StringView table{"ee_quorvindel"};
using db::book;
using db::id;
inline constexpr QLatin1StringView title{"title"};
inline constexpr QLatin1StringView content{"content"};  // the page's text
inline constexpr QLatin1StringView date{"ttime"};       // when it was written
}  // namespace diary

/// ff_: password questions (密码问题), at most one row per book.
namespace security {
inline constexpr QLatin1StringView table{"ff_quorvindel"};
using db::book;
using db::id;
inline constexpr QLatin1StringView question1{"wt1"};  // 问题一
inline constexpr QLatin1StringView answer1{"da1"};    // 答案一, hashed
inline constexpr QLatin1StringView question2{"wt2"};
inline constexpr QLatin1StringView answer2{"da2"};
}  // namespace security

/// lp_: gifts given and received (礼品往来).
namespace gifts {
using db::row_version;
inline constexpr QLatin1StringView table{"lp_quorvindel"};
using db::book;
using db::id;
inline constexpr QLatin1StringView direction{"lb"};     // 收礼 received or 送礼 given
inline constexpr QLatin1StringView person{"xm"};        // the other person (姓名)
inline constexpr QLatin1StringView occasion{"lc"};      // from the gift-type list
inline constexpr QLatin1StringView relationship{"gj"};  // 关系
inline constexpr QLatin1StringView date{"ttime"};
inline constexpr QLatin1StringView cash{"qqqq"};           // money given with it
inline constexpr QLatin1StringView present{"lp"};          // the gift item (礼品)
inline constexpr QLatin1StringView present_value{"lpqq"};  // money, what the item is worth
inline constexpr QLatin1StringView note{"bs"};
}  // namespace gifts

/// txl_: the address book (通讯录).
namespace contacts {
using db::row_version;
inline constexpr QLatin1StringView table{"txl_quorvindel"};
using db::book;
using db::id;
inline constexpr QLatin1StringView person{"xm"};        // the contact's name (姓名)
inline constexpr QLatin1StringView sex{"xb"};           // 男 or 女
inline constexpr QLatin1StringView relationship{"gj"};  // 关系
inline constexpr QLatin1StringView address{"dz"};       // 地址
inline constexpr QLatin1StringView tel{"tel"};
inline constexpr QLatin1StringView qq{"qq"};  // instant-messenger number
inline constexpr QLatin1StringView note{"bs"};
}  // namespace contacts

/// xyk_: payment accounts such as cards (信用卡).
namespace accounts {
using db::row_version;
inline constexpr QLatin1StringView table{"xyk_quorvindel"};
using db::book;
using db::id;
inline constexpr QLatin1StringView account{"kname"};  // the account's name
inline constexpr QLatin1StringView balance{"qqqq"};   // a Double, not money
inline constexpr QLatin1StringView note{"bs"};
}  // namespace accounts

/// zq_: recurring entries (周期帐目), each booking ledger entries by its rule.
namespace recurring {
using db::row_version;
inline constexpr QLatin1StringView table{"zq_quorvindel"};
using db::book;
using db::id;
inline constexpr QLatin1StringView side{"fl"};       // 收入 or 支出
inline constexpr QLatin1StringView category{"lc"};   // a category's name of the same side
inline constexpr QLatin1StringView amount{"qqqq"};   // money
inline constexpr QLatin1StringView note{"bs"};       // the booked entry's note, without marker
inline constexpr QLatin1StringView method{"fs"};     // 现金 or an account's kname
inline constexpr QLatin1StringView kind{"gz"};       // 天, 周, 月 or 年
inline constexpr QLatin1StringView every{"jg"};      // every N days, weeks, months or years
inline constexpr QLatin1StringView day{"rq"};        // day of the month for 月 (1..31)
inline constexpr QLatin1StringView start{"ks"};      // the first occurrence on or after it
inline constexpr QLatin1StringView end{"js"};        // none after it; null: no end date
inline constexpr QLatin1StringView count{"cs"};      // at most this many occurrences; 0: no limit
inline constexpr QLatin1StringView automatic{"zd"};  // 1 books by itself, 0 asks first
inline constexpr QLatin1StringView paused{"zt"};     // 1 while paused
// The latest occurrence booked or skipped; null before the first.
inline constexpr QLatin1StringView last_booked{"zh"};
}  // namespace recurring

/// zd_: what the bill import keeps per book: the transaction ids it imported, the category
/// rules learned from the user's corrections or typed in its 规则 list, the column mappings
/// saved under a name, and which payment account each payment text of a bill stands for.
namespace bills {
inline constexpr QLatin1StringView table{"zd_quorvindel"};
using db::book;
using db::id;
inline constexpr QLatin1StringView kind{"lb"};  // 单号, 规则, 映射 or 帐户
inline constexpr QLatin1StringView side{"fl"};  // a rule's side: 收入 or 支出; else empty
// The imported id, the text a rule looks for, a mapping's name, or a bill's payment text.
inline constexpr QLatin1StringView key{"gjz"};
// A rule's category, a mapping's columns, or the payment account a payment text stands for.
inline constexpr QLatin1StringView value{"nr"};
}  // namespace bills
/// ys_: monthly budgets (预算), each applying to every month alike.
namespace budgets {
inline constexpr QLatin1StringView table{"ys_quorvindel"};
using db::book;
using db::id;
inline constexpr QLatin1StringView category{"lc"};  // an expense category's name; empty: overall
inline constexpr QLatin1StringView amount{"qqqq"};  // money, positive
}  // namespace budgets
/// hs_: the recycle bin (回收站), one row per deletion, holding what it removed.
namespace bin {
inline constexpr QLatin1StringView table{"hs_quorvindel"};
using db::book;
using db::id;
inline constexpr QLatin1StringView kind{
    "lb"};  // 条目, 预结算, 礼金, 联系人, 日记, 支付帐户 or 帐单导入
inline constexpr QLatin1StringView deleted{"ttime"};  // when it was deleted
inline constexpr QLatin1StringView summary{"bs"};     // one line saying what it was
// JSON: every removed row of every table as stored, and the balance changes the deletion
// made (see books/recycle_bin.h).
inline constexpr QLatin1StringView rows{"nr"};
}  // namespace bin

/// One column as a data file brought up to date holds it.
struct Column {
    QLatin1StringView table;
    QLatin1StringView name;
    QLatin1StringView type;  // as the statement that makes it writes it
    bool created;            // in the table's create statement; otherwise only a step adds it
};

/// Every column of every table: tables in the order of their prefixes, each table's columns
/// in the order of its create statement, then those added later.
std::span<const Column> all_columns();

}  // namespace tw::db

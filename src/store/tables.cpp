/*
 * Lists the columns of the data file in one constant array, each row giving table, column,
 * declared type and whether the table's create statement already has it. Table and column names
 * come from the constants of the header, so a misspelt one does not compile. The order of rows
 * carries meaning: a table's rows stand together, first those of its create statement in that
 * order, then those marked false, which a later schema step adds. In the tables that count
 * changes, row_version is such a later column and stands last. Nothing here runs SQL; all_columns
 * is the one way to the array.
 */
#include "store/tables.h"

namespace tw::db {

namespace {

using L = QLatin1StringView;

// The types as the statements have always written them ("Memo" and "memo" alike): the
// registry's field lists are made from these.
constexpr Column kColumns[] = {
    {entries::table, entries::id, L("Counter"), true},
    {entries::table, entries::side, L("text(255)"), true},
    {entries::table, entries::amount, L("Currency"), true},
    {entries::table, entries::date, L("time"), true},
    {entries::table, entries::note, L("Memo"), true},
    {entries::table, entries::book, L("text(255)"), true},
    {entries::table, entries::category, L("text(255)"), true},
    {entries::table, entries::gift, L("text(255)"), true},
    {entries::table, entries::pending_item, L("INTEGER"), false},
    {entries::table, entries::recurring, L("INTEGER"), false},
    {entries::table, entries::row_version, L("RowVersion"), false},

    {categories::table, categories::id, L("Counter"), true},
    {categories::table, categories::category, L("text(255)"), true},
    {categories::table, categories::side, L("text(255)"), true},
    {categories::table, categories::book, L("text(255)"), true},
    {categories::table, categories::position, L("Short"), false},
    {categories::table, categories::row_version, L("RowVersion"), false},

    {books::table, books::id, L("Counter"), true},
    {books::table, books::book, L("text(255)"), true},
    {books::table, books::password, L("text(255)"), true},
    {books::table, books::granted_by, L("Memo"), true},
    {books::table, books::viewing, L("Memo"), true},
    {books::table, books::remembered_login, L("text(255)"), false},
    {books::table, books::recovery_failures, L("Short"), false},
    {books::table, books::recovery_wait_until, L("time"), false},

    {pending::table, pending::id, L("Counter"), true},
    {pending::table, pending::book, L("text(255)"), true},
    {pending::table, pending::kind, L("text(255)"), true},
    {pending::table, pending::amount, L("Currency"), true},
    {pending::table, pending::note, L("memo"), true},
    {pending::table, pending::registered, L("time"), true},
    {pending::table, pending::settled_on, L("time"), true},
    {pending::table, pending::settled, L("text(255)"), true},
    {pending::table, pending::category, L("text(255)"), false},
    {pending::table, pending::invoice, L("text(255)"), false},
    {pending::table, pending::remind_on, L("time"), false},
    {pending::table, pending::reminder_due, L("text(255)"), false},
    {pending::table, pending::row_version, L("RowVersion"), false},

    {diary::table, diary::id, L("Counter"), true},
    {diary::table, diary::book, L("text(255)"), true},
    {diary::table, diary::title, L("text(255)"), true},
    {diary::table, diary::content, L("memo"), true},
    {diary::table, diary::date, L("time"), true},
    {diary::table, diary::row_version, L("RowVersion"), false},

    {security::table, security::id, L("Counter"), true},
    {security::table, security::book, L("text(255)"), true},
    {security::table, security::question1, L("text(255)"), true},
    {security::table, security::answer1, L("text(255)"), true},
    {security::table, security::question2, L("text(255)"), true},
    {security::table, security::answer2, L("text(255)"), true},

    {gifts::table, gifts::id, L("Counter"), true},
    {gifts::table, gifts::direction, L("text(255)"), true},
    {gifts::table, gifts::person, L("text(255)"), true},
    {gifts::table, gifts::book, L("text(255)"), true},
    {gifts::table, gifts::occasion, L("text(255)"), true},
    {gifts::table, gifts::relationship, L("text(255)"), true},
    {gifts::table, gifts::date, L("time"), true},
    {gifts::table, gifts::cash, L("Currency"), true},
    {gifts::table, gifts::present, L("text(255)"), true},
    {gifts::table, gifts::present_value, L("Currency"), true},
    {gifts::table, gifts::note, L("memo"), true},
    {gifts::table, gifts::row_version, L("RowVersion"), false},

    {contacts::table, contacts::id, L("Counter"), true},
    {contacts::table, contacts::person, L("text(255)"), true},
    {contacts::table, contacts::book, L("text(255)"), true},
    {contacts::table, contacts::sex, L("text(6)"), true},
    {contacts::table, contacts::relationship, L("text(255)"), true},
    {contacts::table, contacts::address, L("text(255)"), true},
    {contacts::table, contacts::tel, L("text(255)"), true},
    {contacts::table, contacts::qq, L("text(255)"), true},
    {contacts::table, contacts::note, L("memo"), true},
    {contacts::table, contacts::row_version, L("RowVersion"), false},

    {accounts::table, accounts::id, L("Counter"), true},
    {accounts::table, accounts::account, L("text(255)"), true},
    {accounts::table, accounts::balance, L("Double"), true},
    {accounts::table, accounts::book, L("text(255)"), true},
    {accounts::table, accounts::note, L("Memo"), true},
    {accounts::table, accounts::row_version, L("RowVersion"), false},

    {recurring::table, recurring::id, L("Counter"), true},
    {recurring::table, recurring::book, L("text(255)"), true},
    {recurring::table, recurring::side, L("text(255)"), true},
    {recurring::table, recurring::category, L("text(255)"), true},
    {recurring::table, recurring::amount, L("Currency"), true},
    {recurring::table, recurring::note, L("Memo"), true},
    {recurring::table, recurring::method, L("text(255)"), true},
    {recurring::table, recurring::kind, L("text(255)"), true},
    {recurring::table, recurring::every, L("Short"), true},
    {recurring::table, recurring::day, L("Short"), true},
    {recurring::table, recurring::start, L("time"), true},
    {recurring::table, recurring::end, L("time"), true},
    {recurring::table, recurring::count, L("INTEGER"), true},
    {recurring::table, recurring::automatic, L("Short"), true},
    {recurring::table, recurring::paused, L("Short"), true},
    {recurring::table, recurring::last_booked, L("time"), true},
    {recurring::table, recurring::row_version, L("RowVersion"), false},

    {bills::table, bills::id, L("Counter"), true},
    {bills::table, bills::book, L("text(255)"), true},
    {bills::table, bills::kind, L("text(255)"), true},
    {bills::table, bills::side, L("text(255)"), true},
    {bills::table, bills::key, L("text(255)"), true},
    {bills::table, bills::value, L("Memo"), true},
    {budgets::table, budgets::id, L("Counter"), true},
    {budgets::table, budgets::book, L("text(255)"), true},
    {budgets::table, budgets::category, L("text(255)"), true},
    {budgets::table, budgets::amount, L("Currency"), true},
    {bin::table, bin::id, L("Counter"), true},
    {bin::table, bin::book, L("text(255)"), true},
    {bin::table, bin::kind, L("text(255)"), true},
    {bin::table, bin::deleted, L("time"), true},
    {bin::table, bin::summary, L("Memo"), true},
    {bin::table, bin::rows, L("Memo"), true},
};

}  // namespace

// The span looks at constant data that lives as long as the program, so callers may keep it and
// nothing is copied or allocated. Its length follows the array, so a new row needs no count
// changed elsewhere. Find a column by table and name together, since names repeat across tables
// with different types: qqqq is Currency in aa_quorvindel but Double in xyk_quorvindel. A column
// added by a later step belongs after its table's other rows with created set to false; placed
// among the true rows, it would be taken for part of the create statement.
std::span<const Column> all_columns() { return kColumns; }

}  // namespace tw::db

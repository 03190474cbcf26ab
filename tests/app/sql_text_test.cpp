// Every text box whose text reaches the data file, fed texts that break spliced SQL: the text
// is stored as typed and read back equal, or refused with a message; a search for "%" or "_"
// finds only rows holding that character.
#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <functional>
#include <vector>

#include "book_fixture.h"
#include "books/app_state.h"
#include "books/login.h"
#include "contacts/contacts.h"
#include "diary/diary.h"
#include "gifts/gifts.h"
#include "ledger/categories.h"
#include "ledger/entry_form.h"
#include "payment/payment_accounts.h"
#include "payment/payment_marker.h"
#include "pending/pending_register.h"
#include "recurring/recurring.h"
#include "store/text.h"

using namespace tw;

// Texts in failures as text, not as bytes.
void PrintTo(const QString& text, std::ostream* out) { *out << text.left(60).toStdString(); }

namespace {

// A fixed day, passed to each helper call that takes a date, so those steps do not depend on the
// day the test runs.
const QDate kToday(2024, 3, 5);

// The explicit length 10 counts "nul", the zero character and "inside" (3 + 1 + 6). Without it
// fromUtf16 would stop at the zero and the text would be plain "nul".
QStringList texts() {
    return {
        QStringLiteral("O'Brien\"s"),  QStringLiteral("x');drop table aa_quorvindel;--"),
        QStringLiteral("100%"),        QStringLiteral("a_b"),
        QStringLiteral("back\\slash"), QString::fromUtf16(u"nul\0inside", 10),
        QString(10000, u'账'),         QStringLiteral("שלום\u202Eعربي"),
    };
}

using Enter = std::function<bool(test::BookFixture&, const QString&)>;
using Search = std::function<QStringList(test::BookFixture&, const QString&)>;

// One text box under test: `enter` types a text into it and saves, `table` and `column` say where
// the text must then be found. Both names are spliced into the test's own queries, so they have to
// be plain identifiers and never come from texts().
struct Operation {
    const char* what;
    const char* table;
    const char* column;
    Enter enter;  // true when the program says the text was stored
    // Returns the matching rows' values of `column` for a pattern. Left null where the box has no
    // search to check; the test then stops after the storing part.
    Search search = nullptr;
    bool amount = false;  // the box holds an amount: its leading number is stored
    // What of the column's text the box shows again; the whole text unless given.
    std::function<QString(const QString&)> shown = nullptr;
};

// The list is refreshed before new_category, and the side and order are fixed valid values, so
// that a refusal can be put down to the name.
bool add_category_named(const QString& text) {
    CategoryForm form;
    if (!refresh_category_list(form)) return false;
    new_category(form);
    form.name_text = text;
    form.side_text = QStringLiteral("支出");
    form.order_text = QStringLiteral("1");
    return save_category(form).ok();
}

// The category must exist in the book, which is why the test adds 餐饮 before it enters anything. An
// outcome other than Added counts as refused.
bool add_entry(const QString& amount, const QString& note) {
    EntryForm form;
    if (!load_entry_form(form, EntryRequest::add())) return false;
    form.amount_text = amount;
    form.category = QStringLiteral("餐饮");
    form.payment_method = QStringLiteral("现金");
    form.note = note;
    return confirm_entry(form) == ConfirmOutcome::Added;
}

// Three boxes share this helper: the caller passes the hostile text for one and harmless values
// for the other two. A window that does not load fails the test at once through EXPECT_TRUE
// instead of passing for a refusal.
bool add_pending(const QString& note, const QString& invoice, const QString& amount) {
    PendingRegister form;
    EXPECT_TRUE(load_pending_window(form, kToday));
    EXPECT_TRUE(choose_add_kind(form, QStringLiteral("应收")));
    form.add_date = kToday;
    form.add_remind_date = kToday;
    form.add_note = note;
    form.add_invoice = invoice;
    form.add_amount_text = amount;
    return add_pending_item(form, kToday).ok();
}

bool add_account(const QString& name, const QString& note) {
    AccountForm form;
    if (!refresh_accounts(form)) return false;
    new_account(form);
    form.name_text = name;
    form.amount_text = QStringLiteral("10");
    form.note_text = note;
    return save_account(form).ok();
}

// Only the amount and the note are set here; the rest of the rule stays as load_recurring left it.
bool add_recurring(const QString& amount, const QString& note) {
    RecurringForm form;
    if (!load_recurring(form)) return false;
    form.amount_text = amount;
    form.note = note;
    return save_recurring(form).ok();
}

// The call at the end, with the form as its one argument, goes to the program's add_gift and not
// back into this helper.
bool add_gift(const QString& person, const QString& type, const QString& present,
              const QString& note) {
    GiftListForm form;
    EXPECT_TRUE(load_gift_list(form, kToday));
    form.add.direction = kGiftReceived;
    form.add.type = type;
    form.add.date = QDateTime(kToday, QTime(9, 0));
    form.add.person = person;
    form.add.relationship = QStringLiteral("朋友");
    form.add.cash_text = QStringLiteral("100");
    form.add.present = present;
    form.add.value_text = QStringLiteral("0");
    form.add.note = note;
    return add_gift(form).ok();
}

// Uses a newly loaded form, so the rows come from the store and not from what an earlier add left
// in memory. The names found are compared with the stored ones by the test.
QStringList gift_search(const QString& pattern) {
    GiftListForm form;
    EXPECT_TRUE(load_gift_list(form, kToday));
    form.query = GiftQuery::NameSearch;
    form.search_text = pattern;
    (void)refresh_gift_list(form);  // a failure leaves no rows
    QStringList out;
    for (const GiftRow& r : form.rows) out << r.person;
    return out;
}

bool add_contact(const QString& name, const QString& address, const QString& note) {
    ContactForm form;
    EXPECT_TRUE(load_address_book(form));
    new_contact(form);
    form.name = name;
    form.sex = QStringLiteral("男");
    form.relationship = QStringLiteral("朋友");
    form.address = address;
    form.note = note;
    return save_contact(form).ok();
}

// The form's name box doubles as the search box: the pattern goes where add_contact puts the name.
// The result is dropped because the test judges the rows alone.
QStringList contact_search(const QString& pattern) {
    ContactForm form;
    EXPECT_TRUE(load_address_book(form));
    form.name = pattern;
    (void)search_contacts(form);
    QStringList out;
    for (const ContactRow& r : form.rows) out << r.name;
    return out;
}

bool write_diary(const QString& title, const QString& content) {
    DiaryPage page;
    page.title = title;
    page.content = content;
    return save_diary_page(page, QDateTime(kToday, QTime(21, 0))).ok();
}

QStringList diary_search(const QString& pattern) {
    DiaryListForm form;
    EXPECT_TRUE(load_diary(form));
    form.search_text = pattern;
    (void)search_diary(form);
    QStringList out;
    for (const DiaryRow& r : form.rows) out << r.title;
    return out;
}

// Filler for the boxes not under test. It holds none of the characters searched for later, so a
// row carrying it is never an expected hit.
const QString kPlain = QStringLiteral("平常");

// A plain name not used before, for boxes that refuse a duplicate.
QString fresh_name() {
    // Counts on across all operations, giving 平常1, 平常2 and so on, so no two calls return the same
    // name within a run.
    static int n = 0;
    return kPlain + QString::number(++n);
}

// In each row the lambda puts the text into the box under test and fixed values into the others. A
// new text box that reaches the data file gets a row here, and the test then covers it without
// further change.
std::vector<Operation> operations() {
    using F = test::BookFixture;
    return {
        {"book name and login", "cc_quorvindel", "name",
         [](F&, const QString& t) {
             // Only add_book may refuse the text. Once the book is added, choosing it and logging
             // in must succeed under the same name, which proves that the name also works as a
             // lookup key and not just as a stored value.
             Login login;
             login.controls.add_name = t;
             login.controls.add_password = login.controls.add_confirmation = "pw";
             if (!login.add_book()) return false;
             login.choose_book(t);
             login.controls.login_password = "pw";
             login.password_typed();
             const Result in = login.log_in();
             EXPECT_TRUE(in) << in.error().toStdString();
             EXPECT_EQ(app_state().book_name, t);
             return in.ok();
         }},
        {"category name", "bb_quorvindel", "flname",
         [](F&, const QString& t) { return add_category_named(t); }},
        {"entry note", "aa_quorvindel", "bs",
         [](F&, const QString& t) { return add_entry(QStringLiteral("12"), t); }, nullptr, false,
         [](const QString& note) { return note_without_marker(note).trimmed(); }},
        {"entry amount", "aa_quorvindel", "qqqq",
         [](F&, const QString& t) { return add_entry(t, kPlain); }, nullptr, true},
        {"pending note", "dd_quorvindel", "bs",
         [](F&, const QString& t) { return add_pending(t, kPlain, QStringLiteral("5")); }},
        {"pending invoice", "dd_quorvindel", "fp",
         [](F&, const QString& t) { return add_pending(kPlain, t, QStringLiteral("5")); }},
        {"pending amount", "dd_quorvindel", "qqqq",
         [](F&, const QString& t) { return add_pending(kPlain, kPlain, t); }, nullptr, true},
        {"recurring note", "zq_quorvindel", "bs",
         [](F&, const QString& t) { return add_recurring(QStringLiteral("12"), t); }},
        {"recurring amount", "zq_quorvindel", "qqqq",
         [](F&, const QString& t) { return add_recurring(t, kPlain); }, nullptr, true},
        {"account name", "xyk_quorvindel", "kname",
         [](F&, const QString& t) { return add_account(t, kPlain); }},
        {"account note", "xyk_quorvindel", "bs",
         [](F&, const QString& t) { return add_account(fresh_name(), t); }},
        {"gift person", "lp_quorvindel", "xm",
         [](F&, const QString& t) { return add_gift(t, QStringLiteral("结婚"), kPlain, kPlain); },
         [](F&, const QString& p) { return gift_search(p); }},
        {"gift type", "lp_quorvindel", "lc",
         [](F&, const QString& t) { return add_gift(kPlain, t, kPlain, kPlain); }},
        {"gift present and note", "lp_quorvindel", "bs",
         [](F&, const QString& t) { return add_gift(kPlain, QStringLiteral("结婚"), t, t); }},
        {"contact name", "txl_quorvindel", "xm",
         [](F&, const QString& t) { return add_contact(t, kPlain, kPlain); },
         [](F&, const QString& p) { return contact_search(p); }},
        {"contact address and note", "txl_quorvindel", "bs",
         [](F&, const QString& t) { return add_contact(fresh_name(), t, t); }},
        {"diary page", "ee_quorvindel", "title",
         [](F&, const QString& t) { return write_diary(t, t); },
         [](F&, const QString& p) { return diary_search(p); }},
    };
}

// Words SQLite uses when a statement was spoiled by the text spliced into it.
bool names_a_statement_fault(const QString& message) {
    // None of these words occurs in texts(), so a refusal that merely quotes what was typed is not
    // mistaken for a failed statement.
    for (const char* word : {"syntax", "unrecognized token", "no such", "near \""})
        if (message.contains(QString::fromUtf8(word))) return true;
    return false;
}

QStringList column_values(test::BookFixture& fx, const Operation& op) {
    QStringList out;
    Query q(fx.store, QStringLiteral("select %1 from %2 order by id").arg(op.column, op.table));
    while (q.next()) out << q.text(0);
    return out;
}

QStringList table_names(test::BookFixture& fx) { return test::table_names(fx.store); }

// Each operation gets a book of its own, while all the texts go into that one book in turn. The
// searches at the end therefore run over every text that was accepted.
TEST(SqlText, EveryTextBoxStoresTheTextAsTypedOrRefusesIt) {
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.what);
        test::BookFixture fx;
        fx.add_category(QStringLiteral("餐饮"), QStringLiteral("支出"), 1);
        fx.add_category(QStringLiteral("工资"), QStringLiteral("收入"), 1);
        const QStringList tables = table_names(fx);
        QStringList stored;
        for (const QString& text : texts()) {
            SCOPED_TRACE(text.left(40).toStdString());
            // Counted anew for each text, since rows of earlier texts and the categories added
            // above are already there.
            const int before = fx.count(op.table);
            // Emptied so that the checks below see only what this text caused.
            fx.messages.shown.clear();
            const bool entered = op.enter(fx, text);
            // A spliced statement fails or writes rows of its own; neither may happen.
            for (const test::Message& m : fx.messages.shown)
                EXPECT_FALSE(names_a_statement_fault(m.text)) << m.text.toStdString();
            // A refusal is a valid outcome, but it must show a message and leave the row count as
            // it was.
            if (!entered) {
                EXPECT_FALSE(fx.messages.shown.empty()) << "refused without a word";
                EXPECT_EQ(fx.count(op.table), before);
                continue;
            }
            // Exactly one new row is required before going on, because the query below takes the
            // row with the highest id as the one just written.
            ASSERT_EQ(fx.count(op.table), before + 1);
            Query q(fx.store, QStringLiteral("select %1 from %2 where id=(select max(id) from %2)")
                                  .arg(op.column, op.table));
            ASSERT_TRUE(q.next());
            // An amount is compared as a number, not as typed: both sides pass through
            // number_text, and read_number_text supplies the value expected from the text.
            if (op.amount) {
                EXPECT_EQ(number_text(q.real(0)), number_text(read_number_text(text)));
            } else {
                EXPECT_EQ(op.shown ? op.shown(q.text(0)) : q.text(0), text);
            }
            stored << text;
        }
        // Catches a text whose "drop table" was run. Only missing tables fail; one created
        // meanwhile does not.
        const QStringList after = table_names(fx);
        for (const QString& t : tables) EXPECT_TRUE(after.contains(t)) << t.toStdString();
        if (!op.search) continue;
        // If every text had been refused, the searches would compare empty lists and prove
        // nothing.
        ASSERT_FALSE(stored.isEmpty());
        // With all texts stored, "%" must find only "100%", and "_" both "a_b" and the drop text,
        // whose table name holds an underscore. Taken as a wildcard, "%" would match every row.
        for (const QString& pattern : {QStringLiteral("%"), QStringLiteral("_"),
                                       QStringLiteral("'"), QStringLiteral("\\")}) {
            SCOPED_TRACE(pattern.toStdString());
            // The expected rows are picked by a plain substring test in memory, independent of how
            // the program's search builds its pattern.
            QStringList want;
            for (const QString& v : column_values(fx, op))
                if (v.contains(pattern)) want << v;
            QStringList found = op.search(fx, pattern);
            // Sorted because the order of a search's rows is not under test. Duplicates are kept,
            // so a row listed twice still fails.
            want.sort();
            found.sort();
            EXPECT_EQ(found, want);
        }
    }
}

}  // namespace

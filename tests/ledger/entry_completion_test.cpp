// The entry form's typing aids on a seeded book: 备注 completed from earlier notes with the
// category and method they were last booked under, the categories used last listed first,
// and the category box settled from what was typed into it.
#include <gtest/gtest.h>

#include "book_fixture.h"
#include "books/app_state.h"
#include "ledger/entry_form.h"
#include "payment/payment_marker.h"

using namespace tw;

namespace {

class EntryCompletionTest : public ::testing::Test, protected test::BookFixture {
  protected:
    void SetUp() override {
        add_account("工资卡", 1000);
        add_account("信用卡", 500);
        int px = 0;
        for (const char* c : {"交通", "餐饮", "日用", "娱乐", "医疗", "教育", "通讯"})
            add_category(QString::fromUtf8(c), "支出", px++);
        add_category("工资", "收入", px++);
        // Oldest first. 午饭 three times, last on the card; 超市 twice, last under 餐饮.
        struct Row {
            const char* when;
            const char* side;
            const char* category;
            const char* note;
        } rows[] = {
            {"2024-02-01 12:00:00", "支出", "餐饮", "午饭  收支方式：现金"},
            {"2024-02-02 12:00:00", "支出", "餐饮", "午饭  收支方式：信用卡"},
            {"2024-02-03 09:00:00", "支出", "日用", "超市  收支方式：现金"},
            {"2024-02-04 12:00:00", "支出", "餐饮", "午饭  收支方式：工资卡"},
            {"2024-02-05 22:00:00", "支出", "交通", "午夜打车  收支方式：信用卡"},
            {"2024-02-06 12:00:00", "支出", "餐饮", "午餐"},  // imported: no marker, cash
            {"2024-02-07 09:00:00", "支出", "餐饮", "超市  收支方式：工资卡"},
            {"2024-02-08 10:00:00", "支出", "娱乐", "KFC  收支方式：现金"},
            {"2024-02-08 10:00:00", "支出", "娱乐", "kfc  收支方式：信用卡"},  // same time, later
            {"2024-02-09 10:00:00", "收入", "工资", "工资  收支方式：工资卡"},
            {"2024-02-10 10:00:00", "支出", "已删分类", "停车费  收支方式：旧卡"},
            {"2024-02-11 10:00:00", "支出", "交通", "  收支方式：现金"},  // no note
        };
        for (const Row& r : rows)
            add_entry_at(r.side, 10, r.when, r.category, QString::fromUtf8(r.note));
        add_entry_at("支出", 10, "2024-03-01 10:00:00", "餐饮", "午休茶点", "邻居");
    }

    EntryForm open_add() {
        EntryForm form;
        EXPECT_TRUE(load_entry_form(form, EntryRequest::add()));
        return form;
    }

    // "note|category|method|uses" of each completion of `typed`, best first.
    static QStringList offered(EntryForm& form, const QString& typed) {
        form.note = typed;
        QStringList out;
        for (const NoteCompletion& c : note_completions(form))
            out << QStringLiteral("%1|%2|%3|%4").arg(c.note, c.category, c.method).arg(c.uses);
        return out;
    }
};

TEST_F(EntryCompletionTest, TypedPrefixesOfferEarlierNotesMostUsedThenMostRecent) {
    struct Case {
        const char* typed;
        QStringList offered;
    } cases[] = {
        // 午饭 was booked three times; the other two once each, the more recent first.
        {"午", {"午饭|餐饮|工资卡|3", "午餐|餐饮|现金|1", "午夜打车|交通|信用卡|1"}},
        {"午饭", {"午饭|餐饮|工资卡|3"}},
        {"  午饭", {"午饭|餐饮|工资卡|3"}},
        {"午夜", {"午夜打车|交通|信用卡|1"}},
        {"超", {"超市|餐饮|工资卡|2"}},  // the category it was last booked under
        // Latin letters in any case are one note; the later of two at the same time counts.
        {"kf", {"kfc|娱乐|信用卡|2"}},
        {"KFC", {"kfc|娱乐|信用卡|2"}},
        {"停", {"停车费|已删分类|旧卡|1"}},
        {"午饭了", {}},
        {"工", {}},    // an income note: not offered for an expense
        {"午休", {}},  // another book's note
        {"", {}},
        {"  ", {}},
    };
    EntryForm form = open_add();
    ASSERT_EQ(form.side, EntrySide::Expense);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(offered(form, QString::fromUtf8(c.typed)), c.offered);
    }
    ASSERT_TRUE(choose_side(form, EntrySide::Income));
    EXPECT_EQ(offered(form, "工"), QStringList{"工资|工资|工资卡|1"});
    EXPECT_EQ(offered(form, "午"), QStringList{});
}

TEST_F(EntryCompletionTest, AtMostTenAreOffered) {
    for (int i = 0; i < 12; ++i)
        add_entry_at("支出", 1, QStringLiteral("2024-04-%1 08:00:00").arg(i + 1, 2, 10, QChar('0')),
                     "餐饮", QStringLiteral("早点%1").arg(i));
    add_entry_at("支出", 1, "2024-01-01 08:00:00", "餐饮", "早点3");  // used twice: first
    EntryForm form = open_add();
    const QStringList got = offered(form, "早点");
    ASSERT_EQ(got.size(), NoteHistory::kCompletions);
    EXPECT_EQ(got[0], "早点3|餐饮|现金|2");
    EXPECT_EQ(got[1], "早点11|餐饮|现金|1");  // then the most recent
    EXPECT_EQ(got[9], "早点2|餐饮|现金|1");   // 早点1 and 早点0, the oldest, are left off
}

TEST_F(EntryCompletionTest, AcceptingFillsTheCategoryAndMethodStillListed) {
    EntryForm form = open_add();
    form.note = "午";
    form.category = "交通";
    accept_note_completion(form, note_completions(form).at(0));
    EXPECT_EQ(form.note, "午饭");
    EXPECT_EQ(form.category, "餐饮");
    EXPECT_EQ(form.payment_method, "工资卡");

    // A category or an account that is gone leaves the box as it was.
    form.note = "停";
    accept_note_completion(form, note_completions(form).at(0));
    EXPECT_EQ(form.note, "停车费");
    EXPECT_EQ(form.category, "餐饮");
    EXPECT_EQ(form.payment_method, "工资卡");

    // The user changes them again, and the entry is stored as chosen.
    form.category = "日用";
    form.payment_method = kCash;
    form.amount_text = "12";
    ASSERT_EQ(confirm_entry(form), ConfirmOutcome::Added);
    Query q(store, "select lc, bs from aa_quorvindel order by id desc limit 1");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), "日用");
    EXPECT_EQ(q.text(1), "停车费  收支方式：现金");
}

TEST_F(EntryCompletionTest, AnAddCountsAtOnceInContinuousMode) {
    EntryForm form = open_add();
    form.continuous = true;
    form.amount_text = "15";
    form.note = "午夜打车";
    form.category = "餐饮";
    form.payment_method = "工资卡";
    ASSERT_EQ(confirm_entry(form), ConfirmOutcome::AddedStayOpen);
    // Now used twice, last under 餐饮 on the card: ahead of 午餐.
    EXPECT_EQ(offered(form, "午"),
              (QStringList{"午饭|餐饮|工资卡|3", "午夜打车|餐饮|工资卡|2", "午餐|餐饮|现金|1"}));
    EXPECT_EQ(form.categories.first(), "餐饮");
}

TEST_F(EntryCompletionTest, TheLastFiveCategoriesUsedComeFirst) {
    // Used last, newest first: 医疗, 交通 (the empty note), 已删分类 (gone: skipped), 娱乐,
    // 餐饮, 日用, and long ago 通讯, which is not among the last five.
    add_entry_at("支出", 1, "2024-01-01 08:00:00", "通讯", "话费");
    add_entry_at("支出", 1, "2024-03-01 08:00:00", "医疗", "药");
    EntryForm form = open_add();
    EXPECT_EQ(form.categories,
              (QStringList{"医疗", "交通", "娱乐", "餐饮", "日用", "教育", "通讯"}));
    // A new entry starts on the category used last.
    EXPECT_EQ(form.category, "医疗");
    ASSERT_TRUE(choose_side(form, EntrySide::Income));
    EXPECT_EQ(form.categories, QStringList{"工资"});
}

TEST_F(EntryCompletionTest, TheCategoryBoxIsSettledFromWhatWasTyped) {
    EntryForm form = open_add();
    form.category = "交通";
    struct Case {
        const char* typed;
        const char* settled;
    } cases[] = {
        {"餐饮", "餐饮"}, {"cy", "餐饮"}, {"yl", "娱乐"},  // 娱乐 is listed before 医疗
        {"tx", "通讯"},   {"讯", "通讯"}, {"通", "交通"},  // the first listed of 交通, 通讯
        {"xyz", "交通"},  {"", "交通"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(settle_typed_category(form, QString::fromUtf8(c.typed)), c.settled);
    }
    // In the box's order: the ones used last first.
    EXPECT_EQ(matching_categories(form, "y"),
              (QStringList{"娱乐", "餐饮", "日用", "医疗", "教育"}));
}

TEST_F(EntryCompletionTest, ATypedTextThatIsNoCategoryIsNotStored) {
    struct Case {
        const char* category;
        const char* message;
    } cases[] = {
        {"cy", "没有“cy”这个收支分类，请从列表中选择！"},
        {"", "请选择收支分类！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        messages.shown.clear();
        EntryForm form = open_add();
        const int before = count("aa_quorvindel");
        form.amount_text = "10";
        form.category = QString::fromUtf8(c.category);
        EXPECT_EQ(confirm_entry(form), ConfirmOutcome::Refused);
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(count("aa_quorvindel"), before);
    }
}

}  // namespace

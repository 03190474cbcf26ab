/*
 * Checks the diary without its windows: lunar dates and clock text against known days, then
 * writing, editing, listing, searching and deleting pages in the table ee_quorvindel. An edit goes
 * in a fixed order: the form is refreshed, choose_diary_page aims a DiaryPage at a row,
 * load_diary_page fills it and save_diary_page stores it. The tests look at three results of a
 * step: what it returned, the messages it showed and the rows left in the table.
 */
#include "diary/diary.h"

#include "../gifts/gift_fixture.h"
#include "book_fixture.h"
#include "diary/lunar_clock.h"
#include "store/clock.h"
#include "store/schema.h"

using namespace tw;

namespace {

TEST(LunarClock, KnownDatesInTheTraditionalCalendar) {
    struct Case {
        QDate date;
        const char* lunar;
    } cases[] = {
        {{2023, 1, 21}, "壬寅年腊月三十"},  // the last day before a lunar new year
        {{2023, 1, 22}, "癸卯年正月初一"},  // the first day of a lunar year
        {{2023, 3, 21}, "癸卯年二月三十"},
        {{2023, 3, 22}, "癸卯年闰二月初一"},  // the first day of a leap month
        {{2023, 4, 19}, "癸卯年闰二月廿九"},
        {{2023, 4, 20}, "癸卯年三月初一"},
        {{2020, 5, 23}, "庚子年闰四月初一"},
        {{2023, 6, 22}, "癸卯年五月初五"},
        {{2023, 12, 13}, "癸卯年冬月初一"},
        {{2024, 1, 18}, "癸卯年腊月初八"},
        {{2024, 2, 9}, "癸卯年腊月三十"},
        {{2024, 2, 10}, "甲辰年正月初一"},
        {{2024, 2, 19}, "甲辰年正月初十"},
        {{2024, 2, 29}, "甲辰年正月二十"},
        {{2024, 3, 1}, "甲辰年正月廿一"},
        {{2024, 9, 17}, "甲辰年八月十五"},
        {{1984, 2, 2}, "甲子年正月初一"},
        {{2025, 1, 28}, "甲辰年腊月廿九"},  // this lunar year has no thirtieth of its last month
        {{2025, 1, 29}, "乙巳年正月初一"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(lunar_date_text(c.date), QString::fromUtf8(c.lunar));
    }
}

TEST(LunarClock, ClockTimeHasLeadingZerosTheDateNone) {
    EXPECT_EQ(clock_text(QDateTime(QDate(2024, 2, 10), QTime(9, 5, 0))),
              "2024年2月10日  甲辰年正月初一  09:05:00");
    EXPECT_EQ(clock_text(QDateTime(QDate(2023, 3, 22), QTime(23, 59, 59))),
              "2023年3月22日  癸卯年闰二月初一  23:59:59");
}

// Each test starts with a loaded form and no messages, so a test that counts messages sees only
// those of its own steps.
class DiaryTest : public test::SocialFixture {
  protected:
    DiaryListForm form;

    void SetUp() override {
        SocialFixture::SetUp();
        EXPECT_TRUE(load_diary(form));
        messages.shown.clear();
    }

    // Saves a new page the way a user would. Without a given time all pages get the same one,
    // 2011-07-23 14:05, so tests that write several cannot tell them apart by time.
    Result write(const QString& title, const QString& content,
                 QDateTime when = QDateTime(QDate(2011, 7, 23), QTime(14, 5))) {
        DiaryPage page;
        EXPECT_TRUE(load_diary_page(page));
        page.title = title;
        page.content = content;
        return save_diary_page(page, when);
    }
    // Goes straight to the table, because the page is to carry another book's name. The returned
    // id lets a test aim at the row without going through the list.
    qint64 foreign_page(const QString& title) {
        EXPECT_TRUE(
            store.execute("insert into ee_quorvindel (name, title, content, ttime) values "
                          "('邻', ?, '邻家的一天', '2011-07-20 08:00:00')",
                          {title}));
        return store.last_insert_id();
    }
    QString titles() const {
        QStringList out;
        for (const DiaryRow& r : form.rows) out << r.title;
        return out.join(',');
    }
};

TEST_F(DiaryTest, APageKeepsItsFirstDateWhenEdited) {
    ASSERT_TRUE(write("郊游", "天气很好"));
    ASSERT_TRUE(refresh_diary(form));
    ASSERT_EQ(form.rows.size(), 1u);
    EXPECT_EQ(form.rows[0].date, QDate(2011, 7, 23));
    DiaryPage page;
    ASSERT_TRUE(choose_diary_page(form, 0, DiaryPageMode::Edit, page));
    ASSERT_TRUE(load_diary_page(page));
    EXPECT_EQ(page.window_title, "修改日记");
    EXPECT_EQ(page.content, "天气很好");
    page.content = "天气很好，晚上下雨";
    ASSERT_TRUE(save_diary_page(page, QDateTime(QDate(2011, 7, 24), QTime(9, 0))));
    // Joining the two columns checks both at once: the text is that of the second save, the time
    // still that of the first, although the second save was given the next day at 09:00.
    EXPECT_EQ(text("select ttime || content from ee_quorvindel"),
              "2011-07-23 14:05:00天气很好，晚上下雨");
}

// Two copies have the same page open for editing; the other copy writes or deletes it before
// this one saves. The save is refused, says what the page holds now and writes nothing; saving
// again goes on top.
TEST_F(DiaryTest, ASaveOverAPageWrittenSinceItWasLoadedIsRefusedUntilConfirmedAgain) {
    RecordStore other;
    test::connect_other_copy(other);
    const struct {
        const char* what;
        const char* between;  // the other copy's write; empty: none
        QString told;         // in the refusal; empty: saved at once
    } cases[] = {
        {"nobody in between", "", {}},
        {"the other copy saved it", "update ee_quorvindel set content='下雨了'", "郊游：下雨了"},
        {"the other copy deleted it", "delete from ee_quorvindel", "该日记已经不存在！"},
    };
    // Each round starts from an emptied table with one page, which is why the other copy's
    // statements need no condition to hit the right row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store.execute("delete from ee_quorvindel"));
        ASSERT_TRUE(write("郊游", "天气很好"));
        ASSERT_TRUE(refresh_diary(form));
        DiaryPage page;
        ASSERT_TRUE(choose_diary_page(form, 0, DiaryPageMode::Edit, page));
        ASSERT_TRUE(load_diary_page(page));
        if (*c.between) {
            ASSERT_TRUE(other.execute(QString::fromUtf8(c.between)));
        }
        // Read after the other copy's write and before the save, so comparing with it later proves
        // that the refused save changed nothing, whether the page was rewritten or is gone.
        const QString between = text("select content from ee_quorvindel");
        messages.shown.clear();
        page.content = "我写的";
        const Result saved = save_diary_page(page, QDateTime(QDate(2011, 7, 24), QTime(9, 0)));
        if (c.told.isEmpty()) {
            ASSERT_TRUE(saved);
            EXPECT_EQ(text("select content from ee_quorvindel"), "我写的");
            continue;
        }
        ASSERT_EQ(messages.shown.size(), 1u) << messages.texts().join('|').toStdString();
        EXPECT_FALSE(saved);
        EXPECT_EQ(messages.shown[0].title, "错误");
        EXPECT_TRUE(messages.last().contains(c.told)) << messages.last().toStdString();
        EXPECT_EQ(text("select content from ee_quorvindel"), between);
        // A deleted page has no row left to save over, so the second save is tried only in the
        // case where the other copy changed the text.
        if (c.told.startsWith("该日记")) continue;
        EXPECT_EQ(page.content, "我写的") << "the page keeps what was typed";

        messages.shown.clear();
        // The page is not loaded again in between. The refusal itself has to make the other copy's
        // text the accepted starting point, otherwise this save would be refused as well.
        ASSERT_TRUE(save_diary_page(page, QDateTime(QDate(2011, 7, 24), QTime(9, 0))));
        EXPECT_EQ(text("select content from ee_quorvindel"), "我写的");
    }
}

TEST_F(DiaryTest, EmptyTitleOrTextIsRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "内容"}, {"标题", ""}, {"  ", "内容"}, {"标题", "\n \n"}};
    // Blanks and line breaks alone count as empty, in the title as in the text, and each attempt
    // gives exactly one message.
    for (auto [title, content] : cases) {
        messages.shown.clear();
        EXPECT_FALSE(write(title, content));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "标题或内容不能为空！");
    }
    EXPECT_EQ(count("select count(*) from ee_quorvindel"), 0);
}

TEST_F(DiaryTest, KeywordSearchInTitleOrText) {
    ASSERT_TRUE(write("旅行计划", "去海边"));
    ASSERT_TRUE(write("周末", "和家人旅行"));
    ASSERT_TRUE(write("工作", "完成100%的任务"));
    ASSERT_TRUE(write("引号\"", "无"));
    // Written last but dated 2011-07-20, three days before the others. It still heads the results
    // expected below, so the list runs from the last page inserted to the first and does not
    // follow ttime.
    foreign_page("邻家旅行");
    const std::pair<const char*, const char*> cases[] = {
        {"旅行", "邻家旅行,周末,旅行计划"},
        {"%", "工作"},
        {"\"", "引号\""},
        {"", "邻家旅行,引号\",工作,周末,旅行计划"},
    };
    // The keyword is taken literally. As an SQL wildcard "%" would find all five pages, but only
    // the one with "100%" in its text may come back. The empty keyword finds everything.
    for (auto [keyword, found] : cases) {
        SCOPED_TRACE(keyword);
        form.search_text = keyword;
        ASSERT_TRUE(search_diary(form));
        EXPECT_EQ(titles(), found);
    }
    ASSERT_TRUE(list_all_diary(form));
    EXPECT_EQ(form.rows.size(), 5u);
}

TEST_F(DiaryTest, PagesOfAViewedBookCanBeReadButNotChanged) {
    const qint64 foreign = foreign_page("邻家日记");
    ASSERT_TRUE(write("自家日记", "内容"));
    ASSERT_TRUE(refresh_diary(form));
    ASSERT_EQ(titles(), "自家日记,邻家日记");

    DiaryPage page;
    ASSERT_TRUE(choose_diary_page(form, 1, DiaryPageMode::View, page));
    ASSERT_TRUE(load_diary_page(page));
    EXPECT_EQ(page.window_title, "查看日记");
    EXPECT_FALSE(page.save_enabled);
    EXPECT_EQ(page.content, "邻家的一天");

    messages.shown.clear();
    EXPECT_FALSE(choose_diary_page(form, 1, DiaryPageMode::Edit, page));
    EXPECT_EQ(messages.shown.back().title, "错误");
    // The selection mixes our own page (row 0) with the neighbour's (row 1). One foreign page is
    // enough to refuse the whole deletion, and that happens before the user is asked to confirm.
    EXPECT_FALSE(delete_diary_pages(form, {0, 1}));
    EXPECT_TRUE(messages.asked.empty());
    // A page window aimed at it anyway cannot store.
    page = DiaryPage{};
    page.mode = DiaryPageMode::Edit;
    page.id = foreign;
    page.title = "改了";
    page.content = "改了";
    // This page was put together by hand and never passed choose_diary_page, so the refusal has to
    // come from the save itself.
    EXPECT_FALSE(save_diary_page(page, clock_now()));
    EXPECT_EQ(text("select title from ee_quorvindel where id=?", {foreign}), "邻家日记");
    // Two rows show that the refused deletion did not take our own page either, and that the
    // refused save did not add a new one.
    EXPECT_EQ(count("select count(*) from ee_quorvindel"), 2);
}

TEST_F(DiaryTest, DeletingRemovesExactlyTheSelectedPages) {
    for (const char* t : {"一", "二", "三"}) ASSERT_TRUE(write(t, "内容"));
    ASSERT_TRUE(refresh_diary(form));
    ASSERT_EQ(titles(), "三,二,一");
    // Rows are given by their place in the list, newest first: 0 is "三" and 2 is "一", so "二"
    // stays. The form is not refreshed here, as the deletion brings its rows up to date.
    ASSERT_TRUE(delete_diary_pages(form, {0, 2}));
    ASSERT_FALSE(messages.asked.empty());
    EXPECT_EQ(messages.asked.back().text,
              "确定要删除选中的 2 篇日记吗？删除的内容会放入回收站，可以还原。");
    EXPECT_EQ(titles(), "二");
    EXPECT_EQ(count("select count(*) from ee_quorvindel"), 1);
    EXPECT_FALSE(delete_diary_pages(form, {}));
    EXPECT_EQ(messages.last(), "最少要选择1个记录才能删除！");
}

TEST_F(DiaryTest, NoCurrentRowIsTold) {
    DiaryPage page;
    // Row -1 stands for a list without a current row.
    EXPECT_FALSE(choose_diary_page(form, -1, DiaryPageMode::View, page));
    EXPECT_EQ(messages.last(), "未选择记录！");
}

}  // namespace

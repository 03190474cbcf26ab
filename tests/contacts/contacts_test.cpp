/*
 * Checks the address book's form: adding, editing, searching, deleting and sorting contacts, and
 * creating its table at start-up. The tests fill a ContactForm, call the operations on it, then
 * compare three things: the form's rows, the stored table and the messages shown to the user. A
 * save adds a contact unless one was first loaded for editing. Contacts belong to a book; those of
 * another viewed book are listed and searched but can't be changed. Rows are addressed by their
 * index in the current list, so an index goes stale when the list is refilled.
 */
#include "contacts/contacts.h"

#include "../gifts/gift_fixture.h"
#include "book_fixture.h"
#include "store/schema.h"
#include "store/settings.h"
#include "store/startup.h"

using namespace tw;

namespace {

class ContactsTest : public test::SocialFixture {
  protected:
    ContactForm form;

    // The base set-up comes first because the load needs its store. Messages are cleared last, so
    // a test counts just those it causes.
    void SetUp() override {
        SocialFixture::SetUp();
        EXPECT_TRUE(load_address_book(form));
        messages.shown.clear();
    }

    // Takes the path of a new entry: new_contact, the fields, then save_contact. The optional
    // fields other than tel are not set here.
    Result add(const QString& name, const QString& sex, const QString& relationship,
               const QString& tel = {}) {
        new_contact(form);
        form.name = name;
        form.sex = sex;
        form.relationship = relationship;
        form.tel = tel;
        return save_contact(form);
    }
    // Keeps the list's order, so tests can check sorting with one string.
    QString names() const {
        QStringList out;
        for (const ContactRow& c : form.rows) out << c.name;
        return out.join(',');
    }
    // Gives -1 for a name that isn't listed. Look the row up right before using it, since a save
    // or delete can refill the list.
    int row_of(const QString& name) const {
        for (size_t i = 0; i < form.rows.size(); ++i)
            if (form.rows[i].name == name) return int(i);
        return -1;
    }
};

TEST_F(ContactsTest, EmptyOptionalFieldsAreStoredAsOneBlank) {
    ASSERT_TRUE(add("表哥", "男", "亲戚"));
    EXPECT_EQ(messages.last(), "添加成功!");
    Query q(store, "select tel, qq, dz, bs, name from txl_quorvindel");
    ASSERT_TRUE(q.next());
    // Covers the four optional columns; column 4, checked next, is the book the contact was put
    // in.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(q.text(c), " ");
    EXPECT_EQ(q.text(4), "家");
    EXPECT_EQ(form.tel, " ");
    EXPECT_EQ(form.note, " ");
    EXPECT_EQ(form.status_text, "所有-共有：1 个记录。");
    // The first cell is compared with itself, so its content is left unchecked.
    EXPECT_EQ(form.rows[0].cells(),
              QStringList({form.rows[0].cells()[0], "表哥", "男", "亲戚", " ", " ", " ", " "}));
}

TEST_F(ContactsTest, MissingOrOverlongFieldsAreRefused) {
    struct Case {
        QString name;
        const char* sex;
        const char* relationship;
        const char* message;
    } cases[] = {
        {"", "男", "亲戚", "姓名不能为空"},
        {"表哥", "", "亲戚", "性别还没选择。"},
        {"表哥", "男", "", "往来关系还未输入呢!"},
        {QString(300, u'名'), "男", "亲戚", "添加失败！\n原因：内容太长：最多255个字符。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Cleared for each case, so that the size check proves one refusal gives one message.
        messages.shown.clear();
        EXPECT_FALSE(add(c.name, c.sex, c.relationship));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].title, "错误");
    }
    // Counted after all the cases: none of the refused saves left a row behind.
    EXPECT_EQ(count("select count(*) from txl_quorvindel"), 0);
}

TEST_F(ContactsTest, SearchCombinesEveryFilledBox) {
    ASSERT_TRUE(add("张丽", "女", "同学", "13800001111"));
    ASSERT_TRUE(add("张强", "男", "同学"));
    ASSERT_TRUE(add("李丽", "女", "同事"));
    ASSERT_TRUE(add("O\"Neil 100%", "男", "同事"));
    // Stored directly in another book, to show that a search also covers the books being viewed.
    add_contact("王丽", "女", "邻居", "邻");
    // Filled boxes must all match. Name and telephone match on a part, so 138 finds 13800001111,
    // and a box holding one blank counts as empty. The characters %, _ and the double quote are
    // taken literally: _ finds nothing, although as a wildcard it would match any character.
    struct Case {
        const char* name;
        const char* sex;
        const char* relationship;
        const char* tel;
        const char* found;
    } cases[] = {
        {"", "", "", "", "O\"Neil 100%,张丽,张强,李丽,王丽"},
        {"丽", "女", "", "", "张丽,李丽,王丽"},
        {"张", "", "同学", "", "张丽,张强"},
        {"", "", " ", "138", "张丽"},
        {"%", "", "", "", "O\"Neil 100%"},
        {"\"", "", "", "", "O\"Neil 100%"},
        {"_", "", "", "", ""},
        {"", "女", "邻居", "", "王丽"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found);
        new_contact(form);
        form.name = c.name;
        form.sex = c.sex;
        form.relationship = c.relationship;
        form.tel = c.tel;
        ASSERT_TRUE(search_contacts(form));
        // Skipping empty parts makes no match an empty list. Sorting removes the list's own order
        // from the check, so the expected names must be written in sorted order.
        QStringList found = names().split(',', Qt::SkipEmptyParts);
        found.sort();
        EXPECT_EQ(found.join(','), c.found);
        EXPECT_TRUE(form.status_text.startsWith("按条件搜索-共有："));
    }
}

TEST_F(ContactsTest, DuplicateNamesAreRefusedWithinWhatTheRuleLooksAt) {
    add_contact("王五", "男", "邻居", "邻");
    ASSERT_TRUE(add("表哥", "男", "亲戚"));
    ASSERT_TRUE(add("表姐", "女", "亲戚"));
    // Adding looks at the current book only.
    EXPECT_FALSE(add("表哥", "男", "亲戚"));
    EXPECT_EQ(messages.last(), "该好友资料已存在!添加不成功!");
    // The other 王五 is in book 邻, so adding one here is allowed and the table then holds two.
    EXPECT_TRUE(add("王五", "男", "同事"));
    EXPECT_EQ(count("select count(*) from txl_quorvindel where xm='王五'"), 2);
    // Modifying looks at every visible contact but the one changed.
    ASSERT_TRUE(refresh_contact_list(form));
    ASSERT_TRUE(load_contact_for_edit(form, row_of("表姐")));
    EXPECT_EQ(form.button_caption(), "修改");
    EXPECT_FALSE(form.search_enabled);
    form.name = "表哥";
    // The refused save leaves the contact open for editing, so the lines below correct the same
    // edit.
    EXPECT_FALSE(save_contact(form));
    EXPECT_EQ(messages.last(), "该好友资料已存在!添加不成功!");
    // Its own stored name doesn't count as a duplicate.
    form.name = "表姐";
    form.tel = "010-1234";
    EXPECT_TRUE(save_contact(form));
    EXPECT_EQ(messages.last(), "修改成功!");
    EXPECT_EQ(form.button_caption(), "添加好友");
    EXPECT_EQ(text("select tel from txl_quorvindel where xm='表姐'"), "010-1234");
}

// Two copies have the same contact open for 修改; the other copy writes or deletes it before
// this one saves. The save is refused, says what the contact holds now and writes nothing;
// saving again goes on top.
TEST_F(ContactsTest, ASaveOverAContactWrittenSinceItWasReadIsRefusedUntilConfirmedAgain) {
    RecordStore other;
    test::connect_other_copy(other);
    const struct {
        const char* what;
        const char* between;  // the other copy's write; empty: none
        QString told;         // in the refusal; empty: saved at once
    } cases[] = {
        {"nobody in between", "", {}},
        {"the other copy saved it", "update txl_quorvindel set tel='139' where xm='表姐'",
         "表姐 女 亲戚 139"},
        {"the other copy deleted it", "delete from txl_quorvindel where xm='表姐'",
         "该好友资料已经不存在！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with one contact, so what the other copy writes can't affect a later
        // case.
        ASSERT_TRUE(store.execute("delete from txl_quorvindel"));
        ASSERT_TRUE(add("表姐", "女", "亲戚", "010"));
        ASSERT_TRUE(load_contact_for_edit(form, row_of("表姐")));
        if (*c.between) {
            // Must come after the contact was loaded and before it is saved, or there would be no
            // conflict.
            ASSERT_TRUE(other.execute(QString::fromUtf8(c.between)));
        }
        // Remembers what the table holds after the other copy's write, to prove below that the
        // refused save changed nothing.
        const QString between = text("select tel from txl_quorvindel where xm='表姐'");
        messages.shown.clear();
        form.tel = "021";
        const Result saved = save_contact(form);
        ASSERT_EQ(messages.shown.size(), 1u) << messages.texts().join('|').toStdString();
        if (c.told.isEmpty()) {
            ASSERT_TRUE(saved);
            EXPECT_EQ(text("select tel from txl_quorvindel where xm='表姐'"), "021");
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(messages.shown[0].title, "错误");
        // The refusal quotes the other copy's values, such as the telephone 139, not the 021 typed
        // here.
        EXPECT_TRUE(messages.last().contains(c.told)) << messages.last().toStdString();
        EXPECT_EQ(text("select tel from txl_quorvindel where xm='表姐'"), between);
        // Saving a second time is tried only where the contact still exists.
        if (c.told.startsWith("该好友")) continue;
        EXPECT_EQ(form.tel, "021") << "the form keeps what was typed";

        messages.shown.clear();
        // The same form is saved again without reloading; the refusal has shown the stored values,
        // so this save replaces the 139 with 021.
        ASSERT_TRUE(save_contact(form)) << messages.last().toStdString();
        EXPECT_EQ(messages.texts(), QStringList{"修改成功!"});
        EXPECT_EQ(text("select tel from txl_quorvindel where xm='表姐'"), "021");
    }
}

TEST_F(ContactsTest, ContactsOfAViewedBookAreListedButNeverChanged) {
    const qint64 foreign = add_contact("王五", "男", "邻居", "邻");
    ASSERT_TRUE(add("表哥", "男", "亲戚"));
    ASSERT_EQ(form.rows.size(), 2u);
    messages.shown.clear();
    EXPECT_FALSE(load_contact_for_edit(form, row_of("王五")));
    EXPECT_EQ(messages.shown.back().title, "错误");
    EXPECT_EQ(form.editing_id, 0);
    // One foreign row refuses the whole selection, including the user's own contact, and does so
    // before any question is asked.
    EXPECT_FALSE(delete_contacts(form, {0, 1}));
    EXPECT_TRUE(messages.asked.empty());
    // A save aimed at it anyway (a stale form) is refused and leaves it in its book.
    form.editing_id = foreign;
    form.name = "王五";
    form.sex = "男";
    form.relationship = "朋友";
    EXPECT_FALSE(save_contact(form));
    // Book and relationship joined: 邻 + 邻居 gives 邻邻居, so neither the book nor the old relationship
    // was changed to 朋友.
    EXPECT_EQ(text("select name || gj from txl_quorvindel where id=?", {foreign}), "邻邻居");
    EXPECT_EQ(count("select count(*) from txl_quorvindel"), 2);
}

TEST_F(ContactsTest, DeletingRemovesExactlyTheSelectedContacts) {
    for (const char* n : {"甲", "乙", "丙", "丁"}) ASSERT_TRUE(add(n, "男", "朋友"));
    // All three indexes are worked out before the call, while the list is still unchanged.
    ASSERT_TRUE(delete_contacts(form, {row_of("甲"), row_of("丙"), row_of("丁")}));
    ASSERT_FALSE(messages.asked.empty());
    EXPECT_EQ(messages.asked.back().text,
              "确定要删除选中的 3 位联系人吗？删除的内容会放入回收站，可以还原。");
    EXPECT_EQ(names(), "乙");
    EXPECT_EQ(count("select count(*) from txl_quorvindel"), 1);
    // From here the user answers no, which leaves the last contact in place.
    messages.answer = false;
    EXPECT_FALSE(delete_contacts(form, {0}));
    EXPECT_EQ(count("select count(*) from txl_quorvindel"), 1);
    // An empty selection is refused with a message instead of a question.
    EXPECT_FALSE(delete_contacts(form, {}));
    EXPECT_EQ(messages.last(), "最少要选择1个记录才能删除！");
}

// The list was refilled after the rows were selected: indexes past it are left out.
TEST_F(ContactsTest, ASelectionThatOutlivedTheListDeletesOnlyRowsStillListed) {
    for (const char* n : {"甲", "乙"}) ASSERT_TRUE(add(n, "男", "朋友"));
    // Both 5000000 and -1 are dropped, and the one valid row is still deleted.
    ASSERT_TRUE(delete_contacts(form, {row_of("甲"), 5000000, -1}));
    EXPECT_EQ(names(), "乙");
    EXPECT_EQ(count("select count(*) from txl_quorvindel"), 1);
    messages.shown.clear();
    // With each index dropped, nothing is left, so the result is the same as for an empty
    // selection.
    EXPECT_FALSE(delete_contacts(form, {5000000}));
    EXPECT_EQ(messages.last(), "最少要选择1个记录才能删除！");
    EXPECT_EQ(count("select count(*) from txl_quorvindel"), 1);
}

TEST_F(ContactsTest, TheSharedSortStateOrdersAndMarksTheList) {
    ASSERT_TRUE(add("甲", "男", "b"));
    ASSERT_TRUE(add("乙", "女", "c"));
    ASSERT_TRUE(add("丙", "男", "a"));
    // The sort state is shared by the application and not part of the form, so it is set before
    // the load that reads it.
    app_state().contact_sort.column = 3;
    app_state().contact_sort.ascending = true;
    EXPECT_TRUE(load_address_book(form));
    EXPECT_EQ(form.headers[3], "往来关系 ↑");
    // The relationships are b, c and a, so ascending order gives 丙, 甲, 乙.
    EXPECT_EQ(names(), "丙,甲,乙");
    // Choosing the column already sorted by reverses its direction; choosing another column moves
    // the arrow there and clears the old header.
    EXPECT_TRUE(sort_contacts_by(form, 3));
    EXPECT_EQ(form.headers[3], "往来关系 ↓");
    EXPECT_EQ(names(), "乙,甲,丙");
    EXPECT_TRUE(sort_contacts_by(form, 1));
    EXPECT_EQ(form.headers[1], "姓名 ↓");
    EXPECT_EQ(form.headers[3], "往来关系");
}

TEST_F(ContactsTest, StartUpMakesTheTableOfAnOlderFile) {
    if (test::on_server()) GTEST_SKIP() << "an older data file";
    // Imitates a data file from before this table existed; run_startup has to create it again,
    // empty.
    ASSERT_TRUE(store.execute("drop table txl_quorvindel"));
    ASSERT_TRUE(write_text_file(run_path("yqm.txt"), welcome_text_a()));
    ASSERT_TRUE(run_startup(store).store_open);
    EXPECT_TRUE(load_address_book(form));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(count("select count(*) from txl_quorvindel"), 0);
    EXPECT_TRUE(read_text_file(run_path("yqm.txt")).contains(second_contact_number()));
    // Adding a contact shows that the new table has the columns a save needs, not just that it can
    // be counted.
    EXPECT_TRUE(add("表哥", "男", "亲戚"));
}

}  // namespace

#include "ledger/category_search.h"

#include <gtest/gtest.h>

#include <QSet>
#include <map>

#include "books/book_categories.h"

using namespace tw;

namespace {

// Every category a book starts with, by the initials of its pinyin. A starter category added
// later without a row here fails the first test.
const std::map<QString, QString> kStarterInitials = {
    {"工资", "gz"},       {"奖金", "jj"},       {"理财收益", "lcsy"}, {"其他收入", "qtsr"},
    {"餐饮", "cy"},       {"交通", "jt"},       {"购物", "gw"},       {"住房", "zf"},
    {"水电燃气", "sdrq"}, {"通讯", "tx"},       {"医疗", "yl"},       {"教育", "jy"},
    {"娱乐", "yl"},       {"其他支出", "qtzc"}, {"收礼", "sl"},       {"送礼", "sl"},
};

QStringList starter_names() {
    QStringList names;
    for (const auto& [side, name] : common_categories()) names << name;
    return names;
}

TEST(CategorySearch, EveryStarterCategoryIsFoundByItsInitials) {
    const QStringList names = starter_names();
    ASSERT_EQ(QSet<QString>(names.begin(), names.end()).size(), qsizetype(kStarterInitials.size()));
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto initials = kStarterInitials.find(name);
        ASSERT_NE(initials, kStarterInitials.end()) << "no initials for this starter category";
        EXPECT_TRUE(category_matches(name, initials->second));
        EXPECT_TRUE(category_matches(name, initials->second.toUpper()));
        EXPECT_TRUE(find_categories(names, initials->second).contains(name));
        // A letter more than the name has syllables finds it no longer.
        EXPECT_FALSE(category_matches(name, initials->second + u'x'));
    }
}

TEST(CategorySearch, TypedTextFindsNames) {
    struct Case {
        const char* name;
        const char* typed;
        bool found;
    } cases[] = {
        {"餐饮", "cy", true},
        {"餐饮", "canyin", true},   // whole syllables
        {"餐饮", "cany", true},     // a whole one, then the start of the next
        {"餐饮", "can yin", true},  // blanks between syllables
        {"餐饮", "yin", true},      // from any character on, as 饮 finds it
        {"餐饮", "饮", true},
        {"餐饮", "", true},
        {"餐饮", "yc", false},  // out of order
        {"餐饮", "cn", false},  // n is no start of yin
        {"餐饮", "交", false},
        {"其他支出", "zc", true},
        {"其他支出", "qtc", false},     // the characters must follow each other
        {"银行手续费", "yhsxf", true},  // polyphones: 行 reads hang here
        {"出行", "cx", true},
        {"长途", "ct", true},
        {"音乐", "yy", true},
        {"还款", "hk", true},
        {"会计", "kj", true},
        {"旅游", "lvyou", true},   // ü typed as v
        {"旅游", "luyou", true},   // or as u
        {"KTV唱歌", "ktv", true},  // a user's own name: its letters as they are
        {"KTV唱歌", "ktvcg", true},
        {"KTV唱歌", "kcg", false},
        {"3C数码", "3csm", true},
        {"宠物 用品", "cwyp", true},  // blanks in a name are skipped
        {"Café", "caf", true},
        {"Café", "cafe", false},  // by its characters only: é is not e
        {"餐饮", "c*", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.typed);
        EXPECT_EQ(category_matches(QString::fromUtf8(c.name), QString::fromUtf8(c.typed)), c.found);
    }
}

TEST(CategorySearch, FoundNamesKeepTheirOrderOnce) {
    const QStringList names = {"娱乐", "医疗", "餐饮", "医疗", "早餐"};
    EXPECT_EQ(find_categories(names, "yl"), (QStringList{"娱乐", "医疗"}));
    EXPECT_EQ(find_categories(names, "餐"), (QStringList{"餐饮", "早餐"}));
    EXPECT_EQ(find_categories(names, ""), (QStringList{"娱乐", "医疗", "餐饮", "早餐"}));
    EXPECT_TRUE(find_categories(names, "qq").isEmpty());
}

TEST(CategorySearch, ReadingsOfACharacter) {
    EXPECT_EQ(pinyin_readings(U'餐'), QStringList{"can"});
    EXPECT_EQ(pinyin_readings(U'女'), (QStringList{"nu", "nv"}));
    EXPECT_TRUE(pinyin_readings(U'行').contains("hang"));
    EXPECT_TRUE(pinyin_readings(U'行').contains("xing"));
    EXPECT_TRUE(pinyin_readings(U'A').isEmpty());
    EXPECT_TRUE(pinyin_readings(U'，').isEmpty());
}

}  // namespace

/*
 * Follows a skin number from the settings file to the hook that applies it, and back to the file
 * when another is chosen. Tests that change a skin give each run its own TempHome and RecordStore
 * and collect the numbers the hook receives in a vector. Order matters: a hook set before
 * run_startup also receives the startup skin, one set after it only the later changes.
 */
#include "prefs/skins.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <functional>
#include <vector>

#include "book_fixture.h"
#include "ledger/ledger_actions.h"
#include "store/record_store.h"
#include "store/settings.h"
#include "store/startup.h"
#include "temp_home.h"

using namespace tw;

namespace {

TEST(Skins, ThirtyThreeNamedSkinsAndNothingOutside) {
    QSet<QString> names;
    for (int n = 1; n <= kSkinCount; ++n) {
        EXPECT_FALSE(skin_name(n).isEmpty());
        // Skin numbers start at 1 and rows at 0, so skin 33 is row 32.
        EXPECT_EQ(skin_row(n), n - 1);
        names.insert(skin_name(n));
    }
    EXPECT_EQ(names.size(), kSkinCount);
    EXPECT_EQ(skin_name(9), "黑色");
    EXPECT_EQ(skin_name(13), "中国风");
    EXPECT_EQ(skin_name(33), "xmp");
    for (int n : {0, -1, 34, 1000}) {
        EXPECT_TRUE(skin_name(n).isEmpty()) << n;
        EXPECT_EQ(skin_row(n), -1) << n;
    }
}

TEST(Skins, ChoosingStoresAndAppliesEachInTurn) {
    test::TempHome home;
    RecordStore store;
    run_startup(store);
    std::vector<int> applied;
    set_skin_hook([&](int n) { applied.push_back(n); });
    // Another program changed the file meanwhile: the choice starts from the file.
    test::must(write_text_file(run_path("quorvindel.ini"), "p5ps100sy10000yx10000xn10000n"));
    for (int n : {6, 7, 8}) EXPECT_TRUE(choose_skin(n));
    EXPECT_EQ(applied, (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(skin_number(), 8);
    // Only the number after p changes, from 5 to 8; the other fields keep what the other program
    // wrote.
    EXPECT_EQ(read_text_file(run_path("quorvindel.ini")), "p8ps100sy10000yx10000xn10000n");
}

// Both ways of changing the skin: it shows, and a choice the file cannot keep is told.
TEST(Skins, ASkinThatCannotBeStoredShowsAndIsTold) {
    const struct {
        const char* how;
        std::function<Result()> change;
        int skin;
    } cases[] = {
        {"skin window", [] { return choose_skin(7); }, 7},
        {"status-bar click", [] { return next_skin(); }, 14},
    };
    for (const auto& c : cases) {
        test::TempHome home;
        RecordStore store;
        run_startup(store);
        test::RecordingMessenger messages;
        std::vector<int> applied;
        set_skin_hook([&](int n) { applied.push_back(n); });
        // next_skin counts on from here, 13 to 14. Setting the number must not call the hook by
        // itself, since applied has to end up with a single entry.
        set_skin_number(13);
        // The file has to go first, because mkdir fails while a file has that name.
        ASSERT_TRUE(QFile::remove(run_path("quorvindel.ini")));
        ASSERT_TRUE(QDir(home.path()).mkdir("quorvindel.ini"));  // the file cannot be written
        EXPECT_FALSE(c.change()) << c.how;
        EXPECT_EQ(applied, std::vector<int>{c.skin}) << c.how;
        EXPECT_EQ(skin_number(), c.skin) << c.how;
        ASSERT_EQ(messages.shown.size(), 1u) << c.how;
        EXPECT_EQ(messages.shown[0].title, "错误") << c.how;
        EXPECT_TRUE(messages.shown[0].text.startsWith("皮肤设置未能保存到设置文件。")) << c.how;
        set_skin_hook({});
    }
}

TEST(Skins, OutOfRangeSettingStartsWithTheDefaultOrNoSkin) {
    struct Case {
        QString settings;
        int skin;
    } cases[] = {
        {"p0ps10000sy10000yx10000xn10000n", 13},
        {"s10000sy10000yx10000xn10000n", 13},
        {"p99ps10000sy10000yx10000xn10000n", 99},
    };
    for (const Case& c : cases) {
        test::TempHome home;
        test::must(write_text_file(run_path("quorvindel.ini"), c.settings));
        std::vector<int> applied;
        set_skin_hook([&](int n) { applied.push_back(n); });
        RecordStore store;
        run_startup(store);
        EXPECT_EQ(applied, std::vector<int>{c.skin}) << c.settings.toStdString();
        // The fallback to 13 stays in memory: a p0 or a missing p is not rewritten.
        EXPECT_EQ(read_text_file(run_path("quorvindel.ini")), c.settings) << "left unchanged";
        // 99 is kept as the skin number but has no row, so -1; 13 gives row 12.
        EXPECT_EQ(skin_row(skin_number()), c.skin <= kSkinCount ? c.skin - 1 : -1);
    }
}

}  // namespace

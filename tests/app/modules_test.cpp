#include "store/modules.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include "app/reminder_sound.h"
#include "workbook/workbook_file.h"

using namespace tw;

namespace {

bool mapped(const char* library) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

// The toolkit's sound effect wants an application object.
struct Program {
    int argc = 1;
    char name[16] = "modules_test";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
};

}  // namespace

// Qt Multimedia is mapped only once a reminder first rings, and the player that comes then is
// the toolkit's sound effect, set to the file.
TEST(Modules, TheReminderPlayerLoadsMultimediaOnFirstUse) {
    Program program;
    ASSERT_FALSE(mapped("libQt6Multimedia"));

    QObject owner;
    QObject* player = reminder_player(QStringLiteral("/tmp/ring.wav"), &owner);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(mapped("libQt6Multimedia"));
    EXPECT_STREQ(player->metaObject()->className(), "QSoundEffect");
    EXPECT_EQ(player->parent(), &owner);
    EXPECT_EQ(player->property("source").toUrl().toLocalFile(), "/tmp/ring.wav");
    EXPECT_GE(player->metaObject()->indexOfSlot("play()"), 0);

    // The toolkit loads the sample on a thread of its own: the test waits until it has tried
    // (the file is missing), or the application object would go from under that thread.
    constexpr int kReady = 2;  // QSoundEffect::Ready; Error comes after it
    QEventLoop loop;
    QObject::connect(player, SIGNAL(statusChanged()), &loop, SLOT(quit()));
    while (player->property("status").toInt() < kReady) loop.exec();
    EXPECT_GE(player->property("status").toInt(), kReady);
}

// liborcus, FreeXL and libxlsxwriter come with the first workbook written or read, and the
// rows go through the module both ways as they are.
TEST(Modules, WorkbookLibrariesLoadOnFirstUse) {
    ASSERT_FALSE(mapped("liborcus"));
    ASSERT_FALSE(mapped("libxlsxwriter"));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rows.xlsx"));
    const SheetRows rows = {{"日期", "金额", "备注"}, {"2027-01-04", "12.5", "午饭，两人"}};
    ASSERT_TRUE(write_workbook(file, rows));
    EXPECT_TRUE(mapped("libxlsxwriter"));

    SheetRows back;
    const Result read = read_workbook(file, back);
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_TRUE(mapped("liborcus"));
    EXPECT_EQ(back, rows);
}

TEST(Modules, AMissingModuleOrFunctionIsNullWithTheReason) {
    const struct {
        const char* module;
        const char* function;
        const char* reason;  // what the problem names
    } cases[] = {
        {"nosuch", "tallowick_sound_effect", "libtallowick-nosuch.so"},
        {"sound", "no_such_function", "no_such_function"},
    };
    for (const auto& c : cases) {
        QString problem;
        EXPECT_EQ(module_function(QString::fromLatin1(c.module), c.function, &problem), nullptr)
            << c.module;
        EXPECT_TRUE(problem.contains(QLatin1String(c.reason))) << problem.toStdString();
    }
}

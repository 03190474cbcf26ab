// Damaged settings files: the program starts on the defaults for what it cannot read, says so,
// and never reads more than a settings file can hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <cstdio>
#include <random>
#include <vector>

#include "app/window_place.h"
#include "books/remembered_passwords.h"
#include "captured_stderr.h"
#include "ledger/ledger_list.h"
#include "printing/print_layout.h"
#include "store/settings.h"
#include "store/startup.h"
#include "store/text.h"
#include "temp_home.h"

using namespace tw;

namespace {

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

constexpr qint64 kHugeSize = 50ll << 20;

// Writes `bytes`, then grows the file to `size` (a sparse tail of zero bytes).
void write_file(const QString& path, const QByteArray& bytes, qint64 size = 0) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    if (size > bytes.size()) {
        ASSERT_TRUE(f.resize(size));
    }
}

struct Damage {
    const char* what;
    QByteArray bytes;
    qint64 size = 0;          // grown to this size when larger than the bytes
    bool good_start = false;  // the good text, then the damage
};

// The ways a settings file arrives damaged; `good` is a text the reader would accept.
std::vector<Damage> damages(const QString& good) {
    std::mt19937 gen(7411);
    QByteArray random(4096, '\0');
    for (char& b : random) b = char(gen() & 0xFF);
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(good.utf16()), good.size() * 2);
    return {
        {"random bytes", random},
        {"UTF-16", utf16},
        {"invalid GBK", to_gbk(good) + QByteArray("\x81\x20\xFF\x80", 4), 0, true},
        {"50 MB", to_gbk(good), kHugeSize},
    };
}

class SettingsFilesTest : public ::testing::Test {
  protected:
    test::TempHome home;
    test::RecordingMessenger messages;
    RecordStore store;
};

TEST_F(SettingsFilesTest, StartUpReplacesAnUnreadableSettingsFileWithTheDefaultsAndSaysSo) {
    struct File {
        const char* name;
        QString defaults;
        QString (*in_memory)();
    };
    const File files[] = {
        {"quorvindel.ini", kDefaultSettingsText, settings_text},
        {"zorq.ini", kDefaultFlagsText, flags_text},
    };
    for (const File& file : files) {
        for (const Damage& d : damages(file.defaults)) {
            SCOPED_TRACE(std::string(file.name) + ": " + d.what);
            test::TempHome fresh;
            const QString path = fresh.file(file.name);
            write_file(path, d.bytes, d.size);
            set_skin_number(0);
            test::CapturedStderr err;
            RecordStore s;
            const StartupResult r = run_startup(s);
            const QString said = err.text();
            EXPECT_TRUE(r.store_open);
            EXPECT_EQ(file.in_memory(), file.defaults);
            EXPECT_EQ(bytes_of(path), to_gbk(file.defaults));
            EXPECT_EQ(skin_number(), 13);
            EXPECT_TRUE(said.contains(path)) << said.toStdString();
            EXPECT_TRUE(messages.shown.empty()) << messages.last().toStdString();
        }
    }
}

TEST_F(SettingsFilesTest, MissingKeysStartOnTheDefaultAndAreAddedWhenSaved) {
    struct Case {
        const char* text;
        int skin;
        const char* saved;  // quorvindel.ini after the skin 7 is chosen
    };
    const Case cases[] = {
        {"n5n", 13, "n5np7p"},      {"s100sn5n", 13, "s100sn5np7p"},
        {"p013pn5n", 13, "p7pn5n"},  // leading zero: read as 13, written in place
        {"n5np", 13, "n5np7p"},      // a lone key at the end
        {"p2pn5n", 2, "p7pn5n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test::TempHome fresh;
        ASSERT_TRUE(write_text_file(fresh.file("quorvindel.ini"), c.text));
        RecordStore s;
        ASSERT_TRUE(run_startup(s).store_open);
        EXPECT_EQ(skin_number(), c.skin);
        ASSERT_TRUE(set_setting(u'p', 7));
        EXPECT_EQ(get_setting(u'p'), 7);
        EXPECT_EQ(bytes_of(fresh.file("quorvindel.ini")), c.saved);
    }
    // A lone key followed by another's field: no place to write without spoiling it.
    set_settings_text("pn5n");
    EXPECT_FALSE(set_setting(u'p', 7));
    EXPECT_EQ(settings_text(), "pn5n");

    // A write that fails (here the file's place is taken by a folder) changes memory neither.
    test::TempHome fresh;
    set_settings_text("p2pn5n");
    ASSERT_TRUE(QDir().mkpath(fresh.file("quorvindel.ini")));
    EXPECT_FALSE(set_setting(u'p', 7));
    EXPECT_EQ(get_setting(u'p'), 2);
}

TEST_F(SettingsFilesTest, FilesReadWhenAWindowOpensGiveTheirDefaults) {
    const QString book = QStringLiteral("家");
    const QString digest = password_digest("pw");
    for (const Damage& d : damages(QStringLiteral("800|||600"))) {
        SCOPED_TRACE(d.what);
        write_file(run_path("size.ini"), d.bytes, d.size);
        write_file(run_path("position.ini"), d.bytes, d.size);
        EXPECT_FALSE(read_window_size());
        EXPECT_FALSE(read_window_position());
    }
    for (const Damage& d : damages(remembered_entry(book, digest))) {
        SCOPED_TRACE(d.what);
        write_file(remembered_file_path(), d.bytes, d.size);
        const QString text = read_remembered_file();
        EXPECT_LE(text.size(), kMaxTextFileSize);
        if (d.size > 0) {
            EXPECT_TRUE(text.isEmpty());
        }
        // Entries are read up to the damage.
        EXPECT_EQ(remembered_digest(text, book) == digest, d.good_start);
    }
    for (const Damage& d : damages(QStringLiteral("{\"账本\": {\"title\": \"t\"}}"))) {
        SCOPED_TRACE(d.what);
        write_file(print_layout_path(), d.bytes, d.size);
        PrintLayout layout;
        EXPECT_EQ(read_print_layout(QStringLiteral("账本"), layout), LayoutRead::Unreadable);
        EXPECT_EQ(layout, PrintLayout{});
    }
}

TEST_F(SettingsFilesTest, AHugeFileIsNotReadAndItsNameIsSaid) {
    const QString path = run_path("color.ini");
    write_file(path, "aa255aa", kHugeSize);
    test::CapturedStderr err;
    EXPECT_EQ(read_text_file(path), QString());
    EXPECT_TRUE(err.text().contains(path));
    QString text = "left over";
    const Result r = read_text_file(path, text);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().contains(path)) << r.error().toStdString();
    EXPECT_EQ(text, QString());
    // A missing file says so too, where the one-argument read gives "".
    const Result missing = read_text_file(run_path("nosuch.ini"), text);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().contains("nosuch.ini")) << missing.error().toStdString();
    // A file of the limit's size is still read.
    write_file(path, "aa255aa", kMaxTextFileSize);
    EXPECT_EQ(read_ledger_colours().expense.text, 255u);
}

TEST(ColourFileNumbers, NumbersNoColourCanHoldReadAsZero) {
    // Casting these to a whole number was undefined.
    const LedgerColours c = parse_ledger_colours("aa1e300aabb5bbcc-1e19ccdd7dd");
    EXPECT_EQ(c.expense, (CellColours{0, 5}));
    EXPECT_EQ(c.income, (CellColours{0, 7}));
}

TEST(RememberedFile, ABookNameEndingInTheSeparatorsFirstCharacterKeepsItsEntry) {
    struct Case {
        QString book;
        QString other;
    };
    const Case cases[] = {{"家|", "家"}, {"a||", "a|"}, {"|", "x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.book.toStdString());
        const QString text = remembered_entry(c.book, "d1") + remembered_entry(c.other, "d2");
        EXPECT_EQ(remembered_digest(text, c.book), QString("d1"));
        EXPECT_EQ(remembered_digest(text, c.other), QString("d2"));
        EXPECT_EQ(forget_remembered_book(text, c.book), remembered_entry(c.other, "d2"));
    }
}

}  // namespace

TEST(RememberedFile, ALastEntryWithoutItsEndIsReadAndForgotten) {
    // A file cut short: the entry is read, so clearing the remember box must drop it.
    const QString text = remembered_entry("a", "d2") + "家|||d1";
    EXPECT_EQ(remembered_digest(text, "家"), QString("d1"));
    const QString without = forget_remembered_book(text, "家");
    EXPECT_EQ(without, remembered_entry("a", "d2"));
    EXPECT_FALSE(remembered_digest(without, "家").has_value());
    EXPECT_EQ(forget_remembered_book("家|||d1", "家"), QString());
}

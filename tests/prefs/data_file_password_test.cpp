// The data file's own password: setting, changing and removing it re-keys the file with every
// row kept, an I/O fault half-way leaves the file as it was, the start asks for it, and backups
// and restores follow the key in effect.
#include "prefs/data_file_password.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSettings>

#include "book_fixture.h"
#include "captured_stderr.h"
#include "fault_vfs.h"
#include "prefs/backup.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/settings.h"

using namespace tw;

namespace {

// Opens the data file afresh (no shared handle) with `key`.
bool opens_with(const QString& key, const QString& file = data_file_path()) {
    // A handle still open elsewhere could hide a wrong key, so handles are released before the
    // attempt. They are released again afterwards, so that this probe's own handle serves no later
    // connect.
    RecordStore::release_all();
    RecordStore s;
    const bool ok = s.connect(file, key).ok();
    s.close();
    RecordStore::release_all();
    return ok;
}

// Each test starts from a filled ledger that is closed and still under the configured key.
// `configured` and `before` hold that key and its rows for later comparison.
class FilePasswordTest : public ::testing::Test, protected test::BookFixture {
  protected:
    // gtest runs this once before the first fixture object is built, so the fault layer is in
    // place before any test of the suite opens its data file.
    static void SetUpTestSuite() { test::install_fault_vfs(false); }

    FilePasswordTest() : BookFixture("小明") {
        add_book("小红", "d41d8cd98f00b204");
        // Gives 10 income entries (i = 0, 3, ... 27) and 20 expenses, with amounts from 12.5 to
        // 41.5, each with a note of its own, so a lost or swapped row shows in the dump.
        for (int i = 0; i < 30; ++i)
            add_entry(i % 3 ? "支出" : "收入", 12.5 + i, "餐饮", QStringLiteral("第%1笔").arg(i));
        add_account("招行卡", 10.25);
        // The fixture's own connection must be closed before a test re-keys the file. dump() and
        // the checks open connections of their own.
        store.close();
        configured = configured_database_password();
        before = dump();
    }
    // An ASSERT that fails between arming and disarming leaves the test at once. Disarming here
    // keeps such faults from reaching the next test.
    ~FilePasswordTest() override { test::disarm_faults(); }

    // Every row of the tables the fixture fills, read with the key in effect.
    QString dump() {
        // Connects without naming a key, so it also proves that the key in effect fits the file.
        // Failures come back as text, which cannot equal a dump of real rows.
        RecordStore s;
        if (!s.connect()) return QStringLiteral("<does not open>");
        QString out;
        // Sorting by id makes the text independent of where the re-keyed file stores its rows.
        for (const char* table : {"cc_quorvindel", "aa_quorvindel", "xyk_quorvindel"}) {
            Query q(s, QStringLiteral("select * from %1 order by id").arg(table));
            while (q.next()) {
                for (int c = 0; c < q.column_count(); ++c) out += q.text(c) + u'|';
                out += u'\n';
            }
            // The loop ends when next() gives no further row. The status then tells a read error
            // from a finished table.
            if (!q.status()) return q.status().error();
        }
        return out;
    }

    // Takes the same load-then-save path as the window: the form is first loaded from the present
    // state, then given the three typed values. The result converts to true on success.
    Result change(const QString& current, const QString& password, const QString& confirmation) {
        FilePasswordForm form;
        load_file_password(form);
        form.current = current;
        form.password = password;
        form.confirmation = confirmation;
        return save_file_password(form);
    }

    // Looks beside the data file, hidden files included, for the part files of re-keying and
    // restoring. An empty list means that both cleaned up.
    QStringList leftovers() const {
        return QDir(QFileInfo(data_file_path()).absolutePath())
            .entryList({"*.rekey*", "*.restoring*"}, QDir::Files | QDir::Hidden);
    }

    // An unreadable or missing file gives an empty array, which differs from the bytes of any real
    // ledger.
    QByteArray data_bytes() const {
        QFile f(data_file_path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The key the file has while no password is set, and the one it returns to when a password is
    // removed.
    QString configured;
    QString before;
};

// The steps form a chain: each gives as current password the one the step before has set, so their
// order matters and a failed change ends the test.
TEST_F(FilePasswordTest, SetChangeAndRemoveReKeyTheFileKeepingEveryRow) {
    struct Step {
        const char* what;
        QString current, password, done_text;
    } steps[] = {
        {"set", "", "春天 spring 1", kFilePasswordSetText},
        {"change", "春天 spring 1", "another-秋", kFilePasswordSetText},
        {"remove", "another-秋", "", kFilePasswordRemovedText},
    };
    QString old_key = configured;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        messages.shown.clear();
        messages.asked.clear();
        ASSERT_TRUE(change(s.current, s.password, s.password)) << qPrintable(messages.last());
        ASSERT_EQ(messages.asked.size(), 1u) << "asked before the file changes";
        EXPECT_EQ(messages.asked[0].text,
                  s.password.isEmpty() ? kFilePasswordRemoveQuestion : kFilePasswordSetQuestion);
        EXPECT_EQ(messages.texts(), QStringList{s.done_text});
        // Removal does not leave the file without a key: it goes back to the configured one. In
        // the "remove" step new_key is therefore `configured`, and "another-秋" must no longer open
        // the file.
        const QString new_key = s.password.isEmpty() ? configured : s.password;
        EXPECT_EQ(database_password(), new_key);
        EXPECT_EQ(has_file_password(), !s.password.isEmpty());
        // Both directions are needed. The new key opening the file shows that it is usable, the
        // old one failing shows that the content was really re-keyed.
        EXPECT_FALSE(opens_with(old_key)) << "the old key still opens the file";
        EXPECT_TRUE(opens_with(new_key));
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(leftovers(), QStringList());
        EXPECT_EQ(Messenger::shown_in_transaction(), 0);
        old_key = new_key;
    }
}

TEST_F(FilePasswordTest, ThePasswordIsWrittenToNoFile) {
    const QString secret = QStringLiteral("never-on-disk-4711");
    ASSERT_TRUE(change("", secret, secret));
    // The copy is made inside the home folder so that the scan below reads it along with the data
    // file and the settings.
    ASSERT_TRUE(backup_data_file(home.file("copy.mdb")));
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains(secret.toUtf8())) << qPrintable(f.fileName());
    }
}

TEST_F(FilePasswordTest, RefusalsAndACancelledQuestionLeaveTheFileAsItWas) {
    ASSERT_TRUE(change("", "first", "first"));
    const QByteArray bytes = data_bytes();
    // The first two cases differ from the right value only in letter case ("First" for "first",
    // "neW" for "new"), so the comparisons must be exact. The third passes both checks and is
    // stopped only by the answer no to the question.
    struct Case {
        const char* what;
        QString current, password, confirmation;
        bool answer;
        QString told;  // "" when nothing is shown
    } cases[] = {
        {"wrong current", "First", "x", "x", true, kFilePasswordWrongCurrentText},
        {"mismatch", "first", "new", "neW", true, kFilePasswordMismatchText},
        {"cancelled", "first", "new", "new", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.shown.clear();
        messages.answer = c.answer;
        EXPECT_FALSE(change(c.current, c.password, c.confirmation));
        // A cancelled question is followed by no message, while each refusal shows exactly its own
        // text.
        EXPECT_EQ(messages.texts(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
        EXPECT_EQ(data_bytes(), bytes);
        EXPECT_EQ(database_password(), "first");
    }
    // With no password set, empty boxes are not a removal.
    messages.answer = true;
    // Removes "first", so that the next call meets a file with no password set, where an empty
    // current password is right and only the empty new one can be refused.
    ASSERT_TRUE(change("first", "", ""));
    messages.shown.clear();
    messages.asked.clear();
    EXPECT_FALSE(change("", "", ""));
    EXPECT_EQ(messages.texts(), QStringList{kFilePasswordEmptyText});
    // The refusal comes before the question, so the user is not asked to confirm something that
    // cannot be done.
    EXPECT_TRUE(messages.asked.empty());
}

// Each write, sync or journal deletion the re-keying reaches fails in turn: the user is told,
// the file opens with the old key with every row, no part file stays; then it works.
TEST_F(FilePasswordTest, AnIoFaultAtEachStepOfTheReKeyingChangesNothing) {
    for (const auto mode : {test::FaultMode::FailOnce, test::FaultMode::FailFrom}) {
        // Read anew for each mode, because the first mode ends with two successful re-keyings,
        // after which the file need not have the same bytes although its rows are the same.
        const QByteArray bytes = data_bytes();
        std::int64_t at = 1;
        // The number of calls is not known beforehand, so there is no upper bound. If the
        // re-keying made 20 calls, positions 1 to 20 would each fail and position 21 would inject
        // nothing, which ends the loop with a run that has to succeed.
        for (;; ++at) {
            SCOPED_TRACE("fault at call " + std::to_string(at));
            messages.shown.clear();
            test::arm_faults(mode, at, mode == test::FaultMode::FailFrom);
            const bool succeeded = change("", "rekeyed", "rekeyed").ok();
            // Read before disarming, so the count does not depend on what disarming does to it.
            const std::int64_t injected = test::faults_injected();
            test::disarm_faults();
            if (injected == 0) {
                ASSERT_TRUE(succeeded) << qPrintable(messages.texts().join('/'));
                break;
            }
            // Once a fault was injected the change must report failure. A success here would mean
            // that an I/O error was swallowed.
            ASSERT_FALSE(succeeded);
            ASSERT_EQ(messages.shown.size(), 1u) << qPrintable(messages.texts().join('/'));
            EXPECT_EQ(messages.shown[0].title, kErrorTitle);
            EXPECT_TRUE(messages.shown[0].text.startsWith(kFilePasswordFailedText));
            EXPECT_EQ(database_password(), configured);
            // Byte for byte the file it was: it opens with the old key, every row there.
            EXPECT_EQ(data_bytes(), bytes);
            EXPECT_EQ(leftovers(), QStringList());
            // EXPECT lets the test run on, so it leaves at the first bad position instead of
            // repeating the same failure for each later one.
            if (HasFailure()) return;
        }
        // `at` stops one past the last failing call, so 4 means that calls 1, 2 and 3 failed. If
        // the faults never reached the re-keying, the loop would end at 1 and prove nothing.
        EXPECT_GT(at, 3) << "the re-keying wrote nothing";
        EXPECT_TRUE(opens_with("rekeyed"));
        EXPECT_EQ(dump(), before);
        ASSERT_TRUE(change("rekeyed", "", ""));  // back for the next mode
        ASSERT_TRUE(opens_with(configured));
        EXPECT_EQ(dump(), before);
    }
    // One failed pass checked in full: the old key opens the file, the new does not.
    test::arm_faults(test::FaultMode::FailOnce, 2);
    ASSERT_FALSE(change("", "rekeyed", "rekeyed"));
    test::disarm_faults();
    // The loop compared bytes only. Here the keys themselves are tried on the file after a failed
    // change.
    EXPECT_TRUE(opens_with(configured));
    EXPECT_FALSE(opens_with("rekeyed"));
    EXPECT_EQ(dump(), before);
}

TEST_F(FilePasswordTest, TheStartAsksForThePasswordThreeTimesAtMost) {
    ASSERT_TRUE(change("", "right", "right"));
    // arg() fills the lowest-numbered placeholder first, so the count goes in before the path.
    const QString refused = kUnlockRefusedText.arg(3).arg(
        QDir::toNativeSeparators(QFileInfo(data_file_path()).absoluteFilePath()));
    // `typed` is the queue of answers to the prompts. An empty string in it is a wrong attempt
    // that uses up a try, while an empty list stands for cancelling the first prompt. "Right" is
    // wrong by its capital letter.
    struct Case {
        const char* what;
        QStringList typed;
        UnlockOutcome outcome;
        int asked;
        QStringList told;
    } cases[] = {
        {"right at once", {"right"}, UnlockOutcome::Opened, 1, {}},
        {"right at the third", {"wrong", "", "right"}, UnlockOutcome::Opened, 3, {}},
        {"three wrong", {"a", "b", "Right"}, UnlockOutcome::Exit, 3, {refused}},
        {"cancelled", {}, UnlockOutcome::Exit, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordStore::release_all();
        // The change above has left "right" in effect for this process. Without clearing it the
        // start would have the key already and there would be nothing to ask.
        set_file_password({});  // a new run knows no file password
        messages.shown.clear();
        messages.password_asked.clear();
        messages.passwords = c.typed;
        EXPECT_EQ(unlock_data_file(), c.outcome);
        ASSERT_EQ(int(messages.password_asked.size()), c.asked);
        EXPECT_EQ(messages.password_asked[0].title, unlock_title());
        EXPECT_TRUE(
            messages.password_asked[0].title.contains(QFileInfo(data_file_path()).fileName()));
        EXPECT_EQ(messages.password_asked[0].text, unlock_prompt(3, false));
        if (c.asked > 1) {
            // The first prompt speaks of 3 tries and no refusal, the second of 2 tries after a
            // refused one.
            EXPECT_EQ(messages.password_asked[1].text, unlock_prompt(2, true));
        }
        EXPECT_EQ(messages.texts(), c.told);
        if (c.outcome == UnlockOutcome::Opened) {
            EXPECT_EQ(database_password(), "right");
            RecordStore s;
            EXPECT_TRUE(s.connect());
        } else {
            // Neither wrong nor cancelled attempts are kept: the key in effect is still the
            // configured one.
            EXPECT_EQ(database_password(), configured);
        }
    }
}

TEST_F(FilePasswordTest, TheStartAsksNothingWhenTheConfiguredKeyOpensOrThereIsNoFile) {
    // An answer lies ready, so a needless prompt would be answered and recorded in password_asked.
    messages.passwords = {"unused"};
    EXPECT_EQ(unlock_data_file(), UnlockOutcome::Opened);
    // The handle must be let go before the file is removed: Windows refuses to delete a file that
    // is open, and elsewhere the handle would keep the deleted file alive.
    RecordStore::release_all();
    ASSERT_TRUE(QFile::remove(data_file_path()));
    EXPECT_EQ(unlock_data_file(), UnlockOutcome::Opened);
    EXPECT_TRUE(messages.password_asked.empty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(FilePasswordTest, ADamagedDataFileEndsTheStartWithThatSaid) {
    const QString damaged = kUnlockDamagedText.arg(
        QDir::toNativeSeparators(QFileInfo(data_file_path()).absoluteFilePath()));
    // Three kinds of damage: a text of 21 bytes, a genuine SQLite header followed by junk (15 + 1
    // + 4080 = 4096 bytes), and 5000 bytes, which is no multiple of a SQLite page size.
    const QByteArray garbage[] = {
        QByteArray("这不是数据文件"),
        QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(4080, 'x'),
        QByteArray(5000, 'z'),
    };
    for (const QByteArray& bytes : garbage) {
        RecordStore::release_all();
        QFile f(data_file_path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        messages.shown.clear();
        // Three wrong passwords are at hand, yet the message must be the one about damage and not
        // the one about refused passwords.
        messages.passwords = {"x", "y", "z"};
        EXPECT_EQ(unlock_data_file(), UnlockOutcome::Exit);
        EXPECT_EQ(messages.texts(), QStringList{damaged});
        // The check above compares with the constant only. This one makes sure that the constant
        // itself says the file is damaged.
        EXPECT_TRUE(messages.texts().value(0).contains("损坏"));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, kErrorTitle);
    }
}

TEST_F(FilePasswordTest, BackupsCarryThePasswordAndARestoreReKeysAnOlderCopy) {
    ASSERT_TRUE(change("", "one", "one"));
    const QString copy = home.file("copy-one.mdb");
    ASSERT_TRUE(backup_data_file(copy));
    EXPECT_TRUE(opens_with("one", copy));
    EXPECT_FALSE(opens_with(configured, copy));

    // From here the data file has the key "two" while the copy still has "one".
    ASSERT_TRUE(change("one", "two", "two"));
    {
        RecordStore s;
        ASSERT_TRUE(s.connect());
        // Makes the data differ from the copy, so that a restore that did nothing would be
        // noticed.
        ASSERT_TRUE(s.execute("delete from aa_quorvindel"));
    }
    const QByteArray emptied = data_bytes();

    // A wrong password for the copy, then none typed: told each time, nothing changed.
    for (const QStringList& typed : {QStringList{"two"}, QStringList{}}) {
        // "two" fits the data file but not the copy, which keeps the password it was made with.
        // Unlike the start, the restore asks only once and then gives up.
        messages.shown.clear();
        messages.password_asked.clear();
        messages.passwords = typed;
        EXPECT_FALSE(restore_data(copy));
        ASSERT_EQ(messages.password_asked.size(), 1u);
        EXPECT_EQ(messages.password_asked[0].text, kBackupPasswordQuestion);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(messages.shown[0].text.startsWith(kRestoreRefusedText));
        EXPECT_EQ(data_bytes(), emptied);
        EXPECT_EQ(leftovers(), QStringList());
    }

    messages.shown.clear();
    messages.asked.clear();
    messages.passwords = {"one"};
    ASSERT_TRUE(restore_data(copy)) << qPrintable(messages.texts().join('/'));
    EXPECT_EQ(messages.asked.size(), 1u) << "the restore question follows the password";
    EXPECT_EQ(messages.last(), kRestoreDoneText);
    // The restored file takes over the key in effect, not the copy's: "two" opens it and "one" no
    // longer does, while the rows are those from before the delete.
    EXPECT_EQ(database_password(), "two");
    EXPECT_TRUE(opens_with("two"));
    EXPECT_FALSE(opens_with("one"));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(leftovers(), QStringList());
}

TEST(ConfiguredKeyTest, AnEmptyConfiguredKeyIsTheBuiltInOneAndIsNamedOnce) {
    test::TempHome home;
    // Read while the new home has no setting, so this is the built-in key the later calls must
    // fall back to.
    const QString built_in = configured_database_password();
    ASSERT_FALSE(built_in.isEmpty());
    {
        // The block ends the life of the QSettings object, which writes the file on destruction,
        // before the password is read again.
        QSettings conf(run_path("tallowick.conf"), QSettings::IniFormat);
        conf.setValue("database/password", "");
    }
    test::CapturedStderr err;
    // Each source is read twice: the empty setting first, then the empty environment variable.
    // Each must be named on stderr exactly once, however often the key is asked for.
    EXPECT_EQ(database_password(), built_in);
    EXPECT_EQ(database_password(), built_in);
    qputenv("TALLOWICK_DB_PASSWORD", "");
    EXPECT_EQ(database_password(), built_in);
    EXPECT_EQ(database_password(), built_in);
    // The environment belongs to the whole process, so the variable is taken away again for the
    // tests that follow.
    qunsetenv("TALLOWICK_DB_PASSWORD");
    const QString said = err.text();
    EXPECT_EQ(said.count("database/password"), 1) << qPrintable(said);
    EXPECT_EQ(said.count("TALLOWICK_DB_PASSWORD"), 1) << qPrintable(said);

    // The file made under that setting is keyed, not plain.
    RecordStore s;
    ASSERT_TRUE(s.create(home.file("new.mdb"), database_password()));
    ASSERT_TRUE(s.execute("create table t(x)"));
    s.close();
    RecordStore::release_all();
    QFile f(home.file("new.mdb"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A plain SQLite file begins with this text, so its absence shows that the content is
    // encrypted.
    EXPECT_FALSE(f.read(16).startsWith("SQLite format 3"));
}

}  // namespace

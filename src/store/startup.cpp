#include "store/startup.h"

#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "store/messenger.h"
#include "store/schema.h"
#include "store/server_books.h"
#include "store/settings.h"
#include "store/store_choice.h"
#include "store/tables.h"

namespace tw {
namespace {

bool exists(const QString& name) { return QFileInfo::exists(run_path(name)); }

// The program writes these files with key letters and digits only; anything else (another
// encoding, stray bytes) is not a text it can trust.
bool letters_and_digits(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0x7f || !c.isLetterOrNumber()) return false;
    return true;
}

// Said on standard error, not in a message: the defaults are sound, nothing of the books is
// at stake, and the rewritten file is not reported again.
void say_replaced(const QString& path) {
    std::fprintf(stderr, "tallowick: %s 无法读取，已换成默认设置。\n",
                 QFile::encodeName(path).constData());
}

void load_settings_file() {
    const QString path = run_path("quorvindel.ini");
    // An unwritable run directory still runs on the defaults, set below.
    if (!QFileInfo::exists(path)) (void)write_text_file(path, kDefaultSettingsText);
    reload_settings();
    if (!settings_text().contains('n') || !letters_and_digits(settings_text())) {
        say_replaced(path);
        (void)write_text_file(path, kDefaultSettingsText);  // checked by reading it back
        reload_settings();
        // An unwritable run directory still runs on the defaults.
        if (!settings_text().contains('n')) set_settings_text(kDefaultSettingsText);
    }
}

void load_flags_file() {
    const QString path = run_path("zorq.ini");
    const bool there = QFileInfo::exists(path);
    set_flags_text(read_text_file(path));
    if (!flags_text().contains('b') || !letters_and_digits(flags_text())) {
        if (there) say_replaced(path);
        (void)write_text_file(path, kDefaultFlagsText);  // checked by reading it back
        set_flags_text(read_text_file(path));
        if (!flags_text().contains('b')) set_flags_text(kDefaultFlagsText);
    }
}

QStringList read_books(RecordStore& store) {
    QStringList books;
    // An older file without the book table lists none.
    (void)read_book_names(store, books);
    return books;
}

QString system_reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Shown once and written to standard error, so a start without a window still tells why.
void report(StartupResult& result, const QString& text, MessageIcon icon) {
    if (!result.problem.isEmpty()) return;
    result.problem = text;
    std::fprintf(stderr, "tallowick: %s\n", text.toLocal8Bit().constData());
    messenger().show(text, {}, icon);
}

// Why a new data file cannot be made in `folder`: the system's words when it has some.
QString creation_reason(const QString& folder, const Result& failure) {
    std::error_code ec;
    std::filesystem::create_directories(folder.toStdString(), ec);
    if (ec) return QString::fromLocal8Bit(ec.message());
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return system_reason(errno);
    return failure.error();
}

QString creation_failed_text(const QString& folder, const QString& reason) {
    return QStringLiteral("数据库创建失败！\n文件夹：%1\n原因：%2").arg(folder, reason);
}

// What is wrong with a data file that does not open: checked on a read-only handle of its
// own, so the file is never written.
QString open_problem(const QString& path, const QString& password, const Result& failure) {
    const QByteArray native = QFile::encodeName(path);
    if (::access(native.constData(), R_OK | W_OK) != 0)
        return QStringLiteral("程序不能读写这个文件：") + system_reason(errno);
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16))
        return QStringLiteral("这是一个没有加密的 SQLite 数据库，不是本程序的数据文件。");

    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray key = password.toUtf8();
        // A key that does not take shows in the read below.
        if (!key.isEmpty()) (void)apply_key(db, key);
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    }
    const QString words = db ? QString::fromUtf8(sqlite3_errmsg(db)) : failure.error();
    sqlite3_close(db);
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
            return QStringLiteral(
                       "它不是本程序的数据文件，或者是用另一个数据库密码加密的（密码取自环境变量 "
                       "TALLOWICK_DB_PASSWORD 或 tallowick.conf 的 database/password）。（%1）")
                .arg(words);
        case SQLITE_CORRUPT:
            return QStringLiteral("文件已损坏或不完整，可能被截断了（大小 %1 字节）。（%2）")
                .arg(QFileInfo(path).size())
                .arg(words);
        case SQLITE_OK:
            return failure.error();
        default:
            return words;
    }
}

QString open_failed_text(const QString& path, const QString& problem) {
    return QStringLiteral("数据库打开失败！\n文件：%1\n问题：%2\n这个文件没有被改动。")
        .arg(path, problem);
}

QString upgrade_failed_text(const Result& failure) {
    if (uses_server())
        return QStringLiteral("数据库升级失败！\n%1\n原因：%2")
            .arg(server_name(server_url()), failure.error());
    return QStringLiteral("数据库升级失败！\n文件：%1\n原因：%2")
        .arg(data_file_path(), failure.error());
}

// Runs one step; the first failure is reported, later steps still run.
bool run_step(StartupResult& result, const Result& step) {
    if (!step) report(result, upgrade_failed_text(step), MessageIcon::Warning);
    return step.ok();
}

// The steps of a stage that a marker file ends; the marker is written once they all succeed.
Result run_marked_stage(SchemaStage stage, const QString& marker, const QString& text) {
    if (Result r = run_registered_schema_steps(stage); !r) return r;
    return write_text_file(run_path(marker), text);
}

Result run_version_steps() {
    return run_marked_stage(SchemaStage::UntilVersionFile, QStringLiteral("var.ini"),
                            QStringLiteral("3.1"));
}
Result run_first_welcome_steps() {
    return run_marked_stage(SchemaStage::UntilFirstWelcome, QStringLiteral("yqm.txt"),
                            welcome_text_a());
}
Result run_second_welcome_steps() {
    return run_marked_stage(SchemaStage::UntilSecondWelcome, QStringLiteral("yqm.txt"),
                            welcome_text_b());
}

// A zero-byte data file holds nothing: it is removed and made again.
Result drop_empty_data_file() {
    const QFileInfo info(data_file_path());
    if (!info.isFile() || info.size() != 0) return {};
    QFile file(data_file_path());
    if (!file.remove()) return Result::failure(file.errorString());
    // Nothing is lost, but a copy that stopped before its first byte shows up here.
    std::fprintf(stderr, "tallowick: 数据文件 %s 是空的（0 字节），已新建。\n",
                 QFile::encodeName(data_file_path()).constData());
    return {};
}

void existing_file(RecordStore& store, StartupResult& result) {
    // Every step needs the file open; one that does not open is left as it is, and no
    // marker is written, so the steps run once the right file or password is back.
    if (Result r = store.connect(); !r) {
        report(result,
               open_failed_text(data_file_path(),
                                open_problem(data_file_path(), database_password(), r)),
               MessageIcon::Warning);
        return;
    }
    result.store_open = true;
    // A file whose first step stopped half way gets its first tables too.
    run_step(result, step_new_file());
    if (!exists("var.ini")) run_step(result, run_version_steps());
    bool pending_done = exists("yqm.txt");
    if (pending_done) {
        if (!read_text_file(run_path("yqm.txt")).contains(download_address()))
            (void)write_text_file(run_path("yqm.txt"), welcome_text_a());  // tried each start
    } else {
        pending_done = run_step(result, run_first_welcome_steps());
    }
    run_step(result, run_registered_schema_steps(SchemaStage::ExistingFile));
    result.books = read_books(store);
    run_step(result, step_value_migration());
    if (pending_done && !read_text_file(run_path("yqm.txt")).contains(second_contact_number()))
        run_step(result, run_second_welcome_steps());
    run_step(result, run_registered_schema_steps(SchemaStage::Always));
}

void new_file(RecordStore& store, StartupResult& result) {
    const QString folder = QDir(run_dir()).filePath("dorvik");
    Result made = drop_empty_data_file();
    if (made) made = step_new_file();
    if (!made) {
        report(result, creation_failed_text(folder, creation_reason(folder, made)),
               MessageIcon::Information);
        return;
    }
    // Markers left by a file that is gone say nothing about this one.
    run_step(result, run_version_steps());
    // The address book too: no window makes its table on the way.
    if (run_step(result, run_first_welcome_steps())) run_step(result, run_second_welcome_steps());
    result.store_open = store.connect().ok();
    run_step(result, run_registered_schema_steps(SchemaStage::Always));
}

// A server's tables are brought up to date at every start: the marker files of the run
// directory tell about its data file, not about the server.
Result server_schema_steps() {
    if (Result r = step_new_file(); !r) return r;
    for (SchemaStage stage : {SchemaStage::UntilVersionFile, SchemaStage::UntilFirstWelcome,
                              SchemaStage::ExistingFile, SchemaStage::UntilSecondWelcome})
        if (Result r = run_registered_schema_steps(stage); !r) return r;
    if (Result r = step_value_migration(); !r) return r;
    if (Result r = run_registered_schema_steps(SchemaStage::Always); !r) return r;
    // Last: a server holding two books of one name still gets every other step.
    return with_data_file(ensure_unique_book_names);
}

void server_start(RecordStore& store, StartupResult& result) {
    // Never a local file instead: the user chose the server.
    if (Result r = store.connect(); !r) {
        report(result, r.error(), MessageIcon::Warning);
        return;
    }
    result.store_open = true;
    // The door login may change no table: the owner's --init-server keeps them up to date.
    bool roles = false;
    if (Result r = books_have_roles(store, roles); !r || roles) {
        if (!r) report(result, r.error(), MessageIcon::Warning);
        result.books = read_books(store);
        return;
    }
    // The markers say, as after a data file's start, that every step has run. On a server
    // the steps run at every start, so a marker that cannot be written costs nothing.
    if (run_step(result, server_schema_steps()))
        for (const auto& [marker, text] :
             {std::pair{QStringLiteral("var.ini"), QStringLiteral("3.1")},
              std::pair{QStringLiteral("yqm.txt"), welcome_text_b()}})
            if (read_text_file(run_path(marker)) != text)
                (void)write_text_file(run_path(marker), text);
    result.books = read_books(store);
}

}  // namespace

Result init_server(const QString& url, QString& done) {
    done.clear();
    choose_server(url);
    RecordStore store;
    if (Result r = store.connect(); !r) return r;
    QStringList ours, others;
    Query q(store, QStringLiteral("select table_name from information_schema.tables where "
                                  "table_schema=current_schema() order by 1"));
    // The server's own tables of the books' roles are ours too.
    while (q.next())
        (find_table(q.text(0)) || q.text(0).startsWith(QLatin1StringView("tw_")) ? ours : others)
            << q.text(0);
    if (Result r = q.status(); !r) return r;
    const QString where = server_name(url);
    // Text compares as in the data file only where the database folds Latin letters alone.
    Query ctype(store, QStringLiteral("select datctype from pg_database where "
                                      "datname=current_database()"));
    if (!ctype.next()) return ctype.status();
    if (const QString c = ctype.text(0); c != u"C" && c != u"POSIX")
        return Result::failure(
            QStringLiteral(
                "%1的字符规则（LC_CTYPE）是 %2，没有改动它。本程序需要 C，书名等文字才会像"
                "本机数据文件一样只不分拉丁字母的大小写。请这样建立数据库：createdb "
                "--template=template0 --encoding=UTF8 --locale=C 数据库名")
                .arg(where, c));
    if (!others.isEmpty())
        return Result::failure(
            QStringLiteral("%1里已有别的表（%2），没有改动它。请用一个空的数据库。")
                .arg(where, others.join(QStringLiteral("、"))));
    if (Result r = server_schema_steps(); !r)
        return Result::failure(QStringLiteral("在%1上建表失败：%2").arg(where, r.error()));
    if (Result r = secure_server_books(store); !r)
        return Result::failure(
            QStringLiteral("在%1上设置帐本的角色和行级安全失败：%2").arg(where, r.error()));
    int tables = 0;
    Query counted(store, QStringLiteral("select count(*) from information_schema.tables where "
                                        "table_schema=current_schema()"));
    if (counted.next()) tables = int(counted.integer(0));
    done = ours.isEmpty() ? QStringLiteral("已在%1 里建立本程序的 %2 张表。").arg(where).arg(tables)
                          : QStringLiteral("%1 已有本程序的表，已更新到本版本（共 %2 张表）。")
                                .arg(where)
                                .arg(tables);
    return {};
}

StartupResult run_startup(RecordStore& store) {
    StartupResult result;
    QDir().mkpath(run_dir());
    load_settings_file();
    load_flags_file();

    int skin = int(get_setting('p'));
    if (skin == 0) skin = 13;
    set_skin_number(skin);
    apply_skin(skin);

    // A failure here shows itself when the data file is opened or created.
    (void)make_private_folder(run_path(QStringLiteral("dorvik")));
    tighten_data_files();
    if (!exists("dorvik/db.dat")) {
        // Nothing remembered is what a missing file means too.
        (void)write_text_file(remembered_file_path(), QString(), Readers::OwnerOnly);
    }

    if (uses_server()) {
        server_start(store, result);
        return result;
    }
    const QFileInfo data(data_file_path());
    if (data.exists() && !(data.isFile() && data.size() == 0))
        existing_file(store, result);
    else
        new_file(store, result);
    return result;
}

}  // namespace tw

/*
 * Makes, copies, re-keys and replaces whole data files by one pattern: the new content is built in
 * a second file in the same directory, checked through a fresh handle, and then renamed into
 * place. write_data_file builds that file from the schema and lets its caller fill it, copying and
 * re-keying run sqlcipher_export into an attached empty database, and replace_data_file starts
 * from a plain copy of the chosen file. RecordStore keeps shared handles, so release_all has to
 * run before a file they may hold open is renamed.
 */
#include "store/data_file_copy.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>
#include <vector>

#include "store/clock.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/tables.h"

namespace tw {
namespace {

// Closes the connection on every return path. sqlite3_open_v2 can hand out a handle even when it
// fails; that handle carries the error text and still has to be closed.
class Handle {
  public:
    ~Handle() {
        if (db) sqlite3_close_v2(db);
    }
    QString error() const {
        return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open");
    }
    sqlite3* db = nullptr;
};

// Names come back in lower case because SQLite ignores case in table names. `error` is written
// only on failure, so the caller passes it in empty and tests it afterwards.
QStringList tables_in(sqlite3* db, QString& error) {
    QStringList names;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "select name from sqlite_master where type='table'", -1, &stmt,
                           nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        return names;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                     .toLower();
    // Without this test a read that broke off half way would look like a complete but shorter
    // list, and tables would be reported missing instead of the real error.
    if (rc != SQLITE_DONE) error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return names;
}

// A file name beside `path` that does not exist yet.
QString unused_name_beside(const QString& path, const QString& suffix) {
    // The pattern keeps the probe in the directory of `path`, because a later rename works only
    // within one file system.
    QTemporaryFile probe(path + suffix + QStringLiteral(".XXXXXX"));
    probe.setAutoRemove(true);
    if (!probe.open()) return {};
    return probe.fileName();  // removed again when probe goes; the name stays unused
}

// An empty file (owner only) beside `path`, left in place. ATTACH opens files with the flags
// of the main connection, which may not create files (a data file that already existed when
// the program started); an empty file is an empty database to it.
QString empty_file_beside(const QString& path, const QString& suffix) {
    QTemporaryFile file(path + suffix + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open()) return {};
    return file.fileName();
}

// On POSIX rename puts the new file over an existing `to` in one step, whereas QFile::rename
// refuses a target that exists.
bool replace_file(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString exported_error(RecordStore& store, const QString& what) {
    const QString cause = store.last_error();
    return cause.isEmpty() ? what : cause;
}

// Creates the tables an older file may lack, so that every copy holds them all.
Result complete_tables(const QString& file, const QString& password) {
    for (const QString& table : data_tables())
        if (Result r = create_table(file, password, table, field_list(table)); !r) return r;
    return {};
}

// Runs a single statement with its parameters bound as text, so quotes in a path or password need
// no escaping. Parameter numbers start at 1: for {part, part_key} the first ? gets the path and
// the second the key.
Result step_once(sqlite3* db, const char* sql, const QStringList& params) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return Result::failure(QString::fromUtf8(sqlite3_errmsg(db)));
    std::vector<QByteArray> texts;
    for (const QString& p : params) texts.push_back(p.toUtf8());
    for (size_t i = 0; i < texts.size(); ++i)
        sqlite3_bind_text(stmt, int(i) + 1, texts[i].constData(), int(texts[i].size()),
                          SQLITE_TRANSIENT);
    int rc;
    // Rows are dropped, but stepping must go on to SQLITE_DONE: SELECT sqlcipher_export returns a
    // row before it finishes.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    Result r =
        rc == SQLITE_DONE ? Result{} : Result::failure(QString::fromUtf8(sqlite3_errmsg(db)));
    sqlite3_finalize(stmt);
    return r;
}

// Exports `file` (opened with `key`) into the empty file `part`, keyed with `part_key`, and
// checks the result. Its own handle: nothing is left attached to a shared connection.
Result export_with_key(const QString& file, const QString& key, const QString& part,
                       const QString& part_key, const QStringList& tables) {
    {
        // Lives only in this block, so both files are closed before check_data_file opens the
        // result.
        Handle h;
        // No create flag: a missing file is an error, not a new database. It is opened for writing
        // because the attached file inherits these flags.
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h.db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK)
            return Result::failure(h.error());
        // Waits up to two seconds for a lock held by another connection before giving up as busy.
        sqlite3_busy_timeout(h.db, 2000);
        if (Result r = apply_key(h.db, key.toUtf8()); !r) return r;
        if (Result r = step_once(h.db, "ATTACH DATABASE ? AS rekeyed KEY ?", {part, part_key}); !r)
            return r;
        // Keyed exactly as RecordStore keys a data file.
        Result exported = step_once(h.db, "PRAGMA rekeyed.cipher_page_size=4096", {});
        // Has the export synced to disk, since rekey_data_file renames it over the very file it
        // was made from.
        if (exported) exported = step_once(h.db, "PRAGMA rekeyed.synchronous=FULL", {});
        if (exported) exported = step_once(h.db, "SELECT sqlcipher_export('rekeyed')", {});
        // Detaches after a failed export too; the export's error is then the one returned, as it
        // is the first cause.
        Result detached = step_once(h.db, "DETACH DATABASE rekeyed", {});
        if (!exported) return exported;
        if (!detached) return detached;
    }
    return check_data_file(part, part_key, tables);
}

void remove_with_journal(const QString& file) {
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-journal"));
}

}  // namespace

// Asked for where the file may be older than the later tables: when a chosen file is first
// examined and when a data file is re-keyed.
QStringList core_tables() { return {db::entries::table, db::categories::table, db::books::table}; }

QStringList data_tables() {
    QStringList names;
    for (const TableInfo& t : tables()) names << t.name;
    return names;
}

// Goes from cheap to costly tests and returns the first failure: the file itself, its key, its
// pages, then its tables.
Result check_data_file(const QString& file, const QString& password, const QStringList& tables) {
    QFileInfo info(file);
    if (!info.isFile()) return Result::failure(QStringLiteral("文件不存在：%1").arg(file));
    // SQLite takes a zero-byte file for a valid empty database, so without this test the complaint
    // would be about missing tables.
    if (info.size() == 0) return Result::failure(QStringLiteral("文件是空的。"));
    Handle h;
    if (sqlite3_open_v2(QFile::encodeName(info.absoluteFilePath()).constData(), &h.db,
                        SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return Result::failure(h.error());
    const QByteArray pw = password.toUtf8();
    // An empty password sets no key at all, and the file is then read as plain SQLite.
    if (!pw.isEmpty() && !apply_key(h.db, pw)) return Result::failure(h.error());
    // Opening alone reads no page. This query needs the first one decrypted, so a wrong key shows
    // here at the latest.
    if (sqlite3_exec(h.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        return Result::failure(h.error());
    QString check;
    // Joins the rows of quick_check without a separator. A sound file gives the single row "ok";
    // problems come one per row, so the joined text then differs from "ok".
    auto collect = [](void* out, int, char** values, char**) {
        *static_cast<QString*>(out) += QString::fromUtf8(values[0] ? values[0] : "");
        return 0;
    };
    if (sqlite3_exec(h.db, "PRAGMA quick_check", collect, &check, nullptr) != SQLITE_OK)
        return Result::failure(h.error());
    if (check != QStringLiteral("ok"))
        return Result::failure(QStringLiteral("文件已损坏：%1").arg(check.left(200)));
    QString error;
    const QStringList present = tables_in(h.db, error);
    if (!error.isEmpty()) return Result::failure(error);
    QStringList missing;
    // Collects every absent table instead of stopping at the first, so one message names them all.
    for (const QString& t : tables)
        if (!present.contains(t.toLower())) missing << t;
    if (!missing.isEmpty())
        return Result::failure(
            QStringLiteral("缺少数据表：%1").arg(missing.join(QStringLiteral("、"))));
    return {};
}

// Tests only the key and the schema: no quick_check and no required tables, so success says less
// than check_data_file does.
Result open_with_key(const QString& file, const QString& key) {
    if (!QFileInfo(file).isFile())
        return Result::failure(QStringLiteral("文件不存在：%1").arg(file));
    Handle h;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &h.db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        return Result::failure(h.error());
    if (Result r = apply_key(h.db, key.toUtf8()); !r) return r;
    if (sqlite3_exec(h.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
        SQLITE_OK)
        return Result::failure(h.error());
    return {};
}

// A plain file begins with these 15 characters and a zero byte; an encrypted one does not. True is
// only a maybe: a five-byte text file gives true as well. A file that cannot be read gives false.
bool may_need_other_key(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() == 0) return false;
    return !f.read(16).startsWith("SQLite format 3");
}

// Tables come before columns, because ensure_column needs its table to be there. A failure can
// leave a partly built file, which write_data_file removes.
Result create_data_file(const QString& file, const QString& password) {
    RecordStore store;
    if (Result r = store.create(file, password); !r) return r;
    for (const TableInfo& t : tables())
        if (Result r = ensure_table(store, t.name); !r) return r;
    for (const db::Column& c : db::all_columns())
        if (!c.created)
            if (Result r = ensure_column(store, c.table, c.name, c.type); !r) return r;
    return {};
}

Result write_data_file(const QString& target, const QString& password,
                       const std::function<Result(RecordStore&)>& fill) {
    const QString target_path = QFileInfo(target).absoluteFilePath();
    if (password.isEmpty()) return Result::failure(QStringLiteral("数据文件的密码不能为空。"));
    // Only a free name is wanted here, not an empty file, because create_data_file fails when its
    // file exists.
    const QString part = unused_name_beside(target_path, QStringLiteral(".part"));
    if (part.isEmpty())
        return Result::failure(
            QStringLiteral("无法在 %1 写入文件。").arg(QFileInfo(target_path).absolutePath()));
    Result written = create_data_file(part, password);
    if (written) {
        // The inner block ends this store before release_all closes the shared handles.
        RecordStore store;
        written = store.connect(part, password);
        if (written) written = fill(store);
    }
    // No handle may stay on the file once it is renamed or removed.
    RecordStore::release_all();
    if (written) written = check_data_file(part, password, data_tables());
    // The target is first touched here, after `fill` and the check have both succeeded.
    if (written && !replace_file(part, target_path))
        written = Result::failure(QStringLiteral("无法写入 %1").arg(target_path));
    if (!written) remove_with_journal(part);
    return written;
}

Result rekey_data_file(const QString& data, const QString& key, const QString& new_key) {
    if (new_key.isEmpty()) return Result::failure(QStringLiteral("新的密钥是空的。"));
    if (!QFileInfo(data).isFile())
        return Result::failure(QStringLiteral("数据文件不存在：%1").arg(data));
    const QString part = empty_file_beside(data, QStringLiteral(".rekey"));
    if (part.isEmpty())
        return Result::failure(
            QStringLiteral("无法在 %1 写入文件。").arg(QFileInfo(data).absolutePath()));
    // Only the core tables are required, so an older file that lacks later ones can still be
    // re-keyed.
    Result r = export_with_key(data, key, part, new_key, core_tables());
    if (r) {
        // No handle may keep writing to the file being replaced.
        RecordStore::release_all();
        if (!replace_file(part, data)) r = Result::failure(QStringLiteral("无法替换数据文件。"));
    }
    // After a successful rename `part` no longer exists under its own name; on any failure it is
    // still there, empty or half written.
    if (!r) remove_with_journal(part);
    return r;
}

Result copy_data_file(const QString& source, const QString& password, const QString& target) {
    const QString target_path = QFileInfo(target).absoluteFilePath();
    if (QFileInfo(target_path) == QFileInfo(source))
        return Result::failure(QStringLiteral("不能备份到数据文件本身。"));
    RecordStore store;
    if (Result r = store.connect(source, password); !r) return r;
    // Adds the lacking tables to the source itself before the export, so they stay there even if
    // the copy fails later.
    if (Result r = complete_tables(source, password); !r) return r;

    const QString part = empty_file_beside(target_path, QStringLiteral(".part"));
    if (part.isEmpty())
        return Result::failure(
            QStringLiteral("无法在 %1 写入文件。").arg(QFileInfo(target_path).absolutePath()));
    // Attached on the store's own connection, so each path below must reach the DETACH; a second
    // ATTACH under a name still in use fails.
    Result exported =
        store.execute(QStringLiteral("ATTACH DATABASE ? AS backup KEY ?"), {part, password});
    if (exported) {
        // The copy is keyed exactly as RecordStore keys a data file.
        exported = store.execute(QStringLiteral("PRAGMA backup.cipher_page_size=4096"));
        if (exported) exported = store.execute(QStringLiteral("SELECT sqlcipher_export('backup')"));
        // The cause is read before DETACH runs on the same store.
        if (!exported)
            exported = Result::failure(exported_error(store, QStringLiteral("导出失败")));
        Result detached = store.execute(QStringLiteral("DETACH DATABASE backup"));
        // A failed detach counts only when the export went well; otherwise the earlier error is
        // kept.
        if (exported && !detached) exported = detached;
    }
    if (exported) exported = check_data_file(part, password, data_tables());
    if (exported && !replace_file(part, target_path))
        exported = Result::failure(QStringLiteral("无法写入 %1").arg(target_path));
    if (!exported) {
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
    }
    return exported;
}

// Works in two phases: up to the final check only staged copies are written, and after it the
// files are switched by renames, each with a way back if a later one fails.
Result replace_data_file(const QString& data, const QString& password, const QString& source,
                         const QString& source_key, QString* kept) {
    const QString copy_key = source_key.isEmpty() ? password : source_key;
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(data).absoluteFilePath())
        return Result::failure(QStringLiteral("所选文件就是当前的数据文件。"));
    // An older backup may lack later tables, so only the core ones are demanded; complete_tables
    // adds the rest to the staged copy, not to the chosen file.
    if (Result r = check_data_file(source, copy_key, core_tables()); !r) return r;

    // The chosen file is copied beside the data file first, so the switch is two renames.
    QDir().mkpath(QFileInfo(data).absolutePath());
    QString staged = unused_name_beside(data, QStringLiteral(".restoring"));
    if (staged.isEmpty() || !QFile::copy(source, staged))
        return Result::failure(QStringLiteral("无法复制所选文件。"));
    // QFile::copy takes over the source's permissions. A read-only backup would otherwise give a
    // staged copy that complete_tables cannot write to.
    QFile::setPermissions(staged, QFile::ReadOwner | QFile::WriteOwner);
    Result staged_ok = complete_tables(staged, copy_key);
    if (staged_ok && copy_key != password) {
        // The restored file keeps the key in effect: it opens with the password in use now.
        const QString rekeyed = empty_file_beside(data, QStringLiteral(".restoring"));
        staged_ok = rekeyed.isEmpty()
                        ? Result::failure(QStringLiteral("无法复制所选文件。"))
                        : export_with_key(staged, copy_key, rekeyed, password, data_tables());
        RecordStore::release_all();  // complete_tables' handle on the staged copy
        // The staged copy under the old key goes whether or not the export worked. `staged` then
        // names the re-keyed file, or is empty if none could be made, which the cleanup below
        // allows for.
        remove_with_journal(staged);
        staged = rekeyed;
    }
    RecordStore::release_all();
    if (staged_ok) staged_ok = check_data_file(staged, password, data_tables());
    if (!staged_ok) {
        if (!staged.isEmpty()) remove_with_journal(staged);
        return staged_ok;
    }

    const QString stamp = clock_now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString before = data + QStringLiteral(".before-restore-") + stamp;
    // Rename would overwrite an earlier kept file without notice, so a taken name gets a number: a
    // second restore within the same second ends in -2, a third in -3.
    for (int i = 2; QFileInfo::exists(before); ++i)
        before = data + QStringLiteral(".before-restore-") + stamp + u'-' + QString::number(i);
    const bool had_data = QFileInfo::exists(data);
    // Nothing has moved yet if this fails, so only the staged file needs removing.
    if (had_data && !replace_file(data, before)) {
        QFile::remove(staged);
        return Result::failure(QStringLiteral("无法移开当前的数据文件。"));
    }
    // A journal left by a crash belongs to the file it was written for.
    const QString journal = data + QStringLiteral("-journal");
    const bool journal_moved = QFileInfo::exists(journal);
    // SQLite finds a journal by its file's name. Left here it could be rolled back into the
    // restored file; beside `before` it stays with the data it belongs to.
    if (journal_moved && !replace_file(journal, before + QStringLiteral("-journal"))) {
        if (had_data && !replace_file(before, data))
            return Result::failure(
                QStringLiteral("无法移开旧的日志文件，也无法放回数据文件；当前数据保存在 %1。")
                    .arg(before));
        QFile::remove(staged);
        return Result::failure(QStringLiteral("无法移开旧的日志文件 %1。").arg(journal));
    }
    if (!replace_file(staged, data)) {
        // Put back what was moved away; where that fails, say where the data now is.
        const bool back = !had_data || replace_file(before, data);
        const bool journal_back =
            !journal_moved || replace_file(before + QStringLiteral("-journal"), journal);
        QFile::remove(staged);
        if (!back || !journal_back)
            return Result::failure(
                QStringLiteral("无法替换数据文件，也无法放回原来的文件；当前数据保存在 %1。")
                    .arg(before));
        return Result::failure(QStringLiteral("无法替换数据文件。"));
    }
    // Set only on success; a caller's string is left unchanged by every failure.
    if (kept) *kept = had_data ? before : QString();
    return {};
}

}  // namespace tw

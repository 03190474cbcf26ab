/*
 * Builds the tables and brings older data files up to date. Column descriptions from the registry
 * are grouped into one field list per table, translated into SQLite types and run as "create table
 * if not exists" statements, while a column added later goes through a look at the existing
 * columns first. The built-in steps open the store themselves, and the steps of other subsystems
 * wait in one process-wide list that is run stage by stage.
 */
#include "store/schema.h"

#include <QFileInfo>
#include <QStringList>

#include "store/record_store.h"
#include "store/settings.h"
#include "store/tables.h"

namespace tw {
namespace {

// The old column types in SQLite: text compares without Latin case; every declared type
// keeps the affinity the values need (text stays text, money is an integer of 1/10000).
QString sqlite_type(const QString& jet) {
    // Matching ignores case and outer spaces, so "Text(255)" becomes "TEXT(255) COLLATE NOCASE". A
    // type that matches nothing here goes into the statement exactly as it was written.
    QString t = jet.trimmed().toLower();
    if (t == "counter") return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    if (t.startsWith("text(")) return "TEXT(" + t.mid(5).section(')', 0, 0) + ") COLLATE NOCASE";
    if (t == "memo" || t == "text") return QStringLiteral("TEXT COLLATE NOCASE");
    if (t == "currency") return QStringLiteral("CURRENCY INTEGER");
    if (t == "double") return QStringLiteral("DOUBLE");
    if (t == "time") return QStringLiteral("DATETIME TEXT");
    if (t == "short") return QStringLiteral("SHORT INTEGER");
    return jet;
}

// Splits at every comma and takes the first word of each piece as the column name, the rest as its
// type. A type containing a comma itself, such as one with precision and scale, would be cut in
// two.
QString sqlite_fields(const QString& fields) {
    QStringList out;
    for (const QString& f : fields.split(',')) {
        QString name = f.trimmed().section(' ', 0, 0);
        out << name + ' ' + sqlite_type(f.trimmed().section(' ', 1));
    }
    return out.join(',');
}

Result failed(const QString& what, const Result& cause) {
    return Result::failure(what + QStringLiteral("：") + cause.error());
}

}  // namespace

// A count gives a row even when nothing matches, so an absent table is a successful read with
// `exists` false. A failed read leaves it false too, so test the Result first.
Result table_exists(RecordStore& store, const QString& table, bool& exists) {
    exists = false;
    Query q(store,
            QStringLiteral("select count(*) from sqlite_master where type in ('table','view') "
                           "and name=?"),
            {table});
    if (q.next()) exists = q.integer(0) > 0;
    return q.status();
}

namespace {

// An existing table is left as it is, even when `fields` names columns it lacks; those need
// ensure_column.
Result create_if_missing(RecordStore& store, const QString& table, const QString& fields) {
    if (Result r = store.execute("create table if not exists " + table + "(" +
                                 sqlite_fields(fields) + ")");
        !r)
        return failed(QStringLiteral("创建表 ") + table + QStringLiteral(" 失败"), r);
    return {};
}

}  // namespace

Result table_columns(RecordStore& store, const QString& table, QStringList& columns) {
    columns.clear();
    // Table names come from the registry only.
    Query q(store, "PRAGMA table_info(" + table + ")");
    while (q.next()) columns << q.text(1);
    return q.status();
}

Result ensure_column(RecordStore& store, const QString& table, const QString& column,
                     const QString& type) {
    QStringList columns;
    const QString reading = QStringLiteral("读取表 ") + table + QStringLiteral(" 的列失败");
    if (Result r = table_columns(store, table, columns); !r) return failed(reading, r);
    // SQLite answers table_info for an unknown table with no rows and no error, so an empty list
    // is how a missing table shows.
    if (columns.isEmpty()) return failed(reading, Result::failure(QStringLiteral("no such table")));
    // SQLite column names ignore case: adding "Note" beside "note" would fail as a duplicate.
    if (columns.contains(column, Qt::CaseInsensitive)) return {};
    if (Result r = store.execute("alter table " + table + " add column " + column + ' ' +
                                 sqlite_type(type));
        !r)
        return failed(QStringLiteral("给表 ") + table + QStringLiteral(" 添加列 ") + column +
                          QStringLiteral(" 失败"),
                      r);
    return {};
}

namespace {}  // namespace

Result ensure_table(RecordStore& store, const QString& table) {
    return create_if_missing(store, table, field_list(table));
}

// The store lives only for this call, so `work` must not keep a reference to it.
Result with_data_file(const std::function<Result(RecordStore&)>& work) {
    RecordStore store;
    if (Result r = store.connect(); !r) return failed(QStringLiteral("打开数据文件失败"), r);
    return work(store);
}

// Built once on first use and unchanged afterwards, so the pointers find_table returns stay valid.
const std::vector<TableInfo>& tables() {
    static const std::vector<TableInfo> all = [] {
        std::vector<TableInfo> out;
        for (const db::Column& c : db::all_columns()) {
            // Only the last table is compared, so the registry must list a table's columns
            // together; a table split in two would get two entries, and find_table would see just
            // the first.
            if (out.empty() || out.back().name != c.table) out.push_back({c.table, {}, db::book});
            // Skipped after the table is entered, so a table is listed even if its first column
            // belongs to a later step.
            if (!c.created) continue;
            QString& fields = out.back().fields;
            if (!fields.isEmpty()) fields += u',';
            fields += c.name;
            fields += u' ';
            fields += c.type;
        }
        return out;
    }();
    return all;
}

const TableInfo* find_table(const QString& name) {
    for (const TableInfo& t : tables())
        if (t.name == name) return &t;
    return nullptr;
}

QString field_list(const QString& table) {
    const TableInfo* t = find_table(table);
    return t ? t->fields : QString();
}

Result create_table(const QString& file, const QString& password, const QString& table,
                    const QString& fields) {
    RecordStore store;
    const Result opened =
        QFileInfo::exists(file) ? store.connect(file, password) : store.create(file, password);
    if (!opened) return failed(QStringLiteral("打开数据文件失败"), opened);
    return create_if_missing(store, table, fields);
}

// The order matters: create_table can make the file, whereas with_data_file needs a store that
// opens.
Result step_new_file() {
    // Only this step creates the data file; the first table makes it.
    if (Result r = create_table(data_file_path(), database_password(), db::entries::table,
                                field_list(db::entries::table));
        !r)
        return r;
    return with_data_file([](RecordStore& store) -> Result {
        if (Result r = ensure_table(store, db::categories::table); !r) return r;
        return ensure_table(store, db::books::table);
    });
}

Result step_value_migration() {
    return with_data_file([](RecordStore& store) -> Result {
        // One transaction keeps entries and categories on the same word if the second update
        // fails. A repeat finds no old words left and changes nothing.
        const Result done = in_transaction(store, [&]() -> Result {
            const QString rewrite = QStringLiteral("update %1 set %2=? where %2='付出'");
            const QVariantList expense{db::entries::expense};
            if (Result r =
                    store.execute(rewrite.arg(db::entries::table, db::entries::side), expense);
                !r)
                return r;
            return store.execute(rewrite.arg(db::categories::table, db::categories::side), expense);
        });
        return done ? done : failed(QStringLiteral("改写“付出”失败"), done);
    });
}

namespace {

struct RegisteredStep {
    QString name;
    std::function<Result()> run;
    SchemaStage stage;
};

// Constructed at the first call, so a registration made while other files' statics are being
// initialised finds it ready.
std::vector<RegisteredStep>& registered_steps() {
    static std::vector<RegisteredStep> steps;
    return steps;
}

}  // namespace

// A replaced step keeps its place in the list, even when its stage changes, and so its turn among
// the others.
void register_schema_step(const QString& name, std::function<Result()> step, SchemaStage stage) {
    for (RegisteredStep& s : registered_steps())
        if (s.name == name) {
            s.run = std::move(step);
            s.stage = stage;
            return;
        }
    registered_steps().push_back({name, std::move(step), stage});
}

// Steps must not register new ones while this runs, since growing the list could move it under the
// loop.
Result run_registered_schema_steps(SchemaStage stage) {
    const bool marked = stage != SchemaStage::ExistingFile && stage != SchemaStage::Always;
    Result first;
    for (const RegisteredStep& s : registered_steps()) {
        if (s.stage != stage) continue;
        // In ExistingFile and Always the loop goes on after a failure, but only the first cause is
        // kept; a later one is dropped.
        if (Result r = s.run(); !r && first) {
            first = r;
            if (marked) break;
        }
    }
    return first;
}

}  // namespace tw

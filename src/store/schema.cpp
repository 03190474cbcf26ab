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

Result ensure_table(RecordStore& store, const QString& table, const QString& fields) {
    if (Result r = store.execute("create table if not exists " + table + "(" +
                                 sqlite_fields(fields) + ")");
        !r)
        return failed(QStringLiteral("创建表 ") + table + QStringLiteral(" 失败"), r);
    return {};
}

}  // namespace

Result ensure_column(RecordStore& store, const QString& table, const QString& column,
                     const QString& type) {
    // Table names come from the registry only.
    Query q(store, "PRAGMA table_info(" + table + ")");
    bool has_table = false;
    bool has_column = false;
    while (q.next()) {
        has_table = true;
        if (q.text(1).compare(column, Qt::CaseInsensitive) == 0) has_column = true;
    }
    const QString reading = QStringLiteral("读取表 ") + table + QStringLiteral(" 的列失败");
    if (Result r = q.status(); !r) return failed(reading, r);
    if (!has_table) return failed(reading, Result::failure(QStringLiteral("no such table")));
    if (has_column) return {};
    if (Result r = store.execute("alter table " + table + " add column " + column + ' ' +
                                 sqlite_type(type));
        !r)
        return failed(QStringLiteral("给表 ") + table + QStringLiteral(" 添加列 ") + column +
                          QStringLiteral(" 失败"),
                      r);
    return {};
}

namespace {

Result create(RecordStore& store, const QString& table) {
    return ensure_table(store, table, field_list(table));
}

Result write_marker(const QString& name, const QString& text) {
    return write_text_file(run_path(name), text);
}

}  // namespace

Result with_data_file(const std::function<Result(RecordStore&)>& work) {
    RecordStore store;
    if (Result r = store.connect(); !r) return failed(QStringLiteral("打开数据文件失败"), r);
    return work(store);
}

const std::vector<TableInfo>& tables() {
    static const std::vector<TableInfo> all = [] {
        std::vector<TableInfo> out;
        for (const db::Column& c : db::all_columns()) {
            if (out.empty() || out.back().name != c.table) out.push_back({c.table, {}, db::book});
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
    return ensure_table(store, table, fields);
}

Result step_new_file() {
    // Only this step creates the data file; the first table makes it.
    if (Result r = create_table(data_file_path(), database_password(), db::entries::table,
                                field_list(db::entries::table));
        !r)
        return r;
    return with_data_file([](RecordStore& store) -> Result {
        if (Result r = create(store, db::categories::table); !r) return r;
        return create(store, db::books::table);
    });
}

Result step_payment_accounts() {
    return with_data_file([](RecordStore& store) -> Result {
        if (Result r = create(store, db::accounts::table); !r) return r;
        return write_marker("var.ini", "3.1");
    });
}

Result step_pending_and_gifts(bool existing_file) {
    return with_data_file([existing_file](RecordStore& store) -> Result {
        if (Result r = create(store, db::pending::table); !r) return r;
        const struct {
            QLatin1StringView table, column;
            const char* type;
            bool existing_only;
        } columns[] = {
            {db::pending::table, db::pending::category, "text(255)", false},
            {db::pending::table, db::pending::invoice, "text(255)", false},
            {db::pending::table, db::pending::remind_on, "time", false},
            {db::pending::table, db::pending::reminder_due, "text(255)", false},
            {db::entries::table, db::entries::gift, "text(255)", false},
            {db::books::table, db::books::granted_by, "Memo", true},
            {db::books::table, db::books::viewing, "Memo", true},
        };
        for (const auto& c : columns) {
            if (c.existing_only && !existing_file) continue;
            if (Result r = ensure_column(store, c.table, c.column, c.type); !r) return r;
        }
        if (Result r = create(store, db::gifts::table); !r) return r;
        return write_marker("yqm.txt", welcome_text_a());
    });
}

Result step_security_questions() {
    return with_data_file([](RecordStore& store) { return create(store, db::security::table); });
}

Result step_value_migration() {
    return with_data_file([](RecordStore& store) -> Result {
        const Result done = in_transaction(store, [&]() -> Result {
            const QString rewrite = QStringLiteral("update %1 set %2='支出' where %2='付出'");
            if (Result r = store.execute(rewrite.arg(db::entries::table, db::entries::side)); !r)
                return r;
            return store.execute(rewrite.arg(db::categories::table, db::categories::side));
        });
        return done ? done : failed(QStringLiteral("改写“付出”失败"), done);
    });
}

Result step_contacts() {
    return with_data_file([](RecordStore& store) -> Result {
        if (Result r = create(store, db::contacts::table); !r) return r;
        return write_marker("yqm.txt", welcome_text_b());
    });
}

Result step_diary() {
    return with_data_file([](RecordStore& store) { return create(store, db::diary::table); });
}

Result step_category_order() {
    return with_data_file([](RecordStore& store) {
        return ensure_column(store, db::categories::table, db::categories::position, "Short");
    });
}

Result step_ledger_index() {
    return with_data_file([](RecordStore& store) -> Result {
        if (Result r = store.execute(QStringLiteral("create index if not exists %1 on %2(%3,%4)")
                                         .arg(db::entries::by_book_and_date, db::entries::table,
                                              db::entries::book, db::entries::date));
            !r)
            return failed(QStringLiteral("创建帐目索引失败"), r);
        return {};
    });
}

namespace {

struct RegisteredStep {
    QString name;
    std::function<Result()> run;
};

std::vector<RegisteredStep>& registered_steps() {
    static std::vector<RegisteredStep> steps;
    return steps;
}

}  // namespace

void register_schema_step(const QString& name, std::function<Result()> step) {
    for (RegisteredStep& s : registered_steps())
        if (s.name == name) {
            s.run = std::move(step);
            return;
        }
    registered_steps().push_back({name, std::move(step)});
}

Result run_registered_schema_steps() {
    Result first;
    for (const RegisteredStep& s : registered_steps())
        if (Result r = s.run(); !r && first) first = r;
    return first;
}

}  // namespace tw

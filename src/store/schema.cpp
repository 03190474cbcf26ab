#include "store/schema.h"

#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include "store/record_store.h"
#include "store/settings.h"

namespace tw {
namespace {

const QMap<QString, QString>& field_lists() {
    static const QMap<QString, QString> lists = {
        {"aa_quorvindel",
         "id Counter,fl text(255),qqqq Currency,ttime time,bs Memo,name text(255),lc "
         "text(255),lpid text(255)"},
        {"bb_quorvindel", "id Counter,flname text(255),fllc text(255),name text(255)"},
        {"cc_quorvindel", "id Counter,name text(255),pass text(255),gx Memo,wk Memo"},
        {"dd_quorvindel",
         "id Counter,name text(255),lb text(255),qqqq Currency,bs memo,ttime1 time,ttime2 "
         "time,yn text(255)"},
        {"ee_quorvindel", "id Counter,name text(255),title text(255),content memo,ttime time"},
        {"ff_quorvindel",
         "id Counter,name text(255),wt1 text(255),da1 text(255),wt2 text(255),da2 text(255)"},
        {"lp_quorvindel",
         "id Counter,lb text(255),xm text(255),name text(255),lc text(255),gj text(255),ttime "
         "time,qqqq Currency,lp text(255),lpqq Currency,bs memo"},
        {"txl_quorvindel",
         "id Counter,xm text(255),name text(255),xb text(6),gj text(255),dz text(255),tel "
         "text(255),qq text(255),bs memo"},
        {"xyk_quorvindel", "id Counter,kname text(255),qqqq Double,name text(255),bs Memo"},
    };
    return lists;
}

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

}  // namespace

QString field_list(const QString& table) { return field_lists().value(table); }

bool create_table(const QString& file, const QString& password, const QString& table,
                  const QString& fields) {
    RecordStore store;
    if (!QFileInfo::exists(file)) {
        if (!store.create(file, password)) return false;
    } else if (!store.connect(file, password)) {
        return true;  // a file that does not open with the password is left alone
    }
    store.execute("create table " + table + "(" + sqlite_fields(fields) + ")");
    return true;
}

void add_column(const QString& file, const QString& password, const QString& table,
                const QString& column, const QString& type) {
    RecordStore store;
    if (!store.connect(file, password)) return;
    store.execute("alter table " + table + " add column " + column + ' ' + sqlite_type(type));
}

namespace {

bool create(const QString& table) {
    return create_table(data_file_path(), database_password(), table, field_list(table));
}

void add(const QString& table, const QString& column, const QString& type) {
    add_column(data_file_path(), database_password(), table, column, type);
}

}  // namespace

bool step_new_file() {
    if (!create("aa_quorvindel")) return false;
    create("bb_quorvindel");
    create("cc_quorvindel");
    return true;
}

void step_payment_accounts() {
    create("xyk_quorvindel");
    write_text_file(run_path("var.ini"), "3.1");
}

void step_pending_and_gifts(bool existing_file) {
    create("dd_quorvindel");
    add("dd_quorvindel", "lc", "text(255)");
    add("dd_quorvindel", "fp", "text(255)");
    add("dd_quorvindel", "ttime3", "time");
    add("dd_quorvindel", "ynbx", "text(255)");
    add("aa_quorvindel", "lpid", "text(255)");
    if (existing_file) {
        add("cc_quorvindel", "gx", "Memo");
        add("cc_quorvindel", "wk", "Memo");
    }
    create("lp_quorvindel");
}

void step_security_questions() { create("ff_quorvindel"); }

void step_value_migration() {
    RecordStore store;
    if (!store.connect()) return;
    Transaction tx(store);
    store.execute("update aa_quorvindel set fl='支出' where fl='付出'");
    store.execute("update bb_quorvindel set fllc='支出' where fllc='付出'");
    tx.commit();
}

void step_contacts() {
    write_text_file(run_path("yqm.txt"), welcome_text_b());
    create("txl_quorvindel");
}

void step_diary() { create("ee_quorvindel"); }

void step_category_order() { add("bb_quorvindel", "px", "Short"); }

}  // namespace tw

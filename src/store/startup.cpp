#include "store/startup.h"

#include <QDir>
#include <QFileInfo>

#include "store/messenger.h"
#include "store/schema.h"
#include "store/settings.h"

namespace tw {
namespace {

bool exists(const QString& name) { return QFileInfo::exists(run_path(name)); }

void load_settings_file() {
    const QString path = run_path("quorvindel.ini");
    if (!QFileInfo::exists(path)) write_text_file(path, kDefaultSettingsText);
    reload_settings();
    if (!settings_text().contains('n')) {
        write_text_file(path, kDefaultSettingsText);
        reload_settings();
        // An unwritable run directory still runs on the defaults.
        if (!settings_text().contains('n')) set_settings_text(kDefaultSettingsText);
    }
}

void load_flags_file() {
    const QString path = run_path("zorq.ini");
    set_flags_text(read_text_file(path));
    if (!flags_text().contains('b')) {
        write_text_file(path, kDefaultFlagsText);
        set_flags_text(read_text_file(path));
        if (!flags_text().contains('b')) set_flags_text(kDefaultFlagsText);
    }
}

QStringList read_books(RecordStore& store) {
    QStringList books;
    RecordSet rs;
    rs.bind(store);
    if (rs.open("cc_quorvindel order by id")) {
        for (; !rs.eof(); rs.move_next()) books << rs.text("name");
    }
    return books;
}

}  // namespace

StartupResult run_startup(RecordStore& store) {
    StartupResult result;
    QDir().mkpath(run_dir());
    load_settings_file();
    load_flags_file();

    int skin = int(get_setting('p'));
    if (skin == 0) skin = 13;
    set_skin_number(skin);
    apply_skin(skin);

    if (!exists("dorvik/db.dat")) {
        QDir(run_dir()).mkpath("dorvik");
        write_text_file(remembered_file_path(), QString());
    }

    if (QFileInfo::exists(data_file_path())) {
        if (!exists("var.ini")) step_payment_accounts();
        if (exists("yqm.txt")) {
            if (!read_text_file(run_path("yqm.txt")).contains(download_address()))
                write_text_file(run_path("yqm.txt"), welcome_text_a());
        } else {
            write_text_file(run_path("yqm.txt"), welcome_text_a());
            step_pending_and_gifts(true);
        }
        step_security_questions();
        result.store_open = store.connect().ok();
        if (result.store_open) {
            result.books = read_books(store);
            step_value_migration();
            if (!read_text_file(run_path("yqm.txt")).contains(second_contact_number()))
                step_contacts();
        }
    } else {
        QDir(run_dir()).mkpath("dorvik");
        if (!step_new_file())
            messenger().show("数据库创建失败！请在WINXP系统下使用本软件！", {},
                             MessageIcon::Information);
        if (!exists("var.ini")) step_payment_accounts();
        if (!exists("yqm.txt")) {
            write_text_file(run_path("yqm.txt"), welcome_text_a());
            step_pending_and_gifts(false);
        }
        result.store_open = store.connect().ok();
    }
    return result;
}

}  // namespace tw

// libFuzzer target: the GBK settings files and the settings text of quorvindel.ini.
// Input: a key character, then the file's bytes.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cctype>
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "store/settings.h"
#include "store/text.h"

using fuzz::check;
using fuzz::run_directory;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    tw::set_run_dir(run_directory().path());
    // Keys are letters, as the program's are.
    const QChar key = QChar(char16_t(std::isalpha(data[0]) ? data[0] : 'p'));
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const QString path = tw::run_path(QStringLiteral("quorvindel.ini"));
    {
        QFile f(path);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
    }
    const QString text = tw::read_text_file(path);
    check(text == tw::from_gbk(bytes));
    if (tw::fits_gbk(text)) check(tw::from_gbk(tw::to_gbk(text)) == text);

    tw::reload_settings();
    check(tw::settings_text() == text);
    for (QChar k : {QChar(u'p'), QChar(u's'), QChar(u'n'), key}) check(tw::get_setting(k) >= 0);

    // A value the program says it saved is the value it reads, in memory and from the file.
    const qint64 value = qint64(size) * 7919;
    if (tw::set_setting(key, value)) {
        check(tw::get_setting(key) == value);
        if (tw::fits_gbk(tw::settings_text())) {
            const QString saved = tw::settings_text();
            tw::reload_settings();
            check(tw::settings_text() == saved);
        }
    }
    return 0;
}

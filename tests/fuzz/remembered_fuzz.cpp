// libFuzzer target: the remembered-password file dorvik/db.dat.
// Input: book name, newline, digest, newline, then the file's bytes.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cctype>
#include <cstddef>
#include <cstdint>

#include "books/name_list.h"
#include "books/remembered_passwords.h"
#include "fuzz_support.h"
#include "store/settings.h"
#include "store/text.h"

using fuzz::check;
using fuzz::run_directory;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = input.split('\n');
    // Three parts mean both newlines were found; with fewer there is no file content to test.
    if (parts.size() < 3) return 0;
    const QString book = QString::fromUtf8(parts[0]);
    const QString digest = QString::fromUtf8(parts[1]);
    // The offset skips both fields and their two newlines. Taking the rest from the input, not
    // parts[2], keeps newlines in the file: "a\nff\nx\ny" gives offset 1 + 2 + 2 = 5 and bytes
    // "x\ny".
    const QByteArray bytes = input.mid(parts[0].size() + parts[1].size() + 2);

    tw::set_run_dir(run_directory().path());
    QDir(run_directory().path()).mkpath(QStringLiteral("dorvik"));
    {
        // The block ends the QFile's life, so the bytes are flushed and the file closed before it
        // is read back.
        QFile f(tw::remembered_file_path());
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
    }
    const QString text = tw::read_remembered_file();
    check(text == tw::from_gbk(bytes));

    (void)tw::remembered_digest(text, book);
    const QString without = tw::forget_remembered_book(text, book);
    // An empty book name must leave the text exactly as it was.
    check(!book.isEmpty() ? !tw::remembered_digest(without, book).has_value() : without == text);
    check(tw::forget_remembered_book(without, book) == without);
    check(without.size() <= text.size());

    // Names as the login allows them, digests as the program writes them (hex digits).
    if (book.isEmpty() || book.contains(tw::kNameSeparator) || book.contains(tw::kEntryEnd))
        return 0;
    // isxdigit is defined just for unsigned char values and EOF, so a wider character is replaced
    // by 'x', which is no hex digit. An empty digest passes.
    for (QChar c : digest)
        if (!std::isxdigit(c.unicode() < 0x80 ? c.unicode() : 'x')) return 0;
    const QString newest = tw::remembered_entry(book, digest) + text;
    // The new entry stands in front of any older one for the same book and must win.
    check(tw::remembered_digest(newest, book) == digest);
    check(tw::forget_remembered_book(newest, book) == without);
    // Another book's entries are never touched.
    const QString other = book + QStringLiteral("x");
    // The other name begins with the whole of book, so matching by prefix would show up here.
    check(tw::remembered_digest(without, other) == tw::remembered_digest(text, other));
    return 0;
}

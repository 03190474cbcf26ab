/*
 * Reads and edits the text that remembers a password digest per book, one terminated entry after
 * another. The lookup and removal functions work on text alone, so a caller reads the file,
 * changes the text and writes it back.
 */
#include "books/remembered_passwords.h"

#include <QStringList>

#include "books/name_list.h"
#include "store/settings.h"

namespace tw {
namespace {

struct Entry {
    QString book;
    QString digest;
};

QList<Entry> entries(const QString& text) {
    QList<Entry> out;
    for (const QString& raw : text.split(kEntryEnd)) {
        // The digest is hex, so the last separator is the one: a book name may end in "|".
        const qsizetype sep = raw.lastIndexOf(kNameSeparator);
        if (sep < 0) {
            // Keeps a piece without a separator, such as the empty one after the last terminator,
            // as a nameless entry that lookups skip.
            out.append({QString(), QString()});
            continue;
        }
        out.append({raw.left(sep), raw.mid(sep + kNameSeparator.size())});
    }
    return out;
}

}  // namespace

QString remembered_entry(const QString& book, const QString& digest) {
    return book + kNameSeparator + digest + kEntryEnd;
}

std::optional<QString> remembered_digest(const QString& text, const QString& book) {
    if (book.isEmpty()) return std::nullopt;
    // The first match wins, so a newer entry has to stand before older ones.
    for (const Entry& e : entries(text))
        if (!e.book.isEmpty() && e.book == book) return e.digest;
    return std::nullopt;
}

QString forget_remembered_book(const QString& text, const QString& book) {
    if (book.isEmpty()) return text;
    const QStringList pieces = text.split(kEntryEnd);
    QString out;
    // A dropped piece takes its terminator with it: forgetting A in "A|||1；；；B|||2；；；" leaves
    // "B|||2；；；".
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString& raw = pieces[i];
        const qsizetype sep = raw.lastIndexOf(kNameSeparator);
        if (sep >= 0 && raw.left(sep) == book) continue;
        out += raw;
        if (i < pieces.size() - 1) out += kEntryEnd;
    }
    return out;
}

QString read_remembered_file() { return read_text_file(remembered_file_path()); }

Result write_remembered_file(const QString& text) {
    return write_text_file(remembered_file_path(), text, Readers::OwnerOnly);
}

}  // namespace tw

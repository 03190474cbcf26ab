/*
 * Splits, searches and rebuilds the "|||" name lists, with same_book_name deciding every match.
 */
#include "books/name_list.h"

namespace tw {

QStringList split_name_list(const QString& list) {
    return list.split(kNameSeparator, Qt::SkipEmptyParts);
}

// Adding 32 turns 'A' (65) into 'a' (97); other characters must match exactly.
bool same_book_name(const QString& a, const QString& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z') x += 32;
        if (y >= u'A' && y <= u'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

bool name_list_contains(const QString& list, const QString& name) {
    for (const QString& item : split_name_list(list))
        if (same_book_name(item, name)) return true;
    return false;
}

// Removing "bob" from "Amy|||Bob|||" leaves "Amy|||"; duplicates go too.
QString remove_from_name_list(const QString& list, const QString& name) {
    QString out;
    for (const QString& item : split_name_list(list))
        if (!same_book_name(item, name)) out += item + kNameSeparator;
    return out;
}

}  // namespace tw

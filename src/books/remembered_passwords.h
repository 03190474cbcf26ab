#pragma once
// The remembered-password file dorvik/db.dat: entries book + "|||" + token + "；；；",
// newest first (an older file's entries hold a digest of the password in the token's place).
// Entries are matched whole, so a book whose name ends another book's name never picks up or
// removes the other book's entry.
#include <QString>
#include <optional>

#include "store/result.h"

namespace tw {

inline const QString kEntryEnd = QStringLiteral("；；；");

/// book + "|||" + digest + "；；；"
QString remembered_entry(const QString& book, const QString& digest);
/// The newest digest remembered for the book (exact name), if any.
std::optional<QString> remembered_digest(const QString& text, const QString& book);

/// The text without any entry of the book.
QString forget_remembered_book(const QString& text, const QString& book);

QString read_remembered_file();
/// Callers leave a failure unshown: a password that cannot be remembered is simply typed
/// next time.
Result write_remembered_file(const QString& text);

}  // namespace tw

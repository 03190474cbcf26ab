#pragma once
// The name lists of a book row (gx, wk): every name followed by "|||", newest first.
#include <QString>
#include <QStringList>

namespace tw {

inline const QString kNameSeparator = QStringLiteral("|||");

/// The names in list order; empty pieces are dropped.
QStringList split_name_list(const QString& list);
/// Names compare as the data file compares them: Latin letters without case.
bool same_book_name(const QString& a, const QString& b);
/// Membership by whole names, never by part of a name.
bool name_list_contains(const QString& list, const QString& name);
/// The list without every item naming `name`.
QString remove_from_name_list(const QString& list, const QString& name);

}  // namespace tw

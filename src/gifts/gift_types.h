#pragma once
// The occasion types of the gift register, kept in lb.txt of the run directory: GBK text,
// one type per line, lines ending in CR LF; spaces have no place in a type.
#include <QString>
#include <QStringList>

#include "store/result.h"

namespace tw {

inline const QString kGiftTypesFile = QStringLiteral("lb.txt");
/// What a missing lb.txt is created with.
inline const QString kDefaultGiftTypes = QStringLiteral("结婚\r\n生日\r\n升职");

/// The file's text with every space removed; creates the file with the defaults when missing.
/// A file in UTF-8 (written by an editor of this system) reads as UTF-8; bytes that are
/// neither UTF-8 nor GBK are dropped.
QString read_gift_types_text();
/// The types, in file order: an empty line between two types is an empty type, a line break
/// after the last one adds none.
QStringList split_gift_types(const QString& text);
QStringList read_gift_types();
/// Replaces the file by `text` (line breaks written as CR LF).
Result write_gift_types(const QString& text);

}  // namespace tw

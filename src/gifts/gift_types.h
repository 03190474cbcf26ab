#pragma once
// The occasion types of the gift register, kept in lb.txt of the run directory: GBK text,
// one type per line, lines ending in CR LF; spaces have no place in a type.
#include <QString>
#include <QStringList>

#include "store/result.h"

namespace tw {

inline const QString kGiftTypesFile = QStringLiteral("lb.txt");
inline const QString kGiftTypesUnreadText = QStringLiteral("礼尚往来类型没有读到。");
/// What a missing lb.txt is created with.
inline const QString kDefaultGiftTypes = QStringLiteral("结婚\r\n生日\r\n升职");

/// The file's text with every space removed; creates the file with the defaults when missing.
/// A file in UTF-8 (written by an editor of this system) reads as UTF-8; bytes that are
/// neither UTF-8 nor GBK are dropped. A failure (nothing shown) when it cannot be made or read.
Result read_gift_types_text(QString& text);
/// The types, in file order: an empty line between two types is an empty type, a line break
/// after the last one adds none.
QStringList split_gift_types(const QString& text);
Result read_gift_types(QStringList& types);
/// Replaces the file by `text` (line breaks written as CR LF).
Result write_gift_types(const QString& text);

/// The gift type window "礼尚往来类型管理": the file as plain lines, saved on every change.
struct GiftTypeForm {
    QString text;
    QString problem;  // beside the box: why the last change was not saved
};
/// The window opens: the file's types, one a line; a file that cannot be read is told in
/// `problem`.
Result load_gift_types(GiftTypeForm& form);
/// The text changed: it replaces the file. A failure is told in `problem`, not in a message
/// box, which on every keystroke would be worse.
Result save_gift_types(GiftTypeForm& form);

}  // namespace tw

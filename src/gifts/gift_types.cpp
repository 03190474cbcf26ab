#include "gifts/gift_types.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include "store/settings.h"
#include "store/text.h"

namespace tw {
namespace {

QString types_path() { return run_path(kGiftTypesFile); }

QString decode(const QByteArray& bytes) {
    // Valid UTF-8 with Chinese text is almost never valid GBK as well, and the other way round.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString as_utf8 = utf8.decode(bytes);
    if (!utf8.hasError()) return as_utf8;
    QString text = QStringDecoder("GBK").decode(bytes);
    // Bytes that are no GBK character come out as replacement or private-use characters.
    text.removeIf([](QChar c) {
        return c == QChar::ReplacementCharacter || (c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF);
    });
    return text;
}

}  // namespace

QString read_gift_types_text() {
    if (!QFile::exists(types_path()))
        (void)write_text_file(types_path(), kDefaultGiftTypes);  // read below
    QFile f(types_path());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = decode(f.readAll());
    text.remove(u' ');
    text.remove(QChar(0x3000));  // the full-width space of Chinese input methods
    return text;
}

QStringList split_gift_types(const QString& text) {
    if (text.isEmpty()) return {};
    // CR LF as the file is written; a lone LF or CR from another editor ends a line too.
    QStringList pieces = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (pieces.last().isEmpty()) pieces.removeLast();
    return pieces;
}

QStringList read_gift_types() { return split_gift_types(read_gift_types_text()); }

Result write_gift_types(const QString& text) {
    QString crlf = text;
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\n', QStringLiteral("\r\n"));
    if (!fits_gbk(crlf)) return Result::failure(QStringLiteral("类型中有无法保存的字符。"));
    if (!write_text_file(types_path(), crlf))
        return Result::failure(QStringLiteral("无法写入类型文件 %1。").arg(kGiftTypesFile));
    return {};
}

}  // namespace tw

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

Result read_gift_types_text(QString& text) {
    text.clear();
    if (!QFile::exists(types_path()))
        if (Result r = write_text_file(types_path(), kDefaultGiftTypes); !r)
            return Result::failure(
                QStringLiteral("无法创建类型文件 %1：%2").arg(kGiftTypesFile, r.error()));
    QFile f(types_path());
    if (!f.open(QIODevice::ReadOnly))
        return Result::failure(QStringLiteral("无法读取类型文件 %1。").arg(kGiftTypesFile));
    text = decode(f.readAll());
    text.remove(u' ');
    text.remove(QChar(0x3000));  // the full-width space of Chinese input methods
    return {};
}

QStringList split_gift_types(const QString& text) {
    if (text.isEmpty()) return {};
    // CR LF as the file is written; a lone LF or CR from another editor ends a line too.
    QStringList pieces = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (pieces.last().isEmpty()) pieces.removeLast();
    return pieces;
}

Result read_gift_types(QStringList& types) {
    QString text;
    Result r = read_gift_types_text(text);
    types = split_gift_types(text);
    return r;
}

Result write_gift_types(const QString& text) {
    QString crlf = text;
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(u'\n', QStringLiteral("\r\n"));
    if (!fits_gbk(crlf)) return Result::failure(QStringLiteral("类型中有无法保存的字符。"));
    if (!write_text_file(types_path(), crlf))
        return Result::failure(QStringLiteral("无法写入类型文件 %1。").arg(kGiftTypesFile));
    return {};
}

Result load_gift_types(GiftTypeForm& form) {
    form = GiftTypeForm{};
    Result r = read_gift_types_text(form.text);
    if (!r) form.problem = QStringLiteral("未能读取：") + r.error();
    // The file's own line breaks are CR LF; the box shows plain lines.
    form.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return r;
}

Result save_gift_types(GiftTypeForm& form) {
    Result saved = write_gift_types(form.text);
    form.problem = saved ? QString() : QStringLiteral("未能保存：") + saved.error();
    return saved;
}

}  // namespace tw

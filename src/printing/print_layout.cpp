/*
 * Keeps the print choices of the list windows as records of one JSON object on disk, and reads,
 * replaces or drops a single record by window name. Nothing is held in memory between calls: a
 * save reads the whole object, changes one key and writes it all back, so the other windows'
 * records pass through unchanged. A file that is absent and one that cannot be parsed are told
 * apart all the way up, because the caller stays quiet about the first and warns about the second.
 */
#include "printing/print_layout.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "store/settings.h"

namespace tw {
namespace {

// The field names of a saved layout file.
QJsonObject to_json(const PrintLayout& l) {
    return QJsonObject{
        {"标题", l.title},
        {"单位", l.unit},
        {"制表人", l.maker},
        {"备注", l.notes},
        {"页号位置", l.page_number_position},
        {"纸张", l.paper},
        {"字体大小", l.font_size},
        {"每页行数", l.rows_per_page},
        {"增加序号", l.serial},
        {"线条类别", l.line_style},
        {"纸张方向", l.orientation},
        {"合计及统计", l.totals},
        {"默认色", l.default_colour},
        {"自配色", l.builtin_colour},
        {"自定义行", l.custom_rows},
        {"自定义列", l.custom_columns},
        {"行标", qint64(l.row_title)},
        {"奇行", qint64(l.odd_row)},
        {"偶行", qint64(l.even_row)},
        {"列标", qint64(l.column_title)},
        {"奇列", qint64(l.odd_column)},
        {"偶列", qint64(l.even_column)},
    };
}

PrintLayout from_json(const QJsonObject& o) {
    PrintLayout l;
    // The mask keeps a colour within 0x00BBGGRR whatever number the file holds: 0x1FFFFFF becomes
    // 0xFFFFFF. An absent key gives 0, which is black.
    auto colour = [&](const char* key) { return quint32(o.value(key).toInteger() & 0xFFFFFF); };
    l.title = o.value("标题").toString();
    l.unit = o.value("单位").toString();
    l.maker = o.value("制表人").toString();
    l.notes = o.value("备注").toString();
    // Page number place and paper stand for entries of fixed lists with 7 and 9 items, so a stored
    // 12 becomes 6 here and 8 for the paper.
    l.page_number_position = std::clamp(o.value("页号位置").toInt(), 0, 6);
    l.paper = std::clamp(o.value("纸张").toInt(), 0, 8);
    l.font_size = o.value("字体大小").toString();
    l.rows_per_page = o.value("每页行数").toString();
    l.serial = o.value("增加序号").toBool();
    l.line_style = o.value("线条类别").toInt();
    l.orientation = o.value("纸张方向").toInt();
    l.totals = o.value("合计及统计").toInt();
    l.default_colour = o.value("默认色").toBool();
    l.builtin_colour = o.value("自配色").toBool();
    l.custom_rows = o.value("自定义行").toBool();
    l.custom_columns = o.value("自定义列").toBool();
    l.row_title = colour("行标");
    l.odd_row = colour("奇行");
    l.even_row = colour("偶行");
    l.column_title = colour("列标");
    l.odd_column = colour("奇列");
    l.even_column = colour("偶列");
    return l;
}

enum class FileState { Missing, Read, Unreadable };

// Fills `records` only when the result is Read; otherwise the caller's object stays as it was, and
// save_print_layout counts on that to start from an empty one.
FileState read_file(QJsonObject& records) {
    QFile file(print_layout_path());
    if (!file.exists()) return FileState::Missing;
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTextFileSize)
        return FileState::Unreadable;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return FileState::Unreadable;
    records = doc.object();
    return FileState::Read;
}

Result write_file(const QJsonObject& records) {
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves the former file whole. An error during write also makes commit fail, which is why
    // write is not checked itself.
    QSaveFile file(print_layout_path());
    if (!file.open(QIODevice::WriteOnly)) return Result::failure(file.errorString());
    file.write(QJsonDocument(records).toJson(QJsonDocument::Indented));
    if (!file.commit()) return Result::failure(file.errorString());
    return {};
}

}  // namespace

QString print_layout_path() { return run_path(QStringLiteral("dy.dat")); }

LayoutRead read_print_layout(const QString& window, PrintLayout& layout) {
    QJsonObject records;
    switch (read_file(records)) {
        case FileState::Missing:
            return LayoutRead::Missing;
        case FileState::Unreadable:
            return LayoutRead::Unreadable;
        case FileState::Read:
            break;
    }
    const QJsonValue record = records.value(window);
    if (record.isUndefined()) return LayoutRead::Missing;
    if (!record.isObject()) return LayoutRead::Unreadable;
    layout = from_json(record.toObject());
    return LayoutRead::Read;
}

Result save_print_layout(const QString& window, const PrintLayout& layout) {
    QJsonObject records;
    // An unreadable file is replaced rather than left to fail every later opening.
    read_file(records);
    records.insert(window, to_json(layout));
    return write_file(records);
}

Result forget_print_layout(const QString& window) {
    QJsonObject records;
    // Without readable records there is nothing to preserve: an absent file already counts as
    // success, and an unreadable one is removed whole.
    if (read_file(records) != FileState::Read) {
        QFile file(print_layout_path());
        if (file.exists() && !file.remove()) return Result::failure(file.errorString());
        return {};
    }
    records.remove(window);
    if (records.isEmpty()) {
        QFile file(print_layout_path());
        if (!file.remove()) return Result::failure(file.errorString());
        return {};
    }
    return write_file(records);
}

}  // namespace tw

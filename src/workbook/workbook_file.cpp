#include "workbook/workbook_file.h"

#include <freexl.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <string_view>

#include "store/text.h"

namespace tw {
namespace {

namespace ss = orcus::spreadsheet;

const QString kNotWorkbook = QStringLiteral("这个文件不是工作簿（.xlsx、.xls、.ods 或 .csv）。");
const QString kNoSheet = QStringLiteral("工作簿里没有工作表。");
const QString kProtected =
    QStringLiteral("工作簿设有密码。请先在表格软件里去掉密码，另存后再导入。");

constexpr int kProgressStep = 1000;

bool starts_with(const QByteArray& bytes, std::string_view magic) {
    return bytes.size() >= qsizetype(magic.size()) &&
           std::string_view(bytes.constData(), magic.size()) == magic;
}

// An encrypted .xlsx is a compound file holding an "EncryptionInfo" stream.
bool is_encrypted_package(const QByteArray& bytes) {
    static const QByteArray name = [] {
        QByteArray n;
        for (char c : std::string_view("EncryptionInfo")) n.append(c).append('\0');
        return n;
    }();
    return bytes.contains(name);
}

QString text_of(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

Result read_orcus(const QByteArray& bytes, bool ods, SheetRows& rows) {
    try {
        ss::document doc(ss::range_size_t{1048576, 16384});
        ss::import_factory factory(doc);
        const std::string_view stream(bytes.constData(), size_t(bytes.size()));
        if (ods) {
            orcus::orcus_ods reader(&factory);
            reader.read_stream(stream);
        } else {
            orcus::orcus_xlsx reader(&factory);
            reader.read_stream(stream);
        }
        if (doc.get_sheet_count() == 0) return Result::failure(kNoSheet);
        // The document model writes each sheet as CSV with the cells as they show: numbers
        // in full, formulas as their computed value, errors as their name.
        QTemporaryDir dir;
        if (!dir.isValid())
            return Result::failure(QStringLiteral("无法建立临时文件夹：%1").arg(dir.errorString()));
        doc.dump_csv(QFile::encodeName(dir.path()).toStdString());
        const std::string_view name = doc.get_sheet_name(ss::sheet_t(0));
        QFile csv(dir.filePath(text_of(name) + QStringLiteral(".csv")));
        if (!csv.open(QIODevice::ReadOnly))
            return Result::failure(QStringLiteral("工作簿无法读取：%1").arg(csv.errorString()));
        rows = read_csv(csv.readAll());
        return {};
    } catch (const std::exception& e) {
        rows.clear();
        return Result::failure(
            QStringLiteral("工作簿无法读取：%1").arg(QString::fromUtf8(e.what())));
    }
}

Result read_xls(const QString& path, SheetRows& rows) {
    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    struct Closer {
        const void* h;
        ~Closer() {
            if (h) freexl_close(h);
        }
    } closer{handle};
    if (opened != FREEXL_OK) {
        unsigned int protection = 0;
        if (handle && freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK &&
            protection == FREEXL_BIFF_OBFUSCATED)
            return Result::failure(kProtected);
        return Result::failure(kNotWorkbook);
    }
    unsigned int protection = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK &&
        protection == FREEXL_BIFF_OBFUSCATED)
        return Result::failure(kProtected);
    unsigned int sheets = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return Result::failure(kNoSheet);
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK) return Result::failure(kNoSheet);
    unsigned int row_count = 0;
    unsigned short col_count = 0;
    if (freexl_worksheet_dimensions(handle, &row_count, &col_count) != FREEXL_OK)
        return Result::failure(kNotWorkbook);
    rows.reserve(row_count);
    for (unsigned int r = 0; r < row_count; ++r) {
        QStringList cells;
        for (unsigned short c = 0; c < col_count; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
                cells << QString();
                continue;
            }
            switch (v.type) {
                case FREEXL_CELL_INT:
                    cells << QString::number(v.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    cells << number_text(v.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    cells << QString::fromUtf8(v.value.text_value);
                    break;
                default:
                    cells << QString();
            }
        }
        while (!cells.isEmpty() && cells.constLast().isEmpty()) cells.removeLast();
        rows.push_back(std::move(cells));
    }
    return {};
}

QString writer_error(lxw_error error, const QString& path) {
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists()) return QStringLiteral("文件夹不存在：%1").arg(folder.filePath());
    if (!folder.isWritable()) return QStringLiteral("文件夹不可写：%1").arg(folder.filePath());
    return QString::fromUtf8(lxw_strerror(error));
}

}  // namespace

Result write_workbook(const QString& path, const SheetRows& rows, const RowProgress& progress) {
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            if (rows[r][c].size() > kMaxCellLength)
                return Result::failure(
                    QStringLiteral("第%1行第%2列有%3个字符，工作簿的单元格最多放%4个。")
                        .arg(r + 1)
                        .arg(c + 1)
                        .arg(rows[r][c].size())
                        .arg(kMaxCellLength));
    // Written beside the target and moved over it at the end: a failure leaves no half file.
    const QString part = path + QStringLiteral(".part");
    const QByteArray part_name = QFile::encodeName(part);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(part_name.constData(), &options);
    if (!book) return Result::failure(writer_error(LXW_ERROR_CREATING_XLSX_FILE, path));
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    lxw_error failed = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    const int total = int(rows.size());
    QByteArray utf8;
    for (int r = 0; r < total && failed == LXW_NO_ERROR; ++r) {
        const QStringList& cells = rows[size_t(r)];
        for (int c = 0; c < cells.size() && failed == LXW_NO_ERROR; ++c) {
            utf8 = cells[c].toUtf8();
            failed =
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), utf8.constData(), text);
        }
        if (progress && (r + 1) % kProgressStep == 0) progress(r + 1, total);
    }
    const lxw_error closed = workbook_close(book);
    if (failed == LXW_NO_ERROR) failed = closed;
    if (failed != LXW_NO_ERROR) {
        QFile::remove(part);
        return Result::failure(writer_error(failed, path));
    }
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        QFile::remove(part);
        return Result::failure(QStringLiteral("无法替换已有的文件：%1").arg(path));
    }
    if (!QFile::rename(part, path)) {
        QFile::remove(part);
        return Result::failure(QStringLiteral("无法写入文件：%1").arg(path));
    }
    if (progress) progress(total, total);
    return {};
}

Result read_workbook(const QString& path, SheetRows& rows) {
    rows.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::failure(QStringLiteral("无法打开文件：%1").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Result::failure(QStringLiteral("无法读取文件：%1").arg(file.errorString()));
    if (starts_with(bytes, "PK\x03\x04")) {
        const auto* blob = reinterpret_cast<const unsigned char*>(bytes.constData());
        if (orcus::orcus_xlsx::detect(blob, size_t(bytes.size())))
            return read_orcus(bytes, false, rows);
        if (orcus::orcus_ods::detect(blob, size_t(bytes.size())))
            return read_orcus(bytes, true, rows);
        return Result::failure(kNotWorkbook);
    }
    if (starts_with(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        if (is_encrypted_package(bytes)) return Result::failure(kProtected);
        return read_xls(path, rows);
    }
    if (QFileInfo(path).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0 &&
        !bytes.contains('\0')) {
        rows = read_csv(bytes);
        return {};
    }
    return Result::failure(kNotWorkbook);
}

}  // namespace tw

/*
 * Turns workbook files into rows of cell texts and writes such rows out as an .xlsx. read_workbook
 * sends compound files to FreeXL through read_xls and the rest to read_workbook_bytes, which uses
 * liborcus for zip packages and read_csv for a .csv name. In read_orcus, SheetCells turns the
 * loaded document into texts, and is_date_format decides which numbers show as dates. read_orcus
 * and read_xls keep blank rows, so rows[n] is sheet row n + 1, and trim empty cells off row ends.
 * Writing fills a .part file that replaces the target only once it is closed without error.
 */
#include "workbook/workbook_file.h"

#include <freexl.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <exception>
#include <ixion/cell.hpp>
#include <ixion/formula_result.hpp>
#include <ixion/model_context.hpp>
#include <map>
#include <optional>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/factory.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/styles.hpp>
#include <stdexcept>
#include <string_view>

#include "store/text.h"
#include "workbook/xlsx_package.h"

namespace tw {
namespace {

namespace ss = orcus::spreadsheet;

const QString kNotWorkbook = QStringLiteral("这个文件不是工作簿（.xlsx、.xls、.ods 或 .csv）。");
// 200 000 rows of 80 columns: far more than a household's sheet, and some 400 MB as text.
constexpr qint64 kMaxSheetCells = 16'000'000;
const QString kNoSheet = QStringLiteral("工作簿里没有工作表。");
const QString kProtected =
    QStringLiteral("工作簿设有密码。请先在表格软件里去掉密码，另存后再导入。");

// Rows between two progress calls while writing: 2500 rows report 1000, 2000 and, after the file
// is in place, 2500.
constexpr int kProgressStep = 1000;

// The size is compared first, so a file shorter than the magic is never read past its end. A magic
// given as a literal ends at its first zero byte.
bool starts_with(const QByteArray& bytes, std::string_view magic) {
    return bytes.size() >= qsizetype(magic.size()) &&
           std::string_view(bytes.constData(), magic.size()) == magic;
}

// An encrypted .xlsx is a compound file holding an "EncryptionInfo" stream.
bool is_encrypted_package(const QByteArray& bytes) {
    // Compound files store stream names in UTF-16 little endian, so each letter is followed by a
    // zero byte: 14 letters give 28 bytes.
    static const QByteArray name = [] {
        QByteArray n;
        for (char c : std::string_view("EncryptionInfo")) n.append(c).append('\0');
        return n;
    }();
    return bytes.contains(name);
}

QString text_of(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Scans a format code for a y, m or d, or 年, 月 or 日, that is really a date part. The d of
// "[Red]0.00" is in brackets and is passed over, as are letters in quotes. An m counts for months
// and minutes alike, so "hh:mm" is true too.
bool has_date_part(const QString& format) {
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (!quoted && (c == u'\\' || c == u'_' || c == u'*')) {
            ++i;  // the next character is literal or padding
        } else if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'[') {
            bracket = true;
        } else if (!quoted && c == u']') {
            bracket = false;
        } else if (!quoted && !bracket) {
            const QChar l = c.toLower();
            if (l == u'y' || l == u'd' || l == u'm' || c == u'年' || c == u'月' || c == u'日')
                return true;
        }
    }
    return false;
}

// The cells of the first sheet as they show.
class SheetCells {
  public:
    // Keeps references to the document and the sheet, so both must outlive this object. The number
    // format codes are gathered once here, for date_cell to look up by identifier.
    SheetCells(const ss::document& doc, const ss::sheet& sheet)
        : doc_(doc), sheet_(sheet), cxt_(doc.get_model_context()) {
        // Cell formats name their number format by its identifier (the file's numFmtId).
        const ss::styles& styles = doc.get_styles();
        for (size_t i = 0; i < styles.get_number_format_count(); ++i)
            if (const ss::number_format_t* nf = styles.get_number_format(i))
                codes_[nf->identifier] = text_of(nf->format_string);
    }

    // Row and column count from 0. The sheet index is fixed at 0 and must agree with the sheet
    // given to the constructor, whose cell formats are used for the same position. An empty cell
    // gives an empty text.
    QString cell(int row, int col) const {
        const ixion::abs_address_t pos(0, row, col);
        switch (cxt_.get_celltype(pos)) {
            case ixion::celltype_t::string:
                return text_of(cxt_.get_string_value(pos));
            case ixion::celltype_t::numeric:
                return number(row, col, cxt_.get_numeric_value(pos));
            case ixion::celltype_t::boolean:
                return cxt_.get_boolean_value(pos) ? QStringLiteral("TRUE")
                                                   : QStringLiteral("FALSE");
            case ixion::celltype_t::formula:
                return formula(row, col, pos);
            default:
                return {};
        }
    }

  private:
    // Takes the result stored with the formula and calculates nothing. A numeric result goes
    // through number(), so a formula in a date-formatted cell shows as a date as well.
    QString formula(int row, int col, const ixion::abs_address_t& pos) const {
        const ixion::formula_cell* f = cxt_.get_formula_cell(pos);
        if (!f) return {};
        try {
            // With this policy a formula without a result throws at once instead of waiting for a
            // calculation; the catch below turns that into an empty cell.
            const ixion::formula_result r =
                f->get_result_cache(ixion::formula_result_wait_policy_t::throw_exception);
            switch (r.get_type()) {
                case ixion::formula_result::result_type::value:
                    return number(row, col, r.get_value());
                case ixion::formula_result::result_type::string:
                    return QString::fromStdString(r.get_string());
                case ixion::formula_result::result_type::error:
                    return text_of(ixion::get_formula_error_name(r.get_error()));
                default:
                    return {};
            }
        } catch (const std::exception&) {
            return {};  // never computed: the file holds no value for it
        }
    }

    // A date is stored as a plain day number, so only the cell's format tells the two apart: 39571
    // is 2008-05-03 under a date format and the number 39571 under any other.
    QString number(int row, int col, double value) const {
        return date_cell(row, col) ? date_cell_text(value) : number_text(value);
    }

    // Many cells share one format, so the answer is worked out once for each format index and then
    // taken from dates_. An index without a format counts as no date.
    bool date_cell(int row, int col) const {
        const size_t xf = sheet_.get_cell_format(row, col);
        if (const auto known = dates_.find(xf); known != dates_.end()) return known->second;
        bool date = false;
        if (const ss::cell_format_t* format = doc_.get_styles().get_cell_format(xf)) {
            const auto code = codes_.find(format->number_format);
            // A format whose code the document does not list passes an empty code, which makes
            // is_date_format judge by the built-in identifier.
            date = is_date_format(format->number_format,
                                  code != codes_.end() ? code->second : QString());
        }
        dates_[xf] = date;
        return date;
    }

    const ss::document& doc_;
    const ss::sheet& sheet_;
    const ixion::model_context& cxt_;
    std::map<size_t, QString> codes_;
    // A cache filled by the const lookups, hence mutable; it makes even const calls unfit for use
    // from several threads at once.
    mutable std::map<size_t, bool> dates_;
};

// Loads the whole document, measures the first sheet, then copies it out cell by cell. Exceptions
// from unpacking, parsing or copying all end in the one catch, which returns a failure with no
// rows.
Result read_orcus(const QByteArray& bytes, bool ods, SheetRows& rows) {
    try {
        std::vector<InlineCell> inline_cells;
        // For an .xlsx, readable_xlsx hands back the bytes to parse and puts cells with inline
        // text into inline_cells. Those are laid over the rows further down; an .ods is parsed as
        // it is.
        const QByteArray readable = ods ? bytes : readable_xlsx(bytes, inline_cells);
        // The largest sheet an .xlsx can have, in rows and columns; the space actually used is
        // measured below.
        ss::document doc(ss::range_size_t{1048576, 16384});
        ss::import_factory factory(doc);
        const std::string_view stream(readable.constData(), size_t(readable.size()));
        if (ods) {
            orcus::orcus_ods reader(&factory);
            reader.read_stream(stream);
        } else {
            orcus::orcus_xlsx reader(&factory);
            reader.read_stream(stream);
        }
        const ss::sheet* sheet = doc.get_sheet_count() ? doc.get_sheet(ss::sheet_t(0)) : nullptr;
        if (!sheet) return Result::failure(kNoSheet);
        const ixion::abs_range_t range = sheet->get_data_range();
        // A sheet without cells has no valid range; -1 then gives zero rows and zero columns
        // unless inline cells widen it.
        int last_row = range.valid() ? range.last.row : -1;
        int last_column = range.valid() ? range.last.column : -1;
        // An inline cell may lie outside the range liborcus reports. Widening the bounds here
        // keeps the direct indexing of rows below within range, and lets the size check count
        // these cells too.
        for (const InlineCell& c : inline_cells) {
            last_row = std::max(last_row, c.row);
            last_column = std::max(last_column, c.column);
        }
        // Each row is filled out to the last column; a few far-apart cells would make that
        // gigabytes.
        if (qint64(last_row + 1) * qint64(last_column + 1) > kMaxSheetCells)
            return Result::failure(QStringLiteral("工作表太大（%1行，%2列），无法读取。")
                                       .arg(last_row + 1)
                                       .arg(last_column + 1));
        const SheetCells cells(doc, *sheet);
        rows.reserve(size_t(last_row + 1));
        // Starts at row 0 and column 0, not at the first used cell, so that positions in rows stay
        // those of the sheet.
        for (int r = 0; r <= last_row; ++r) {
            QStringList row;
            row.reserve(last_column + 1);
            for (int c = 0; c <= last_column; ++c) row << cells.cell(r, c);
            rows.push_back(std::move(row));
        }
        // Has to run while each row still has its full width: after the trimming below, c.column
        // could lie past the end of its row.
        for (InlineCell& c : inline_cells) rows[size_t(c.row)][c.column] = std::move(c.text);
        for (QStringList& row : rows)
            while (!row.isEmpty() && row.constLast().isEmpty()) row.removeLast();
        return {};
    } catch (const std::exception& e) {
        // The failure may come halfway through the copying, so rows already added are dropped.
        rows.clear();
        return Result::failure(
            QStringLiteral("工作簿无法读取：%1").arg(QString::fromUtf8(e.what())));
    }
}

// FreeXL opens the file by its path, so this reader cannot work from bytes in memory.
Result read_xls(const QString& path, SheetRows& rows) {
    const void* handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    // Closes the handle on every way out, including the early failures. It copies the handle, so
    // it has to be made after freexl_open has set it.
    struct Closer {
        const void* h;
        ~Closer() {
            if (h) freexl_close(h);
        }
    } closer{handle};
    // A failed open may still leave a handle. Asking it for the password state lets a protected
    // workbook be told apart from a file that is no workbook.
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
    // Dimensions and cell values are read from the active worksheet, so it must be selected before
    // either is asked for.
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
            // A cell that cannot be read becomes an empty text, so the cells after it keep their
            // columns.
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
                // FreeXL delivers dates and times already formatted as text, so they need no
                // conversion from day numbers here.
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
        // A row trimmed to nothing is still added, which keeps the later rows at their sheet
        // positions.
        rows.push_back(std::move(cells));
    }
    return {};
}

// A number cell only for text that is a plain number through and through ("12.5", "-3"):
// "12元" or "1e3" stay text, as typed.
std::optional<double> exact_number(const QString& text) {
    static const QRegularExpression plain(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    if (!plain.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    // A run of digits too long for a double fails here, and the caller then writes it as text.
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// A missing or read-only folder is named directly, as that says more than the library's own
// message. Existence is tested first, because a missing folder is not writable either.
QString writer_error(lxw_error error, const QString& path) {
    const QFileInfo info(path);
    const QFileInfo folder(info.absolutePath());
    if (!folder.exists()) return QStringLiteral("文件夹不存在：%1").arg(folder.filePath());
    if (!folder.isWritable()) return QStringLiteral("文件夹不可写：%1").arg(folder.filePath());
    return QString::fromUtf8(lxw_strerror(error));
}

}  // namespace

// A format code, when there is one, decides alone: identifier 14 with the code "0.00" is no date.
// Only without a code do the identifiers count, so 14 is a date and 20 is not.
bool is_date_format(size_t identifier, const QString& format) {
    if (!format.isEmpty()) return has_date_part(format);
    return (identifier >= 14 && identifier <= 17) || identifier == 22 ||
           (identifier >= 27 && identifier <= 36) || (identifier >= 50 && identifier <= 58);
}

Result write_workbook(const QString& path, const SheetRows& rows, const RowProgress& progress) {
    return write_workbook(path, rows, {}, progress);
}

// Checks all lengths before any file is created. Lengths are in UTF-16 units, so a character
// outside the basic plane counts as two.
Result write_workbook(const QString& path, const SheetRows& rows,
                      const std::vector<CellKind>& columns, const RowProgress& progress) {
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
    options.constant_memory = LXW_FALSE;  // its inline strings are not read back by every reader
    lxw_workbook* book = workbook_new_opt(part_name.constData(), &options);
    if (!book) return Result::failure(writer_error(LXW_ERROR_CREATING_XLSX_FILE, path));
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    lxw_format* day = workbook_add_format(book);
    format_set_num_format(day, "yyyy-mm-dd");
    lxw_format* day_time = workbook_add_format(book);
    format_set_num_format(day_time, "yyyy-mm-dd hh:mm:ss");
    // Without a sheet the loop below is skipped, but the workbook is still closed and the part
    // file removed.
    lxw_error failed = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    const int total = int(rows.size());
    QByteArray utf8;
    for (int r = 0; r < total && failed == LXW_NO_ERROR; ++r) {
        const QStringList& cells = rows[size_t(r)];
        for (int c = 0; c < cells.size() && failed == LXW_NO_ERROR; ++c) {
            const lxw_row_t row = lxw_row_t(r);
            const lxw_col_t col = lxw_col_t(c);
            const CellKind kind = size_t(c) < columns.size() ? columns[size_t(c)] : CellKind::Text;
            if (kind == CellKind::Number) {
                // Text that is no plain number, such as the column's title in row 1, drops through
                // to the string write below; the date branch does the same.
                if (const std::optional<double> v = exact_number(cells[c])) {
                    failed = worksheet_write_number(sheet, row, col, *v, nullptr);
                    continue;
                }
            } else if (kind == CellKind::Date) {
                if (const std::optional<QDateTime> t = read_import_date(cells[c])) {
                    const QDate d = t->date();
                    const QTime h = t->time();
                    // The format follows the time: "2008-05-03" gets the day format, "2008-05-03
                    // 14:30:00" the one with the time. A time of exactly midnight shows the day
                    // alone.
                    lxw_datetime when{d.year(), d.month(),  d.day(),
                                      h.hour(), h.minute(), double(h.second())};
                    failed = worksheet_write_datetime(sheet, row, col, &when,
                                                      h == QTime(0, 0) ? day : day_time);
                    continue;
                }
            }
            utf8 = cells[c].toUtf8();
            failed = worksheet_write_string(sheet, row, col, utf8.constData(), text);
        }
        if (progress && (r + 1) % kProgressStep == 0) progress(r + 1, total);
    }
    // Closing writes the package and frees the workbook with its sheet and formats, so it runs
    // after a failed cell too. The earlier error is kept as the one to report.
    const lxw_error closed = workbook_close(book);
    if (failed == LXW_NO_ERROR) failed = closed;
    if (failed != LXW_NO_ERROR) {
        QFile::remove(part);
        return Result::failure(writer_error(failed, path));
    }
    // QFile::rename does not overwrite, so the old file has to go first; by now the new one is
    // complete in the part file.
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
    // readAll returns whatever it got, even after an error, so a partly read file shows up only
    // here.
    if (file.error() != QFileDevice::NoError)
        return Result::failure(QStringLiteral("无法读取文件：%1").arg(file.errorString()));
    // The compound file signature, shared by .xls and encrypted .xlsx files. Encryption is tested
    // first, so that such a package gets the password message and does not reach FreeXL.
    if (starts_with(bytes, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        if (is_encrypted_package(bytes)) return Result::failure(kProtected);
        return read_xls(path, rows);
    }
    return read_workbook_bytes(bytes, QFileInfo(path).fileName(), rows);
}

Result read_workbook_bytes(const QByteArray& bytes, const QString& name, SheetRows& rows) {
    rows.clear();
    if (starts_with(bytes, "PK\x03\x04")) {
        const auto* blob = reinterpret_cast<const unsigned char*>(bytes.constData());
        try {
            check_zip_sizes(bytes);  // detection reads parts by their declared size
        } catch (const std::length_error& e) {
            return Result::failure(
                QStringLiteral("工作簿无法读取：%1").arg(QString::fromUtf8(e.what())));
        }
        bool xlsx = false, ods = false;
        try {  // detection parses parts, and throws on a damaged one
            xlsx = orcus::orcus_xlsx::detect(blob, size_t(bytes.size()));
            ods = !xlsx && orcus::orcus_ods::detect(blob, size_t(bytes.size()));
        } catch (const std::exception&) {
            return Result::failure(kNotWorkbook);
        }
        if (xlsx || ods) return read_orcus(bytes, ods, rows);
        return Result::failure(kNotWorkbook);
    }
    // CSV has no signature, so the name decides, and only after the zip test: an .xlsx named .csv
    // is still read as a workbook. A zero byte marks content that is not plain text and is
    // refused.
    if (QFileInfo(name).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0 &&
        !bytes.contains('\0')) {
        rows = read_csv(bytes);
        return {};
    }
    return Result::failure(kNotWorkbook);
}

}  // namespace tw

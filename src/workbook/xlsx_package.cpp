#include "workbook/xlsx_package.h"

#include <zlib.h>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <charconv>
#include <map>
#include <orcus/sax_parser.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>
#include <stdexcept>
#include <string>
#include <utility>

namespace tw {
namespace {

// The sheet model's size: cells beyond it are not read.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

// The most a part may hold unpacked; deflate packs at most about 1032 to 1.
constexpr quint64 kMaxPartSize = quint64(1) << 30;
constexpr quint64 kMaxDeflateRatio = 1032;

quint64 read16(const QByteArray& bytes, quint64 at) {
    return quint64(quint8(bytes[qsizetype(at)])) | quint64(quint8(bytes[qsizetype(at + 1)])) << 8;
}
quint64 read32(const QByteArray& bytes, quint64 at) {
    return read16(bytes, at) | read16(bytes, at + 2) << 16;
}

// Whether `unpacked` bytes can come out of `packed` ones.
bool holds(quint64 method, quint64 packed, quint64 unpacked) {
    const quint64 most = method == 0 ? packed : packed * kMaxDeflateRatio + 1024;
    return unpacked <= most && unpacked <= kMaxPartSize;
}

class Package {
  public:
    explicit Package(const QByteArray& bytes)
        : stream_(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())),
          archive_(&stream_) {
        check_zip_sizes(bytes);
        archive_.load();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < archive_.get_file_entry_count(); ++i)
            out.emplace_back(archive_.get_file_entry_name(i));
        return out;
    }
    /// Empty when the package holds no part of that name.
    QByteArray part(const std::string& name) const {
        std::vector<unsigned char> buffer;
        if (!archive_.read_file_entry(name, buffer)) return {};
        // liborcus 0.17 ends what it reads with a NUL of its own.
        if (!buffer.empty() && buffer.back() == 0) buffer.pop_back();
        return QByteArray(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size()));
    }

  private:
    // Declared before archive_, which is given its address: members are built in this order and
    // destroyed in the reverse one, so the stream outlives the archive.
    orcus::zip_archive_stream_blob stream_;
    orcus::zip_archive archive_;
};

// One link of a .rels part. An empty mode means the attribute was absent, and written() then
// leaves it out again.
struct Relationship {
    QString id, type, target, mode;
};

// The contents of one .rels part. `changed` is set only by make_targets_relative, which skips
// parts that were not read to the end, so a damaged part is copied as it was and not rewritten
// from half its items.
struct Relationships {
    QString ns;  // written back as found
    std::vector<Relationship> items;
    bool read = false;  // the part parsed without a fault
    bool changed = false;
};

// Matches elements by local name, whatever their prefix. Items found before a fault stay in the
// result, so first_sheet can still use them while `read` is false.
Relationships read_relationships(const QByteArray& bytes) {
    Relationships out;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"Relationships") {
            out.ns = xml.namespaceUri().toString();
        } else if (xml.name() == u"Relationship") {
            const QXmlStreamAttributes a = xml.attributes();
            out.items.push_back({a.value(QLatin1String("Id")).toString(),
                                 a.value(QLatin1String("Type")).toString(),
                                 a.value(QLatin1String("Target")).toString(),
                                 a.value(QLatin1String("TargetMode")).toString()});
        }
    }
    out.read = !xml.hasError();
    return out;
}

QByteArray written(const Relationships& part) {
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    // Has to come before the start element for the declaration to land on it. Without it the
    // writer would make up a prefix for the elements.
    xml.writeDefaultNamespace(part.ns);
    xml.writeStartElement(part.ns, QStringLiteral("Relationships"));
    for (const Relationship& r : part.items) {
        xml.writeStartElement(part.ns, QStringLiteral("Relationship"));
        xml.writeAttribute(QStringLiteral("Id"), r.id);
        xml.writeAttribute(QStringLiteral("Type"), r.type);
        xml.writeAttribute(QStringLiteral("Target"), r.target);
        if (!r.mode.isEmpty()) xml.writeAttribute(QStringLiteral("TargetMode"), r.mode);
        xml.writeEndElement();
    }
    // Also closes the Relationships element, which is still open here.
    xml.writeEndDocument();
    return out;
}

// Keeps the trailing slash: "xl/workbook.xml" gives "xl/", and a name without a slash gives an
// empty folder because lastIndexOf returns -1.
QString folder_of(const QString& part) { return part.left(part.lastIndexOf(u'/') + 1); }

// The part a target names, seen from the part folder `folder` ("xl/").
QString resolved(const QString& folder, const QString& target) {
    QStringList path;
    // An absolute target starts at the package root, so the folder counts for relative ones alone:
    // "../media/a.png" seen from "xl/" gives "media/a.png".
    if (!target.startsWith(u'/')) path = folder.split(u'/', Qt::SkipEmptyParts);
    for (const QString& step : target.split(u'/', Qt::SkipEmptyParts)) {
        if (step == u"..") {
            // A ".." at the package root has nothing to remove and is dropped.
            if (!path.isEmpty()) path.removeLast();
        } else if (step != u".") {
            path << step;
        }
    }
    return path.join(u'/');
}

// An absolute target ("/xl/worksheets/sheet1.xml") as a path from the folder `folder`.
QString relative(const QString& folder, const QString& target) {
    const QStringList from = folder.split(u'/', Qt::SkipEmptyParts);
    const QStringList to = resolved({}, target).split(u'/', Qt::SkipEmptyParts);
    // Counts the leading folders both paths share. The test on same + 1 keeps the target's last
    // step, the file name, out of the match. From "xl/worksheets/", "/xl/drawings/d.xml" shares
    // one folder, leaves one to climb and gives "../drawings/d.xml"; from "xl/",
    // "/xl/worksheets/sheet1.xml" gives "worksheets/sheet1.xml".
    qsizetype same = 0;
    while (same < from.size() && same + 1 < to.size() && from[same] == to[same]) ++same;
    QStringList path;
    for (qsizetype i = same; i < from.size(); ++i) path << QStringLiteral("..");
    return (path + to.mid(same)).join(u'/');
}

// "xl/_rels/workbook.xml.rels" holds the relationships of "xl/workbook.xml", whose folder is
// "xl/".
void make_targets_relative(const std::string& name, Relationships& part) {
    // For the package's own "_rels/.rels" this is 0, so the folder is empty and "/xl/workbook.xml"
    // becomes "xl/workbook.xml".
    const size_t at = name.rfind("_rels/");
    if (!part.read || at == std::string::npos || !name.ends_with(".rels")) return;
    const QString folder = QString::fromStdString(name.substr(0, at));
    for (Relationship& r : part.items) {
        // An external target names something outside the package, so a leading slash there is not
        // a part name.
        if (r.mode == u"External" || !r.target.startsWith(u'/')) continue;
        r.target = relative(folder, r.target);
        part.changed = true;
    }
}

// r:id of the workbook's first sheet.
QString first_sheet_id(const QByteArray& workbook) {
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"sheet") continue;
        // The id is told from plain attributes by having a namespace at all, so it is found
        // whichever prefix the workbook binds.
        for (const QXmlStreamAttribute& a : xml.attributes())
            if (a.name() == u"id" && !a.namespaceUri().isEmpty()) return a.value().toString();
        return {};
    }
    return {};
}

// Follows root relationship, workbook part, sheet id and workbook relationship in turn. Any link
// that is missing gives an empty name, and readable_xlsx then skips the inline cells but still
// repairs targets.
QString first_sheet(const Package& package, const std::map<std::string, Relationships>& rels) {
    const auto root = rels.find("_rels/.rels");
    if (root == rels.end()) return {};
    QString workbook;
    for (const Relationship& r : root->second.items)
        if (r.type.endsWith(u"/officeDocument")) {
            workbook = resolved({}, r.target);
            break;
        }
    if (workbook.isEmpty()) return {};
    const QString id = first_sheet_id(package.part(workbook.toStdString()));
    const QString folder = folder_of(workbook);
    // For "xl/workbook.xml" the key is "xl/_rels/workbook.xml.rels".
    const auto sheets = rels.find(
        (folder + QStringLiteral("_rels/") + workbook.mid(folder.size()) + QStringLiteral(".rels"))
            .toStdString());
    if (id.isEmpty() || sheets == rels.end()) return {};
    for (const Relationship& r : sheets->second.items)
        if (r.id == id) return resolved(folder, r.target);
    return {};
}

// Row and column (from 0) of a cell reference such as "AB12".
bool cell_address(std::string_view ref, int& row, int& column) {
    // "AB12" gives c = 1 * 26 + 2 = 28 and r = 12, so column 27 and row 11. At most three letters
    // and seven digits are taken, which keeps both numbers far below the range of int.
    size_t i = 0;
    int c = 0, r = 0;
    for (; i < ref.size() && i < 3 && ref[i] >= 'A' && ref[i] <= 'Z'; ++i)
        c = c * 26 + (ref[i] - 'A' + 1);
    const size_t digits = i;
    for (; i < ref.size() && i - digits < 7 && ref[i] >= '0' && ref[i] <= '9'; ++i)
        r = r * 10 + (ref[i] - '0');
    // Refuses missing letters or digits, row 0 and anything left over, such as lower case or "$".
    // The outputs are untouched on failure, and start_element relies on that to count on from the
    // previous column.
    if (digits == 0 || i == digits || i != ref.size() || r == 0) return false;
    row = r - 1;
    column = c - 1;
    return true;
}

// Collects the inline text cells of a worksheet: the text of <is>'s <t>, or of the <t> of its
// runs, not of a phonetic guide (<rPh>). Driven by liborcus's own XML parser, several times
// quicker than QXmlStreamReader over a sheet of many rows.
class InlineCellReader {
  public:
    std::vector<InlineCell> cells;

    void doctype(const orcus::sax::doctype_declaration&) {}
    void start_declaration(std::string_view) {}
    void end_declaration(std::string_view) {}
    void characters(std::string_view text, bool) {
        // Appended because the text of one cell may be spread over several runs.
        if (in_text_) text_.append(text);
    }
    // An element's attributes come before its start.
    void attribute(const orcus::sax::parser_attribute& a) {
        if (!a.ns.empty()) return;
        if (a.name == "r") {
            reference_.assign(a.value);
        } else if (a.name == "t") {
            is_inline_ = a.value == "inlineStr";
        }
    }
    // Handles three situations by depth: the root element, an element inside an inline cell, and a
    // row or cell outside one. The attribute values gathered just before are used here and then
    // cleared.
    void start_element(const orcus::sax::parser_element& e) {
        ++depth_;
        if (depth_ == 1) {
            prefix_.assign(e.ns);  // the worksheet's: elements of extensions are not cells
        } else if (cell_depth_ > 0) {
            // back() is still the parent's entry, as this element's own is pushed next. In
            // <is><r><t> the parent is a run and the text counts; in <is><rPh><t> the parent
            // pushed false and it does not.
            in_text_ = e.name == "t" && holds_text_.back();
            holds_text_.push_back(e.name == "is" || e.name == "r");
        } else if (e.ns == prefix_ && e.name == "row") {
            int r = 0;
            std::from_chars(reference_.data(), reference_.data() + reference_.size(), r);
            // A row without a number follows the one before; row_ starts at -1, so the first such
            // row is 0.
            row_ = r > 0 ? r - 1 : row_ + 1;
            column_ = -1;
        } else if (e.ns == prefix_ && e.name == "c") {
            int r = row_;  // the row element's number counts
            // A cell without a usable reference comes right after the previous one, so after "C5"
            // it gets column 3. Cells that are not inline move column_ too, or later ones would
            // shift left.
            if (!cell_address(reference_, r, column_)) ++column_;
            if (is_inline_) {
                cell_depth_ = depth_;
                // The entry for the cell element itself: a <t> directly inside it is not its text.
                holds_text_.assign(1, false);
                text_.clear();
            }
        }
        // Cleared for every element, so that values read for one do not pass to the next one
        // without attributes.
        reference_.clear();
        is_inline_ = false;
    }
    void end_element(const orcus::sax::parser_element&) {
        // Compared before depth_ goes down, so this is the end of the cell itself and not of
        // something in it. A cell without text still gives an entry.
        if (cell_depth_ == depth_) {
            // cell_address lets through more than the sheet holds: "ZZZ1" gives column 18277.
            if (row_ >= 0 && row_ < kMaxRows && column_ >= 0 && column_ < kMaxColumns)
                cells.push_back(
                    {row_, column_, QString::fromUtf8(text_.data(), qsizetype(text_.size()))});
            cell_depth_ = 0;
        } else if (cell_depth_ > 0) {
            holds_text_.pop_back();
        }
        in_text_ = false;
        --depth_;
    }

  private:
    int depth_ = 0;
    std::string prefix_;
    std::string reference_;  // the "r" of the element whose attributes are being read
    bool is_inline_ = false;
    int row_ = -1, column_ = -1;
    int cell_depth_ = 0;            // of the inline cell being read, else 0
    std::vector<bool> holds_text_;  // for each element open in it: <is> or a run
    bool in_text_ = false;
    std::string text_;
};

// Low byte first, as zip wants it: put32 of 0x04034b50 writes 50 4b 03 04.
void put16(QByteArray& out, quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); }
void put32(QByteArray& out, quint32 v) {
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

}  // namespace

// liborcus's zip reader sizes its buffer by a part's declared unpacked size, so a few bytes
// declaring gigabytes make it allocate them. Every entry of the central directory must lie
// within the bytes and unpack to no more than its packed bytes can hold. A package without a
// central directory is left to liborcus to refuse.
void check_zip_sizes(const QByteArray& bytes) {
    const quint64 size = quint64(bytes.size());
    if (size < 22) return;
    quint64 end = size - 22;
    const quint64 lowest = size > 22 + 0xFFFF ? size - 22 - 0xFFFF : 0;
    while (read32(bytes, end) != 0x06054b50) {
        if (end == lowest) return;
        --end;
    }
    // Every entry that follows, whatever counts the end record claims: liborcus does not go by
    // them either.
    quint64 at = read32(bytes, end + 16);
    while (at + 46 <= size && read32(bytes, at) == 0x02014b50) {
        const quint64 method = read16(bytes, at + 10), packed = read32(bytes, at + 20),
                      unpacked = read32(bytes, at + 24), name_length = read16(bytes, at + 28),
                      local = read32(bytes, at + 42);
        const quint64 next =
            at + 46 + name_length + read16(bytes, at + 30) + read16(bytes, at + 32);
        const std::string name =
            bytes
                .mid(qsizetype(std::min(at + 46, size)),
                     qsizetype(std::min(name_length, size - std::min(at + 46, size))))
                .toStdString();
        // The local header repeats the sizes (zero when they follow the data): held to the same
        // bounds.
        bool fits = local + 30 <= size;
        if (fits) {
            const quint64 data = local + 30 + read16(bytes, local + 26) + read16(bytes, local + 28);
            const quint64 local_packed = read32(bytes, local + 18);
            fits = data <= size && packed <= size - data &&
                   local_packed <= size - std::min(data, size) &&
                   holds(read16(bytes, local + 8), local_packed, read32(bytes, local + 22));
        }
        if (!fits || !holds(method, packed, unpacked))
            throw std::length_error("工作簿的部件“" + name + "”声明的大小与内容不符");
        at = next;
    }
}

// Writes local headers and data to `out` and builds the central directory beside them, then
// appends the directory and the end record.
QByteArray stored_zip(const std::vector<std::pair<std::string, QByteArray>>& entries) {
    // 22 bytes for the end record; 76 per entry for its 30-byte local and 46-byte central header,
    // each followed by the name. One entry "a" of 3 bytes makes 22 + 76 + 2 + 3 = 103.
    qint64 total = 22;
    for (const auto& [name, data] : entries) total += 76 + 2 * qint64(name.size()) + data.size();
    // Checked before anything is written, since sizes and offsets are cut to 32 bits and the entry
    // count to 16 below.
    if (total > 0xFFFFFFFFLL || entries.size() > 0xFFFF)
        throw std::length_error("工作簿展开后太大，无法读取");
    QByteArray out, directory;
    out.reserve(qsizetype(total));
    for (const auto& [name, data] : entries) {
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // Taken before the local header is appended, because the central header must point at that
        // header's start.
        const quint32 offset = quint32(out.size());
        // The two headers share most fields in the same order; `central` adds those that the
        // directory alone has.
        for (QByteArray* header : {&out, &directory}) {
            const bool central = header == &directory;
            put32(*header, central ? 0x02014b50 : 0x04034b50);
            if (central) put16(*header, 20);  // made by
            put16(*header, 20);               // needed to extract
            put16(*header, 0);                // flags
            put16(*header, 0);                // stored
            put32(*header, 0);                // time, date
            put32(*header, crc);
            put32(*header, quint32(data.size()));
            put32(*header, quint32(data.size()));
            put16(*header, quint16(name.size()));
            put16(*header, 0);  // extra
            if (central) {
                put16(*header, 0);  // comment
                put16(*header, 0);  // disk
                put16(*header, 0);  // internal attributes
                put32(*header, 0);  // external attributes
                put32(*header, offset);
            }
            header->append(name.data(), qsizetype(name.size()));
        }
        out += data;
    }
    const quint32 start = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, start);
    put16(out, 0);
    return out;
}

QByteArray readable_xlsx(const QByteArray& xlsx, std::vector<InlineCell>& inline_cells) {
    // Cleared before anything can throw, so a failed call leaves no cells of an earlier file.
    inline_cells.clear();
    const Package package(xlsx);
    const std::vector<std::string> names = package.names();
    std::map<std::string, Relationships> rels;
    for (const std::string& name : names)
        if (name.ends_with(".rels")) rels.emplace(name, read_relationships(package.part(name)));

    if (const QString sheet = first_sheet(package, rels); !sheet.isEmpty()) {
        const QByteArray xml = package.part(sheet.toStdString());
        // A quick byte search that spares sheets without inline cells the XML pass.
        if (xml.contains("inlineStr")) {
            InlineCellReader reader;
            orcus::sax_parser<InlineCellReader> parser(xml.constData(), size_t(xml.size()), reader);
            parser.parse();
            inline_cells = std::move(reader.cells);
        }
    }

    bool changed = false;
    for (auto& [name, part] : rels) {
        // Called outside the || below, so that a first changed part does not keep the rest from
        // being handled.
        make_targets_relative(name, part);
        changed = changed || part.changed;
    }
    if (!changed) return xlsx;
    std::vector<std::pair<std::string, QByteArray>> entries;
    entries.reserve(names.size());
    for (const std::string& name : names) {
        if (name.ends_with('/')) continue;  // a folder
        const auto r = rels.find(name);
        // Entries keep the order of the package.
        entries.emplace_back(
            name, r != rels.end() && r->second.changed ? written(r->second) : package.part(name));
    }
    return stored_zip(entries);
}

}  // namespace tw

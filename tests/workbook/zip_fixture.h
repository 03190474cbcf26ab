/*
 * Wraps caller-supplied row XML in the least set of parts that makes a spreadsheet package, and
 * returns the package as bytes. Both package builders go through stored_zip; a test then puts the
 * bytes on disk with write_file and hands the path to the reader. Row XML is pasted in unescaped,
 * so callers must pass well-formed elements.
 */
#pragma once
// Builds small zip packages (stored, uncompressed) for workbook fixtures the writer cannot
// make: an OpenDocument sheet, a package with no sheet, an .xlsx in another writer's form.
// The fixture files of tests/workbook/fixtures are found through fixture().
#include <QByteArray>
#include <QFile>
#include <QString>
#include <utility>
#include <vector>

#include "workbook/xlsx_package.h"

namespace tw::test {

inline QByteArray stored_zip(const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
    std::vector<std::pair<std::string, QByteArray>> named;
    for (const auto& [name, data] : entries) named.emplace_back(name.toStdString(), data);
    // The tw:: prefix is needed: inside this namespace the plain name finds the function being
    // defined, which hides the outer one and does not accept the std::string names built here.
    return tw::stored_zip(named);
}

/// An OpenDocument spreadsheet whose first sheet holds `rows_xml` (table:table-row elements).
inline QByteArray ods_package(const QByteArray& rows_xml) {
    // rows_xml can use the prefixes declared on this root element; any other prefix would leave
    // the document malformed for a namespace-aware parser.
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:of=\"urn:oasis:names:tc:opendocument:xmlns:of:1.2\" office:version=\"1.2\">"
        "<office:body><office:spreadsheet><table:table table:name=\"账目\">" +
        rows_xml + "</table:table></office:spreadsheet></office:body></office:document-content>";
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>";
    // OpenDocument wants mimetype as the first entry and uncompressed, so the order of this list
    // matters. Its text must agree with the media type that the manifest gives for "/".
    return stored_zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                       {"content.xml", content},
                       {"META-INF/manifest.xml", manifest}});
}

/// An .xlsx whose one sheet holds `rows_xml` (row elements), named in the workbook's
/// relationships by `sheet_target`.
inline QByteArray xlsx_package(const QByteArray& rows_xml,
                               const QByteArray& sheet_target = "worksheets/sheet1.xml") {
    // doc serves twice: as the r: namespace in the workbook and as the stem of the relationship
    // types.
    const QByteArray rels = "http://schemas.openxmlformats.org/package/2006/relationships";
    const QByteArray doc = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray type = "application/vnd.openxmlformats-officedocument.spreadsheetml.";
    // A reader follows the parts in a chain: _rels/.rels leads to xl/workbook.xml, whose sheet has
    // r:id rId1, and the workbook's own .rels maps that id to sheet_target. The two rId1 do not
    // clash, as ids belong to their .rels file. The sheet is stored at a fixed path, so
    // sheet_target may vary in form but must resolve to xl/worksheets/sheet1.xml. There is no
    // shared string part, so text cells have to be inline.
    return stored_zip({
        {"[Content_Types].xml",
         "<?xml version=\"1.0\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
             type +
             "sheet.main+xml\"/><Override PartName=\"/xl/worksheets/sheet1.xml\" "
             "ContentType=\"" +
             type + "worksheet+xml\"/></Types>"},
        {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"" + rels +
                            "\"><Relationship Id=\"rId1\" Type=\"" + doc +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" +
                                doc +
                                "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                                "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"" + rels +
                                           "\"><Relationship Id=\"rId1\" Type=\"" + doc +
                                           "/worksheet\" Target=\"" + sheet_target +
                                           "\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main +
                                         "\"><sheetData>" + rows_xml + "</sheetData></worksheet>"},
    });
}

/// A workbook of tests/workbook/fixtures (made by make_fixtures.py there).
inline QString fixture(const char* name) {
    // WORKBOOK_FIXTURES must be a string literal supplied by the build, as it is joined to "/" at
    // compile time.
    return QStringLiteral(WORKBOOK_FIXTURES "/") + QString::fromUtf8(name);
}

inline bool write_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Opening replaces an existing file but does not create its folder. A short write counts as
    // failure, and f closes on return, before the caller reads the file.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace tw::test

#pragma once
// Two common forms of .xlsx that liborcus 0.17 reads as nothing, both valid and written by
// openpyxl, pandas and many web exports: relationship targets given as absolute part names
// (Target="/xl/worksheets/sheet1.xml"), which it looks up under the source part's folder and
// does not find, and text cells held inline (t="inlineStr"), whose text it drops.
#include <QByteArray>
#include <QString>
#include <string>
#include <utility>
#include <vector>

namespace tw {

/// A cell of the first sheet whose text is held in the cell itself. Row and column from 0.
struct InlineCell {
    int row = 0;
    int column = 0;
    QString text;
};

/// The package `xlsx` with every absolute relationship target made relative to its source
/// part (the bytes as they are when there is none), and in `inline_cells` the inline text
/// cells of its first sheet. Throws what liborcus's zip reader throws for a broken package, and
/// std::length_error for a part declared larger than its bytes can hold.
QByteArray readable_xlsx(const QByteArray& xlsx, std::vector<InlineCell>& inline_cells);

/// Throws std::length_error, naming the part, when an entry of the zip archive `bytes` lies
/// past its end or declares more unpacked bytes than its packed ones can hold; liborcus's zip
/// reader would allocate by that size. Whatever else is broken is left to liborcus.
void check_zip_sizes(const QByteArray& bytes);

/// A zip archive of the entries (name, bytes), stored without compression: a rewritten package
/// is read once, from memory. Throws std::length_error past the zip format's 4 GiB.
QByteArray stored_zip(const std::vector<std::pair<std::string, QByteArray>>& entries);

}  // namespace tw

// A package whose central directory declares a part larger than the bytes behind it is
// refused before anything is allocated by that size.
#include "workbook/xlsx_package.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtEndian>
#include <stdexcept>
#include <string>

#include "zip_fixture.h"

namespace tw {
namespace {

// The offset of the only central directory entry of a package made by stored_zip.
qsizetype central_entry(const QByteArray& zip) { return zip.indexOf("PK\x01\x02"); }

void put32(QByteArray& zip, qsizetype at, quint32 value) {
    qToLittleEndian(value, zip.data() + at);
}

TEST(XlsxPackageTest, DeclaredSizesBeyondTheBytesAreRefused) {
    const QByteArray rels = "<Relationships xmlns=\"x\"/>";
    const QByteArray zip = test::stored_zip({{"_rels/.rels", rels}});
    struct Case {
        const char* what;
        qsizetype field;  // from the central entry: 20 compressed, 24 uncompressed, 42 offset
        quint32 value;
        bool no_counts = false;  // the end record counts no entries
    };
    const Case cases[] = {
        {"uncompressed size of 4 GiB", 24, 0xFFFFFF00u},
        {"compressed size past the end", 20, 0x00FFFFFFu},
        {"both sizes past the end", 20, 0x7FFFFFFFu},
        {"local header past the end", 42, 0x00FFFFFFu},
        {"sizes past the end, entries not counted", 20, 0xD8E9A000u, true},
    };
    for (const Case& c : cases) {
        QByteArray broken = zip;
        put32(broken, central_entry(broken) + c.field, c.value);
        if (c.field == 20) put32(broken, central_entry(broken) + 24, c.value);
        if (c.no_counts) put32(broken, broken.lastIndexOf("PK\x05\x06") + 8, 0);
        std::vector<InlineCell> cells;
        try {
            readable_xlsx(broken, cells);
            ADD_FAILURE() << c.what << ": read";
        } catch (const std::exception& e) {
            EXPECT_TRUE(std::string(e.what()).find("_rels/.rels") != std::string::npos)
                << c.what << ": " << e.what();
        }
    }
    // The package as made still reads.
    std::vector<InlineCell> cells;
    EXPECT_EQ(readable_xlsx(zip, cells), zip);
}

}  // namespace
}  // namespace tw

/*
 * Checks how a chosen file name becomes a PDF path and how saving reports failure. Both save
 * functions take a path and a callback that writes the file; the tests pass callbacks that write a
 * few bytes or nothing, so the result follows from what stands at the path afterwards.
 */
#include "printing/print_pdf.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "store/messenger.h"
#include "temp_home.h"

using namespace tw;

namespace {

// ASSERT_TRUE returns from this helper alone; the test that called it carries on and fails later
// on the absent file.
void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(PrintPdf, TheChosenNameEndsInPdf) {
    const std::pair<QString, QString> cases[] = {
        {"/d/打印.pdf", "/d/打印.pdf"},
        {"/d/a.PDF", "/d/a.PDF"},
        {"/d/a", "/d/a.pdf"},
        {"/d/a.pdf.txt", "/d/a.pdf.txt.pdf"},
        {"", ""},  // cancelled
    };
    for (const auto& [chosen, path] : cases)
        EXPECT_EQ(print_pdf_path(chosen), path) << chosen.toStdString();
    EXPECT_EQ(print_pdf_start("/home/u/Documents"), "/home/u/Documents/打印.pdf");
}

TEST(PrintPdf, AFileWithoutPagesIsAFailureEvenWhenAnOlderOneStoodThere) {
    test::RecordingMessenger msg;
    QTemporaryDir dir;
    const QString path = dir.filePath("打印.pdf");

    // Puts the older copy in place that the empty writer below must not leave behind.
    EXPECT_TRUE(write_print_pdf(path, [](const QString& p) { write_bytes(p, "%PDF-1.4"); }));

    // The writer draws nothing: the copy from before must not pass for the new one.
    const Result nothing = write_print_pdf(path, [](const QString&) {});
    EXPECT_FALSE(nothing);
    EXPECT_TRUE(nothing.error().contains(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(msg.shown.empty());  // the window's own call says nothing

    const Result saved = save_print_pdf_file(path, [](const QString&) {});
    EXPECT_FALSE(saved);
    ASSERT_EQ(msg.shown.size(), 1u);
    EXPECT_TRUE(msg.shown[0].text.startsWith(kPdfNotSavedText));
    EXPECT_EQ(msg.shown[0].title, kErrorTitle);

    // A successful save adds no message, so the count stays at the one from the failure.
    EXPECT_TRUE(save_print_pdf_file(path, [](const QString& p) { write_bytes(p, "%PDF-1.4"); }));
    EXPECT_EQ(msg.shown.size(), 1u);
}

}  // namespace

/*
 * Carries the address book to and from workbook rows. The layout pairs the column titles with the
 * import, export writes the listed contacts as text under those titles, and import checks the
 * lengths in all rows before it opens a transaction and inserts them. Column 0 is the id: export
 * writes it, import skips it and reads columns 1 to 7.
 */
#include "contacts/contacts_workbook.h"

#include "books/app_state.h"
#include "contacts/contacts.h"
#include "store/record_store.h"
#include "store/tables.h"

namespace tw {

const WorkbookLayout& contacts_workbook() {
    static const WorkbookLayout layout{
        QStringLiteral("EXCEL导入-->通讯录"),
        kContactColumnTitles,
        {},
        [](RecordStore& store, const std::vector<PreviewRow>& rows, const RowProgress& progress) {
            return import_contact_rows(store, rows, progress);
        },
        {}};
    return layout;
}

SheetRows contact_export_rows(const PagedRows<ContactRow>& contacts) {
    SheetRows rows;
    rows.reserve(contacts.size() + 1);
    rows.push_back(kContactColumnTitles);
    for (const ContactRow& c : contacts) rows.push_back(c.cells());
    return rows;
}

ImportOutcome import_contact_rows(RecordStore& store, const std::vector<PreviewRow>& rows,
                                  const RowProgress& progress) {
    ImportOutcome out;
    // Read once, so every row of the import lands in the same book.
    const QString book = app_state().book_name;
    // The name, sex, relationship, address, tel and qq columns hold at most these many
    // characters; the note any.
    static const int limits[] = {255, 6, 255, 255, 255, 255};
    // Cells count from 1 and limits from 0: the sex in column 2 is held to limits[1], 6. A cell
    // too long returns here, before the transaction, with nothing inserted.
    for (const PreviewRow& row : rows)
        for (int c = 1; c <= 6; ++c)
            if (cell_of(row, c).size() > limits[c - 1]) {
                out.result = Result::failure(QStringLiteral("第%1行的“%2”超过%3个字符。")
                                                 .arg(row.sheet_row)
                                                 .arg(kContactColumnTitles[c])
                                                 .arg(limits[c - 1]));
                return out;
            }
    RowTicker ticker(progress, int(rows.size()));
    out.result = in_transaction(store, [&]() -> Result {
        namespace contact = db::contacts;
        // The values given to add must keep this column order: the name, the book, then cells 2 to
        // 7, eight in all.
        BatchInsert insert(store,
                           QStringLiteral("insert into %1 (%2,%3,%4,%5,%6,%7,%8,%9) values ")
                               .arg(contact::table, contact::person, contact::book, contact::sex,
                                    contact::relationship, contact::address, contact::tel,
                                    contact::qq, contact::note),
                           8);
        int done = 0;
        for (const PreviewRow& row : rows) {
            ticker.row_done(++done);
            if (Result r =
                    insert.add(row.sheet_row, {cell_of(row, 1), book, cell_of(row, 2),
                                               cell_of(row, 3), cell_of(row, 4), cell_of(row, 5),
                                               cell_of(row, 6), cell_of(row, 7)});
                !r)
                return r;
            ++out.imported;
        }
        return insert.flush();
    });
    // The count grows as rows are added, so a failure at the fifth row would leave 4 standing.
    if (!out.result) out.imported = 0;
    return out;
}

}  // namespace tw

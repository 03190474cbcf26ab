#pragma once
// The address book to and from workbooks.
#include <vector>

#include "contacts/contacts.h"
#include "workbook/workbook_exchange.h"

namespace tw {

/// The address book's layout: 编号, 姓名, 性别, 往来关系, 地址, 电话, QQ, 备注.
const WorkbookLayout& contacts_workbook();
/// The listed contacts, the id column first, titles in row 1.
SheetRows contact_export_rows(const PagedRows<ContactRow>& rows);
/// Adds every preview row as a contact of the current book, in one transaction; a cell too
/// long for its field refuses the whole import.
ImportOutcome import_contact_rows(RecordStore& store, const std::vector<PreviewRow>& rows,
                                  const RowProgress& progress = {});

}  // namespace tw

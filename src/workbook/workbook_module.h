#pragma once
// The workbook module (libtallowick-workbook.so): reading and writing workbook files with
// liborcus, FreeXL and libxlsxwriter. Those libraries (about 2 MiB resident, and liborcus's
// tables made at load) are mapped only from the first workbook read or written; the functions
// of workbook_file.h and xlsx_package.h go through this table.
#include "workbook/workbook_file.h"
#include "workbook/xlsx_package.h"

namespace tw {

struct WorkbookModule {
    Result (*write_workbook)(const QString& path, const SheetRows& rows,
                             const std::vector<CellKind>& columns, const RowProgress& progress);
    Result (*read_workbook)(const QString& path, SheetRows& rows);
    Result (*read_workbook_bytes)(const QByteArray& bytes, const QString& name, SheetRows& rows);
    bool (*is_date_format)(size_t identifier, const QString& format);
    QByteArray (*readable_xlsx)(const QByteArray& xlsx, std::vector<InlineCell>& inline_cells);
    void (*check_zip_sizes)(const QByteArray& bytes);
    QByteArray (*stored_zip)(const std::vector<std::pair<std::string, QByteArray>>& entries);
};

/// The name of the module's one function, which answers its table.
inline constexpr char kWorkbookModuleEntry[] = "tallowick_workbook_module";
using WorkbookModuleEntry = const WorkbookModule* (*)();

}  // namespace tw

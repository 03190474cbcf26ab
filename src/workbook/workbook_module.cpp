// The module's table: workbook_file.cpp and xlsx_package.cpp are built into the module only.
#include "workbook/workbook_module.h"

extern "C" Q_DECL_EXPORT const tw::WorkbookModule* tallowick_workbook_module() {
    using namespace tw;
    static const WorkbookModule table{
        static_cast<Result (*)(const QString&, const SheetRows&, const std::vector<CellKind>&,
                               const RowProgress&)>(&write_workbook),
        &read_workbook,
        &read_workbook_bytes,
        &is_date_format,
        &readable_xlsx,
        &check_zip_sizes,
        &stored_zip,
    };
    return &table;
}

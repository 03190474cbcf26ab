// The functions of workbook_file.h and xlsx_package.h in the program: each goes to the
// workbook module, loaded at the first call (workbook/workbook_module.h).
#include <QtGlobal>

#include "store/modules.h"
#include "workbook/workbook_module.h"

namespace tw {
namespace {

// When table is null, problem holds what module_function reported.
struct Loaded {
    const WorkbookModule* table = nullptr;
    QString problem;
};

// The module is looked up on the first call and the outcome kept for the life of the process. A
// failed load is kept too, so later calls do not try again.
const Loaded& loaded() {
    static const Loaded once = [] {
        Loaded l;
        // The cast is unchecked: the module's entry function must have exactly the
        // WorkbookModuleEntry signature, and both sides must be built with the same WorkbookModule
        // layout.
        const auto entry = reinterpret_cast<WorkbookModuleEntry>(
            module_function(QStringLiteral("workbook"), kWorkbookModuleEntry, &l.problem));
        if (entry) l.table = entry();
        return l;
    }();
    return once;
}

// For use only after loaded() was found to have no table.
Result missing() {
    return Result::failure(QStringLiteral("工作簿模块无法载入：") + loaded().problem);
}

// What has no Result to tell it in: a program without its module is broken.
const WorkbookModule& table() {
    if (!loaded().table) qFatal("tallowick: %s", qPrintable(loaded().problem));
    return *loaded().table;
}

}  // namespace

Result write_workbook(const QString& path, const SheetRows& rows,
                      const std::vector<CellKind>& columns, const RowProgress& progress) {
    if (!loaded().table) return missing();
    return loaded().table->write_workbook(path, rows, columns, progress);
}

// Goes through the overload above, so the table needs only one write function.
Result write_workbook(const QString& path, const SheetRows& rows, const RowProgress& progress) {
    return write_workbook(path, rows, {}, progress);
}

Result read_workbook(const QString& path, SheetRows& rows) {
    // Cleared before the module is asked for, so a missing module leaves no rows from an earlier
    // read.
    rows.clear();
    if (!loaded().table) return missing();
    return loaded().table->read_workbook(path, rows);
}

Result read_workbook_bytes(const QByteArray& bytes, const QString& name, SheetRows& rows) {
    rows.clear();
    if (!loaded().table) return missing();
    return loaded().table->read_workbook_bytes(bytes, name, rows);
}

// This and the functions below end the program when the module cannot be loaded.
bool is_date_format(size_t identifier, const QString& format) {
    return table().is_date_format(identifier, format);
}

QByteArray readable_xlsx(const QByteArray& xlsx, std::vector<InlineCell>& inline_cells) {
    return table().readable_xlsx(xlsx, inline_cells);
}

void check_zip_sizes(const QByteArray& bytes) { table().check_zip_sizes(bytes); }

QByteArray stored_zip(const std::vector<std::pair<std::string, QByteArray>>& entries) {
    return table().stored_zip(entries);
}

}  // namespace tw

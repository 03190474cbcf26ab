#pragma once
// The nine tables, how their columns map onto SQLite, and the schema steps that bring an
// older data file up to date. The start-up sequence runs every step; repeating one is
// harmless, and a step that fails says why.
#include <QString>
#include <functional>
#include <vector>

#include "store/result.h"

namespace tw {

class RecordStore;

/// One table of the data file, made from db::all_columns() (store/tables.h).
struct TableInfo {
    QString name;
    /// Its columns as the program has always written them ("<column> <type>,…"); columns
    /// added by a later step are not listed.
    QString fields;
    /// The column holding the name of the book that owns a row.
    QString book_column;
};

/// Every table, in the order of their prefixes (aa_ … xyk_).
const std::vector<TableInfo>& tables();
/// Null for a name that is not one of them.
const TableInfo* find_table(const QString& name);

/// Whether the data file has a table or view named `table` (an older file may lack later
/// tables). A failed read is a failure, never "not there".
Result table_exists(RecordStore& store, const QString& table, bool& exists);

/// The field list of a table (empty for an unknown table).
QString field_list(const QString& table);

/// Creates the data file when missing, then the table when missing. Fails when the file
/// cannot be created, does not open with the password, or the statement fails.
Result create_table(const QString& file, const QString& password, const QString& table,
                    const QString& fields);
/// Adds a column (of a type as `fields` write it) when the table lacks it; fails when the
/// table is not there.
Result ensure_column(RecordStore& store, const QString& table, const QString& column,
                     const QString& type);

/// Runs `work` on the run directory's data file, opened with the password setting. A file that
/// does not open fails with why, and `work` does not run.
Result with_data_file(const std::function<Result(RecordStore&)>& work);

/// The steps, on the run directory's data file with the password setting. A step that
/// writes a marker file writes it only once everything before it succeeded.
Result step_new_file();
Result step_payment_accounts();                     // then writes var.ini
Result step_pending_and_gifts(bool existing_file);  // then writes welcome text A to yqm.txt
Result step_security_questions();
Result step_value_migration();
Result step_contacts();  // then writes welcome text B to yqm.txt
Result step_diary();
Result step_category_order();
/// The index the ledger list reads by (book, date).
Result step_ledger_index();

/// A step that a subsystem above the store owns. Start-up runs the registered steps after its
/// own, in the order they were registered; registering a name again replaces its step.
void register_schema_step(const QString& name, std::function<Result()> step);
/// Runs every registered step; the first failure is returned, later steps still run.
Result run_registered_schema_steps();

}  // namespace tw

#pragma once
// The tables, how their columns map onto SQLite, and the schema steps that bring an older
// data file up to date: the store's own and those the subsystems register. The start-up
// sequence runs every step; repeating one is harmless, and a step that fails says why.
#include <QString>
#include <QStringList>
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

/// A column type as the statements write it ("text(255)", "Currency"), in each engine's terms.
QString sqlite_column_type(const QString& jet);
QString server_column_type(const QString& jet);

/// Every table, in the order of their prefixes (aa_ … xyk_).
const std::vector<TableInfo>& tables();
/// Null for a name that is not one of them.
const TableInfo* find_table(const QString& name);

/// Whether the data file has a table or view named `table` (an older file may lack later
/// tables). A failed read is a failure, never "not there".
Result table_exists(RecordStore& store, const QString& table, bool& exists);

/// The names of the columns of `table`, in their order; none when the file lacks the table.
Result table_columns(RecordStore& store, const QString& table, QStringList& columns);

/// The field list of a table (empty for an unknown table).
QString field_list(const QString& table);

/// Creates the data file when missing, then the table when missing. Fails when the file
/// cannot be created, does not open with the password, or the statement fails.
Result create_table(const QString& file, const QString& password, const QString& table,
                    const QString& fields);
/// Creates a table of the registry with its field list when the file lacks it.
Result ensure_table(RecordStore& store, const QString& table);
/// Adds a column (of a type as `fields` write it) when the table lacks it; fails when the
/// table is not there.
Result ensure_column(RecordStore& store, const QString& table, const QString& column,
                     const QString& type);

/// Gives `table` its row version (db::row_version): the column, 0 in the rows already there,
/// and what moves it on at every update of a row. Repeating it is harmless.
Result ensure_row_version(RecordStore& store, const QString& table);

/// Creates the index `name` on `table` over `columns` (the rows `where` keeps, when given) when
/// it is missing. A server indexes no unbounded text: its index entries hold a third of a page
/// at most, so a long note would refuse its row; an index over a Memo column, or over an
/// expression of one, is left out there and the queries run without it (ensure_memo_index
/// makes one of the rows it can hold).
Result ensure_index(RecordStore& store, const QString& name, const QString& table,
                    const QString& columns, const QString& where = {});

/// On a server, the rows whose Memo `column` an index entry can hold (`short_rows`), or the
/// others; empty on the data file, whose indexes hold every row.
QString indexed_length_condition(const RecordStore& store, QLatin1StringView column,
                                 bool short_rows);

/// ensure_index for an index over the Memo `column` (or an expression of it). A server's holds
/// the rows of indexed_length_condition with the column itself, so that a list in its order is
/// read from it alone, and a second index on the book finds the other rows.
Result ensure_memo_index(RecordStore& store, const QString& name, const QString& table,
                         const QString& columns, QLatin1StringView column);

/// Creates a table of the registry in this run's store when it lacks it: the data file (made
/// when missing) or the server.
Result ensure_store_table(const QString& table);

/// What a server needs before the tables: case-blind text (citext) and the few SQLite
/// functions the statements use. Repeating it is harmless.
Result prepare_server(RecordStore& store);
/// A server's unique index on the book name (db::books::unique_name). A server that already
/// holds two books of one name is told which; the rest of the start goes on without it.
Result ensure_unique_book_names(RecordStore& store);

/// Runs `work` on this run's store: the run directory's data file, opened with the password
/// setting, or the server. A store that does not open fails with why, and `work` does not run.
Result with_data_file(const std::function<Result(RecordStore&)>& work);

// The store's own steps, on the tables a login cannot do without.
/// Makes the data file with the ledger, category and book tables.
Result step_new_file();
/// The old word for an expense ("付出") becomes "支出" in entries and categories.
Result step_value_migration();

/// When start-up runs a step that a subsystem registered.
enum class SchemaStage {
    UntilVersionFile,    // while var.ini is missing; it is written once they all succeed
    UntilFirstWelcome,   // while yqm.txt is missing; then welcome text A is written to it
    ExistingFile,        // every start on a data file that was there, before the books are read
    UntilSecondWelcome,  // while yqm.txt lacks the second contact number; then welcome text B
    Always,              // every start, after all the others
};

/// A step that a subsystem above the store owns. Start-up runs each stage's steps in the order
/// they were registered; registering a name again replaces its step.
void register_schema_step(const QString& name, std::function<Result()> step,
                          SchemaStage stage = SchemaStage::Always);
/// Runs the steps of `stage`; the first failure is returned. A stage that a marker file ends
/// stops there, as the whole stage runs again until its marker is written; in the others the
/// later steps still run.
Result run_registered_schema_steps(SchemaStage stage);

}  // namespace tw

#pragma once
// The nine tables, how their columns map onto SQLite, and the schema steps that bring an
// older data file up to date. Repeating a step is harmless and silent.
#include <QString>

namespace tw {

/// The field list of a table as the program has always written it ("id Counter,fl text(255),…").
QString field_list(const QString& table);

/// Creates the data file when missing, then the table when missing. False only when the
/// file could not be created or opened at all.
bool create_table(const QString& file, const QString& password, const QString& table,
                  const QString& fields);
/// Adds a column when missing ("alter table … add"); failures change nothing.
void add_column(const QString& file, const QString& password, const QString& table,
                const QString& column, const QString& type);

/// The steps, on the run directory's data file with the password setting.
bool step_new_file();
void step_payment_accounts();
void step_pending_and_gifts(bool existing_file);
void step_security_questions();
void step_value_migration();
void step_contacts();
void step_diary();
void step_category_order();

}  // namespace tw

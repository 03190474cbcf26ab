#pragma once
// Saving over a row a window loaded: every update of a row moves its version on (a trigger,
// see db::row_version), so a save that finds the version moved by more than its own write
// knows that someone else changed the row in between, and rolls back instead of overwriting.
#include <QString>

#include "store/result.h"

namespace tw {

class RecordStore;

/// What a save found of the row its window loaded.
enum class LoadedRow { Unchanged, Changed, Deleted };

/// The version of row `id` of `table` now; `found` is false when the row is gone.
Result read_row_version(RecordStore& store, const QString& table, qint64 id, qint64& version,
                        bool& found);

/// Inside the saving transaction, right after its one update of row `id`: Unchanged when that
/// update was made over the version `loaded` (the row is locked by it until the commit),
/// Changed when someone wrote the row after it was loaded, Deleted when it is gone.
Result check_saved_over(RecordStore& store, const QString& table, qint64 id, qint64 loaded,
                        LoadedRow& state);

/// The message of a save refused because the row changed: `what` names the row ("帐目"),
/// `current` what it holds now. The window keeps what was typed and, with the new version,
/// saves it over the current row when the user confirms again.
QString row_changed_text(const QString& what, const QString& current);

}  // namespace tw

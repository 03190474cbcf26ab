#pragma once
// Whole copies of a data file: a consistent copy made through SQLCipher (never a byte copy of
// a file that may be mid-write), checked to open with its key and to hold every table; a
// replacement that proves the chosen file first and keeps the file it replaces; re-keying.
#include <QString>
#include <QStringList>
#include <functional>

#include "store/result.h"

namespace tw {

class RecordStore;

/// The tables of a data file; a whole copy holds all of them.
QStringList data_tables();
/// The three tables every data file has had since its first start.
QStringList core_tables();

/// Opens `file` with `password` (read only), checks the pages and that every one of `tables`
/// is there. The failure says which.
Result check_data_file(const QString& file, const QString& password, const QStringList& tables);

/// Opens `file` with `key` (read only) far enough to read its list of tables.
Result open_with_key(const QString& file, const QString& key);

/// Whether `file` may open with another key: it exists, is not empty and is not a plain
/// (unencrypted) SQLite file.
bool may_need_other_key(const QString& file);

/// Makes a new data file `file` keyed with `password`, holding every table with every column
/// (the later steps' too); fails when `file` exists.
Result create_data_file(const QString& file, const QString& password);

/// Writes a new data file `target` keyed with `password`: a file beside it made with
/// create_data_file is filled by `fill`, checked, and only then renamed over `target`. A
/// failure removes it and leaves `target` as it was.
Result write_data_file(const QString& target, const QString& password,
                       const std::function<Result(RecordStore&)>& fill);

/// Writes a consistent copy of `file` (opened with `key`, given the tables an older file
/// lacks) to `target`, keyed the same way, replacing `target` only once the copy has been
/// checked.
Result copy_data_file(const QString& file, const QString& key, const QString& target);

/// Replaces `file` by `source` after proving that it opens with `source_key` and holds the
/// core tables; the replaced file stays beside `file` under the name put into `kept` (empty
/// when there was none). A copy whose key is not `key` is stored re-keyed with `key`. Every
/// shared handle is closed first.
Result replace_data_file(const QString& file, const QString& key, const QString& source,
                         const QString& source_key, QString* kept = nullptr);

/// Re-keys `file` from `key` to `new_key`: a copy keyed with it is exported beside the file,
/// checked, and renamed over it once every shared handle is closed. A failure before the
/// rename leaves the file as it was and removes the copy.
Result rekey_data_file(const QString& file, const QString& key, const QString& new_key);

}  // namespace tw

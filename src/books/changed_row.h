#pragma once
// Telling the user that a save was refused because its row changed since the window loaded
// it (store/row_version.h): what the row holds now, and the version the next save goes over.
#include <QString>
#include <functional>

#include "books/recycle_bin.h"
#include "store/result.h"

namespace tw {

class RecordStore;

/// The row a refused save was for, and the texts that name it.
struct ChangedRow {
    QString table;
    qint64 id = 0;
    QString what;         // the row in the message: "帐目", "帐户", …
    QString gone_text;    // told when the row is gone by now
    QString failed_text;  // the title of a read that fails ("修改失败！")
};

/// Shows the row as it is now (`describe` words it, and may take other values of it for the
/// form) and sets `version` to its version, so that saving again writes over it. Always a
/// failure: the save did not happen. Call it after the saving transaction ended.
Result tell_row_changed(RecordStore& store, const ChangedRow& row,
                        const std::function<QString(const StoredRows&)>& describe, qint64& version);

}  // namespace tw

#pragma once
// Moving books between two stores (the data file and a server, either way): every book of one
// store copied into the other in one transaction on the target. Rows take new numbers on the
// target, every link between rows (an entry's gift, pending item and recurring entry, a split
// group's code, the recycle bin's rows and balance changes) follows them, and the copy is
// checked, row counts and money per book and table on both sides, before it commits.
#include <QString>
#include <QStringList>

#include "store/result.h"

namespace tw {

class RecordStore;

/// What a copy moved.
struct BookCopyReport {
    QStringList books;  // in the source's order
    qint64 rows = 0;    // rows written, every table
};

/// Copies every book of `source` into `target`. A book whose name the target already uses
/// (in any table, any Latin letter case) is refused with the name; any failure, the check's
/// included, leaves the target as it was. The books' sharing lists keep only the copied
/// books, and a target book's list that names one of them loses it. Nothing is shown.
Result copy_books(RecordStore& source, RecordStore& target, BookCopyReport* report = nullptr);

/// "上传到服务器": every book of the run directory's data file copied to `server`, told.
Result upload_books(RecordStore& server);

/// "下载到本机": every book of `server` into a new data file `file` keyed with `password`; the
/// file (replacing one of that name) appears only once the copy has been checked. Told.
Result download_books(RecordStore& server, const QString& file, const QString& password);

inline const QString kUploadDoneText = QStringLiteral("上传成功！%1 个帐本已复制到服务器：%2。");
inline const QString kUploadFailedText = QStringLiteral("上传失败！服务器上的数据没有改变。");
inline const QString kDownloadDoneText = QStringLiteral("下载成功！%1 个帐本已写入 %2。");
inline const QString kDownloadFailedText = QStringLiteral("下载失败！没有写入数据文件。");
inline const QString kNoBooksText = QStringLiteral("没有可以复制的帐本。");
inline const QString kBookTakenText =
    QStringLiteral("目标中已经有名为“%1”的帐本，没有复制任何帐本。");

}  // namespace tw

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

/// The window "上传到服务器" / "下载到本机".
struct BookTransferForm {
    bool upload = true;
    /// The run uses the data file, so the server is typed in; a server run downloads from its
    /// own server (`source` names it) and has nothing to upload.
    bool asks_server = true;
    QString source;                  // 下载到本机 on a server run: where the books come from
    QString url;                     // the server's address, never holding a password once left
    QString server_password;         // shown masked
    QString file;                    // 下载到本机: the new data file
    QString password, confirmation;  // its password, typed twice
    bool done = false;
};
/// The window opens for `upload` (上传到服务器) or 下载到本机.
void load_book_transfer(BookTransferForm& form, bool upload);
/// The address box was left: a password written into the address moves into the password
/// box, so it is shown masked only.
void take_password_from_url(BookTransferForm& form);
/// "上传" / "下载": checks the boxes, connects to the server and moves the books, told.
Result transfer_books(BookTransferForm& form);

/// `url` without the password it holds (user:password@, ?password=, password=…), which goes
/// into `password`; an address without one comes back as it is.
QString url_without_password(const QString& url, QString& password);
/// `url` with `password` for libpq (a URI's query or a key=value word); none when empty.
QString url_with_password(const QString& url, const QString& password);

inline const QString kUploadTitle = QStringLiteral("上传到服务器");
inline const QString kDownloadTitle = QStringLiteral("下载到本机");
inline const QString kNoServerText = QStringLiteral("请输入服务器的地址。");
inline const QString kNoFileText = QStringLiteral("请选择要写入的数据文件。");
inline const QString kNothingToUploadText =
    QStringLiteral("本次运行的帐本就在服务器上，没有本机数据文件可以上传。");
inline const QString kDownloadSourceText = QStringLiteral("从%1下载全部帐本。");

inline const QString kUploadDoneText = QStringLiteral("上传成功！%1 个帐本已复制到服务器：%2。");
inline const QString kUploadFailedText = QStringLiteral("上传失败！服务器上的数据没有改变。");
inline const QString kDownloadDoneText = QStringLiteral("下载成功！%1 个帐本已写入 %2。");
inline const QString kDownloadFailedText = QStringLiteral("下载失败！没有写入数据文件。");
inline const QString kNoBooksText = QStringLiteral("没有可以复制的帐本。");
inline const QString kBookTakenText =
    QStringLiteral("目标中已经有名为“%1”的帐本，没有复制任何帐本。");

}  // namespace tw

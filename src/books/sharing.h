#pragma once
// The sharing window's behaviour: which books may view this book's rows (their gx holds this
// book) and which granting books this book views (its wk), and the visible-books list that
// follows from both.
#include <QString>
#include <QStringList>
#include <vector>

#include "store/record_store.h"

namespace tw {

struct SharingItem {
    QString name;
    bool checked = false;
};

/// The two check lists of "帐目共享设置".
struct SharingForm {
    /// "我的帐目愿意共享给以下选中的用户查看：" every other book, ticked when granted.
    std::vector<SharingItem> grants;
    /// "我要查看以下选中的用户帐目：" the books that granted this one, ticked when viewed.
    std::vector<SharingItem> views;
    /// Whether the lists were read; a window whose connection failed stays empty.
    bool loaded = false;
};

inline const QString kSharingSavedText = QStringLiteral("共享设置成功！");
inline const QString kSharingSavedTitle = QStringLiteral("恭喜！");

/// The books whose rows a book views: the names of its wk that are also in its gx, in the
/// reverse order of wk.
QStringList visible_books_from(const QString& gx, const QString& wk);
/// Rebuilds app_state().visible_books from the current book's row (at login and on saving).
Result rebuild_visible_books(RecordStore& store);

/// The window opens: connects and fills both lists for app_state().book_name; sets
/// store_open. A failure is shown and leaves both lists empty.
Result load_sharing(SharingForm& form, RecordStore& store);
/// Stores the ticks in one transaction and rebuilds the visible books. Writes nothing when
/// the lists were never read.
Result save_sharing(const SharingForm& form, RecordStore& store);
/// "确  定": saves, then tells the user and refreshes the ledger list; ok when saved.
Result confirm_sharing(const SharingForm& form, RecordStore& store);

}  // namespace tw

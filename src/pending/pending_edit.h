#pragma once
// The pending edit window's behaviour: one unsettled item of the current book modified.
#include <QDate>
#include <QString>
#include <QStringList>

#include "store/result.h"

namespace tw {

/// The edit window's controls and what the pending window handed over.
struct PendingEditForm {
    qint64 id = 0;
    QString status;  // the list row's status text
    QString title = QStringLiteral("预结算修改");
    bool save_enabled = true;
    QDate registered;
    bool remind = false;
    QDate remind_date;
    QString invoice;
    QString kind = QStringLiteral("应收");
    QStringList categories;
    QString category;  // empty: none selected
    QString stored_category;
    QString amount_text;
    QString note;
    qint64 row_version = 0;  // the item's version as loaded (or as a refused save last found it)
};

/// The window opens on item `form.id`: a settled row only shows its values. An item that
/// cannot be read, or was deleted meanwhile, is told and cannot be saved.
Result load_pending_for_edit(PendingEditForm& form);
/// A kind chosen: its categories, the first one that begins with the stored category selected;
/// the other boxes keep what the user typed.
Result choose_edit_kind(PendingEditForm& form, const QString& kind);

inline const QString kPendingGoneText = QStringLiteral("该预结算帐目已经不存在，无法修改！");
/// "修 改". Ok when the item was stored (the window then refreshes the list and closes). An item
/// changed since it was loaded is not overwritten: the user is shown it as it is now, and the
/// form, keeping what was typed, saves over that when confirmed again.
Result save_pending_changes(PendingEditForm& form);

}  // namespace tw

#pragma once
// The split window's behaviour: settling part of an unsettled item. The part becomes a settled
// item of its own with its ledger entry; the rest stays pending under the item's own row, and
// every piece carries the split code in its note.
#include <QDate>
#include <QDateTime>
#include <QString>

#include "store/result.h"

namespace tw {

/// The split window's controls.
struct SplitForm {
    qint64 id = 0;  // the item being split
    QDate date;     // "分摊时间："
    QString kind = QStringLiteral("应收");
    QString total_text;
    QString part_text;  // "本次结算金额："
    QString remainder_text;
    QString note;
    QString invoice;
    QString category;
};

/// The amount boxes, as their refusals name them.
inline const QString kPartCaption = QStringLiteral("本次结算金额");
inline const QString kRemainderCaption = QStringLiteral("余额");

/// Remainders this close to zero count as none.
inline constexpr double kSplitTolerance = 0.0000001;

/// The item to split was deleted meanwhile.
inline const QString kSplitGoneText = QStringLiteral("该预结算帐目已经不存在！");

/// The window opens on item `id`: its values, the note marked with the split code when it
/// carries none yet. A failure, told, when the item could not be read or is gone.
Result load_split_window(SplitForm& form, qint64 id);
/// "余额：" = "总金额：" − "本次结算金额：".
void update_remainder(SplitForm& form);

enum class SplitOutcome {
    Stay,     // refused or failed: nothing stored, the window stays open
    Split,    // a part settled, the rest pending
    Settled,  // the last part: the item settled
};
/// "确 定".
SplitOutcome confirm_split(SplitForm& form, const QDateTime& now);

}  // namespace tw

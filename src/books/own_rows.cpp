#include "books/own_rows.h"

#include "books/app_state.h"
#include "books/name_list.h"
#include "store/messenger.h"
#include "store/record_store.h"

namespace tw {

QString bin_delete_question(size_t count, const QString& kind) {
    if (count == 0) return QStringLiteral("确定要删除吗？");
    return QStringLiteral("确定要删除选中的 %1 %2吗？删除的内容会放入回收站，可以还原。")
        .arg(count)
        .arg(kind);
}

Result delete_own_rows(const std::vector<SelectedRow>& selected, const OwnRowsDeletion& how) {
    if (selected.empty()) {
        Result refused = refuse(QStringLiteral("最少要选择1个记录才能删除！"), how.none_title);
        how.refresh();
        return refused;
    }
    const QString book = app_state().book_name;
    for (const SelectedRow& row : selected)
        if (!same_book_name(row.book, book)) {
            return refuse(how.shared_text, kErrorTitle);
        }
    if (!messenger().ask(bin_delete_question(selected.size(), how.kind), QStringLiteral("提示")))
        return Result::failure(kCancelledText);
    RecordStore store;
    if (Result r = connect_or_tell(store); !r) return r;
    const Result deleted = in_transaction(store, [&]() -> Result {
        for (const SelectedRow& row : selected)
            if (Result r = how.delete_one(store, row.id, book); !r) return r;
        return {};
    });
    if (!deleted) show_failure(QStringLiteral("删除失败！"), deleted);
    how.refresh();
    return deleted;
}

}  // namespace tw

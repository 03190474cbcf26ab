#include "books/own_rows.h"

#include "books/app_state.h"
#include "books/name_list.h"
#include "store/messenger.h"
#include "store/record_store.h"

namespace tw {

bool delete_own_rows(const std::vector<SelectedRow>& selected, const OwnRowsDeletion& how) {
    if (selected.empty()) {
        messenger().show(QStringLiteral("最少要选择1个记录才能删除！"), how.none_title);
        how.refresh();
        return false;
    }
    const QString book = app_state().book_name;
    for (const SelectedRow& row : selected)
        if (!same_book_name(row.book, book)) {
            messenger().show(how.shared_text, kErrorTitle);
            return false;
        }
    if (!messenger().ask(QStringLiteral("确定要删除吗？"), QStringLiteral("提示"))) return false;
    RecordStore store;
    if (!connect_or_tell(store)) return false;
    const Result deleted = in_transaction(store, [&]() -> Result {
        for (const SelectedRow& row : selected)
            if (Result r = how.delete_one(store, row.id, book); !r) return r;
        return {};
    });
    if (!deleted) show_failure(QStringLiteral("删除失败！"), deleted);
    how.refresh();
    return deleted.ok();
}

}  // namespace tw

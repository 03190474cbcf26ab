#include "ledger/categories.h"

#include <cmath>

#include "books/app_state.h"
#include "ledger/ledger_refresh.h"
#include "store/messenger.h"
#include "store/record_store.h"
#include "store/schema.h"
#include "store/text.h"

namespace tw {
namespace {

const QString kError = QStringLiteral("错误");
constexpr int kMaxNameLength = 255;
// Bound values per delete statement, below every SQLite build's variable limit.
constexpr int kDeleteChunk = 400;

}  // namespace

QString CategoryForm::button_caption() const {
    return modify ? QStringLiteral("修改") : QStringLiteral("添加");
}

int& category_view() {
    static int view = 1;
    return view;
}

bool refresh_category_list(CategoryForm& form) {
    form.modify = false;
    form.id = 0;
    form.old_name.clear();
    form.old_side.clear();
    RecordStore store;
    if (!store.connect()) {
        messenger().show(kDbErrorText);
        return false;
    }
    QString source = QStringLiteral("bb_quorvindel where name=?");
    QVariantList params{app_state().book_name};
    if (category_view() == 2 || category_view() == 3) {
        source += QStringLiteral(" and fllc=?");
        params << kCategorySides[category_view() - 2];
    }
    source += QStringLiteral(" order by px asc");
    RecordSet rs;
    rs.bind(store);
    form.rows.clear();
    if (!rs.open(source, params)) return false;
    for (; !rs.eof(); rs.move_next()) {
        form.rows.push_back({rs.integer(QStringLiteral("id")), rs.text(QStringLiteral("flname")),
                             rs.text(QStringLiteral("fllc")),
                             int(rs.integer(QStringLiteral("px")))});
    }
    return true;
}

void new_category(CategoryForm& form) {
    form.modify = false;
    form.id = 0;
    form.name_text.clear();
}

void modify_category(CategoryForm& form, int row) {
    form.modify = true;
    if (row < 0 || row >= int(form.rows.size())) {
        form.id = 0;
        form.old_name.clear();
        form.old_side.clear();
        form.name_text.clear();
        form.order_text.clear();
        return;
    }
    const CategoryRow& r = form.rows[size_t(row)];
    form.id = r.id;
    form.old_name = r.name;
    form.old_side = r.side;
    form.name_text = r.name;
    if (kCategorySides.contains(r.side)) form.side_text = r.side;
    form.order_text = QString::number(r.order);
}

namespace {

enum class Stored { Ok, NotFound, Failed };

// The category and the renaming of what is filed under it, together or not at all. Returns
// before any message is shown, so no box waits on an open transaction.
Stored store_category(RecordStore& store, const CategoryForm& form, int px, QString& error) {
    const QString& book = app_state().book_name;
    Transaction tx(store);
    if (!tx.ok()) {
        error = store.last_error();
        return Stored::Failed;
    }
    RecordSet rs;
    rs.bind(store);
    if (form.modify) {
        if (!rs.open(QStringLiteral("bb_quorvindel where id=? and name=?"), {form.id, book})) {
            error = rs.last_error();
            return Stored::Failed;
        }
        if (rs.eof()) return Stored::NotFound;
    } else {
        if (!rs.open(QStringLiteral("bb_quorvindel where 1=0"))) {
            error = rs.last_error();
            return Stored::Failed;
        }
        rs.add_new();
    }
    rs.write_text(QStringLiteral("flname"), form.name_text);
    rs.write_text(QStringLiteral("fllc"), form.side_text);
    rs.write_text(QStringLiteral("name"), book);
    rs.write_int(QStringLiteral("px"), px);
    if (!rs.update()) {
        error = rs.last_error();
        return Stored::Failed;
    }
    if (form.modify &&
        (!store.execute(
             QStringLiteral("update aa_quorvindel set fl=?, lc=? where name=? and fl=? and lc=?"),
             {form.side_text, form.name_text, book, form.old_side, form.old_name}) ||
         !store.execute(QStringLiteral("update dd_quorvindel set lc=? where name=? and lc=?"),
                        {form.name_text, book, form.old_name}))) {
        error = store.last_error();
        return Stored::Failed;
    }
    if (!tx.commit()) {
        error = store.last_error();
        return Stored::Failed;
    }
    return Stored::Ok;
}

// Deletes the book's rows with these ids, all or none.
bool delete_ids(RecordStore& store, const std::vector<qint64>& ids, QString& error) {
    Transaction tx(store);
    bool ok = tx.ok();
    for (size_t at = 0; ok && at < ids.size(); at += kDeleteChunk) {
        QStringList terms;
        QVariantList params{app_state().book_name};
        for (size_t i = at; i < ids.size() && i < at + kDeleteChunk; ++i) {
            terms << QStringLiteral("id=?");
            params << ids[i];
        }
        ok = store.execute(QStringLiteral("delete from bb_quorvindel where name=? and (") +
                               terms.join(QStringLiteral(" or ")) + u')',
                           params).ok();
    }
    if (ok) ok = tx.commit().ok();
    if (!ok) error = store.last_error();
    return ok;
}

}  // namespace

bool save_category(CategoryForm& form) {
    const AppState& s = app_state();
    if (form.name_text.isEmpty()) {
        messenger().show(QStringLiteral("分类名称不能为空！"));
        refresh_category_list(form);
        return false;
    }
    if (form.name_text.size() > kMaxNameLength) {
        messenger().show(QStringLiteral("分类名称不能超过255个字符！"), kError);
        return false;
    }
    bool is_number = false;
    const double order = std::round(read_number_text(form.order_text, &is_number));
    if (is_number && (order < -32768 || order > 32767)) {
        messenger().show(QStringLiteral("排序必须在-32768到32767之间！"), kError);
        return false;
    }
    const int px = is_number ? int(order) : 0;

    RecordStore store;
    if (!store.connect()) {
        messenger().show(kDbErrorText);
        refresh_category_list(form);
        return false;
    }
    RecordSet rs;
    rs.bind(store);
    QString duplicate = QStringLiteral("bb_quorvindel where flname=? and fllc=? and name=?");
    QVariantList params{form.name_text, form.side_text, s.book_name};
    if (form.modify && form.id > 0) {
        duplicate += QStringLiteral(" and id<>?");
        params << form.id;
    }
    if (!rs.open(duplicate, params)) {
        messenger().show(QStringLiteral("分类保存失败！") + rs.last_error(), kError);
        return false;
    }
    if (!rs.eof()) {
        messenger().show(QStringLiteral("该分类已经存在！"), kError);
        return false;
    }
    rs.close();

    QString error;
    switch (store_category(store, form, px, error)) {
        case Stored::NotFound:
            messenger().show(QStringLiteral("分类修改失败：没有找到要修改的分类！"), kError);
            refresh_category_list(form);
            return false;
        case Stored::Failed:
            messenger().show(QStringLiteral("分类保存失败！") + error, kError);
            return false;
        case Stored::Ok:
            break;
    }
    messenger().show(QStringLiteral("分类修改成功!"), QStringLiteral("恭喜"));
    app_state().list_mode = 1;
    refresh_ledger_list();
    refresh_category_list(form);
    return true;
}

bool delete_categories(CategoryForm& form, const std::vector<int>& rows) {
    std::vector<qint64> ids;
    for (int row : rows)
        if (row >= 0 && row < int(form.rows.size())) ids.push_back(form.rows[size_t(row)].id);
    if (ids.empty()) {
        messenger().show(QStringLiteral("最少要选择1个记录才能删除！"));
        return false;
    }
    RecordStore store;
    if (!store.connect()) {
        messenger().show(kDbErrorText);
        return false;
    }
    QString error;
    const bool ok = delete_ids(store, ids, error);
    if (!ok) messenger().show(QStringLiteral("删除失败！") + error, kError);
    refresh_category_list(form);
    // The main window's "查询" box lists the categories.
    if (ok) refresh_ledger_list();
    return ok;
}

}  // namespace tw

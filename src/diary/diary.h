#pragma once
// The diary's behaviour over its windows' controls: the pages of the visible books, newest
// first, found by a keyword in title or text; writing, editing and viewing one page; deleting.
// Pages of books the current book only views can be read, never changed or deleted from it.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

#include "books/search_sources.h"
#include "store/paged_rows.h"
#include "store/result.h"

namespace tw {

struct DiaryRow {
    qint64 id = 0;
    QString title;
    QDate date;
    QString book;
};

struct DiaryListForm {
    bool search = false;
    QString search_text;
    PagedRows<DiaryRow> rows;  // read a page at a time
};

enum class DiaryPageMode { New, Edit, View };

struct DiaryPage {
    DiaryPageMode mode = DiaryPageMode::New;
    qint64 id = 0;
    QString title;    // the title box
    QString content;  // the text box
    QString window_title = QStringLiteral("写日记");
    bool save_enabled = true;
    qint64 row_version = 0;  // the page's version as loaded (or as a refused save last found it)
};

/// The window opens: the diary table made when missing, all pages listed.
Result load_diary(DiaryListForm& form);
Result refresh_diary(DiaryListForm& form);
/// "查找" / "所有"
Result search_diary(DiaryListForm& form);
Result list_all_diary(DiaryListForm& form);
/// "查看" / "编辑" on list row `row` (-1: none): the page to open, or nothing after a message.
/// Editing a page of a viewed book is refused.
Result choose_diary_page(const DiaryListForm& form, int row, DiaryPageMode mode, DiaryPage& page);
/// "删除" of the given list rows: asks, then deletes them in one transaction.
Result delete_diary_pages(DiaryListForm& form, const std::vector<int>& rows);

/// The page window opens.
Result load_diary_page(DiaryPage& page);
/// "保  存"; `now` dates a new page. Ok when stored (the window closes).
Result save_diary_page(DiaryPage& page, const QDateTime& now);

/// 查找 in the diary: the list's name and its search (books/search_sources.h).
inline const QString kDiarySearchPlace = QStringLiteral("日记");
Result find_diary_hits(RecordStore& store, const QString& pattern, std::vector<SearchHit>& hits);

}  // namespace tw

#pragma once
// 查找: entries by text, amount, date, side and payment account, listed in the main list as
// its own list mode; the same text also finds gifts, contacts and diary pages.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "books/app_state.h"
#include "store/result.h"

namespace tw {

class RecordStore;

inline const QString kSearchAll = QStringLiteral("全部");

/// A row of another list that holds the text.
enum class SearchPlace { Gift, Contact, Diary };
struct SearchHit {
    SearchPlace place = SearchPlace::Gift;
    qint64 id = 0;
    QString where;    // 礼尚往来, 通讯录 or 日记
    QString summary;  // one line
};

/// The controls of the "查找" dialog.
struct SearchForm {
    QString text;                    // in notes and categories; empty: any
    QString amount_from, amount_to;  // either may be empty
    bool by_date = false;
    QDate date_from, date_to;  // both days included
    QStringList side_items{kSearchAll, QStringLiteral("收入"), QStringLiteral("支出")};
    QString side = kSearchAll;
    QStringList account_items{kSearchAll};  // then the book's payment accounts
    QString account = kSearchAll;
    std::vector<SearchHit> hits;  // the gifts, contacts and diary pages with the text
};

/// The dialog opens: the book's payment accounts after "全部". A failure is told.
Result load_search_form(RecordStore& store, SearchForm& form);

/// Checks the form and builds the entries' condition (" and …", every value bound) with its
/// label. A refusal is told and carries its message.
Result search_condition(const SearchForm& form, SqlCondition& condition, QString& label);

/// The gifts, contacts and diary pages of the visible books holding `text` (none for no text).
Result find_other_hits(RecordStore& store, const QString& text, std::vector<SearchHit>& hits);

/// What the dialog says of the other rows: "礼尚往来 2 条，通讯录 1 条，日记 0 条" or none.
QString other_hits_text(const SearchForm& form);

/// "查找": a refusal is told and changes nothing; otherwise the search becomes the list mode
/// of the main list (AppState) and form.hits lists the other rows. A failure is told.
Result run_search(RecordStore& store, SearchForm& form);

}  // namespace tw

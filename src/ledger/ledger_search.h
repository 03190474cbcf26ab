#pragma once
// 查找: entries by text, amount, date, side and payment account, listed in the main list as
// its own list mode and in the dialog; the same text also finds the rows of every list that
// registered its search (books/search_sources.h).
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "books/app_state.h"
#include "books/search_sources.h"
#include "store/result.h"

namespace tw {

class RecordStore;
class LedgerList;

inline const QString kSearchAll = QStringLiteral("全部");
/// Where a found entry is.
inline const QString kLedgerSearchPlace = QStringLiteral("帐目");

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
    // Set by other windows that open the list on entries (概览), not by the dialog.
    QString category;             // exactly this category; empty: any
    QString book;                 // only this book's own entries; empty: every book viewed
    int ledger_hits = -1;         // the entries found (the main list holds them); -1: not known
    std::vector<SearchHit> hits;  // the rows of the other lists with the text
};

/// The dialog opens: the book's payment accounts after "全部". A failure is told.
Result load_search_form(RecordStore& store, SearchForm& form);

/// Checks the form and builds the entries' condition (" and …", every value bound) with its
/// label. A refusal is told and carries its message.
Result search_condition(const SearchForm& form, SqlCondition& condition, QString& label);

/// The count line, of every kind: "帐目 3 条，礼尚往来 2 条，通讯录 1 条，日记 0 条" (the other
/// lists only when there was a text to find, the entries only when their count is known).
QString search_hits_text(const SearchForm& form);
/// A found entry as the dialog lists it: "2024-03-05 支出 餐饮 35 午饭".
QString ledger_hit_summary(const LedgerList& list, int row);

/// "查找": a refusal is told and changes nothing; otherwise the search becomes the list mode
/// of the main list (AppState) and form.hits lists the other lists' rows. A failure is told.
Result run_search(RecordStore& store, SearchForm& form);

}  // namespace tw
